#pragma once

#include "core/map/location_map_layout.h"
#include "core/models/story_models.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

class QImage;
class QPainter;

namespace talevar {

// The colours that carry meaning on the map (the legend uses them too).
namespace mapcolors {
inline const QColor gold{0xD4, 0xAF, 0x37};      // current room, one-way passages
inline const QColor slate{0x64, 0x74, 0x8B};     // explored rooms' border, two-way paths
inline const QColor lightGold{0xF3, 0xE5, 0xAB}; // current room's label
inline const QColor currentFill{0x1E, 0x29, 0x3B};
inline const QColor roomFill{0x0F, 0x17, 0x2A};
inline const QColor grid{0x1E, 0x29, 0x3B, 89}; // 35 %
inline const QColor background{0x0B, 0x11, 0x20}; // behind the grid
} // namespace mapcolors

// Draws the location map of a chapter: grid, passage lines between explored rooms, then the
// rooms as octagons with the current one highlighted. Holds copies of its inputs; paints
// with any QPainter (a widget or a QImage), so it needs no window.
class MapCanvasPainter {
public:
    MapCanvasPainter(std::shared_ptr<const StoryCampaign> story, QStringList visitedNodeIds, QString currentNodeId,
                     OrderedMap<QString, QPointF> positions);

    // Draws onto a canvas of the given size; rooms and lines outside it are drawn as well.
    void paint(QPainter& painter, const QSizeF& size) const;
    // True when the picture may differ from the one old painted.
    bool shouldRepaint(const MapCanvasPainter& old) const;

    // The two drawing steps, in canvas coordinates.
    static void drawOctagonNode(QPainter& painter, const QPointF& center, const QString& label, bool isCurrent);
    static void drawConnectingLine(QPainter& painter, const QPointF& from, const QPointF& to, bool isTwoWay);

    // The label font and its lines: at most two lines of at most 60 pixels, the second cut
    // with "..." when the text does not fit.
    static QFont labelFont(bool isCurrent);
    static QStringList labelLines(const QString& label, const QFont& font);

private:
    std::shared_ptr<const StoryCampaign> m_story;
    QStringList m_visited;
    QString m_current;
    OrderedMap<QString, QPointF> m_positions;
};

// The whole map of a chapter as an image for authors: the layout's canvas widened to take in
// every room, on the map's own dark background.
QImage renderLocationMapImage(std::shared_ptr<const StoryCampaign> story, const QStringList& visitedNodeIds,
                              const QString& currentNodeId);

} // namespace talevar
