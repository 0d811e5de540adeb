#pragma once

#include "core/models/story_models.h"
#include "core/util/ordered_map.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The location map's geometry as plain functions over a chapter and the visited node ids:
// rooms, the links between them, the grid placement, the canvas size, the initial fit, the
// exploration figure and the passages drawn between explored rooms. No widgets; the map
// sheet, talevar-cli map and the benchmark share them.
namespace talevar {

// The room a node belongs to on the map: its "location" asset when the key is present, even
// when empty; otherwise its roomName().
QString mapRoomOf(const StoryNode& node);

// Rooms and links of one chapter, built once in a single pass over the nodes, so that every
// question below costs a hash look-up instead of a rescan of the chapter.
class MapRoomIndex {
public:
    explicit MapRoomIndex(const StoryCampaign& story);

    // Distinct rooms in order of first appearance in the chapter file.
    const QStringList& rooms() const { return m_rooms; }
    // Index of a room in rooms(), or -1.
    int roomIndex(const QString& room) const { return m_roomIndex.value(room, -1); }
    // Index of the room of node id, or -1 when no node has that id.
    int roomOfNode(const QString& nodeId) const { return m_nodeRoom.value(nodeId, -1); }
    // Rooms linked from room r (indices), in chapter order: node by node, choice by choice,
    // target then check success then check failure; restart choices and links back into r
    // are left out, and each room appears once.
    const std::vector<int>& linksFrom(int r) const { return m_links[std::size_t(r)]; }
    // Visited rooms (indices) without repetitions, in first-visit order; ids naming no node
    // are skipped.
    std::vector<int> visitedRooms(const QStringList& visitedNodeIds) const;

private:
    QStringList m_rooms;
    QHash<QString, int> m_roomIndex;
    QHash<QString, int> m_nodeRoom;
    std::vector<std::vector<int>> m_links;
};

// Where the map's rooms stand. Positions are canvas pixels (origin top-left, y down) of
// visited rooms only, in first-visit order; they may lie outside the canvas.
struct GraphLayout {
    OrderedMap<QString, QPointF> positions;
    double width = 400;
    double height = 400;
};

// Breadth-first placement from the starting room on a grid of 170 x 110 pixels; rooms no
// link reaches from the start but that were visited go on row 0 at their room-list index.
// Empty visited ids (or a chapter without nodes) give the empty 400 x 400 canvas.
GraphLayout computeGraphLayout(const StoryCampaign& story, const QStringList& visitedNodeIds);
// The same over an index built from story, for callers that keep one per chapter.
GraphLayout computeGraphLayout(const StoryCampaign& story, const MapRoomIndex& index,
                               const QStringList& visitedNodeIds);

// The translation that puts the current room in view in a viewport: at 70 % of the width
// and the middle of the height when the content is larger than the viewport (never showing
// empty space beyond the content), else the content centred. nullopt for an empty viewport.
std::optional<QPointF> fitMapTranslation(const QPointF& currentPosition, const GraphLayout& layout,
                                         const QSizeF& viewport);

// "A / T Explored (P%)": rooms of the visited ids over every room of the chapter.
struct MapExploration {
    int explored = 0;
    int total = 0;
    int percent = 0; // truncated
};
MapExploration mapExploration(const StoryCampaign& story, const QStringList& visitedNodeIds);
MapExploration mapExploration(const MapRoomIndex& index, const QStringList& visitedNodeIds);

// One passage line of the map, between two positioned rooms.
struct MapLink {
    QString from;
    QString to;
    bool twoWay = false;
    bool operator==(const MapLink&) const = default;
};

// The passages the reader has seen: from each positioned visited room, in first-visit
// order, to the visited rooms its visited nodes lead to (restarts aside), one line per pair
// of rooms. Two-way when a visited node of the other room navigates back (check outcomes do
// not count for the way back); a one-way line points from the room the pair was met from.
QList<MapLink> mapLinks(const StoryCampaign& story, const QStringList& visitedNodeIds,
                        const OrderedMap<QString, QPointF>& positions);
// The same over an index built from story.
QList<MapLink> mapLinks(const StoryCampaign& story, const MapRoomIndex& index, const QStringList& visitedNodeIds,
                        const OrderedMap<QString, QPointF>& positions);

} // namespace talevar
