/*
 * Turns a chapter and the visited node ids into map geometry. The MapRoomIndex constructor numbers
 * the rooms and gathers the links between them; layout, exploration and passages then work on
 * those room numbers and go back to names only in their results. Placement walks the links of
 * visited and unvisited rooms alike but reports positions for visited ones, and mapLinks draws
 * only between rooms found in the positions it is given. The overloads without an index build a
 * temporary one on each call. Room numbers mean something only for the story the index was built
 * from, so pass the two together.
 */
#include "core/map/location_map_layout.h"

#include <QSet>

#include <algorithm>
#include <deque>
#include <limits>

namespace talevar {

namespace {

constexpr double kColumnPitch = 170;
constexpr double kRowPitch = 110;
constexpr double kLeftInset = 90;
constexpr double kMinWidth = 560;
constexpr double kMinHeight = 420;
constexpr int kMinRows = 3;

// The half sizes treat a position as the centre of its room: with the margin, the fit reserves 70
// + 28 = 98 pixels to each side and 35 + 28 = 63 above and below.
constexpr double kFitHalfWidth = 70;
constexpr double kFitHalfHeight = 35;
constexpr double kFitMargin = 28;
constexpr double kFitAnchorX = 0.7;

bool isRestart(const Choice& choice) {
    return choice.type == QLatin1String("restart");
}

// The nodes a choice can lead to, in the order the map looks at them.
template <typename F>
void forEachDestination(const Choice& choice, F&& visit) {
    // Nothing is de-duplicated here: the target and both check outcomes may name the same node, so
    // callers keep their own record of what they have seen.
    if (choice.targetNode)
        visit(*choice.targetNode);
    if (choice.rollDetails) {
        visit(choice.rollDetails->successNode);
        visit(choice.rollDetails->failureNode);
    }
}

// Row of the k-th child relative to its parent: 0, -1, +1, -2, +2, ...
int childRowOffset(int k) {
    if (k == 0)
        return 0;
    // Odd k goes up, even k goes down: k = 3 gives -(3 + 1) / 2 = -2 and k = 4 gives 4 / 2 = 2.
    // Both numerators are even, so the division drops nothing.
    return k % 2 == 1 ? -(k + 1) / 2 : k / 2;
}

// Moves value into [low, high]; low wins when the range is empty, as the lower bound is
// applied last.
double limited(double value, double low, double high) {
    return std::max(std::min(value, high), low);
}

// One axis of the fit: anchor the current room when the content overflows, else centre.
double fitAxis(double viewport, double anchor, double current, double minEdge, double maxEdge) {
    // With a viewport of 600, edges -8 and 698 and the room at 600, the anchor asks for 420 - 600
    // = -180; the limit 600 - 698 = -98 wins, which puts the content's right edge on the
    // viewport's.
    if (maxEdge - minEdge > viewport)
        return limited(anchor * viewport - current, viewport - maxEdge, -minEdge);
    // Subtracting minEdge cancels the content's own offset: edges -8 and 188 in a viewport of 600
    // give 202 + 8 = 210, which moves a room at 90 to the middle, 300.
    return (viewport - (maxEdge - minEdge)) / 2 - minEdge;
}

} // namespace

QString mapRoomOf(const StoryNode& node) {
    if (const QString* location = node.assets.find(QStringLiteral("location")))
        return *location;
    return node.roomName();
}

MapRoomIndex::MapRoomIndex(const StoryCampaign& story) {
    m_nodeRoom.reserve(qsizetype(story.nodes.size()));
    for (const auto& [id, node] : story.nodes) {
        const QString room = mapRoomOf(node);
        auto it = m_roomIndex.constFind(room);
        if (it == m_roomIndex.constEnd()) {
            // A room's number is its position in m_rooms, so the size has to be read before the
            // append below.
            it = m_roomIndex.insert(room, int(m_rooms.size()));
            m_rooms.append(room);
        }
        m_nodeRoom.insert(id, *it);
    }
    // Links need every node's room first: a choice may lead to a node further down the file.
    m_links.resize(std::size_t(m_rooms.size()));
    // The sets answer whether a link is already known, while the vectors keep the order in which
    // links were met, which later decides the rows of the layout.
    std::vector<QSet<int>> seen(m_links.size());
    for (const auto& [id, node] : story.nodes) {
        const int from = m_nodeRoom.value(id);
        for (const Choice& choice : node.choices) {
            if (isRestart(choice))
                continue;
            forEachDestination(choice, [&](const QString& target) {
                const int to = roomOfNode(target);
                // The negative test must stay first, since roomOfNode gives -1 for an unknown
                // target and the value then serves as a link. All nodes of a room share one list,
                // so a target reached from two of them is stored once.
                if (to < 0 || to == from || seen[std::size_t(from)].contains(to))
                    return;
                seen[std::size_t(from)].insert(to);
                m_links[std::size_t(from)].push_back(to);
            });
        }
    }
}

std::vector<int> MapRoomIndex::visitedRooms(const QStringList& visitedNodeIds) const {
    std::vector<int> rooms;
    std::vector<bool> taken(std::size_t(m_rooms.size()), false);
    for (const QString& id : visitedNodeIds) {
        const int r = roomOfNode(id);
        // Unknown ids are dropped before r is used as an index. Ids lying in rooms 0, 2, 0 give
        // {0, 2}.
        if (r < 0 || taken[std::size_t(r)])
            continue;
        taken[std::size_t(r)] = true;
        rooms.push_back(r);
    }
    return rooms;
}

GraphLayout computeGraphLayout(const StoryCampaign& story, const QStringList& visitedNodeIds) {
    if (visitedNodeIds.isEmpty() || story.nodes.isEmpty())
        return GraphLayout{};
    return computeGraphLayout(story, MapRoomIndex(story), visitedNodeIds);
}

GraphLayout computeGraphLayout(const StoryCampaign& story, const MapRoomIndex& index,
                               const QStringList& visitedNodeIds) {
    GraphLayout layout;
    if (visitedNodeIds.isEmpty() || story.nodes.isEmpty())
        return layout;

    const std::vector<int> visited = index.visitedRooms(visitedNodeIds);
    const std::size_t roomCount = std::size_t(index.rooms().size());

    int start = index.roomOfNode(story.startingNode);
    // Room 0 stands in for a starting node the chapter does not have; it exists because the
    // chapter has at least one node.
    if (start < 0)
        start = 0;

    // Doubles as the not-yet-seen mark of the walk. Real columns are 0 or more, so none can equal
    // it.
    constexpr int kUnplaced = std::numeric_limits<int>::min();
    std::vector<int> column(roomCount, kUnplaced);
    std::vector<int> row(roomCount, 0);
    column[std::size_t(start)] = 0;
    std::deque<int> queue{start};
    while (!queue.empty()) {
        const int r = queue.front();
        queue.pop_front();
        int k = 0;
        for (const int child : index.linksFrom(r)) {
            if (column[std::size_t(child)] != kUnplaced)
                continue;
            // The column is set on queueing, not on removal, so a room enters the queue at most
            // once and the walk ends even when links form a cycle. It equals the smallest number
            // of links from the start.
            column[std::size_t(child)] = column[std::size_t(r)] + 1;
            // k advances only for children placed here, so those already placed leave no gap: if
            // the first of three links is taken, the other two get offsets 0 and -1.
            row[std::size_t(child)] = row[std::size_t(r)] + childRowOffset(k++);
            queue.push_back(child);
        }
    }
    // Runs after the walk, so a place found through links takes precedence. Unvisited rooms that
    // no link reaches stay unplaced and are skipped below.
    for (const int r : visited) {
        if (column[std::size_t(r)] == kUnplaced) {
            column[std::size_t(r)] = r; // its place in the room list
            row[std::size_t(r)] = 0;
        }
    }

    // The extent also counts unvisited rooms the walk reached, although they get no position in
    // the result.
    int minRow = 0, maxRow = 0, maxCol = 0;
    for (std::size_t r = 0; r < roomCount; ++r) {
        if (column[r] == kUnplaced)
            continue;
        minRow = std::min(minRow, row[r]);
        maxRow = std::max(maxRow, row[r]);
        maxCol = std::max(maxCol, column[r]);
    }
    // Rows -1 to 1 give 1 + 1 + 2 = 4 rows, 440 pixels high. A lone room gives 3 rows, or 330,
    // raised to 420, and a width of 340, raised to 560.
    const int rows = std::max(maxRow - minRow + 2, kMinRows);
    layout.width = std::max((maxCol + 2) * kColumnPitch, kMinWidth);
    layout.height = std::max(rows * kRowPitch, kMinHeight);
    // Row 0 lies at half the height and negative rows above it: on a canvas 440 high, column 2 in
    // row -1 stands at (430, 110).
    for (const int r : visited)
        layout.positions.insert(index.rooms().at(r),
                                QPointF(column[std::size_t(r)] * kColumnPitch + kLeftInset,
                                        row[std::size_t(r)] * kRowPitch + layout.height / 2));
    return layout;
}

std::optional<QPointF> fitMapTranslation(const QPointF& currentPosition, const GraphLayout& layout,
                                         const QSizeF& viewport) {
    const double w = viewport.width();
    const double h = viewport.height();
    // The negated comparisons also turn away NaN sizes, and without positions the bounds below
    // would stay infinite.
    if (!(w > 0) || !(h > 0) || layout.positions.isEmpty())
        return std::nullopt;
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    for (const auto& [room, p] : layout.positions) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    minX -= kFitHalfWidth + kFitMargin;
    maxX += kFitHalfWidth + kFitMargin;
    minY -= kFitHalfHeight + kFitMargin;
    maxY += kFitHalfHeight + kFitMargin;
    return QPointF(fitAxis(w, kFitAnchorX, currentPosition.x(), minX, maxX),
                   fitAxis(h, 0.5, currentPosition.y(), minY, maxY));
}

MapExploration mapExploration(const StoryCampaign& story, const QStringList& visitedNodeIds) {
    return mapExploration(MapRoomIndex(story), visitedNodeIds);
}

MapExploration mapExploration(const MapRoomIndex& index, const QStringList& visitedNodeIds) {
    MapExploration e;
    e.total = int(index.rooms().size());
    e.explored = int(index.visitedRooms(visitedNodeIds).size());
    // Widening before the multiplication keeps it from overflowing int, and the divisor of at
    // least 1 covers a chapter without rooms. 2 of 3 rooms gives 66.
    e.percent = int(qint64(e.explored) * 100 / std::max(e.total, 1));
    return e;
}

QList<MapLink> mapLinks(const StoryCampaign& story, const QStringList& visitedNodeIds,
                        const OrderedMap<QString, QPointF>& positions) {
    return mapLinks(story, MapRoomIndex(story), visitedNodeIds, positions);
}

QList<MapLink> mapLinks(const StoryCampaign& story, const MapRoomIndex& index, const QStringList& visitedNodeIds,
                        const OrderedMap<QString, QPointF>& positions) {
    const std::vector<int> visited = index.visitedRooms(visitedNodeIds);
    const std::size_t roomCount = std::size_t(index.rooms().size());
    std::vector<bool> isVisitedRoom(roomCount, false);
    for (const int r : visited)
        isVisitedRoom[std::size_t(r)] = true;
    const QSet<QString> visitedIds(visitedNodeIds.cbegin(), visitedNodeIds.cend());

    // One pass over the visited nodes: where each room leads (to visited rooms, in chapter
    // order) and which rooms its plain navigation leads back to.
    std::vector<std::vector<int>> leadsTo(roomCount);
    std::vector<QSet<int>> leadsToSeen(roomCount);
    std::vector<QSet<int>> navigatesTo(roomCount);
    for (const auto& [id, node] : story.nodes) {
        // The filter is by node, not room: an unvisited node adds no passage even when its room
        // has been visited.
        if (!visitedIds.contains(id))
            continue;
        const int r = index.roomOfNode(id);
        for (const Choice& choice : node.choices) {
            if (isRestart(choice))
                continue;
            // Only the plain target is recorded as a way back, and without the filters below,
            // because the set is merely asked about pairs that passed them.
            if (choice.targetNode) {
                const int back = index.roomOfNode(*choice.targetNode);
                if (back >= 0)
                    navigatesTo[std::size_t(r)].insert(back);
            }
            forEachDestination(choice, [&](const QString& target) {
                const int q = index.roomOfNode(target);
                if (q < 0 || q == r || !isVisitedRoom[std::size_t(q)] || leadsToSeen[std::size_t(r)].contains(q))
                    return;
                leadsToSeen[std::size_t(r)].insert(q);
                leadsTo[std::size_t(r)].push_back(q);
            });
        }
    }

    QList<MapLink> links;
    QSet<std::pair<int, int>> drawn;
    for (const int r : visited) {
        const QString& room = index.rooms().at(r);
        if (!positions.contains(room))
            continue;
        for (const int q : leadsTo[std::size_t(r)]) {
            const QString& other = index.rooms().at(q);
            // Ordering the two numbers makes 2 to 5 and 5 to 2 the same key, so the room visited
            // first draws the line and the later one adds none.
            const std::pair<int, int> pair{std::min(r, q), std::max(r, q)};
            if (!positions.contains(other) || drawn.contains(pair))
                continue;
            drawn.insert(pair);
            // If room 0 reaches room 2 by a check and a visited node of 2 targets 0, the line is
            // two-way; if 2 returns only through a check, it stays one-way from 0.
            links.append({room, other, navigatesTo[std::size_t(q)].contains(r)});
        }
    }
    return links;
}

} // namespace talevar
