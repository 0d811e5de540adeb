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
};
ChoiceColors choiceColors(bool enabled, bool check);
// Material icon of the button's leading glyph: a die for checks, a forward arrow otherwise.
QString choiceIconName(bool check);

} // namespace talevar
