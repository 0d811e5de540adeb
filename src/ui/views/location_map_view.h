#pragma once

#include "core/map/location_map_layout.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace talevar {

class AppContext;
class MapViewer;

// The "Map" sheet: the rooms of the chapter the reader has explored, with a header (title, the
// current room's full name and "A / T Explored (P%)"), the pan-and-zoom map and its legend; or
// "No map data available." without a chapter. Follows the session controller, working the map
// out again only when the chapter, the visited nodes or the current node change; the first
// time the map has a size and the current room a position, the view is fitted on that room
// once.
class LocationMapView : public QWidget {
    Q_OBJECT
public:
    explicit LocationMapView(AppContext& ctx, QWidget* parent = nullptr);

    MapViewer* viewer() const { return m_viewer; }
    bool hasFitted() const { return m_hasFitted; }
    const GraphLayout& layout() const { return m_layout; }
    QSize sizeHint() const override;
    // The map takes the height it is given: the sheet sizes this view by its size hint, even
    // though the current room's name may wrap.
    bool hasHeightForWidth() const override { return false; }

private:
    void rebuild();
    void scheduleFit();
    void fit(const QPointF& current, const GraphLayout& layout, const QSizeF& viewport);

    AppContext& m_ctx;
    QStackedLayout* m_pages = nullptr;
    QLabel* m_storyTitle = nullptr;
    QWidget* m_currentRoomRow = nullptr;
    QLabel* m_currentRoom = nullptr;
    QLabel* m_badge = nullptr;
    MapViewer* m_viewer = nullptr;
    // What the map was worked out for, and the chapter's rooms and links.
    std::shared_ptr<const StoryCampaign> m_story;
    QStringList m_visitedNodeIds;
    QString m_currentNodeId;
    std::unique_ptr<MapRoomIndex> m_index;
    GraphLayout m_layout;
    std::optional<QPointF> m_currentPosition;
    bool m_hasFitted = false;
    bool m_fitScheduled = false;
};

} // namespace talevar
