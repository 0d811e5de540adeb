/*
 * Asks a question on a card laid over the window and reports the answer through signals. The
 * constructor builds the card, places it, opens the overlay and then focuses the safe button, so
 * the dialog is live as soon as it exists. Buttons, Escape and a click on the scrim all end in
 * finish(), which hides the dialog and schedules its deletion before it emits anything.
 * placeCard() does the geometry by hand and has to run again whenever the window or the card's
 * contents change.
 */
#include "ui/kit/confirm_dialog.h"

#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace talevar {

namespace {

constexpr int kCardWidth = 460;
// Kept free around the card in a small window.
constexpr int kWindowMargin = theme::spacingLarge;

} // namespace

ConfirmDialog::ConfirmDialog(QWidget* context, const QString& title, const QString& text, const QString& cancelText,
                             const QString& confirmText)
    : WindowOverlay(context) {
    setObjectName(QStringLiteral("confirmDialog"));
    setAccessibleName(title);
    setAccessibleDescription(text);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("confirmDialogCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    setFocusScope(m_card);

    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(theme::spacingHuge, theme::spacingHuge, theme::spacingHuge, theme::spacingLarge);
    layout->setSpacing(theme::spacingLarge);
    m_title = new QLabel(title, m_card);
    m_title->setObjectName(QStringLiteral("confirmDialogTitle"));
    // Left to itself a QLabel guesses whether its text is rich text; plain format shows a name
    // containing markup such as <b> literally.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(theme::uiFont(theme::fontSizeHeadline, QFont::DemiBold));
    theme::setLabelRole(m_title, ColorRole::TextPrimary);
    layout->addWidget(m_title);
    m_text = new QLabel(text, m_card);
    m_text->setObjectName(QStringLiteral("confirmDialogText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    theme::setLabelRole(m_text, ColorRole::TextSecondary);
    layout->addWidget(m_text);

    // Kept in a member because addChoice() inserts into this row later. The stretch before the
    // buttons pushes them to the end of the row.
    auto* buttons = m_buttons = new QHBoxLayout;
    buttons->setSpacing(theme::spacing);
    buttons->addStretch();
    m_cancel = new QPushButton(cancelText, m_card);
    m_cancel->setObjectName(QStringLiteral("confirmDialogCancel"));
    theme::setButtonVariant(m_cancel, theme::ButtonVariant::Text);
    // Read with the question, since the focus lands here first.
    m_cancel->setAccessibleDescription(text);
    m_confirm = new QPushButton(confirmText, m_card);
    m_confirm->setObjectName(QStringLiteral("confirmDialogConfirm"));
    theme::setButtonVariant(m_confirm, theme::ButtonVariant::Primary);
    // Enter presses the focused button, and only that one: there is no default button.
    for (QPushButton* button : {m_cancel, m_confirm}) {
        // A QPushButton answers Enter only when it is default or auto-default, and outside a
        // QDialog auto-default starts off; without this only Space would press it.
        button->setAutoDefault(true);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { finish(true); });

    placeCard();
    open();
    // An Enter pressed the moment the dialog appears therefore answers with the safe choice.
    m_cancel->setFocus(Qt::PopupFocusReason);
}

ConfirmDialog::~ConfirmDialog() = default;

// The result goes to finish() unchanged, so a choice given the boolean true would also emit
// confirmed().
QPushButton* ConfirmDialog::addChoice(const QString& text, const QVariant& result) {
    auto* button = new QPushButton(text, m_card);
    theme::setButtonVariant(button, theme::ButtonVariant::Outline);
    button->setAutoDefault(true);
    button->setDefault(false);
    // The position is looked up on each call, so a second choice lands between the first one and
    // the confirm button.
    m_buttons->insertWidget(m_buttons->indexOf(m_confirm), button);
    setTabOrder(m_cancel, button);
    setTabOrder(button, m_confirm);
    connect(button, &QPushButton::clicked, this, [this, result] { finish(result); });
    // The card is on screen already; a layout would only show the button on the next event.
    button->show();
    placeCard();
    return button;
}

void ConfirmDialog::finish(const QVariant& result) {
    // Slots run while the dialog still exists, so an answer can arrive during closing; this check
    // keeps it from emitting the signals twice.
    if (isClosing())
        return;
    beginClosing();
    hide();
    deleteLater();
    // A slot connected to closed() may delete the dialog, for instance together with its window.
    // The guarded pointer tells whether it is still there for the second signal.
    QPointer<ConfirmDialog> self(this);
    emit closed(result);
    // The type is checked because toBool() also converts other values: a choice with the string
    // "both" would count as true and pass for a confirmation.
    if (self && result.typeId() == QMetaType::Bool && result.toBool())
        emit confirmed();
}

void ConfirmDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !isClosing())
        finish(QVariant());
    WindowOverlay::keyPressEvent(event);
}

void ConfirmDialog::windowResized() {
    placeCard();
}

void ConfirmDialog::placeCard() {
    // As wide as it likes in a roomy window, never wider than the window allows; as tall as
    // its texts need at that width.
    const int width = std::max(0, std::min(kCardWidth, this->width() - 2 * kWindowMargin));
    const QLayout* layout = m_card->layout();
    // Wrapped labels grow taller as the card gets narrower, so the height has to be asked for at
    // the width just chosen; the plain size hint may assume another width.
    const int wanted = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
    const int height = std::max(0, std::min(wanted, this->height() - 2 * kWindowMargin));
    m_card->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

} // namespace talevar
