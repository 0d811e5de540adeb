/*
 * Draws the map of visited rooms: a grid, the passages between rooms, then the rooms as labelled
 * octagons. The constructor turns the story, the visited nodes and the room positions into flat
 * lists of lines and rooms together with the area they cover; paint() walks those lists and skips
 * what lies outside the exposed area. Wrapped labels and the current room's halo are worked out at
 * first use and kept for later paints. renderLocationMapImage() drives the same class to make a
 * standalone picture, and drawOctagonNode() draws a single room without an instance.
 */
#include "mapdraw/map_canvas_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextLayout>

#include <cmath>
#include <vector>

namespace talevar {

namespace {

constexpr double kGridStep = 40;
constexpr double kRoomHalf = 38;      // half the octagon's 76-pixel square
constexpr double kCornerCut = 18;
constexpr double kLineInset = 38;     // lines stop at the octagon's edge
constexpr double kArrowSize = 10;
constexpr double kArrowSpread = 2.5;  // radians between the tip and each back corner
constexpr double kGlowWidth = 8;
constexpr double kGlowSigma = 6;
constexpr double kLabelWidth = 60;
constexpr int kLabelMaxLines = 2;
const QString kEllipsis = QStringLiteral("...");

// Replaces the colour's own alpha rather than multiplying it.
QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

// The first corner is repeated at the end because makeGlow() draws this as a polyline, which does
// not close by itself. Around (100, 100) the square runs from 62 to 138, and the top edge from
// (80, 62) to (120, 62).
QPolygonF octagon(const QPointF& c) {
    const double l = c.x() - kRoomHalf, t = c.y() - kRoomHalf, r = c.x() + kRoomHalf, b = c.y() + kRoomHalf;
    return QPolygonF({{l + kCornerCut, t}, {r - kCornerCut, t}, {r, t + kCornerCut}, {r, b - kCornerCut},
                      {r - kCornerCut, b}, {l + kCornerCut, b}, {l, b - kCornerCut}, {l, t + kCornerCut},
                      {l + kCornerCut, t}});
}

// Gaussian blur of a premultiplied image in place, one pass per axis.
void gaussianBlur(QImage& image, double sigma) {
    // Three sigmas hold nearly all of the curve's weight: sigma 6 gives radius 18 and 37 weights.
    // Dividing by their sum makes them add up to 1, so the blur neither brightens nor dims the
    // picture as a whole.
    const int radius = int(std::ceil(sigma * 3));
    std::vector<double> kernel(std::size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[std::size_t(i + radius)] = std::exp(-(i * i) / (2 * sigma * sigma));
    for (double& k : kernel)
        k /= sum;
    const int w = image.width(), h = image.height();
    std::vector<QRgb> line;
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        const int lines = horizontal ? h : w, length = horizontal ? w : h;
        line.resize(std::size_t(length));
        for (int j = 0; j < lines; ++j) {
            auto at = [&](int i) -> QRgb& {
                return reinterpret_cast<QRgb*>(image.scanLine(horizontal ? j : i))[horizontal ? i : j];
            };
            // Work from a copy of the row or column, because its pixels are overwritten while
            // their neighbours still need the old values.
            for (int i = 0; i < length; ++i)
                line[std::size_t(i)] = at(i);
            for (int i = 0; i < length; ++i) {
                double a = 0, r = 0, g = 0, b = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int s = i + k;
                    // Samples beyond the edge count as transparent. The weights are not rescaled
                    // for them, so the picture fades out towards its border.
                    if (s < 0 || s >= length)
                        continue;
                    const QRgb p = line[std::size_t(s)];
                    const double f = kernel[std::size_t(k + radius)];
                    // Colour channels can be averaged with the same weights as alpha only because
                    // they are premultiplied; otherwise the colour of transparent pixels would
                    // bleed into the halo.
                    a += qAlpha(p) * f;
                    r += qRed(p) * f;
                    g += qGreen(p) * f;
                    b += qBlue(p) * f;
                }
                at(i) = qRgba(int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a + 0.5));
            }
        }
    }
}

