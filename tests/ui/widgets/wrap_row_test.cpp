// WrapRow: the trailing part beside the lead one while the lead keeps its room, else below
// it; the row's height follows, and no part leaves the row or covers the other.
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/wrap_row.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace talevar {
namespace {

struct Row {
    explicit Row(bool flowingTrailing) {
        lead = new QLabel(QStringLiteral("A title of some length"));
        lead->setWordWrap(true);
        if (flowingTrailing) {
            trailing = new QWidget;
            auto* flow = new FlowLayout(trailing, 6);
            for (const char* text : {"First chip", "Second chip", "Third"}) {
                auto* chip = new QPushButton(QString::fromLatin1(text), trailing);
                chip->setFixedSize(90, 28);
                flow->addWidget(chip);
            }
        } else {
            trailing = new QPushButton(QStringLiteral("Install"));
            trailing->setFixedSize(148, 38);
        }
        row = std::make_unique<WrapRow>(lead, trailing, 120);
        row->setSpacing(8);
        row->show();
    }

    void layOut(int width) {
        row->resize(width, row->heightForWidth(width));
        QApplication::processEvents();
    }

    QLabel* lead = nullptr;
    QWidget* trailing = nullptr;
    std::unique_ptr<WrapRow> row;
};

TEST(WrapRow, TrailingPartMovesBelowWhenTheLeadWouldLoseItsRoom) {
    struct Case {
        const char* name;
        bool flowing;
        int width;
        bool beside;
    };
    // Beside needs 120 for the lead, 8 between, and the trailing part's width (148, or 282
    // for three 90-wide chips in one line).
    const Case cases[] = {
        {"button, roomy", false, 400, true},
        {"button, just enough", false, 276, true},
        {"button, one short", false, 275, false},
        {"button, narrower than itself", false, 150, false},
        {"chips, roomy", true, 600, true},
        {"chips, just enough", true, 410, true},
        {"chips, wrapping below", true, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row r(c.flowing);
        EXPECT_EQ(r.row->trailingBesideAt(c.width), c.beside);
        r.layOut(c.width);
        const QRect lead = r.lead->geometry();
        const QRect trailing = r.trailing->geometry();
        EXPECT_FALSE(lead.intersects(trailing));
        EXPECT_TRUE(r.row->rect().contains(lead));
        EXPECT_TRUE(r.row->rect().contains(trailing));
        if (c.beside) {
            EXPECT_LT(lead.right(), trailing.left());
            EXPECT_GE(lead.width(), 120);
        } else {
            EXPECT_GT(trailing.top(), lead.bottom());
            EXPECT_EQ(trailing.left(), 0);
        }
        // The row is as tall as what it holds, no taller.
        EXPECT_EQ(r.row->height(), std::max(lead.bottom(), trailing.bottom()) + 1);
    }
}

} // namespace
} // namespace talevar
