/*
 * Checks the map layout, the view translation, the exploration count and the links against figures
 * worked out by hand. Chapters come from MapChapter, and each table row pairs one with a list of
 * visited ids and the expected result. The links depend on the layout, so their test computes the
 * layout first and hands its positions to mapLinks. Column n lies at x = 90 + 170 * n, and row 0
 * lies at half the canvas height with 110 between rows.
 */
#include "core/map/location_map_layout.h"
#include "map_chapter_builder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace talevar;
using talevar::test::MapChapter;

namespace {

struct Placed {
    QString room;
    QPointF at;
};

struct LayoutCase {
    const char* name;
    MapChapter chapter;
    QStringList visited;
    double width;
    double height;
    std::vector<Placed> positions; // every position, in first-visit order
};

MapChapter chain() {
    MapChapter c;
    c.node("s").go("a");
    c.node("a").go("b");
    c.node("b");
    return c;
}

// Asking for "s" repeatedly adds choices to the same node, in the order a, b, c, d. There are four
// names, so children must not exceed 4.
MapChapter fan(int children) {
    MapChapter c;
    const QStringList names{"a", "b", "c", "d"};
    for (int i = 0; i < children; ++i)
        c.node("s").go(names.at(i));
    for (int i = 0; i < children; ++i)
        c.node(names.at(i));
    return c;
}

std::vector<LayoutCase> layoutCases() {
    std::vector<LayoutCase> cases;
    cases.push_back({"no visited ids", chain(), {}, 400, 400, {}});
    // Columns 0 to 2 need (2 + 2) * 170 = 680. The single row would need 330, so the minimum
    // height of 420 applies and row 0 lies at 210.
    cases.push_back({"chain S-A-B", chain(), {"s", "a", "b"}, 680, 420,
                     {{"s", {90, 210}}, {"a", {260, 210}}, {"b", {430, 210}}}});
    // The children take rows 0, -1 and 1, so the height is (1 + 1 + 2) * 110 = 440 and row 0 lies
    // at 220. The width of 3 * 170 = 510 is raised to 560.
    cases.push_back({"S with three children", fan(3), {"s", "a", "b", "c"}, 560, 440,
                     {{"s", {90, 220}}, {"a", {260, 220}}, {"b", {260, 110}}, {"c", {260, 330}}}});
    // The fourth child goes to row -2, at 275 - 220 = 55. The unvisited a, b and c have no
    // position but still hold their rows, and c in row 1 adds to the height.
    cases.push_back({"S with four children", fan(4), {"s", "d"}, 560, 550, {{"s", {90, 275}}, {"d", {260, 55}}}});
    {
        // r follows s in the room list only through a restart: row 0, column 2 (its index).
        MapChapter c;
        c.node("s").go("a").restart("r");
        c.node("a");
        c.node("r");
        cases.push_back({"reached only by a restart", c, {"s", "r"}, 680, 420, {{"s", {90, 210}}, {"r", {430, 210}}}});
    }
    {
        MapChapter c;
        c.node("s").check("win", "lose");
        c.node("lose");
        c.node("win");
        // The success room takes row 0 although "lose" comes first both in the chapter and among
        // the visits. The positions themselves are listed in visit order.
        cases.push_back({"skill check links both outcomes, success first", c, {"s", "lose", "win"}, 560, 420,
                         {{"s", {90, 210}}, {"lose", {260, 100}}, {"win", {260, 210}}}});
    }
    {
        MapChapter c;
        c.node("s").go("x1").go("x2");
        c.node("x1").at("Hall");
        c.node("x2").at("Hall");
        cases.push_back({"shared location is one room", c, {"s", "x1", "x2"}, 560, 420,
                         {{"s", {90, 210}}, {"Hall", {260, 210}}}});
    }
    {
        MapChapter c;
        c.node("s").go("e");
        c.node("e").at(""); // titled "e", but the empty location wins
        cases.push_back({"empty location names the empty room", c, {"s", "e"}, 560, 420,
                         {{"s", {90, 210}}, {"", {260, 210}}}});
    }
    {
        MapChapter c;
        c.node("s").go("a");
        c.node("a").go("b");
        c.node("b").go("c");
        c.node("c");
        // Room c in column 3 makes the width (3 + 2) * 170 = 850, although s is the one room with
        // a position.
        cases.push_back({"reachable rooms never visited widen the canvas", c, {"s"}, 850, 420, {{"s", {90, 210}}}});
    }
    cases.push_back({"unknown visited ids are ignored", chain(), {"ghost", "s", "nowhere"}, 680, 420,
                     {{"s", {90, 210}}}});
    {
        MapChapter c(QStringLiteral("missing"));
        c.node("s").go("a");
        c.node("a");
        // The first room is s, which takes column 0 without being visited, so a lands in column 1
        // at x = 260.
        cases.push_back({"missing start falls back to the first room", c, {"a"}, 560, 420, {{"a", {260, 210}}}});
    }
    return cases;
}

TEST(LocationMapLayout, PlacesRoomsOnTheGrid) {
    for (LayoutCase& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        const GraphLayout layout = computeGraphLayout(c.chapter.story(), c.visited);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        // The sizes must match before the loop indexes both lists. Comparing entry by entry also
        // checks the order of the positions, not just their values.
        ASSERT_EQ(layout.positions.size(), c.positions.size());
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            EXPECT_EQ(layout.positions.at(i).first, c.positions[i].room);
            EXPECT_EQ(layout.positions.at(i).second, c.positions[i].at) << c.positions[i].room.toStdString();
        }
    }
}

