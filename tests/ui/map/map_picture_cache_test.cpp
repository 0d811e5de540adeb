// The map shown from its cached picture against the map painted straight into the viewport,
// at several zooms, pans and device pixel ratios; and when the picture is drawn again.
#include "core/map/location_map_layout.h"
#include "core/map/map_chapter_builder.h"
#include "mapdraw/map_canvas_painter.h"
#include "mapdraw/map_picture_cache.h"
#include "ui/map/map_images.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace talevar;

namespace {

constexpr QSize kViewport(420, 300);

// A chapter of 40 rooms in a ring with shortcuts and checks (one-way and two-way passages,
// rooms above and below the canvas), every third room with a name too long for its label.
struct Explored {
    Explored() {
        test::MapChapter c(QStringLiteral("h0"));
        constexpr int rooms = 40;
        const auto hall = [](int i) { return QStringLiteral("h%1").arg((i + rooms) % rooms); };
        for (int i = 0; i < rooms; ++i) {
            const QString room = i % 3 == 0 ? QStringLiteral("The Drowned Archive of the %1th Lantern Keepers").arg(i)
                                            : QStringLiteral("Hall %1").arg(i);
            c.node(hall(i)).at(room).go(hall(i + 1)).go(hall(i * 7 + 3)).check(hall(i * 13 + 5), hall(i - 1));
        }
        story = c.story();
        for (const auto& [id, node] : story.nodes)
            visited.append(id);
        layout = computeGraphLayout(story, visited);
        map = std::make_unique<MapCanvasPainter>(story, visited, QStringLiteral("h9"), layout.positions);
    }

    QSizeF canvasSize() const {
        return {std::min(layout.width, double(kViewport.width())), std::min(layout.height, double(kViewport.height()))};
    }

