#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace talevar {

class ModalSheet;
class ReaderSettings;

// The reading settings, shown in a modal sheet (the gear of the app bars, or Ctrl+comma):
// theme, reading font, text size, line spacing, line width and reduced motion. Every control
// changes the reader settings at once, which keep it in talevar.ini and restyle the screens;
// the controls follow changes made elsewhere (Ctrl+plus) while the sheet is open. Tab walks
// the controls in reading order, the arrow keys move within a group, Escape or "Close" closes.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(ReaderSettings& settings, QWidget* parent = nullptr);

    // As tall as its controls, so the sheet opens showing them all when the window allows.
    QSize sizeHint() const override;

private:
    void sync();

    ReaderSettings& m_settings;
    QWidget* m_canvas = nullptr;
    QButtonGroup* m_themes = nullptr;
    QButtonGroup* m_fonts = nullptr;
    QLabel* m_textSize = nullptr;
    QSlider* m_spacing = nullptr;
    QLabel* m_spacingValue = nullptr;
    QComboBox* m_width = nullptr;
    QCheckBox* m_reduceMotion = nullptr;
};

// Opens the settings sheet over context's window, unless a sheet is open there already.
ModalSheet* openSettingsSheet(QWidget* context, ReaderSettings& settings);

} // namespace talevar