constexpr int kGlowPad = 22; // ceil(kGlowWidth / 2 + 3 * kGlowSigma): the blur's reach
// 76 + 2 * 22 = 120. kGlowPad is a plain number, so it has to be worked out again when kGlowWidth
// or kGlowSigma changes, or the blur is cut off at the picture's edge.
constexpr int kGlowSide = int(2 * kRoomHalf) + 2 * kGlowPad;
// How far from its centre a room draws, glow and label included.
constexpr double kRoomReach = kRoomHalf + kGlowPad;
// How far beside the segment between two centres a passage draws, arrowhead included.
constexpr double kLineReach = kArrowSize + 2;

// The current room's soft gold halo: the outline stroked wide, then blurred, at a device pixel
// ratio. It is the same for every room, so one picture serves wherever the room stands.
QImage makeGlow(qreal dpr, const QColor& accent) {
    QImage glow(int(std::ceil(kGlowSide * dpr)), int(std::ceil(kGlowSide * dpr)), QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // blur reads and writes the pixels directly.
        QPainter p(&glow);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(QPen(withAlpha(accent, 0.35), kGlowWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPolyline(octagon(QPointF(kGlowSide / 2.0, kGlowSide / 2.0)));
    }
    gaussianBlur(glow, kGlowSigma * dpr);
    // Set last: QPainter scales by an image's ratio on its own, so setting it earlier would add to
    // p.scale() and draw the outline too large. At ratio 2 the picture has 240 pixels a side and
    // still covers 120 units.
    glow.setDevicePixelRatio(dpr);
    return glow;
}

qreal devicePixelRatioOf(const QPainter& painter) {
    // A painter that is not active has no device; it counts as ratio 1.
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// One room: octagon, glow and border, the current room's dot, then its label lines.
void drawRoomShape(QPainter& painter, const QPointF& center, const QStringList& lines, bool isCurrent,
                   const QImage* glow, const Palette& palette, const QColor& fill = QColor()) {
    painter.save();
    const QPolygonF shape = octagon(center);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill.isValid() ? fill
                                    : palette.color(isCurrent ? ColorRole::MapCurrentRoomFill : ColorRole::MapRoomFill));
    painter.drawPolygon(shape);
    // The halo goes over the fill and under the border, so its inner half tints the room while the
    // border stays crisp.
    if (glow)
        painter.drawImage(QPointF(center.x() - kGlowSide / 2.0, center.y() - kGlowSide / 2.0), *glow);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(isCurrent ? QPen(palette.color(ColorRole::MapAccent), 3)
                              : QPen(withAlpha(palette.color(ColorRole::MapRoomBorder), 0.6), 1.5));
    painter.drawPolygon(shape);
    if (isCurrent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(ColorRole::MapAccent));
        painter.drawEllipse(QPointF(center.x(), center.y() - kRoomHalf + 8), 3.5, 3.5);
    }

    const QFont font = MapCanvasPainter::labelFont(isCurrent);
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height();
    // Centres the block of lines on the room; the current room's sits 2 lower, away from the dot.
    // With two lines of height 12 and a centre at y 100, the top is 88, or 90 for the current
    // room.
    double top = center.y() - lines.size() * lineHeight / 2 + (isCurrent ? 2 : 0);
    painter.setFont(font);
    painter.setPen(isCurrent ? palette.color(ColorRole::MapCurrentLabel)
                             : withAlpha(palette.color(ColorRole::MapLabel), 0.7));
    for (const QString& line : lines) {
        painter.drawText(QRectF(center.x() - kLabelWidth, top, 2 * kLabelWidth, lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop, line);
        top += lineHeight;
    }
    painter.restore();
}

QRectF reachOf(const QPointF& center) {
    return QRectF(center.x() - kRoomReach, center.y() - kRoomReach, 2 * kRoomReach, 2 * kRoomReach);
}

QRectF reachOf(const QPointF& from, const QPointF& to) {
    // normalized() is needed for passages running left or up, whose rectangle has a negative size.
    // The margin also gives level and upright ones an area, without which intersects() would
    // always say no: (200, 100) to (80, 100) becomes x 68 to 212, y 88 to 112.
    return QRectF(from, to).normalized().adjusted(-kLineReach, -kLineReach, kLineReach, kLineReach);
}

} // namespace

MapCanvasPainter::MapCanvasPainter(const StoryCampaign& story, const QStringList& visitedNodeIds,
                                   const QString& currentNodeId, const OrderedMap<QString, QPointF>& positions)
    : MapCanvasPainter(story, MapRoomIndex(story), visitedNodeIds, currentNodeId, positions) {}

MapCanvasPainter::MapCanvasPainter(const StoryCampaign& story, const MapRoomIndex& index,
                                   const QStringList& visitedNodeIds, const QString& currentNodeId,
                                   const OrderedMap<QString, QPointF>& positions)
    : m_visitedCount(visitedNodeIds.size()), m_currentNodeId(currentNodeId) {
    // m_bounds grows with each line and room; uniting a null rectangle with another gives the
    // other, so the first one needs no special case.
    for (const MapLink& link : mapLinks(story, index, visitedNodeIds, positions)) {
        const Line line{positions.value(link.from), positions.value(link.to), link.twoWay};
        m_bounds |= reachOf(line.from, line.to);
        m_lines.push_back(line);
    }
    const int current = index.roomOfNode(currentNodeId);
    for (const int r : index.visitedRooms(visitedNodeIds)) {
        // A visited room without a position is left out, so it is neither drawn nor found by
        // roomAt(). The current room is marked only if it gets through this loop.
        if (const QPointF* at = positions.find(index.rooms().at(r))) {
            m_bounds |= reachOf(*at);
            m_rooms.push_back({index.rooms().at(r), *at, r == current});
        }
    }
    // One empty slot per room, at the same index as in m_rooms; drawRoom() fills a slot when its
    // room is first drawn.
    m_labelLines.resize(m_rooms.size());
}

bool MapCanvasPainter::shouldRepaint(const MapCanvasPainter& old) const {
    if (m_visitedCount != old.m_visitedCount || !(m_palette == old.m_palette) || m_roomFills != old.m_roomFills)
        return true;
    return m_currentNodeId != old.m_currentNodeId;
}

void MapCanvasPainter::setPalette(const Palette& palette) {
    // An equal palette keeps the halo, which is costly to blur again. Label lines survive any
    // palette change, as they depend only on text and font.
    if (palette == m_palette)
        return;
    m_palette = palette;
    m_glow = QImage(); // drawn in the old accent
}

void MapCanvasPainter::setRoomFills(QHash<QString, QColor> fills) {
    m_roomFills = std::move(fills);
}

QRectF MapCanvasPainter::bounds(const QSizeF& size) const {
    // The grid's lines, half a pixel wide either side of the canvas's edges.
    const QRectF grid = size.isEmpty() ? QRectF() : QRectF(QPointF(0, 0), size).adjusted(-1, -1, 1, 1);
    return m_bounds | grid;
}

void MapCanvasPainter::paint(QPainter& painter, const QSizeF& size) const {
    paint(painter, size, bounds(size));
}

void MapCanvasPainter::paint(QPainter& painter, const QSizeF& size, const QRectF& exposed) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_palette.color(ColorRole::MapGrid), 1));
    // Grid lines at multiples of the step; those beside the exposed area are left out.
    const auto firstStep = [](double from) { return std::max(0.0, std::ceil((from - 1) / kGridStep)) * kGridStep; };
    for (double x = firstStep(exposed.left()); x < size.width() && x <= exposed.right() + 1; x += kGridStep)
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    for (double y = firstStep(exposed.top()); y < size.height() && y <= exposed.bottom() + 1; y += kGridStep)
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));

    // Lines come before rooms so that the octagons cover their ends. A line starts 38 from the
    // centre, but on a diagonal the octagon's edge is about 41 away.
    for (const Line& line : m_lines)
        if (exposed.intersects(reachOf(line.from, line.to)))
            drawConnectingLine(painter, line.from, line.to, line.twoWay, m_palette);
    for (std::size_t i = 0; i < m_rooms.size(); ++i)
        if (exposed.intersects(reachOf(m_rooms[i].center)))
            drawRoom(painter, m_rooms[i], i);
    painter.restore();
}

