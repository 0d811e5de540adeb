/*
 * Wraps a text onto a bounded number of lines for a given width, cuts the last one with an
 * ellipsis, and paints the result. Painting, height for width and the elision test share
 * laidOut(), which answers from a small cache of widths and calls layOut() only on a miss. A new
 * text or font empties that cache and asks the surrounding layout to measure again, while a new
 * colour or alignment only repaints.
 */
#include "ui/widgets/elided_label.h"

#include "ui/kit/theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace talevar {

namespace {

// Widths a layout tries for one label while it settles: its own width, the hint's and a few more.
constexpr qsizetype kKeptWidths = 4;

} // namespace

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(text), m_maxLines(std::max(1, maxLines)), m_color(ColorRole::TextPrimary) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // One line has the same height at any width, so only labels with several lines ask the layout
    // for a height per width.
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString& text) {
    m_text = text;
    forgetKept();
    updateGeometry();
    update();
}

void ElidedLabel::setColor(RoleColor color) {
    m_color = color;
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

bool ElidedLabel::isElided() const {
    return laidOut(width()).elided;
}

void ElidedLabel::forgetKept() const {
    m_naturalWidth = -1;
    m_kept.clear();
}

// Runs before the cached values are read, so a measurement asked for before the FontChange event
// arrives does not use the old font's widths.
void ElidedLabel::checkKeptFont() const {
    if (m_keptFont == font())
        return;
    m_keptFont = font();
    forgetKept();
}

// The reference points into m_kept and holds only until a later call reorders or empties the list;
// paintEvent() therefore takes a copy.
const ElidedLabel::Laid& ElidedLabel::laidOut(int width) const {
    checkKeptFont();
    for (qsizetype i = 0; i < m_kept.size(); ++i) {
        if (m_kept.at(i).first == width) {
            if (i > 0)
                m_kept.move(i, 0);
            return m_kept.first().second;
        }
    }
    // Hits move to the front, so the entry at the back is the width unused for longest.
    if (m_kept.size() == kKeptWidths)
        m_kept.removeLast();
    m_kept.prepend({width, layOut(width)});
    return m_kept.first().second;
}

int ElidedLabel::naturalWidth() const {
    checkKeptFont();
    if (m_naturalWidth < 0)
        m_naturalWidth = QFontMetrics(font()).horizontalAdvance(m_text);
    return m_naturalWidth;
}

ElidedLabel::Laid ElidedLabel::layOut(int width) const {
    Laid laid;
    const QFontMetrics fm(font());
    const int available = std::max(1, width);
    QString text = m_text;
    // QTextLayout breaks lines at this separator, not at a newline. One character replaces one, so
    // line positions in the layout also index m_text.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(m_maxLines > 1 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(available);
        // With three lines allowed, two are wrapped normally and the third pass lands here; with
        // one line allowed, the first pass does.
        if (laid.lines.size() == m_maxLines - 1) {
            // The last line takes the rest of the text, cut to fit.
            const QString rest = m_text.mid(line.textStart()).simplified();
            // simplified() has turned later newlines into spaces, so the rest fits on one line,
            // and comparing with it keeps collapsed spaces from counting as a cut.
            const QString shown = fm.elidedText(rest, Qt::ElideRight, available);
            laid.elided = shown != rest;
            laid.lines.append(shown);
            break;
        }
        laid.lines.append(m_text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return laid;
}

int ElidedLabel::heightForWidth(int width) const {
    const QFontMetrics fm(font());
    const int lines = std::max<int>(1, static_cast<int>(laidOut(width).lines.size()));
    return lines * fm.lineSpacing();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    // A natural width of 300 gives a hint of 302, and one of 600 is capped at 480.
    const int w = std::min(naturalWidth() + 2, 480);
    return {w, hasHeightForWidth() ? heightForWidth(w) : fm.lineSpacing()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(QStringLiteral("M…")), fm.lineSpacing()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(theme::color(m_color));
    const QFontMetrics fm(font());
    const Laid laid = laidOut(width());
    const int blockHeight = static_cast<int>(laid.lines.size()) * fm.lineSpacing();
    // A one-line label is centred in height unless aligned to the bottom; several lines start at
    // the top unless aligned otherwise.
    int y = (m_alignment & Qt::AlignBottom) ? height() - blockHeight
            : (m_alignment & Qt::AlignVCenter || !hasHeightForWidth()) ? (height() - blockHeight) / 2
                                                                      : 0;
    for (const QString& line : laid.lines) {
        p.drawText(QRect(0, y, width(), fm.lineSpacing()), int(m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                   line);
        y += fm.lineSpacing();
    }
}

void ElidedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        forgetKept();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace talevar
