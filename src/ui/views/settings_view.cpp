/*
 * Builds a scrolling column of controls that edit ReaderSettings directly, with no separate apply
 * step. Each control calls a setter, the settings announce the change, and sync() copies the
 * stored values back into all the controls, so a change made elsewhere shows here as well. The
 * settings hold the only real state. To keep this circle from feeding itself, the radio buttons
 * report only clicks, and sync() silences the slider, the combo box and the check box while it
 * sets them. openSettingsSheet() puts the view into a modal sheet unless one is already open.
 */
#include "ui/views/settings_view.h"

#include "core/services/reader_settings.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/theme.h"
#include "ui/widgets/modal_sheet_helper.h"
#include "ui/widgets/text_label.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace talevar {

namespace {

// One radio button: the text shown and the object name it is found by. Its place in the list
// becomes its id in the button group, so reordering a list changes which setting a click stores.
struct Option {
    QString label;
    QString objectName;
};

// The themes in the order of ReaderSettings::themeNames().
const QList<Option> kThemeOptions = {
    {QStringLiteral("Dark"), QStringLiteral("themeDark")},
    {QStringLiteral("Light"), QStringLiteral("themeLight")},
    {QStringLiteral("Sepia"), QStringLiteral("themeSepia")},
    {QStringLiteral("High contrast"), QStringLiteral("themeHighContrast")},
    {QStringLiteral("Follow the system"), QStringLiteral("themeSystem")},
};

// In the order of ReadingFont.
const QList<Option> kFontOptions = {
    {QStringLiteral("Serif"), QStringLiteral("fontSerif")},
    {QStringLiteral("Sans-serif"), QStringLiteral("fontSansSerif")},
    {QStringLiteral("OpenDyslexic"), QStringLiteral("fontOpenDyslexic")},
};

QFont bodyFont() {
    return theme::uiFont(theme::fontSizeBody);
}

QLabel* sectionHeader(const QString& text, QWidget* parent) {
    QLabel* header = makeTextLabel(text, theme::capsFont(theme::fontSizeSmall + 0.5, QFont::Bold), ColorRole::TextMuted,
                                   parent);
    header->setObjectName(QStringLiteral("settingsSection"));
    return header;
}

// A row of radio buttons, one per option, in one exclusive group whose ids are the indexes.
QButtonGroup* radioRow(const QList<Option>& options, const QString& groupName, QVBoxLayout* column, QWidget* parent) {
    auto* group = new QButtonGroup(parent);
    auto* row = new QHBoxLayout;
    row->setSpacing(theme::spacingLarge);
    for (int i = 0; i < options.size(); ++i) {
        auto* radio = new QRadioButton(options[i].label, parent);
        radio->setObjectName(options[i].objectName);
        // A screen reader that lands on "Dark" can thus also tell which group of choices it
        // belongs to.
        radio->setAccessibleDescription(groupName);
        theme::setReaderFont(radio, bodyFont());
        group->addButton(radio, i);
        row->addWidget(radio);
    }
    row->addStretch(1);
    column->addLayout(row);
    return group;
}

// Two decimals, because the slider moves in steps of 0.05: 1.5 shows as "1.50" and 1.35 in full.
QString spacingText(double spacing) {
    return QString::number(spacing, 'f', 2);
}

} // namespace