void MapCanvasPainter::drawRoom(QPainter& painter, const Room& room, std::size_t index) const {
    std::optional<QStringList>& lines = m_labelLines[index];
    // Wrapping a label is done once per room, in the font it will be drawn with; bold text is
    // wider and may break elsewhere.
    if (!lines)
        lines = labelLines(room.label, labelFont(room.isCurrent));
    // value() gives an invalid colour for a room without an entry in m_roomFills, and
    // drawRoomShape() then takes the palette's fill.
    drawRoomShape(painter, room.center, *lines, room.isCurrent,
                  room.isCurrent ? &glow(devicePixelRatioOf(painter)) : nullptr, m_palette,
                  m_roomFills.value(room.label));
}

const QImage& MapCanvasPainter::glow(qreal devicePixelRatio) const {
    // One picture is kept, for the ratio last asked for; painting on a device with another ratio
    // replaces it. The returned reference shows the new content from then on, so use it at once.
    if (m_glow.isNull() || m_glow.devicePixelRatio() != devicePixelRatio)
        m_glow = makeGlow(devicePixelRatio, m_palette.color(ColorRole::MapAccent));
    return m_glow;
}

std::optional<MapCanvasPainter::RoomHit> MapCanvasPainter::roomAt(const QPointF& canvasPoint) const {
    // Later rooms are drawn over earlier ones.
    for (auto it = m_rooms.rbegin(); it != m_rooms.rend(); ++it)
        if (octagon(it->center).containsPoint(canvasPoint, Qt::OddEvenFill))
            return RoomHit{it->label, it->center};
    return std::nullopt;
}

