#pragma once

#include "core/state/async_provider.h"

#include "ui/kit/palette.h"

#include <QColor>
#include <QList>
#include <QStackedWidget>
#include <QString>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace talevar {

class ProgressSpinner;

// The body of a screen that shows an asynchronous list: a centred spinner while loading,
// a centred message (an error, "nothing found"), or a vertically scrolling column of cards
// at most maxContentWidth wide. Children: "cardList", and "bodySpinner" and "bodyMessage" once
// they have been shown.
class ProviderBody : public QStackedWidget {
    Q_OBJECT
public:
    explicit ProviderBody(int maxContentWidth, QWidget* parent = nullptr);

    void showLoading();
    void showMessage(const QString& text, ColorRole color);
    // Replaces the cards; the body takes ownership.
    void showCards(const QList<QWidget*>& cards);

    // Shows provider's state: the spinner while loading, failedPrefix + the error in red,
    // emptyText for an empty list, else build(item) for every item in order.
    template <typename T, typename Build>
    void showProvider(const AsyncProvider<QList<T>>& provider, const QString& failedPrefix, const QString& emptyText,
                      Build build) {
        switch (provider.status()) {
        case AsyncStatus::Loading:
            showLoading();
            return;
        case AsyncStatus::Failed:
            showMessage(failedPrefix + provider.error(), failedColor());
            return;
        case AsyncStatus::Loaded:
            break;
        }
        const QList<T>& items = *provider.value();
        if (items.isEmpty()) {
            showMessage(emptyText, emptyColor());
            return;
        }
        QList<QWidget*> built;
        for (const T& item : items)
            built.append(build(item));
        showCards(built);
    }

    // Gives card (one of cards()) the focus and scrolls it into view.
    void focusCard(QWidget* card);

    QString message() const;
    QList<QWidget*> cards() const { return m_cards; }

private:
    static ColorRole failedColor();
    static ColorRole emptyColor();

    ProgressSpinner* m_spinner = nullptr;
    QLabel* m_message = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<QWidget*> m_cards;
};

} // namespace talevar
