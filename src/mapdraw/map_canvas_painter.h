#pragma once

#include "core/map/location_map_layout.h"
#include "core/models/story_models.h"
#include "ui/kit/palette.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace talevar {

// Draws the location map of a chapter: grid, passage lines between explored rooms, then the
// rooms as octagons with the current one highlighted. Works out the rooms, passages and their
// places once, when made; paints with any QPainter (a widget or a QImage), so it needs no
// window. Room labels and the current room's glow are laid out on first use and kept, so a
// painter is for one thread. Its colours are the Map roles of its palette.
class MapCanvasPainter {
public:
    MapCanvasPainter(const StoryCampaign& story, const QStringList& visitedNodeIds, const QString& currentNodeId,
                     const OrderedMap<QString, QPointF>& positions);
    // The same over an index built from story (the map sheet keeps one per chapter).
    MapCanvasPainter(const StoryCampaign& story, const MapRoomIndex& index, const QStringList& visitedNodeIds,
                     const QString& currentNodeId, const OrderedMap<QString, QPointF>& positions);

    // The palette it paints with (the dark one until set).
    const Palette& palette() const { return m_palette; }
    void setPalette(const Palette& palette);
    // Fills for rooms by name, in place of the palette's room fill (a heat map of visits);
    // rooms left out keep the palette's.
    void setRoomFills(QHash<QString, QColor> fills);

    // Draws onto a canvas of the given size; rooms and lines outside it are drawn as well.
    void paint(QPainter& painter, const QSizeF& size) const;
    // The same, leaving out what lies wholly outside exposed (canvas coordinates); the pixels
    // inside exposed are those paint() gives.
    void paint(QPainter& painter, const QSizeF& size, const QRectF& exposed) const;
    // True when the picture may differ from the one old painted.
    bool shouldRepaint(const MapCanvasPainter& old) const;
    // Where paint() may draw on a canvas of the given size, in canvas coordinates; outside it
    // the canvas stays untouched (antialiasing may reach a device pixel further).
    QRectF bounds(const QSizeF& size) const;

    // A room as drawn: its full name and its centre on the canvas.
    struct RoomHit {
        QString name;
        QPointF center;
    };
    // The room whose octagon holds a canvas point (the one on top where rooms overlap), or
    // nothing between rooms.
    std::optional<RoomHit> roomAt(const QPointF& canvasPoint) const;
    // The square a room's octagon fills, in canvas coordinates.
    static QRectF roomRect(const QPointF& center);

    // The two drawing steps, in canvas coordinates.
    static void drawOctagonNode(QPainter& painter, const QPointF& center, const QString& label, bool isCurrent,
                                const Palette& palette);
    static void drawConnectingLine(QPainter& painter, const QPointF& from, const QPointF& to, bool isTwoWay,
                                   const Palette& palette);

    // The label font and its lines: at most two lines of at most 60 pixels, the second cut
    // with "..." when the text does not fit.
    static QFont labelFont(bool isCurrent);
    static QStringList labelLines(const QString& label, const QFont& font);

private:
    struct Room {
        QString label;
        QPointF center;
        bool isCurrent = false;
    };
    struct Line {
        QPointF from;
        QPointF to;
        bool twoWay = false;
    };

    void drawRoom(QPainter& painter, const Room& room, std::size_t index) const;
    const QImage& glow(qreal devicePixelRatio) const;

    std::vector<Line> m_lines;      // in drawing order
    std::vector<Room> m_rooms;      // in first-visit order, the order they are drawn in
    qsizetype m_visitedCount = 0;
    QString m_currentNodeId;
    QRectF m_bounds;                // everything drawn, canvas size aside
    mutable std::vector<std::optional<QStringList>> m_labelLines; // per room, once laid out
    mutable QImage m_glow;
    Palette m_palette = Palette::dark();
    QHash<QString, QColor> m_roomFills;
};

// The whole map of a chapter as an image for authors: the layout's canvas widened to take in
// every room, on the palette's map background.
// roomFills as setRoomFills.
QImage renderLocationMapImage(std::shared_ptr<const StoryCampaign> story, const QStringList& visitedNodeIds,
                              const QString& currentNodeId, const Palette& palette = Palette::dark(),
                              const QHash<QString, QColor>& roomFills = {});

} // namespace talevar
