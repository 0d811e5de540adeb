#pragma once

#include "core/state/choice_text.h"

#include <QColor>
#include <QString>

namespace talevar {

// How the story screen draws a choice; the texts come from core/state/choice_text.h.

// Colours of a choice button in one of its three states.
struct ChoiceColors {
    QColor border;
    QColor background;
    QColor icon;
    QColor label;
    QColor checkLine;
    // The key cap that shows the choice's number key.
    QColor keyCapText;
    QColor keyCapBorder;
    QColor keyCapBackground;
};
ChoiceColors choiceColors(bool enabled, bool check);
// The number key that takes the choice at position (0 = the node's first choice, locked
// ones counted, so a key never moves when a choice unlocks); 0 past the ninth choice.
int choiceKeyNumber(int position);
// Material icon of the button's leading glyph: a die for checks, a forward arrow otherwise.
QString choiceIconName(bool check);

} // namespace talevar