QRectF MapCanvasPainter::roomRect(const QPointF& center) {
    return QRectF(center.x() - kRoomHalf, center.y() - kRoomHalf, 2 * kRoomHalf, 2 * kRoomHalf);
}

void MapCanvasPainter::drawConnectingLine(QPainter& painter, const QPointF& from, const QPointF& to, bool isTwoWay,
                                          const Palette& palette) {
    // Working from the angle gives both the unit vector along the passage and, by turning it, the
    // arrowhead's back corners.
    const double theta = std::atan2(to.y() - from.y(), to.x() - from.x());
    const QPointF u(std::cos(theta), std::sin(theta));
    const QPointF start = from + kLineInset * u;
    const QPointF end = to - kLineInset * u;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (isTwoWay) {
        painter.setPen(QPen(palette.color(ColorRole::MapRoomBorder), 2.5));
        painter.drawLine(start, end);
    } else {
        painter.setPen(QPen(withAlpha(palette.color(ColorRole::MapAccent), 0.85), 2));
        painter.drawLine(start, end);
        // The head sits halfway and points towards `to`, so the order of the ends matters for
        // one-way passages. From (100, 100) to (300, 100) the line runs from x 138 to 262, the tip
        // is at (210, 100) and the back corners are near (192, 106) and (192, 94).
        const QPointF mid = (start + end) / 2;
        const QPolygonF head({mid + kArrowSize * u,
                              mid + kArrowSize * QPointF(std::cos(theta + kArrowSpread), std::sin(theta + kArrowSpread)),
                              mid + kArrowSize * QPointF(std::cos(theta - kArrowSpread), std::sin(theta - kArrowSpread))});
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.color(ColorRole::MapAccent));
        painter.drawPolygon(head);
    }
    painter.restore();
}

