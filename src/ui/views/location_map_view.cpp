/*
 * Turns the controller's game state into a laid-out map with header and legend. rebuild() runs
 * once from the constructor and then on each stateChanged; when its cached inputs differ it renews
 * the texts, the layout and the viewer's painter. The results are shared through m_layout, which
 * sizeHint() measures, and m_currentPosition, without which nothing is fitted. The first fit goes
 * through scheduleFit(), called both after a rebuild and when the viewer is laid out, since either
 * may come last. A fit the viewer requests goes straight to fit() and can be repeated.
 */
#include "ui/views/location_map_view.h"

#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "mapdraw/map_canvas_painter.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/theme.h"
#include "ui/widgets/map_viewer.h"
#include "ui/widgets/text_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace talevar {

namespace {

constexpr int kPreferredWidth = 720;

// One entry of the legend: a marker, a 6-pixel gap and the label in small muted text.
class MapLegendItem : public QWidget {
public:
    // The shape has to tell entries apart, not only the colour: the current location and the
    // one-way passage share the same accent.
    enum class Marker { Swatch, Arrow, Current };

    MapLegendItem(RoleColor color, const QString& label, Marker marker, QWidget* parent)
        : QWidget(parent), m_color(color), m_label(label), m_marker(marker) {
        // Set on the widget itself, so that sizeHint() measures with the same 11-pixel font the
        // painter starts with.
        QFont font = theme::uiFont();
        font.setPixelSize(11);
        setFont(font);
        // The label is painted rather than held in a child widget, so assistive tools can read it
        // only from here.
        setAccessibleName(label);
    }

    // A label 80 pixels wide asks for 20 + 6 + 80 + 2 = 108. The height never falls below the
    // marker's box, even with a small font.
    QSize sizeHint() const override {
        return {kMarkerBox + kGap + fontMetrics().horizontalAdvance(m_label) + 2, std::max(kMarkerBox, fontMetrics().height())};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(kMarkerBox / 2.0, height() / 2.0);
        // The role is resolved at each paint, so a change in what it maps to shows at the next
        // repaint.
        const QColor color = theme::color(m_color);
        switch (m_marker) {
        case Marker::Current: {
            QRadialGradient glow(c, 10);
            QColor soft = color;
            soft.setAlphaF(0.8f);
            // The gradient is even up to 0.55 of its radius, 5.5 pixels, which the 6-pixel dot
            // drawn afterwards covers. What remains visible is the fade from there to 10 pixels,
            // the edge of the marker's box.
            glow.setColorAt(0.55, soft);
            glow.setColorAt(1.0, Qt::transparent);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(c, 10, 10);
            p.setBrush(color);
            p.drawEllipse(c, 6, 6);
            break;
        }
        case Marker::Arrow:
            paintMaterialIcon(p, QRectF(c.x() - 7, c.y() - 7, 14, 14), QStringLiteral("arrow_forward"), color, 14);
            break;
        case Marker::Swatch:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(QRectF(c.x() - 7, c.y() - 4, 14, 8), 2, 2);
            break;
        }
        p.setPen(theme::color(ColorRole::TextMuted));
        p.drawText(QRectF(kMarkerBox + kGap, 0, width() - kMarkerBox - kGap, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   m_label);
    }

private:
    static constexpr int kMarkerBox = 20;
    static constexpr int kGap = 6;
    RoleColor m_color;
    QString m_label;
    Marker m_marker;
};

// The frame has no shape of its own; its object name is what a style sheet can select to colour
// it.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("mapDivider"));
    return line;
}

} // namespace

