// The small widgets the library screens are built from: text that ends in an ellipsis,
// badges that wrap, and the page stack.
#include "library_harness.h"

#include "ui/widgets/elided_label.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/page_stack.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Checks three layout and navigation widgets against numbers worked out in the tests themselves.
// The label and flow tests ask for heightForWidth() on widgets that are never shown, so they need
// no event loop, and label widths are measured with the label's own font so the counts hold for
// any font. The page stack tests follow depth and top page through pushes and pops. The Escape
// test needs real keyboard focus, so it takes its stack from LibraryHarness and waits for focus
// before sending a key.
TEST(ElidedLabel, CutsTheLastAllowedLineOnly) {
    const QString word = QStringLiteral("lantern ");
    struct Case {
        const char* name;
        int words;
        int maxLines;
        int expectedLines;
        bool elided;
    };
    // Five words to a line.
    const Case cases[] = {
        {"short, one line", 2, 1, 1, false},
        {"long, one line", 40, 1, 1, true},
        {"short, three lines allowed", 3, 3, 1, false},
        {"two lines of text, three allowed", 8, 3, 2, false},
        {"long, three lines", 40, 3, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElidedLabel label(word.repeated(c.words).trimmed(), c.maxLines);
        const QFontMetrics fm(label.font());
        // Room for five words with their trailing spaces and 2 pixels to spare. Eight words then
        // take two lines, while 40 would take eight and are cut at maxLines.
        const int width = fm.horizontalAdvance(word) * 5 + 2;
        label.resize(width, 200);
        if (c.maxLines > 1) {
            EXPECT_EQ(label.heightForWidth(width), c.expectedLines * fm.lineSpacing());
        }
        EXPECT_EQ(label.isElided(), c.elided);
    }
}

// Lines are kept per width between layouts; a new text or font must not show the old ones.
TEST(ElidedLabel, LaysOutAgainAfterTextOrFontChanges) {
    const QString word = QStringLiteral("lantern ");
    ElidedLabel label(word.repeated(3).trimmed(), 3);
    QFontMetrics fm(label.font());
    const int width = fm.horizontalAdvance(word) * 5 + 2;
    label.resize(width, 200);
    ASSERT_EQ(label.heightForWidth(width), fm.lineSpacing());
    // Kept as the baseline: the longer text, and later the larger font, must both widen the hint
    // beyond it.
    const int shortHint = label.sizeHint().width();

    label.setText(word.repeated(40).trimmed());
    EXPECT_EQ(label.heightForWidth(width), 3 * fm.lineSpacing());
    EXPECT_TRUE(label.isElided());
    EXPECT_GT(label.sizeHint().width(), shortHint);

    QFont larger = label.font();
    larger.setPointSizeF(larger.pointSizeF() * 3);
    // Going back to the short text leaves the font as the one thing that changes next. The height
    // check that follows also makes the label lay out at this width before setFont(), so stale
    // lines would be caught.
    label.setText(word.repeated(3).trimmed());
    ASSERT_EQ(label.heightForWidth(width), fm.lineSpacing());
    label.setFont(larger);
    fm = QFontMetrics(larger);
    EXPECT_GT(label.heightForWidth(width), fm.lineSpacing()); // three big words no longer fit one line
    EXPECT_GT(label.sizeHint().width(), shortHint);
}

TEST(FlowLayout, WrapsItemsOntoMoreLinesWhenNarrower) {
    QWidget holder;
    auto* flow = new FlowLayout(&holder, 6);
    for (int i = 0; i < 6; ++i) {
        auto* badge = new QLabel(QStringLiteral("Badge"), &holder);
        // A fixed size keeps the expected heights independent of the font.
        badge->setFixedSize(100, 20);
        flow->addWidget(badge);
    }
    struct Case {
        int width;
        int height;
    };
    // 100 wide items with 6 between them: 6, 3 and 1 per line.
    const Case cases[] = {{700, 20}, {330, 46}, {150, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // n lines are 20n + 6(n - 1) high. At 330, three badges take 312, so six need two lines:
        // 46. At 150 each badge has its own line: 120 + 30 = 150.
        EXPECT_EQ(flow->heightForWidth(c.width), c.height);
    }
}

TEST(PageStack, KeepsItsFirstPage) {
    PageStack stack;
    auto* first = new QWidget;
    stack.push(first);
    EXPECT_FALSE(stack.pop());
    EXPECT_EQ(stack.top(), first);

    // A QPointer turns null when its widget is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<QWidget> second = new QWidget;
    QPointer<QWidget> third = new QWidget;
    stack.push(second);
    stack.push(third);
    EXPECT_EQ(stack.depth(), 3);
    stack.popToFirst();
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_EQ(stack.top(), first);
    // Popped pages go once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(third.isNull());

    auto* replacement = new QWidget;
    // Replacing works even on the last page, which pop() refuses to remove; the depth stays at 1.
    stack.replaceTop(replacement);
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_EQ(stack.top(), replacement);
}

TEST(PageStack, EscapePopsOnlyWhileTheFocusIsInside) {
    LibraryHarness h;
    auto* first = new QWidget;
    first->setFocusPolicy(Qt::StrongFocus);
    h.stack()->push(first);
    auto* second = new QWidget;
    second->setFocusPolicy(Qt::StrongFocus);
    h.stack()->push(second);
    // Focus can arrive late, once events have been processed, so the key is held back until the
    // page has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->hasFocus(); }));
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_EQ(h.stack()->depth(), 1);
    // The test never sets focus itself: the pop has to hand it to the page uncovered. The second
    // Escape then finds a single page and leaves it in place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }));
    QTest::keyClick(first, Qt::Key_Escape);
    EXPECT_EQ(h.stack()->depth(), 1);
}

} // namespace
} // namespace talevar::test
