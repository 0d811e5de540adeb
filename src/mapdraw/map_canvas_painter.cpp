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

QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

QPolygonF octagon(const QPointF& c) {
    const double l = c.x() - kRoomHalf, t = c.y() - kRoomHalf, r = c.x() + kRoomHalf, b = c.y() + kRoomHalf;
    return QPolygonF({{l + kCornerCut, t}, {r - kCornerCut, t}, {r, t + kCornerCut}, {r, b - kCornerCut},
                      {r - kCornerCut, b}, {l + kCornerCut, b}, {l, b - kCornerCut}, {l, t + kCornerCut},
                      {l + kCornerCut, t}});
}

// Gaussian blur of a premultiplied image in place, one pass per axis.
void gaussianBlur(QImage& image, double sigma) {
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
            for (int i = 0; i < length; ++i)
                line[std::size_t(i)] = at(i);
            for (int i = 0; i < length; ++i) {
                double a = 0, r = 0, g = 0, b = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int s = i + k;
                    if (s < 0 || s >= length)
                        continue;
                    const QRgb p = line[std::size_t(s)];
                    const double f = kernel[std::size_t(k + radius)];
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

// The current room's soft gold halo: the outline stroked wide, then blurred.
void drawGlow(QPainter& painter, const QPointF& center) {
    const int pad = int(std::ceil(kGlowWidth / 2 + kGlowSigma * 3));
    const int side = int(2 * kRoomHalf) + 2 * pad;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage glow(int(std::ceil(side * dpr)), int(std::ceil(side * dpr)), QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    {
        QPainter p(&glow);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(QPen(withAlpha(mapcolors::gold, 0.35), kGlowWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPolyline(octagon(QPointF(side / 2.0, side / 2.0)));
    }
    gaussianBlur(glow, kGlowSigma * dpr);
    glow.setDevicePixelRatio(dpr);
    painter.drawImage(QPointF(center.x() - side / 2.0, center.y() - side / 2.0), glow);
}

} // namespace

MapCanvasPainter::MapCanvasPainter(std::shared_ptr<const StoryCampaign> story, QStringList visitedNodeIds,
                                   QString currentNodeId, OrderedMap<QString, QPointF> positions)
    : m_story(std::move(story)), m_visited(std::move(visitedNodeIds)), m_current(std::move(currentNodeId)),
      m_positions(std::move(positions)) {}

bool MapCanvasPainter::shouldRepaint(const MapCanvasPainter& old) const {
    if (m_visited.size() != old.m_visited.size())
        return true;
    return m_current != old.m_current;
}

void MapCanvasPainter::paint(QPainter& painter, const QSizeF& size) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(mapcolors::grid, 1));
    for (double x = 0; x < size.width(); x += kGridStep)
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    for (double y = 0; y < size.height(); y += kGridStep)
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));

    if (m_story) {
        for (const MapLink& link : mapLinks(*m_story, m_visited, m_positions))
            drawConnectingLine(painter, m_positions.value(link.from), m_positions.value(link.to), link.twoWay);

        const MapRoomIndex index(*m_story);
        const int current = index.roomOfNode(m_current);
        for (const int r : index.visitedRooms(m_visited)) {
            const QPointF* at = m_positions.find(index.rooms().at(r));
            if (at)
                drawOctagonNode(painter, *at, index.rooms().at(r), r == current);
        }
    }
    painter.restore();
}