GraphLayout rowOfRooms(const std::vector<double>& xs, double y) {
    GraphLayout layout;
    for (std::size_t i = 0; i < xs.size(); ++i)
        layout.positions.insert(QStringLiteral("r%1").arg(i), QPointF(xs[i], y));
    return layout;
}

TEST(LocationMapLayout, FitAnchorsTheCurrentRoomWithinTheContent) {
    // Content from -8 to 868 is wider than 600: tx is kept between -268 and 8.
    const GraphLayout layout = rowOfRooms({90, 260, 430, 600, 770}, 210);
    // With tx = -10 the room at 430 shows at x = 420. For 770 the limit -268 puts the content's
    // right edge, 868, at 600, and for 90 the limit 8 puts the left edge, -8, at 0.
    const struct {
        double currentX;
        double tx;
    } cases[] = {{430, -10}, {770, -268}, {90, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currentX);
        const auto t = fitMapTranslation({c.currentX, 210}, layout, {600, 500});
        ASSERT_TRUE(t);
        EXPECT_DOUBLE_EQ(t->x(), c.tx);
        // One row 126 high in 500: centred, whatever the current room.
        EXPECT_DOUBLE_EQ(t->y(), 40);
    }
}

TEST(LocationMapLayout, FitCentresSmallContentAndSkipsAnEmptyViewport) {
    const GraphLayout layout = rowOfRooms({90, 260}, 210);
    const auto t = fitMapTranslation({90, 210}, layout, {1000, 500});
    ASSERT_TRUE(t);
    // Content -8 .. 358 is 366 wide: (1000 - 366) / 2 + 8.
    EXPECT_DOUBLE_EQ(t->x(), 325);
    // A viewport without width or height yields no translation at all, so callers have to test the
    // result before using it.
    EXPECT_FALSE(fitMapTranslation({90, 210}, layout, {0, 500}));
    EXPECT_FALSE(fitMapTranslation({90, 210}, layout, {600, -1}));
}

TEST(LocationMapExploration, CountsRoomsNotNodesAndTruncates) {
    MapChapter c;
    c.node("s").go("a");
    c.node("s2").at("s"); // same room as s
    c.node("a");
    c.node("island"); // never reachable, still counted
    const struct {
        QStringList visited;
        int explored;
        int percent;
    } cases[] = {{{}, 0, 0}, {{"s", "s2", "ghost"}, 1, 33}, {{"s", "a"}, 2, 66}, {{"island", "a", "s"}, 3, 100}};
    // Four nodes make three rooms, as s2 shares the room of s. Two of three is 66.7 percent and
    // shows as 66, because the fraction is cut off and not rounded.
    for (const auto& e : cases) {
        SCOPED_TRACE(e.visited.join(',').toStdString());
        const MapExploration x = mapExploration(c.story(), e.visited);
        EXPECT_EQ(x.total, 3);
        EXPECT_EQ(x.explored, e.explored);
        EXPECT_EQ(x.percent, e.percent);
    }
}

TEST(LocationMapLinks, DrawsOnlyPassagesSeenFromVisitedNodes) {
    struct LinkCase {
        const char* name;
        MapChapter chapter;
        QStringList visited;
        QList<MapLink> links;
    };
    std::vector<LinkCase> cases;
    {
        MapChapter c;
        c.node("s").go("q");
        c.node("q").go("s");
        cases.push_back({"both ways by navigation", c, {"s", "q"}, {{"s", "q", true}}});
    }
    {
        // q's only way back is a check outcome.
        MapChapter c;
        c.node("s").go("q");
        c.node("q").check("s", "s");
        cases.push_back({"way back only by a check, s first", c, {"s", "q"}, {{"s", "q", false}}});
        // The same chapter gives a different result when q is visited first: the link then starts
        // at q, and the way back is the direct choice s -> q, which does count.
        cases.push_back({"way back only by a check, q first", c, {"q", "s"}, {{"q", "s", true}}});
    }
    {
        // The passage s -> q is offered only by s2, which the reader never stood in.
        MapChapter c;
        c.node("s").go("x");
        c.node("s2").at("s").go("q");
        c.node("q");
        c.node("x");
        cases.push_back({"passage of an unvisited node", c, {"s", "q"}, {}});
    }
    {
        MapChapter c;
        c.node("s").go("q").restart("r");
        c.node("q");
        // Uses go() with the restart type to show that the type of the choice decides, whichever
        // builder method made it. No link from r to s may appear.
        c.node("r").go("s", QStringLiteral("restart"));
        cases.push_back({"restart choices draw nothing", c, {"s", "q", "r"}, {{"s", "q", false}}});
    }
    for (LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GraphLayout layout = computeGraphLayout(c.chapter.story(), c.visited);
        EXPECT_EQ(mapLinks(c.chapter.story(), c.visited, layout.positions), c.links);
    }
}

} // namespace
