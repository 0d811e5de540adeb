#include "ui/widgets/provider_body.h"

#include "ui/kit/progress_spinner.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace talevar {

ProviderBody::ProviderBody(int maxContentWidth, QWidget* parent) : QStackedWidget(parent) {
    // The spinner's and the message's pages are made when first shown: a list that is in
    // before the screen first shows never needs them.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("cardList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from card to card and the list scrolls to the focused one; the list itself is no stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto* canvas = new QWidget;
    auto* centring = new QHBoxLayout(canvas);
    centring->setContentsMargins(theme::spacingLarge, theme::spacingLarge, theme::spacingLarge, theme::spacingLarge);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(maxContentWidth);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(theme::spacingLarge);
    m_column->addStretch();
    centring->addWidget(column);
    m_scroll->setWidget(canvas);
    addWidget(m_scroll);
}

void ProviderBody::showLoading() {
    if (!m_spinner) {
        auto* loading = new QWidget(this);
        auto* loadingLayout = new QVBoxLayout(loading);
        m_spinner = new ProgressSpinner(loading);
        m_spinner->setObjectName(QStringLiteral("bodySpinner"));
        m_spinner->setColor(ColorRole::Accent);
        loadingLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
        addWidget(loading);
    }
    setCurrentWidget(m_spinner->parentWidget());
}

void ProviderBody::showMessage(const QString& text, ColorRole color) {
    if (!m_message) {
        auto* messagePage = new QWidget(this);
        auto* messageLayout = new QVBoxLayout(messagePage);
        messageLayout->setContentsMargins(theme::spacingHuge, theme::spacingHuge, theme::spacingHuge, theme::spacingHuge);
        m_message = new QLabel(messagePage);
        m_message->setObjectName(QStringLiteral("bodyMessage"));
        m_message->setAlignment(Qt::AlignCenter);
        m_message->setWordWrap(true);
        m_message->setTextFormat(Qt::PlainText);
        m_message->setFont(theme::uiFont(theme::fontSizeTitle));
        messageLayout->addWidget(m_message, 0, Qt::AlignCenter);
        addWidget(messagePage);
    }
    m_message->setText(text);
    theme::setLabelRole(m_message, color);
    setCurrentWidget(m_message->parentWidget());
}

void ProviderBody::showCards(const QList<QWidget*>& cards) {
    for (QWidget* old : std::as_const(m_cards)) {
        // Later: a card may be what started the reload.
        m_column->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_cards = cards;
    for (QWidget* card : cards)
        m_column->insertWidget(m_column->count() - 1, card);
    setCurrentWidget(m_scroll);
}

void ProviderBody::focusCard(QWidget* card) {
    if (!m_cards.contains(card))
        return;
    // A card just built has no place yet: lay the column out first.
    if (QLayout* layout = m_scroll->widget()->layout())
        layout->activate();
    m_column->activate();
    card->setFocus(Qt::OtherFocusReason);
    m_scroll->ensureWidgetVisible(card);
}

ColorRole ProviderBody::failedColor() {
    return ColorRole::DangerLight;
}

ColorRole ProviderBody::emptyColor() {
    return ColorRole::TextMuted;
}

QString ProviderBody::message() const {
    return m_message ? m_message->text() : QString();
}

} // namespace talevar