QFont MapCanvasPainter::labelFont(bool isCurrent) {
    QFont font;
    // Sized in pixels, not points, to keep step with the room's fixed pixel measures whatever the
    // screen's DPI.
    font.setPixelSize(10);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    font.setWeight(isCurrent ? QFont::Bold : QFont::Medium);
    return font;
}

QStringList MapCanvasPainter::labelLines(const QString& label, const QFont& font) {
    QTextLayout layout(label, font);
    QTextOption option(Qt::AlignHCenter);
    // Breaks between words where it can, and inside a word that is wider than the line by itself.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int lastStart = 0;
    bool overflows = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line breaks, so it must be set before the line's start and
        // length are read and before the next line is created.
        line.setLineWidth(kLabelWidth);
        // A third line is created only to learn that text is left over; it is not kept.
        if (lines.size() == kLabelMaxLines) {
            overflows = true;
            break;
        }
        lastStart = line.textStart();
        lines.append(label.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (!overflows)
        return lines;

    // Too long: the last line keeps what fits in front of "...".
    const QFontMetricsF metrics(font);
    // Starts from all the text after the first line, not just the second line's words, so that the
    // cut falls by measured width. A label wrapped as "North", "Storage", "Basement" begins here
    // with "Storage Basement" and loses characters from the end until it fits with the dots. If
    // nothing fits, only the dots remain.
    QString last = label.mid(lastStart);
    while (!last.isEmpty() && metrics.horizontalAdvance(last.trimmed() + kEllipsis) > kLabelWidth)
        last.chop(1);
    lines.last() = last.trimmed() + kEllipsis;
    return lines;
}

void MapCanvasPainter::drawOctagonNode(QPainter& painter, const QPointF& center, const QString& label, bool isCurrent,
                                       const Palette& palette) {
    // Nothing is cached here: each call wraps the label and, for the current room, blurs a new
    // halo.
    const QImage glow = isCurrent ? makeGlow(devicePixelRatioOf(painter), palette.color(ColorRole::MapAccent)) : QImage();
    drawRoomShape(painter, center, labelLines(label, labelFont(isCurrent)), isCurrent, isCurrent ? &glow : nullptr,
                  palette);
}

QImage renderLocationMapImage(std::shared_ptr<const StoryCampaign> story, const QStringList& visitedNodeIds,
                              const QString& currentNodeId, const Palette& palette,
                              const QHash<QString, QColor>& roomFills) {
    // Without a story the layout is a default one and an empty campaign stands in for it below, so
    // the result is still a picture.
    const GraphLayout layout = story ? computeGraphLayout(*story, visitedNodeIds) : GraphLayout{};
    // Rooms may stand above or below the canvas: widen the picture to take them all in.
    QRectF bounds(0, 0, layout.width, layout.height);
    // 38 + 18 = 56 on each side of a room's centre.
    const double reach = kRoomHalf + kGlowSigma * 3;
    for (const auto& [room, p] : layout.positions)
        bounds |= QRectF(p.x() - reach, p.y() - reach, 2 * reach, 2 * reach);
    OrderedMap<QString, QPointF> shifted;
    // Moves everything so that the widened area starts at (0, 0), where the image and the grid
    // begin. A room at y 30 reaches up to -26; if that is the topmost, all rooms move down by 26
    // and it ends at y 56.
    for (const auto& [room, p] : layout.positions)
        shifted.insert(room, p - bounds.topLeft());

    QImage image(int(std::ceil(bounds.width())), int(std::ceil(bounds.height())), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette.color(ColorRole::MapBackground));
    QPainter painter(&image);
    MapCanvasPainter map(story ? *story : StoryCampaign{}, visitedNodeIds, currentNodeId, shifted);
    map.setPalette(palette);
    map.setRoomFills(roomFills);
    map.paint(painter, bounds.size());
    return image;
}

} // namespace talevar
