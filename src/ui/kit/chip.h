#pragma once

#include <QAbstractButton>
#include <QString>

namespace talevar {

// A compact rounded label with a leading icon ("1 Chapter Installed", "Uninstall").
// Informational by default: clicks pass through to whatever holds it (a card stays one tap
// target). setClickable(true) turns it into a button that takes its clicks.
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    enum class Tone {
        Neutral, // light text on a raised surface, gold icon
        Accent,  // gold text and outline
        Danger,  // red, for destructive actions such as "Uninstall"
        Success, // green, for finished things
    };

    Chip(const QString& iconName, const QString& text, Tone tone = Tone::Neutral,
         QWidget* parent = nullptr);

    QString iconName() const { return m_iconName; }
    Tone tone() const { return m_tone; }
    bool isClickable() const { return m_clickable; }
    void setClickable(bool clickable);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Colors {
        QColor fill;
        QColor border;
        QColor text;
        QColor icon;
    };
    Colors colors() const;

    QString m_iconName;
    Tone m_tone = Tone::Neutral;
    bool m_clickable = false;
};

} // namespace talevar