// Keeps a reference to the settings, which must outlive the view. The controls are created without
// values; sync() fills them in at the end.
SettingsView::SettingsView(ReaderSettings& settings, QWidget* parent) : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("settingsView"));
    setAccessibleName(QStringLiteral("Settings"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeps the scroll area itself out of the Tab order, so the keyboard goes straight to the
    // controls.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* canvas = new QWidget;
    // Kept for sizeHint(), which needs the height of the contents and not that of the scroll area.
    m_canvas = canvas;
    auto* column = new QVBoxLayout(canvas);
    column->setContentsMargins(theme::spacingHuge, 0, theme::spacingHuge, theme::spacingHuge);
    column->setSpacing(theme::spacing);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(theme::spacing);
    heading->addWidget(materialIconLabel(QStringLiteral("settings"), ColorRole::Accent, 22, canvas));
    auto* title = makeTextLabel(QStringLiteral("SETTINGS"), theme::capsFont(theme::fontSizeTitle, QFont::Bold),
                                ColorRole::Accent, canvas);
    title->setObjectName(QStringLiteral("settingsTitle"));
    heading->addWidget(title, 1);
    column->addLayout(heading);

    column->addSpacing(theme::spacing);
    column->addWidget(sectionHeader(QStringLiteral("Theme"), canvas));
    m_themes = radioRow(kThemeOptions, QStringLiteral("Theme"), column, canvas);
    // idClicked comes from a click and not from setChecked(), so sync() can select a button
    // without writing the theme back. The id is an index into themeNames(), which is why the two
    // lists must keep the same order.
    connect(m_themes, &QButtonGroup::idClicked, this, [this](int id) {
        m_settings.setTheme(ReaderSettings::themeNames().value(id));
    });

    column->addSpacing(theme::spacing);
    column->addWidget(sectionHeader(QStringLiteral("Reading font"), canvas));
    m_fonts = radioRow(kFontOptions, QStringLiteral("Reading font"), column, canvas);
    // Each choice shows in its own face.
    for (int i = 0; i < kFontOptions.size(); ++i)
        theme::setReaderFont(m_fonts->button(i), theme::readingFont(ReadingFont(i), theme::fontSizeBody + 1));
    // The ids count from 0 in list order, so id 1, "Sans-serif", is stored as ReadingFont(1).
    connect(m_fonts, &QButtonGroup::idClicked, this, [this](int id) { m_settings.setReadingFont(ReadingFont(id)); });

    column->addSpacing(theme::spacing);
    column->addWidget(sectionHeader(QStringLiteral("Text size"), canvas));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(theme::spacing);
    // Each entry carries the member function its button calls, so one loop can create and connect
    // all the buttons.
    const struct {
        QString text;
        QString objectName;
        QString description;
        void (ReaderSettings::*apply)();
    } sizeButtons[] = {
        {QStringLiteral("Smaller"), QStringLiteral("textSmaller"), QStringLiteral("Smaller story text (Ctrl+minus)"),
         &ReaderSettings::shrinkStoryText},
        {QStringLiteral("Larger"), QStringLiteral("textLarger"), QStringLiteral("Larger story text (Ctrl+plus)"),
         &ReaderSettings::growStoryText},
        {QStringLiteral("Usual size"), QStringLiteral("textUsual"), QStringLiteral("Story text at its usual size (Ctrl+0)"),
         &ReaderSettings::resetStoryText},
    };
    for (const auto& entry : sizeButtons) {
        auto* button = new QPushButton(entry.text, canvas);
        button->setObjectName(entry.objectName);
        button->setAccessibleDescription(entry.description);
        button->setToolTip(entry.description);
        theme::setButtonVariant(button, theme::ButtonVariant::Outline);
        // Connected straight to the settings; the new percentage comes back to this view through
        // storyTextScaleChanged and sync().
        connect(button, &QPushButton::clicked, &m_settings, entry.apply);
        sizeRow->addWidget(button);
    }
    // Empty until sync() writes the percentage.
    m_textSize = makeTextLabel(QString(), bodyFont(), ColorRole::TextPrimary, canvas);
    m_textSize->setObjectName(QStringLiteral("textSizeValue"));
    theme::setReaderFont(m_textSize, bodyFont());
    sizeRow->addWidget(m_textSize);
    sizeRow->addStretch(1);
    column->addLayout(sizeRow);

    column->addSpacing(theme::spacing);
    column->addWidget(sectionHeader(QStringLiteral("Line spacing"), canvas));
    auto* spacingRow = new QHBoxLayout;
    spacingRow->setSpacing(theme::spacingLarge);
    m_spacing = new QSlider(Qt::Horizontal, canvas);
    m_spacing->setObjectName(QStringLiteral("lineSpacing"));
    m_spacing->setAccessibleName(QStringLiteral("Line spacing"));
    // In twentieths: 20 is single spacing, 40 double.
    m_spacing->setRange(int(ReaderSettings::kMinLineSpacing * 20), int(ReaderSettings::kMaxLineSpacing * 20));
    // An arrow key moves the spacing by 0.05, Page Up or Page Down by 0.10.
    m_spacing->setSingleStep(1);
    m_spacing->setPageStep(2);
    // Reachable by Tab and by click, but turning the mouse wheel over it does not give it the
    // focus.
    m_spacing->setFocusPolicy(Qt::StrongFocus);
    // Connected after setRange(), which can move the slider's value and would then overwrite the
    // stored spacing while the view is being built. Dividing by 20.0 keeps the fraction: 27 gives
    // 1.35, where whole-number division would give 1.
    connect(m_spacing, &QSlider::valueChanged, this, [this](int value) { m_settings.setLineSpacing(value / 20.0); });
    spacingRow->addWidget(m_spacing, 1);
    m_spacingValue = makeTextLabel(QString(), bodyFont(), ColorRole::TextPrimary, canvas);
    m_spacingValue->setObjectName(QStringLiteral("lineSpacingValue"));
    theme::setReaderFont(m_spacingValue, bodyFont());
    spacingRow->addWidget(m_spacingValue);
    column->addLayout(spacingRow);

    column->addSpacing(theme::spacing);
    column->addWidget(sectionHeader(QStringLiteral("Line width"), canvas));
    m_width = new QComboBox(canvas);
    m_width->setObjectName(QStringLiteral("lineWidth"));
    m_width->setAccessibleName(QStringLiteral("Line width"));
    theme::setReaderFont(m_width, bodyFont());
    // The number beside each text is the line width to store; 0 stands for no limit.
    m_width->addItem(QStringLiteral("Fill the column"), 0);
    for (int n = ReaderSettings::kMinLineWidth; n <= ReaderSettings::kMaxLineWidth; n += ReaderSettings::kLineWidthStep)
        m_width->addItem(QStringLiteral("At most %1 characters").arg(n), n);
    // Connected only after the items are in, because adding the first item to an empty combo box
    // selects it and would store a width of 0 over the reader's choice.
    connect(m_width, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_settings.setLineWidth(m_width->itemData(index).toInt()); });
    column->addWidget(m_width, 0, Qt::AlignLeft);

    column->addSpacing(theme::spacing);
    column->addWidget(sectionHeader(QStringLiteral("Motion"), canvas));
    m_reduceMotion = new QCheckBox(QStringLiteral("Reduce motion"), canvas);
    m_reduceMotion->setObjectName(QStringLiteral("reduceMotion"));
    m_reduceMotion->setAccessibleDescription(
        QStringLiteral("No fading passages, sliding sheets or rolling dice: results show at once"));
    theme::setReaderFont(m_reduceMotion, bodyFont());
    // toggled also fires when the state is set from code, unlike the radio buttons' idClicked, so
    // sync() has to block it.
    connect(m_reduceMotion, &QCheckBox::toggled, &m_settings, &ReaderSettings::setReduceMotion);
    column->addWidget(m_reduceMotion);

    column->addSpacing(theme::spacing);
    auto* close = new QPushButton(QStringLiteral("Close"), canvas);
    close->setObjectName(QStringLiteral("settingsClose"));
    close->setAccessibleDescription(QStringLiteral("Close the settings"));
    theme::setButtonVariant(close, theme::ButtonVariant::Outline);
    // The sheet is looked up at the click, since the view is not yet inside one while it is being
    // built. Outside a sheet the button does nothing.
    connect(close, &QPushButton::clicked, this, [this] {
        if (ModalSheet* sheet = ModalSheet::of(this))
            sheet->dismiss();
    });
    column->addWidget(close, 0, Qt::AlignRight);
    column->addStretch();
    scroll->setWidget(canvas);
    outer->addWidget(scroll);

    // Loads the stored values first; the signals connected below report only later changes. They
    // all lead to the same full refresh, so no control needs an update path of its own.
    sync();
    connect(&m_settings, &ReaderSettings::themeChanged, this, &SettingsView::sync);
    connect(&m_settings, &ReaderSettings::readingFontChanged, this, &SettingsView::sync);
    connect(&m_settings, &ReaderSettings::storyTextScaleChanged, this, &SettingsView::sync);
    connect(&m_settings, &ReaderSettings::lineSpacingChanged, this, &SettingsView::sync);
    connect(&m_settings, &ReaderSettings::lineWidthChanged, this, &SettingsView::sync);
    connect(&m_settings, &ReaderSettings::reduceMotionChanged, this, &SettingsView::sync);
}

