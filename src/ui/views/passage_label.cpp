/*
 * Draws an HTML passage from its own QTextDocument in place of QLabel's text, and handles
 * selecting and copying itself. The document is shared by measuring, painting and hit testing, and
 * its line breaks depend on the width last given to layOut(). A layout may have asked for the
 * height at some other width, so painting and hit testing first call layOut() with the real one.
 * m_selection is a cursor into the same document and has to be renewed when the content is
 * replaced.
 */
#include "ui/views/passage_label.h"

#include "ui/kit/spoken_text.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace talevar {

namespace {

// The narrowest the passage gets, in average characters.
constexpr int kMinimumCharacters = 12;
// The width a passage asks for when nothing else decides it, in average characters.
constexpr int kPreferredCharacters = 60;

} // namespace

PassageLabel::PassageLabel(QWidget* parent) : QLabel(parent) {
    makeSpokenText(this);
    // With no margin in the document, chrome() accounts for all the space around the text.
    m_document.setDocumentMargin(0);
    m_document.setUndoRedoEnabled(false);
    QTextOption option = m_document.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    m_document.setDefaultTextOption(option);
    m_document.setDefaultFont(font());
    m_selection = QTextCursor(&m_document);
    setCursor(Qt::IBeamCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout wouldn't call heightForWidth(), and a passage that wraps further
    // in a narrow window would be cut off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Setting the same HTML again keeps the reader's selection and the layout. The spoken text is
// passed on either way, as it can differ while the HTML is equal.
void PassageLabel::setPassage(const QString& html, const QString& plainText) {
    if (html != m_html) {
        m_html = html;
        m_document.setHtml(html);
        m_selection = QTextCursor(&m_document);
        updateGeometry();
        update();
    }
    setSpokenText(this, plainText);
}

QString PassageLabel::selectedText() const {
    QString text = m_selection.selectedText();
    // QTextCursor separates paragraphs and lines with the Unicode characters U+2029 and U+2028,
    // which many programs wouldn't show as line breaks when pasted.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QSize PassageLabel::chrome() const {
    // The style sheet's border and padding count once the label is polished.
    ensurePolished();
    // The difference between outer and inner size doesn't depend on how large the label is now, so
    // it also holds for widths that are only being tried out.
    const QRect inner = contentsRect();
    return {width() - inner.width(), height() - inner.height()};
}

int PassageLabel::layOut(int width) const {
    // For a width of 700, a maximum of 640 and a chrome of 24, the text gets 616. The floor of 1
    // matters because a negative text width would turn wrapping off.
    const int textWidth = std::max(1, std::min(width, maximumWidth()) - chrome().width());
    if (!qFuzzyCompare(m_document.textWidth(), qreal(textWidth)))
        m_document.setTextWidth(textWidth);
    // Rounded up, so 100.2 becomes 101 and the last line isn't clipped.
    return int(std::ceil(m_document.size().height()));
}

int PassageLabel::heightForWidth(int width) const {
    return layOut(width) + chrome().height();
}

QSize PassageLabel::sizeHint() const {
    // With an average character of 8 pixels and a chrome of 24 this asks for 8 * 60 + 24 = 504,
    // unless the maximum width is smaller.
    const int width = std::min(maximumWidth(), fontMetrics().averageCharWidth() * kPreferredCharacters + chrome().width());
    return {width, heightForWidth(width)};
}

QSize PassageLabel::minimumSizeHint() const {
    const int width = std::min(maximumWidth(), fontMetrics().averageCharWidth() * kMinimumCharacters + chrome().width());
    // One line is enough as the lower bound; the height needed at a given width comes from
    // heightForWidth().
    return {width, fontMetrics().height() + chrome().height()};
}

void PassageLabel::paintEvent(QPaintEvent* event) {
    // The label draws its frame and background (the style sheet's focus ring), and no text.
    QLabel::paintEvent(event);
    const QRect inner = contentsRect();
    layOut(width());
    QPainter painter(this);
    painter.translate(inner.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document draws with the palette's Text colour, while a label's colour is held under its
    // foreground role, so it is carried over.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    // The painter has been moved to the contents' corner, so the exposed area must be moved back
    // by the same amount to match the document's coordinates.
    context.clip = QRectF(event->rect().translated(-inner.topLeft()));
    if (m_selection.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_selection;
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    m_document.documentLayout()->draw(&painter, context);
}

void PassageLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The document doesn't follow the widget's font by itself, and a new font changes the
        // height the passage needs.
        m_document.setDefaultFont(font());
        updateGeometry();
    }
    QLabel::changeEvent(event);
}

int PassageLabel::positionAt(const QPoint& point) const {
    layOut(width());
    const int position = m_document.documentLayout()->hitTest(point - contentsRect().topLeft(), Qt::FuzzyHit);
    // hitTest() gives -1 when it finds no position, which a cursor can't take.
    return std::max(0, position);
}

void PassageLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    // Moves the anchor as well, so a press drops the old selection and marks where a drag begins.
    m_selection.setPosition(positionAt(event->position().toPoint()));
    update();
    event->accept();
}

void PassageLabel::mouseMoveEvent(QMouseEvent* event) {
    // A move event carries no single button, so the held ones are tested instead.
    if (!(event->buttons() & Qt::LeftButton)) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    m_selection.setPosition(positionAt(event->position().toPoint()), QTextCursor::KeepAnchor);
    update();
    event->accept();
}

void PassageLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    m_selection.setPosition(positionAt(event->position().toPoint()));
    m_selection.select(QTextCursor::WordUnderCursor);
    update();
    event->accept();
}

void PassageLabel::keyPressEvent(QKeyEvent* event) {
    // With nothing selected, the key goes on to QLabel and the clipboard keeps its content.
    if (event->matches(QKeySequence::Copy) && m_selection.hasSelection()) {
        QApplication::clipboard()->setText(selectedText());
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        m_selection.select(QTextCursor::Document);
        update();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace talevar
