#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace talevar {

// The top bar of a full-window page: one optional leading icon button, a centred title
// (icon and small capitals in gold) and icon buttons at the right. Buttons carry a tooltip
// and an objectName, take the Tab focus and react to Enter, Return and Space.
class PageAppBar : public QWidget {
    Q_OBJECT
public:
    PageAppBar(const QString& titleIcon, const QString& title, QWidget* parent = nullptr);

    // Adds a button; it is owned by the bar. Connect to its clicked() signal.
    QToolButton* setLeadingButton(const QString& iconName, const QString& tooltip, const QString& objectName);
    QToolButton* addActionButton(const QString& iconName, const QString& tooltip, const QString& objectName);

    QString title() const { return m_title; }

    // The round gold icon button of every app bar (Enter and Space press it), owned by parent.
    static QToolButton* createIconButton(const QString& iconName, const QString& tooltip, const QString& objectName,
                                         QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Keeps the title centred on the bar whatever the number of buttons on each side.
    void balanceSides();

    QString m_title;
    QWidget* m_leading = nullptr;
    QWidget* m_actions = nullptr;
    QHBoxLayout* m_leadingLayout = nullptr;
    QHBoxLayout* m_actionsLayout = nullptr;
};

// Gives a full-window page the screen background and returns its column layout (no margins),
// to which the page adds its PageAppBar and body.
QVBoxLayout* setUpPage(QWidget* page, const QString& objectName);

} // namespace talevar