void SettingsView::sync() {
    // A theme name that is not in the list gives index -1, for which the group has no button, and
    // the selection stays as it was.
    if (QAbstractButton* theme = m_themes->button(int(ReaderSettings::themeNames().indexOf(m_settings.theme()))))
        theme->setChecked(true);
    if (QAbstractButton* font = m_fonts->button(int(m_settings.readingFont())))
        font->setChecked(true);
    // Rounded, not cut off: 1.15 * 100 comes out just below 115 in floating point and would
    // otherwise show as 114.
    m_textSize->setText(QStringLiteral("%1 %").arg(std::lround(m_settings.storyTextScale() * 100)));
    {
        // Without the blocker a stored spacing between two steps would be changed merely by
        // showing it: 1.33 * 20 rounds to 27, which the slider would write back as 1.35.
        const QSignalBlocker quiet(m_spacing);
        m_spacing->setValue(int(std::lround(m_settings.lineSpacing() * 20)));
    }
    // Shows the stored spacing, not the slider's rounded position.
    m_spacingValue->setText(spacingText(m_settings.lineSpacing()));
    {
        const QSignalBlocker quiet(m_width);
        // A width that is not among the items gives -1 and falls back to the first entry. The
        // blocker keeps that fallback on screen only, so the stored width is left alone.
        m_width->setCurrentIndex(std::max(0, m_width->findData(m_settings.lineWidth())));
    }
    {
        const QSignalBlocker quiet(m_reduceMotion);
        m_reduceMotion->setChecked(m_settings.reduceMotion());
    }
}

QSize SettingsView::sizeHint() const {
    // A QScrollArea limits its own size hint, so the height is taken from the contents to let the
    // sheet grow as tall as they need.
    return {theme::sheetMaxWidth, m_canvas->sizeHint().height()};
}

// Returns null, and creates no view, when there is no context widget or a sheet is already open,
// so a repeated request does not stack a second one. The new view has no parent here and is handed
// to the sheet helper.
ModalSheet* openSettingsSheet(QWidget* context, ReaderSettings& settings) {
    if (!context || ModalSheet::topSheet(context))
        return nullptr;
    return showTalevarModalSheet(context, new SettingsView(settings));
}

} // namespace talevar
