#include "ui/views/choice_presentation.h"

#include "ui/kit/theme.h"

namespace talevar {

namespace {

QColor whiteAt(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

} // namespace

ChoiceColors choiceColors(bool enabled, bool check) {
    if (!enabled) {
        return {.border = QColor(0x2B, 0x2E, 0x38),
                .background = QColor(0x16, 0x18, 0x1D),
                .icon = whiteAt(0.24),
                .label = whiteAt(0.30),
                .checkLine = whiteAt(0.24),
                .keyCapText = whiteAt(0.24),
                .keyCapBorder = QColor(0x2B, 0x2E, 0x38),
                .keyCapBackground = QColor(0x16, 0x18, 0x1D)};
    }
    return {.border = check ? QColor(0x9E, 0x7B, 0x35) : QColor(0x4C, 0x56, 0x6A),
            .background = QColor(0x22, 0x26, 0x2F),
            .icon = check ? QColor(0xF1, 0xC4, 0x0F) : QColor(0x88, 0xC0, 0xD0),
            .label = QColor(0xE5, 0xE9, 0xF0),
            .checkLine = QColor(0xEB, 0xCB, 0x8B),
            .keyCapText = theme::gold,
            .keyCapBorder = theme::goldDark,
            .keyCapBackground = theme::surfaceLow};
}

int choiceKeyNumber(int position) {
    return position >= 0 && position < 9 ? position + 1 : 0;
}

QString choiceIconName(bool check) {
    return check ? QStringLiteral("casino") : QStringLiteral("arrow_forward");
}

} // namespace talevar