// Builds both pages before connecting anything, because rebuild() writes to the labels, the room
// row and the viewer without checking them.
LocationMapView::LocationMapView(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("locationMapView"));
    m_pages = new QStackedLayout(this);

    QLabel* empty = makeCentredTextLabel(QStringLiteral("No map data available."), theme::uiFont(),
                                         ColorRole::TextMuted, this);
    empty->setObjectName(QStringLiteral("mapEmptyLabel"));
    // The order of adding fixes the page numbers that rebuild() and sizeHint() rely on: 0 is this
    // message, 1 the map.
    m_pages->addWidget(empty);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("mapContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(content);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(theme::spacingHuge, theme::spacing, theme::spacingHuge, theme::spacingLarge);
    headerRow->setSpacing(theme::spacingLarge - 4);
    headerRow->addWidget(materialIconLabel(QStringLiteral("explore"), ColorRole::Accent, 28, header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QFont mapFont = theme::uiFont(theme::fontSizeTitle, QFont::Bold);
    mapFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    QLabel* mapTitle = makeTextLabel(QStringLiteral("Map"), mapFont, ColorRole::Accent, header);
    mapTitle->setObjectName(QStringLiteral("mapTitle"));
    titles->addWidget(mapTitle);
    m_storyTitle = makeTextLabel(QString(), theme::uiFont(theme::fontSizeSmall), ColorRole::TextMuted, header);
    m_storyTitle->setObjectName(QStringLiteral("mapStoryTitle"));
    titles->addWidget(m_storyTitle);
    // The current room in full: on the map its label may be cut short.
    m_currentRoomRow = new QWidget(header);
    auto* roomRow = new QHBoxLayout(m_currentRoomRow);
    roomRow->setContentsMargins(0, 2, 0, 0);
    roomRow->setSpacing(4);
    roomRow->addWidget(materialIconLabel(QStringLiteral("location_on"), ColorRole::Accent, 14, m_currentRoomRow), 0,
                       Qt::AlignTop);
    m_currentRoom = makeTextLabel(QString(), theme::uiFont(theme::fontSizeSmall, QFont::Bold), ColorRole::MapCurrentLabel,
                                  m_currentRoomRow);
    m_currentRoom->setObjectName(QStringLiteral("mapCurrentRoom"));
    m_currentRoom->setWordWrap(true);
    roomRow->addWidget(m_currentRoom, 1);
    titles->addWidget(m_currentRoomRow);
    headerRow->addLayout(titles, 1);
    m_badge = makeTextLabel(QString(), theme::uiFont(theme::fontSizeSmall, QFont::Bold), ColorRole::Accent, header);
    m_badge->setObjectName(QStringLiteral("mapExploredBadge"));
    headerRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    column->addWidget(header);
    column->addWidget(divider(content));

    m_viewer = new MapViewer(content);
    column->addWidget(m_viewer, 1);

    auto* legend = new QWidget(content);
    legend->setObjectName(QStringLiteral("mapLegend"));
    legend->setAttribute(Qt::WA_StyledBackground);
    auto* legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(theme::spacingLarge, theme::spacing + 4, theme::spacingLarge, theme::spacing + 4);
    const struct {
        RoleColor color;
        const char* label;
        MapLegendItem::Marker marker;
    } items[] = {{ColorRole::MapAccent, "Current Location", MapLegendItem::Marker::Current},
                 {ColorRole::MapRoomBorder, "Explored Chamber", MapLegendItem::Marker::Swatch},
                 {{ColorRole::Overlay, 0.38}, "Two-Way Path", MapLegendItem::Marker::Swatch},
                 {ColorRole::MapAccent, "One-Way Passage", MapLegendItem::Marker::Arrow}};
    // With a stretch before the first item and one after each, four items get five equal gaps and
    // stay evenly spread at any width.
    legendRow->addStretch(1);
    for (const auto& item : items) {
        legendRow->addWidget(new MapLegendItem(item.color, QString::fromUtf8(item.label), item.marker, legend));
        legendRow->addStretch(1);
    }
    column->addWidget(legend);
    m_pages->addWidget(content);

    connect(&m_ctx.gameControllerProvider(), &GameController::stateChanged, this, &LocationMapView::rebuild);
    connect(m_viewer, &MapViewer::laidOut, this, &LocationMapView::scheduleFit);
    // Not held back by m_hasFitted: this works as often as it is asked for, with the layout and
    // viewport of the moment. Without a known position for the current room it does nothing.
    connect(m_viewer, &MapViewer::fitRequested, this, [this] {
        if (m_currentPosition)
            fit(*m_currentPosition, m_layout, m_viewer->size());
    });
    // The controller may already hold a running story, and no signal would come until its next
    // change.
    rebuild();
}

QSize LocationMapView::sizeHint() const {
    // Tall enough for the header, the legend and the whole explored map at its first scale;
    // the sheet caps that, and a larger map pans. The empty state keeps room for its message.
    constexpr int kMinHeight = 200;
    // The page's hint includes the viewer's own, which is swapped for the height of the laid-out
    // map. With a page hint of 300, a viewer hint of 100 and a layout 450 high, the result is 300
    // + 450 - 100 = 650. An invalid viewer hint has height -1 and counts as 0.
    int height = m_pages->currentWidget()->sizeHint().height();
    if (m_pages->currentIndex() == 1)
        height += qRound(m_layout.height) - qMax(0, m_viewer->sizeHint().height());
    return {kPreferredWidth, qMax(height, kMinHeight)};
}

void LocationMapView::rebuild() {
    const GameState& state = m_ctx.gameControllerProvider().state();
    if (!state.story || state.story->nodes.isEmpty()) {
        // Forgetting the story makes the comparison below fail for whichever story comes next,
        // even the same one, so the index is built again before it is used. m_layout keeps its old
        // value, which sizeHint() reads only on the map page.
        m_pages->setCurrentIndex(0);
        m_currentPosition.reset();
        m_story.reset();
        m_index.reset();
        return;
    }
    m_pages->setCurrentIndex(1);
    // Most state changes leave the map as it is (the score, a roll's outcome).
    if (state.story == m_story && state.visitedNodeIds == m_visitedNodeIds && state.currentNodeId == m_currentNodeId)
        return;
    const StoryCampaign& story = *state.story;
    // Stories are compared by pointer, not by content. The index depends on the story alone, so it
    // is reused while the reader moves about; on the first pass m_story is null, so the index
    // exists from here on.
    if (state.story != m_story)
        m_index = std::make_unique<MapRoomIndex>(story);
    m_story = state.story;
    m_visitedNodeIds = state.visitedNodeIds;
    m_currentNodeId = state.currentNodeId;

    m_storyTitle->setText(story.title);
    const MapExploration explored = mapExploration(*m_index, state.visitedNodeIds);
    // For 3 of 12 rooms this reads "3 / 12 Explored (25%)". The last percent sign has no digit
    // after it, so arg() leaves it in place.
    m_badge->setText(QStringLiteral("%1 / %2 Explored (%3%)").arg(explored.explored).arg(explored.total).arg(explored.percent));

    m_layout = computeGraphLayout(story, *m_index, state.visitedNodeIds);
    // Cleared first, because the current node may be missing from the story or its room from the
    // layout. The old position would then be fitted against a new map.
    m_currentPosition.reset();
    QString currentRoom;
    if (const StoryNode* current = story.nodes.find(state.currentNodeId)) {
        // Positions are keyed by room rather than by node, so the node's room has to be found
        // first.
        currentRoom = mapRoomOf(*current);
        if (const QPointF* at = m_layout.positions.find(currentRoom))
            m_currentPosition = *at;
    }
    m_currentRoom->setText(currentRoom);
    m_currentRoom->setAccessibleName(QStringLiteral("Current location: %1").arg(currentRoom));
    // Hidden as a whole, or the location icon would be left standing beside an empty name.
    m_currentRoomRow->setVisible(!currentRoom.isEmpty());
    m_viewer->setPainter(std::make_unique<MapCanvasPainter>(story, *m_index, state.visitedNodeIds, state.currentNodeId,
                                                            m_layout.positions),
                         QSizeF(m_layout.width, m_layout.height));
    // Does nothing once the first fit is done, so later moves in the story don't pull the view
    // back to the current room.
    scheduleFit();
}

// Each condition covers a call that comes too early or too late. The constructor's rebuild() finds
// the viewer not yet visible, for example, and the fit then waits for laidOut or a later rebuild.
void LocationMapView::scheduleFit() {
    if (m_hasFitted || m_fitScheduled || !m_currentPosition || !m_viewer->isVisible())
        return;
    m_fitScheduled = true;
    // After the frame: the room and layout are those of this moment, the viewport the size
    // the map has once the sheet's layout has settled.
    const QPointF current = *m_currentPosition;
    const GraphLayout layout = m_layout;
    // With this view as the timer's context, the call is dropped if the view is destroyed first.
    // m_fitScheduled isn't cleared afterwards, so at most one timer is started in the view's
    // lifetime.
    QTimer::singleShot(0, this, [this, current, layout] {
        m_hasFitted = true;
        fit(current, layout, m_viewer->size());
    });
}

// When no translation comes back, the map stays where it is.
void LocationMapView::fit(const QPointF& current, const GraphLayout& layout, const QSizeF& viewport) {
    if (const std::optional<QPointF> t = fitMapTranslation(current, layout, viewport))
        m_viewer->setTranslation(*t);
}

} // namespace talevar
