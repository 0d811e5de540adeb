#pragma once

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
// at most maxContentWidth wide. Children: "bodySpinner", "bodyMessage", "cardList".
class ProviderBody : public QStackedWidget {
    Q_OBJECT
public:
    explicit ProviderBody(int maxContentWidth, QWidget* parent = nullptr);

    void showLoading();
    void showMessage(const QString& text, const QColor& color);
    // Replaces the cards; the body takes ownership.
    void showCards(const QList<QWidget*>& cards);

    QString message() const;
    QList<QWidget*> cards() const { return m_cards; }

private:
    ProgressSpinner* m_spinner = nullptr;
    QLabel* m_message = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<QWidget*> m_cards;
};

} // namespace talevar