    StoryCampaign story;
    QStringList visited;
    GraphLayout layout;
    std::unique_ptr<MapCanvasPainter> map;
};

QImage blankViewport(qreal dpr) {
    QImage image(kViewport * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::magenta); // shows through wherever the cache leaves a pixel unpainted
    return image;
}

// The map painted at once into the viewport, as the viewer did before it kept a picture.
QImage paintedDirectly(const Explored& e, const MapViewTransform& view, qreal dpr) {
    QImage image = blankViewport(dpr);
    image.fill(Palette::dark().color(ColorRole::MapBackground));
    QPainter painter(&image);
    painter.setClipRect(QRect(QPoint(), view.viewport));
    painter.translate(view.translation);
    painter.scale(view.scale, view.scale);
    e.map->paint(painter, view.canvasSize);
    return image;
}

QImage shownFromCache(const Explored& e, MapPictureCache& cache, const MapViewTransform& view, qreal dpr) {
    QImage image = blankViewport(dpr);
    QPainter painter(&image);
    cache.paint(painter, *e.map, view);
    return image;
}

TEST(MapPictureCache, ShowsWhatPaintingTheMapStraightIntoTheViewportShows) {
    const Explored e;
    ASSERT_GT(e.layout.positions.size(), 30);
    // Pictures of the whole map, and pictures of the viewport with about 100 pixels around it.
    const double whole = 1000;
    const double small = double(kViewport.width() + 200) * (kViewport.height() + 200) / (kViewport.width() * kViewport.height());
    const struct {
        double scale;
        qreal dpr;
        double maxViewports;
    } zooms[] = {{1.0, 1, whole}, {0.4, 1, whole}, {0.49, 1, whole}, {1.7, 1, whole}, {2.5, 1, whole},
                 {1.0, 2, whole}, {0.4, 2, whole}, {1.0, 1, small},   {0.7, 1, small},  {1.7, 1, small},
                 {1.7, 2, small}, {1.0, 1, MapPictureCache::kDefaultMaxViewports}};
    const QPointF start = e.layout.positions.value(mapRoomOf(*e.story.nodes.find(QStringLiteral("h9"))));
    const QPointF far = e.layout.positions.value(e.layout.positions.begin()->first); // the starting room
    ASSERT_GT(std::abs(far.x() - start.x()), kViewport.width());
    for (const auto& zoom : zooms) {
        SCOPED_TRACE(::testing::Message() << "scale " << zoom.scale << ", device pixel ratio " << zoom.dpr
                                          << ", picture of at most " << zoom.maxViewports << " viewports");
        const bool thinStrokes = zoom.scale * zoom.dpr < 1;
        MapPictureCache cache(zoom.maxViewports);
        // From the current room in the middle: small pans, one of 300 pixels, and a jump to
        // the far starting room.
        const std::vector<QPointF> pans = {{0, 0}, {-7, -3}, {-30, 12}, {5, 41}, {-300, 0},
                                           (start - far) * zoom.scale + QPointF(300, -41)};
        MapViewTransform view{e.canvasSize(), zoom.scale, QPointF(210, 150) - start * zoom.scale + QPointF(0.25, 0.5),
                              kViewport};
        for (const QPointF& pan : pans) {
            view.translation += pan;
            SCOPED_TRACE(::testing::Message() << "translation " << view.translation.x() << ", " << view.translation.y());
            test::expectAlike(shownFromCache(e, cache, view, zoom.dpr), paintedDirectly(e, view, zoom.dpr),
                              thinStrokes ? 1.0 / 400 : 1.0 / 2000);
        }
    }
}

TEST(MapPictureCache, DrawsThePictureAgainOnlyWhenAPanCannotShowIt) {
    const Explored e;
    const QPointF current = e.layout.positions.value(mapRoomOf(*e.story.nodes.find(QStringLiteral("h9"))));
    const MapViewTransform start{e.canvasSize(), 1.0, QPointF(210, 150) - current, kViewport};
    const auto moved = [&](QPointF by) {
        MapViewTransform v = start;
        v.translation += by;
        return v;
    };
    const auto zoomed = [&](double scale) {
        MapViewTransform v = start;
        v.scale = scale;
        return v;
    };
    const auto resized = [&](QSize viewport) {
        MapViewTransform v = start;
        v.viewport = viewport;
        return v;
    };
    // Pictures of the whole map, and of the viewport with about 100 pixels around it.
    const double whole = 1000;
    const double small = double(kViewport.width() + 200) * (kViewport.height() + 200) / (kViewport.width() * kViewport.height());
    const struct {
        const char* what;
        double maxViewports;
        std::vector<MapViewTransform> views;
        int pictures;
    } cases[] = {
        {"one view", whole, {start}, 1},
        {"a drag of whole pixels all over the map",
         whole,
         {start, moved({3, 0}), moved({40, -20}), moved({-700, 500}), moved({400, -300})},
         1},
        {"a pan by half a pixel", whole, {start, moved({0.5, 0})}, 2},
        {"a zoom, and back", whole, {start, zoomed(1.25), start}, 3},
        {"another viewport size", whole, {start, resized(kViewport + QSize(1, 0))}, 2},
        {"a view of nothing but background", whole, {start, moved({5000, 0})}, 1},
        {"a small picture, panned within its margin", small, {start, moved({60, -60}), moved({-95, 95})}, 1},
        {"a small picture, panned beyond its margin", small, {start, moved({105, 0})}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapPictureCache cache(c.maxViewports);
        for (const MapViewTransform& view : c.views)
            shownFromCache(e, cache, view, 1);
        EXPECT_EQ(cache.renderCount(), c.pictures);
        const QSize picture = cache.pictureSize();
        EXPECT_LE(picture.width() * picture.height(), c.maxViewports * kViewport.width() * kViewport.height());
    }

    // Beside the map the viewport shows only background.
    MapPictureCache cache(whole);
    QImage blank = blankViewport(1);
    blank.fill(Palette::dark().color(ColorRole::MapBackground));
    EXPECT_EQ(shownFromCache(e, cache, moved({5000, 0}), 1), blank);
    EXPECT_EQ(cache.renderCount(), 0);
    // A new painter is drawn at the next paint, even with the view unchanged.
    shownFromCache(e, cache, start, 1);
    cache.invalidate();
    shownFromCache(e, cache, start, 1);
    EXPECT_EQ(cache.renderCount(), 2);
    // A device pixel ratio of its own is a picture of its own.
    shownFromCache(e, cache, start, 2);
    EXPECT_EQ(cache.renderCount(), 3);
}

TEST(MapCanvasPainter, LeavesOutOnlyWhatDrawsNothingInTheExposedArea) {
    const Explored e;
    const QPointF current = e.layout.positions.value(mapRoomOf(*e.story.nodes.find(QStringLiteral("h9"))));
    // Edges across the current room's glow outside its octagon, across passages and rooms,
    // and beside the canvas.
    const struct {
        double scale;
        QRectF exposed;
    } cases[] = {{1.0, QRectF(current + QPointF(45, -100), QSizeF(150, 200))},
                 {2.5, QRectF(current + QPointF(-120, 44), QSizeF(150, 60))},
                 {0.4, QRectF(current + QPointF(-59.5, -300), QSizeF(900, 240))},
                 {1.0, QRectF(current + QPointF(-150, -40), QSizeF(70, 80))},
                 {1.7, QRectF(-50, -30, 50.2, 400)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << ", exposed from " << c.exposed.x() << ", "
                                          << c.exposed.y());
        const auto painted = [&](bool all) {
            QImage image(kViewport, QImage::Format_ARGB32_Premultiplied);
            image.fill(Palette::dark().color(ColorRole::MapBackground));
            QPainter painter(&image);
            painter.translate(QPointF(5.5, 5.25) - c.exposed.topLeft() * c.scale);
            painter.scale(c.scale, c.scale);
            painter.setClipRect(c.exposed);
            if (all)
                e.map->paint(painter, e.canvasSize());
            else
                e.map->paint(painter, e.canvasSize(), c.exposed);
            return image;
        };
        const QImage everything = painted(true);
        QImage blank(kViewport, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Palette::dark().color(ColorRole::MapBackground));
        ASSERT_NE(everything, blank) << "nothing is drawn there";
        EXPECT_EQ(painted(false), everything);
    }
}

TEST(MapCanvasPainter, FindsTheRoomUnderAPointInsideItsOctagon) {
    const Explored e;
    // A room with a long name and no other room within reach of its octagon.
    QString longName;
    QPointF at;
    for (const auto& [room, p] : e.layout.positions) {
        bool alone = true;
        for (const auto& [other, q] : e.layout.positions)
            alone = alone && (other == room || std::abs(p.x() - q.x()) >= 80 || std::abs(p.y() - q.y()) >= 80);
        if (alone && room.size() > 30) {
            longName = room;
            at = p;
            break;
        }
    }
    ASSERT_FALSE(longName.isEmpty());
    const struct {
        QPointF offset;
        bool hit;
    } cases[] = {{{0, 0}, true},      {{37, 0}, true},   {{0, -37}, true},  {{-20, 19}, true},
                 {{35, 35}, false},   {{-36, -36}, false}, {{39, 0}, false}, {{0, 60}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.offset.x() << ", " << c.offset.y());
        const auto room = e.map->roomAt(at + c.offset);
        if (c.hit) {
            ASSERT_TRUE(room.has_value());
            EXPECT_EQ(room->name, longName);
            EXPECT_EQ(room->center, at);
        } else {
            EXPECT_FALSE(room.has_value() && room->name == longName);
        }
    }
}

} // namespace
