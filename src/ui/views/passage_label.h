#pragma once

#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>

namespace talevar {

// The story's passage. It looks, sizes and takes the style sheet's colours like a word-wrapped
// rich-text QLabel, and the reader can select and copy from it; but it lays its text out in a
// document of its own, which Qt never hands to screen readers. To them the passage is one piece
// of text, read through the text interface and heard once per new passage (a QLabel's own text
// control reports its whole text again at every layout, so a screen reader would hear the
// passage over and over). Its QLabel text stays empty.
class PassageLabel final : public QLabel {
    Q_OBJECT
public:
    explicit PassageLabel(QWidget* parent = nullptr);

    // Shows `html` and tells screen readers the passage is now `plainText`.
    void setPassage(const QString& html, const QString& plainText);
    QString passageHtml() const { return m_html; }
    QString selectedText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The space the frame, padding and margins take around the text, across and down.
    QSize chrome() const;
    // Lays the document out for a label `width` wide; returns the text's height.
    int layOut(int width) const;
    int positionAt(const QPoint& point) const;

    mutable QTextDocument m_document;
    QString m_html;
    QTextCursor m_selection;
};

} // namespace talevar
