#pragma once

#include "core/state/choice_text.h"

#include "ui/kit/palette.h"

#include <QColor>
#include <QString>

namespace talevar {

// How the story screen draws a choice; the texts come from core/state/choice_text.h.

// Colours of a choice button in one of its three states, as roles or as the colours of the
// active palette.
template <typename Color>
struct ChoiceLook {
    Color border;
    Color background;
    Color icon;
    Color label;
    Color checkLine;
    // The key cap that shows the choice's number key.
    Color keyCapText;
    Color keyCapBorder;
    Color keyCapBackground;
};
using ChoiceRoles = ChoiceLook<RoleColor>;
using ChoiceColors = ChoiceLook<QColor>;
ChoiceRoles choiceRoles(bool enabled, bool check);
ChoiceColors choiceColors(const ChoiceRoles& roles);
// The number key that takes the choice at position (0 = the node's first choice, locked
// ones counted, so a key never moves when a choice unlocks); 0 past the ninth choice.
int choiceKeyNumber(int position);
// Material icon of the button's leading glyph: a die for checks, a forward arrow otherwise.
QString choiceIconName(bool check);

} // namespace talevar
