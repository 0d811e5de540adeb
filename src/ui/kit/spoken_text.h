#pragma once

#include <QString>

class QLabel;

namespace talevar {

// Labels whose text screen readers read as text and hear when it changes.
//
// Such a label offers the platform's text interface (a screen reader's "say all" and caret
// browsing read it there, not from a description), and each new text travels in the change
// event itself, so the reader hears it without the focus moving there: the way a live region
// works on the web.

// Marks `label` as spoken text. Call it right after creating the label, before anything asks
// for its accessibility, with the text it starts with (plain, even where the label shows rich
// text).
void makeSpokenText(QLabel* label, const QString& plainText = QString());

// Tells screen readers that `label`, marked with makeSpokenText(), now reads `plainText`. An
// unchanged text sends nothing. Mark only labels without a text control of Qt's own (plain,
// unselectable text, or a PassageLabel): Qt reports such a control's whole text again at every
// layout.
void setSpokenText(QLabel* label, const QString& plainText);

// The text a marked label reads: the text last given to setSpokenText().
QString spokenText(const QLabel* label);

} // namespace talevar
