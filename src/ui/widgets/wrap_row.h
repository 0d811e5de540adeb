#pragma once

#include <QWidget>

namespace talevar {

// Two parts in a row that wraps: the trailing part sits beside the lead part while the lead
// keeps at least minLeadWidth, else on a line of its own below it, left-aligned. Narrow
// windows reflow such a row instead of cutting it off (a library card's title and chips, the
// store's title and server pill, a catalogue entry and its button). Its height follows the
// arrangement at its width (heightForWidth). Owns both parts. A trailing part laid out by a
// FlowLayout counts at the width that puts all of it on one line, and wraps below.
class WrapRow : public QWidget {
public:
    WrapRow(QWidget* lead, QWidget* trailing, int minLeadWidth, QWidget* parent = nullptr);

    void setSpacing(int spacing);
    // Beside the lead part the parts sit at the top (the default) or are centred vertically.
    void setVerticalAlignment(Qt::Alignment alignment);
    // Whether the trailing part sits beside the lead one at a width.
    bool trailingBesideAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int trailingWidth() const;
    static int heightAt(const QWidget* part, int width);
    void place();

    QWidget* m_lead;
    QWidget* m_trailing;
    int m_minLeadWidth;
    int m_spacing = 8;
    Qt::Alignment m_alignment = Qt::AlignTop;
};

} // namespace talevar