void MapCanvasPainter::drawConnectingLine(QPainter& painter, const QPointF& from, const QPointF& to, bool isTwoWay) {
    const double theta = std::atan2(to.y() - from.y(), to.x() - from.x());
    const QPointF u(std::cos(theta), std::sin(theta));
    const QPointF start = from + kLineInset * u;
    const QPointF end = to - kLineInset * u;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    if (isTwoWay) {
        painter.setPen(QPen(mapcolors::slate, 2.5));
        painter.drawLine(start, end);
    } else {
        painter.setPen(QPen(withAlpha(mapcolors::gold, 0.85), 2));
        painter.drawLine(start, end);
        const QPointF mid = (start + end) / 2;
        const QPolygonF head({mid + kArrowSize * u,
                              mid + kArrowSize * QPointF(std::cos(theta + kArrowSpread), std::sin(theta + kArrowSpread)),
                              mid + kArrowSize * QPointF(std::cos(theta - kArrowSpread), std::sin(theta - kArrowSpread))});
        painter.setPen(Qt::NoPen);
        painter.setBrush(mapcolors::gold);
        painter.drawPolygon(head);
    }
    painter.restore();
}

QFont MapCanvasPainter::labelFont(bool isCurrent) {
    QFont font;
    font.setPixelSize(10);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    font.setWeight(isCurrent ? QFont::Bold : QFont::Medium);
    return font;
}

QStringList MapCanvasPainter::labelLines(const QString& label, const QFont& font) {
    QTextLayout layout(label, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int lastStart = 0;
    bool overflows = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kLabelWidth);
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
    QString last = label.mid(lastStart);
    while (!last.isEmpty() && metrics.horizontalAdvance(last.trimmed() + kEllipsis) > kLabelWidth)
        last.chop(1);
    lines.last() = last.trimmed() + kEllipsis;
    return lines;
}

void MapCanvasPainter::drawOctagonNode(QPainter& painter, const QPointF& center, const QString& label, bool isCurrent) {
    painter.save();
    const QPolygonF shape = octagon(center);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isCurrent ? mapcolors::currentFill : mapcolors::roomFill);
    painter.drawPolygon(shape);
    if (isCurrent)
        drawGlow(painter, center);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(isCurrent ? QPen(mapcolors::gold, 3) : QPen(withAlpha(mapcolors::slate, 0.6), 1.5));
    painter.drawPolygon(shape);
    if (isCurrent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(mapcolors::gold);
        painter.drawEllipse(QPointF(center.x(), center.y() - kRoomHalf + 8), 3.5, 3.5);
    }

    const QFont font = labelFont(isCurrent);
    const QStringList lines = labelLines(label, font);
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height();
    double top = center.y() - lines.size() * lineHeight / 2 + (isCurrent ? 2 : 0);
    painter.setFont(font);
    painter.setPen(isCurrent ? mapcolors::lightGold : withAlpha(Qt::white, 0.7));
    for (const QString& line : lines) {
        painter.drawText(QRectF(center.x() - kLabelWidth, top, 2 * kLabelWidth, lineHeight),
                         Qt::AlignHCenter | Qt::AlignTop, line);
        top += lineHeight;
    }
    painter.restore();
}

QImage renderLocationMapImage(std::shared_ptr<const StoryCampaign> story, const QStringList& visitedNodeIds,
                              const QString& currentNodeId) {
    const GraphLayout layout = story ? computeGraphLayout(*story, visitedNodeIds) : GraphLayout{};
    // Rooms may stand above or below the canvas: widen the picture to take them all in.
    QRectF bounds(0, 0, layout.width, layout.height);
    const double reach = kRoomHalf + kGlowSigma * 3;
    for (const auto& [room, p] : layout.positions)
        bounds |= QRectF(p.x() - reach, p.y() - reach, 2 * reach, 2 * reach);
    OrderedMap<QString, QPointF> shifted;
    for (const auto& [room, p] : layout.positions)
        shifted.insert(room, p - bounds.topLeft());

    QImage image(int(std::ceil(bounds.width())), int(std::ceil(bounds.height())), QImage::Format_ARGB32_Premultiplied);
    image.fill(mapcolors::background);
    QPainter painter(&image);
    MapCanvasPainter(std::move(story), visitedNodeIds, currentNodeId, std::move(shifted))
        .paint(painter, bounds.size());
    return image;
}

} // namespace talevar
