// The map's indexed computations against a step-by-step transcription of the rules that
// rescans the chapter for every room, on generated chapters of every shape the rules care
// about: shared and empty locations, checks, restarts, dangling targets, unknown visited ids
// and a missing start.
#include "core/map/location_map_layout.h"
#include "map_chapter_builder.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>

using namespace talevar;

namespace {

// A location asset wins even when it is empty, so the empty string is a valid room name and cannot
// serve as a mark for "no room".
QString roomOf(const StoryNode& node) {
    const QString* location = node.assets.find(QStringLiteral("location"));
    return location ? *location : node.roomName();
}

// Lists the direct target first, then success, then failure. The order matters, because the layout
// gives rows to child rooms in the order they are met here.
QStringList destinations(const Choice& c) {
    QStringList out;
    if (c.targetNode)
        out << *c.targetNode;
    if (c.rollDetails)
        out << c.rollDetails->successNode << c.rollDetails->failureNode;
    return out;
}

// Turns visited ids into rooms in first-visit order. Ids that the story does not know are dropped,
// and a room entered through several nodes is listed once.
QStringList visitedRoomsOf(const StoryCampaign& story, const QStringList& visited) {
    QStringList rooms;
    for (const QString& id : visited)
        if (const StoryNode* n = story.nodes.find(id); n && !rooms.contains(roomOf(*n)))
            rooms << roomOf(*n);
    return rooms;
}

// Places rooms breadth first from the start room: the column is the distance from the start and
// the row fans out around the parent's row. Every placed room counts for the canvas size, but just
// the visited ones get a position.
GraphLayout referenceLayout(const StoryCampaign& story, const QStringList& visitedIds) {
    GraphLayout layout;
    if (visitedIds.isEmpty() || story.nodes.isEmpty())
        return layout;
    // roomList keeps the order in which rooms first appear among the nodes. It supplies the
    // fallback start room and the column of rooms that the search does not reach.
    QHash<QString, QString> nodeRoom;
    QStringList roomList;
    for (const auto& [id, node] : story.nodes) {
        nodeRoom[id] = roomOf(node);
        if (!roomList.contains(roomOf(node)))
            roomList << roomOf(node);
    }
    // Collects the rooms one step away from r, in node order and then choice order. Restart
    // choices, dangling targets, passages within r and repeats are left out.
    const auto getConnectedRooms = [&](const QString& r) {
        QStringList set;
        for (const auto& [id, node] : story.nodes) {
            if (nodeRoom[id] != r)
                continue;
            for (const Choice& c : node.choices) {
                if (c.type == QLatin1String("restart"))
                    continue;
                // The contains test has to come before nodeRoom[t]: indexing a QHash with an
                // unknown key inserts an empty string, and a dangling target would then pass for
                // the empty room.
                for (const QString& t : destinations(c))
                    if (story.nodes.contains(t) && nodeRoom[t] != r && !set.contains(nodeRoom[t]))
                        set << nodeRoom[t];
            }
        }
        return set;
    };
    const QStringList visitedRooms = visitedRoomsOf(story, visitedIds);
    const QString start = story.nodes.contains(story.startingNode) ? nodeRoom[story.startingNode] : roomList.first();
    QHash<QString, QPoint> placed; // room -> (column, row)
    placed[start] = {0, 0};
    std::deque<QString> queue{start};
    while (!queue.empty()) {
        const QString r = queue.front();
        queue.pop_front();
        int k = 0;
        for (const QString& child : getConnectedRooms(r)) {
            if (placed.contains(child))
                continue;
            // Children alternate above and below the parent's row: k = 0, 1, 2, 3, 4 gives offsets
            // 0, -1, 1, -2, 2. k grows only for newly placed rooms, so a child placed earlier
            // leaves no gap.
            const int offset = k == 0 ? 0 : (k % 2 == 1 ? -(k + 1) / 2 : k / 2);
            placed[child] = {placed[r].x() + 1, placed[r].y() + offset};
            queue.push_back(child);
            ++k;
        }
    }
    // A visited room may be out of reach, for instance when just a restart leads there. It goes in
    // row 0 at its index in roomList, and before the extremes are taken, so that the canvas covers
    // it.
    for (const QString& r : visitedRooms)
        if (!placed.contains(r))
            placed[r] = {int(roomList.indexOf(r)), 0};
    // The start room is always placed, so the loop below runs at least once and replaces these
    // extreme values before the sizes are computed.
    int minRow = std::numeric_limits<int>::max(), maxRow = std::numeric_limits<int>::min(), maxCol = maxRow;
    for (const QPoint& p : placed) {
        minRow = std::min(minRow, p.y());
        maxRow = std::max(maxRow, p.y());
        maxCol = std::max(maxCol, p.x());
    }
    layout.width = std::max((maxCol + 2) * 170.0, 560.0);
    // Rows -2 to 1 give 1 + 2 + 2 = 5 and a height of 550. A single row gives 3 * 110 = 330, which
    // the minimum raises to 420.
    layout.height = std::max(std::max(maxRow - minRow + 2, 3) * 110.0, 420.0);
    for (const QString& r : visitedRooms)
        layout.positions.insert(r, QPointF(placed[r].x() * 170.0 + 90, placed[r].y() * 110.0 + layout.height / 2));
    return layout;
}

// Draws one link per pair of visited rooms, starting from the room visited first that offers a
// passage to the other. Only choices of visited nodes count, so an unvisited node in a visited
// room adds nothing.
QList<MapLink> referenceLinks(const StoryCampaign& story, const QStringList& visitedIds,
                              const OrderedMap<QString, QPointF>& positions) {
    const QStringList visitedRooms = visitedRoomsOf(story, visitedIds);
    // Dereferences the result of find, so callers check that the story contains the id first.
    const auto roomOfId = [&](const QString& id) { return roomOf(*story.nodes.find(id)); };
    QList<MapLink> links;
    QSet<QString> drawn;
    for (const QString& r : visitedRooms) {
        if (!positions.contains(r))
            continue;
        QStringList neighbours;
        for (const auto& [id, node] : story.nodes) {
            if (roomOf(node) != r || !visitedIds.contains(id))
                continue;
            for (const Choice& c : node.choices) {
                if (c.type == QLatin1String("restart"))
                    continue;
                for (const QString& t : destinations(c))
                    if (story.nodes.contains(t) && roomOfId(t) != r && visitedRooms.contains(roomOfId(t)) &&
                        !neighbours.contains(roomOfId(t)))
                        neighbours << roomOfId(t);
            }
        }
        for (const QString& q : neighbours) {
            if (!positions.contains(q))
                continue;
            // Sorting the two names makes one key for both directions, so when q is handled later
            // it does not draw the same passage back to r.
            const QString key = std::min(r, q) + QStringLiteral("->") + std::max(r, q);
            if (drawn.contains(key))
                continue;
            // The way back counts only as a direct target of a visited node in q. A check outcome
            // leading to r does not make the link two-way, although it is enough to start a link.
            bool twoWay = false;
            for (const auto& [id, node] : story.nodes)
                if (roomOf(node) == q && visitedIds.contains(id))
                    for (const Choice& c : node.choices)
                        if (c.type != QLatin1String("restart") && c.targetNode && story.nodes.contains(*c.targetNode) &&
                            roomOfId(*c.targetNode) == r)
                            twoWay = true;
            links.append({r, q, twoWay});
            drawn.insert(key);
        }
    }
    return links;
}

// A random chapter: rooms come from titles, shared or empty locations; choices navigate,
// check, restart or lead nowhere.
StoryCampaign randomChapter(QRandomGenerator& rng) {
    const int nodes = int(rng.bounded(1, 60));
    // With half as many locations as nodes, several nodes tend to share one. The lower bound of 1
    // matters for a single-node chapter, where bounded(0) would have no valid result.
    const int locations = std::max(1, nodes / 2);
    test::MapChapter c(rng.bounded(8) == 0 ? QStringLiteral("missing") : QStringLiteral("n%1").arg(rng.bounded(nodes)));
    // One target in ten dangles. The others may name the node itself or one that is added later in
    // the loop, so passages run forwards, backwards and in circles.
    const auto anyNode = [&] {
        return rng.bounded(10) == 0 ? QStringLiteral("dangling") : QStringLiteral("n%1").arg(rng.bounded(nodes));
    };
    for (int i = 0; i < nodes; ++i) {
        auto node = c.node(QStringLiteral("n%1").arg(i));
        switch (rng.bounded(4)) {
        case 0:
            node.at(QStringLiteral("Loc %1").arg(rng.bounded(locations)));
            break;
        case 1:
            if (rng.bounded(6) == 0)
                node.at(QString());
            break;
        default:
            break;
        }
        const int choices = int(rng.bounded(5));
        for (int k = 0; k < choices; ++k) {
            switch (rng.bounded(5)) {
            case 0:
                node.check(anyNode(), anyNode());
                break;
            case 1:
                node.restart(anyNode());
                break;
            default:
                node.go(anyNode());
                break;
            }
        }
    }
    return c.story();
}

QStringList randomVisits(QRandomGenerator& rng, const StoryCampaign& story) {
    QStringList visited;
    // Draws 0 to size + 1 ids, so the empty visit list occurs too. Repeats are skipped, which can
    // leave fewer ids than count.
    const int count = int(rng.bounded(int(story.nodes.size()) + 2));
    for (int i = 0; i < count; ++i) {
        const QString id = rng.bounded(12) == 0 ? QStringLiteral("ghost") : story.nodes.at(rng.bounded(int(story.nodes.size()))).first;
        if (!visited.contains(id))
            visited << id;
    }
    return visited;
}

TEST(IndexedLocationMap, MatchesTheStepByStepRulesOnGeneratedChapters) {
    // The fixed seed produces the same 400 chapters on every run, so a failure can be repeated
    // from the run number in the trace.
    QRandomGenerator rng(20261215);
    for (int run = 0; run < 400; ++run) {
        const StoryCampaign story = randomChapter(rng);
        const QStringList visited = randomVisits(rng, story);
        SCOPED_TRACE(testing::Message() << "run " << run << ", " << story.nodes.size() << " nodes, visited "
                                        << visited.join(',').toStdString());
        const GraphLayout expected = referenceLayout(story, visited);
        const GraphLayout layout = computeGraphLayout(story, visited);
        ASSERT_EQ(layout.width, expected.width);
        ASSERT_EQ(layout.height, expected.height);
        ASSERT_TRUE(layout.positions == expected.positions);
        // Both sides get the same positions, which were just found equal to the expected ones, so
        // a mismatch here comes from the link rules and not from the layout.
        ASSERT_EQ(mapLinks(story, visited, layout.positions), referenceLinks(story, visited, layout.positions));
    }
}

} // namespace
