/*
 * Chooses the colour roles, key number and icon name of a story choice from its state and
 * position, and resolves the roles to colours of the active palette.
 */
#include "ui/views/choice_presentation.h"

#include "ui/kit/theme.h"

namespace talevar {

ChoiceRoles choiceRoles(bool enabled, bool check) {
    // Locked is tested before check, so a locked skill check looks like any other locked choice.
    if (!enabled) {
        return {.border = ColorRole::ChoiceLockedBorder,
                .background = ColorRole::ChoiceLockedFill,
                .icon = {ColorRole::Overlay, 0.24},
                .label = {ColorRole::Overlay, 0.30},
                .checkLine = {ColorRole::Overlay, 0.24},
                .keyCapText = {ColorRole::Overlay, 0.24},
                .keyCapBorder = ColorRole::ChoiceLockedBorder,
                .keyCapBackground = ColorRole::ChoiceLockedFill};
    }
    return {.border = check ? ColorRole::ChoiceCheckBorder : ColorRole::ChoiceBorder,
            .background = ColorRole::ChoiceFill,
            .icon = check ? ColorRole::ChoiceCheckIcon : ColorRole::ChoiceIcon,
            .label = ColorRole::TextPrimary,
            .checkLine = ColorRole::ChoiceCheckLine,
            .keyCapText = ColorRole::Accent,
            .keyCapBorder = ColorRole::AccentDark,
            .keyCapBackground = ColorRole::SurfaceLow};
}

ChoiceColors choiceColors(const ChoiceRoles& r) {
    using theme::color;
    // The values are positional and must follow the field order of ChoiceLook; a swapped pair
    // would still compile.
    return {color(r.border),    color(r.background), color(r.icon),         color(r.label),
            color(r.checkLine), color(r.keyCapText), color(r.keyCapBorder), color(r.keyCapBackground)};
}

// Position 0 gives key 1 and position 8 gives key 9; position 9 or a negative one gives 0.
int choiceKeyNumber(int position) {
    return position >= 0 && position < 9 ? position + 1 : 0;
}

QString choiceIconName(bool check) {
    return check ? QStringLiteral("casino") : QStringLiteral("arrow_forward");
}

} // namespace talevar
