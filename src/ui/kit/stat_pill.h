#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace talevar {

// A small rounded badge: a label in small muted capitals followed by a value in bold gold
// ("SCORE 150"), read by assistive tools as "Score 150". Children: "statPillLabel" and
// "statPillValue".
class StatPill : public QWidget {
    Q_OBJECT
public:
    StatPill(const QString& label, const QString& value, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessibleName();

    QLabel* m_label = nullptr;
    QLabel* m_value = nullptr;
};

} // namespace talevar
