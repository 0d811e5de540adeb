/*
 * Builds a page's top bar from three parts in one row: a leading box, the title and an actions
 * box, with equal stretches around the title. The constructor makes both boxes empty, and
 * setLeadingButton and addActionButton later fill them through the shared createIconButton. Each
 * change ends in balanceSides, which gives both boxes the same fixed width; the title's centring
 * rests on that. setUpPage stands apart from the class and prepares a page widget that such a bar
 * is put into.
 */
#include "ui/widgets/page_app_bar.h"

#include "ui/kit/material_icons.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace talevar {

namespace {

constexpr int kBarHeight = 60;
constexpr int kButtonSize = 44;

// A tool button that Enter and Return press too (a plain one only takes Space).
class AppBarButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Fires on the press itself; Space goes to the base class, which clicks on release.
            click();
            return;
        }
        QToolButton::keyPressEvent(event);
    }
};

} // namespace

PageAppBar::PageAppBar(const QString& titleIcon, const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title) {
    setObjectName(QStringLiteral("pageAppBar"));
    setFixedHeight(kBarHeight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(theme::spacing, 0, theme::spacing, 0);
    row->setSpacing(0);

    m_leading = new QWidget(this);
    m_leadingLayout = new QHBoxLayout(m_leading);
    m_leadingLayout->setContentsMargins(0, 0, 0, 0);
    m_leadingLayout->setSpacing(theme::spacingSmall);
    // The stretch stays last because buttons are inserted at index 0, so they keep to the left
    // edge.
    m_leadingLayout->addStretch();

    auto* titleBox = new QWidget(this);
    auto* titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(theme::spacing);
    titleRow->addWidget(materialIconLabel(titleIcon, ColorRole::Accent, 22, titleBox));
    auto* titleLabel = new QLabel(title, titleBox);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    titleLabel->setFont(theme::capsFont(theme::fontSizeTitle, QFont::Bold));
    titleRow->addWidget(titleLabel);

    m_actions = new QWidget(this);
    m_actionsLayout = new QHBoxLayout(m_actions);
    m_actionsLayout->setContentsMargins(0, 0, 0, 0);
    m_actionsLayout->setSpacing(theme::spacingSmall);
    // Here the stretch comes first and buttons are appended after it, which pushes them to the
    // right edge. balanceSides counts on exactly one stretch in each layout.
    m_actionsLayout->addStretch();

    row->addWidget(m_leading);
    row->addStretch();
    row->addWidget(titleBox);
    row->addStretch();
    row->addWidget(m_actions);
    balanceSides();
}

QToolButton* PageAppBar::createIconButton(const QString& iconName, const QString& tooltip, const QString& objectName,
                                          QWidget* parent) {
    auto* button = new AppBarButton(parent);
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    // An icon-only button has no text for a screen reader, so the tooltip doubles as its name.
    button->setAccessibleName(tooltip);
    button->setIcon(materialIcon(iconName, ColorRole::Accent, theme::iconSize));
    button->setIconSize(QSize(theme::iconSize, theme::iconSize));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setProperty("variant", QStringLiteral("icon"));
    return button;
}

QToolButton* PageAppBar::setLeadingButton(const QString& iconName, const QString& tooltip, const QString& objectName) {
    QToolButton* button = createIconButton(iconName, tooltip, objectName, this);
    // Index 0 is in front of the stretch. A second call replaces nothing: its button lands left of
    // the earlier one.
    m_leadingLayout->insertWidget(0, button);
    balanceSides();
    return button;
}

QToolButton* PageAppBar::addActionButton(const QString& iconName, const QString& tooltip, const QString& objectName) {
    QToolButton* button = createIconButton(iconName, tooltip, objectName, this);
    m_actionsLayout->addWidget(button);
    balanceSides();
    return button;
}

void PageAppBar::balanceSides() {
    // Each layout holds its stretch as one extra item, hence the minus one. With one leading
    // button and three actions the counts are 2 and 4, so buttons is 3 and both sides get three
    // button widths plus three gaps.
    const int buttons = std::max(m_leadingLayout->count() - 1, m_actionsLayout->count() - 1);
    // At least one slot is reserved, so a bar without buttons keeps the same side width as a bar
    // with one.
    const int width = std::max(1, buttons) * (kButtonSize + theme::spacingSmall);
    m_leading->setFixedWidth(width);
    m_actions->setFixedWidth(width);
}

QVBoxLayout* setUpPage(QWidget* page, const QString& objectName) {
    page->setObjectName(objectName);
    page->setAutoFillBackground(true);
    theme::bindColors(page, [page] {
        // Starts from the page's current palette so that only the Window role, which the automatic
        // fill uses, is changed.
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, theme::color(ColorRole::Background));
        page->setPalette(pal);
    });
    // Installs itself as the page's layout, so the page must not have one already.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

void PageAppBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::color(ColorRole::Surface));
    p.setPen(theme::color(ColorRole::Outline));
    // The last pixel row inside the widget: y is 59 for a height of 60.
    p.drawLine(0, height() - 1, width(), height() - 1);
}

} // namespace talevar
