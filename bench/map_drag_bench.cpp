// Cost of a paint of the location map while the reader drags it: a chapter of 5 000 rooms,
// every node visited, open in the map sheet's viewer of 1 280 x 800 at scale 1 and zoomed out
// to 0.4; a mouse drags it round a circle of 300 pixels' radius, 8 pixels per move, and every
// move is followed by a paint of the whole viewer. The baseline is the least any paint of that
// viewer costs: drawing a picture of the same size with a plain QPainter::drawImage. The
// program ends by printing drag / blit for both scales, whose target is at most 2, and for
// information the first paint after opening, which draws the map's picture. CPU time is that
// of the whole process: QPainter hands parts of large fills and copies to threads of its own.
#include "bench_support.h"
#include "map_chapter.h"

#include "core/map/location_map_layout.h"
#include "mapdraw/map_canvas_painter.h"
#include "ui/widgets/map_viewer.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

using talevar::StoryCampaign;

constexpr QSize kViewport(1280, 800);
constexpr double kDragRadius = 300; // the pointer goes round a circle of this radius...
constexpr double kDragStep = 8;     // ...this far per mouse move

void sendMouse(QWidget& widget, QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The whole chapter explored, laid out.
struct ExploredMap {
    std::shared_ptr<const StoryCampaign> story;
    QStringList visited;
    talevar::GraphLayout layout;
};

const ExploredMap& exploredMap(int rooms) {
    static std::map<int, ExploredMap> maps;
    ExploredMap& map = maps[rooms];
    if (!map.story) {
        map.story = talevar::bench::makeMapChapter(rooms);
        for (const auto& [id, node] : map.story->nodes)
            map.visited.append(id);
        map.layout = talevar::computeGraphLayout(*map.story, map.visited);
    }
    return map;
}

// The map sheet's viewer with the middle of the rooms in its middle, so that a drag keeps
// rooms in view, at a scale; nothing painted yet.
std::unique_ptr<talevar::MapViewer> makeViewer(const ExploredMap& map, int scalePercent) {
    auto viewer = std::make_unique<talevar::MapViewer>();
    viewer->resize(kViewport);
    viewer->show(); // a hidden widget takes no mouse events
    const StoryCampaign& story = *map.story;
    viewer->setPainter(
        std::make_unique<talevar::MapCanvasPainter>(story, map.visited, story.startingNode, map.layout.positions),
        QSizeF(map.layout.width, map.layout.height));
    QRectF rooms;
    for (const auto& [room, at] : map.layout.positions)
        rooms |= QRectF(at, QSizeF(1, 1));
    const QPointF centre(kViewport.width() / 2.0, kViewport.height() / 2.0);
    viewer->setTranslation(centre - rooms.center());
    viewer->zoomBy(double(scalePercent) / 100, centre);
    return viewer;
}

void paintViewer(talevar::MapViewer& viewer, QImage& target) {
    viewer.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(target.constBits());
}

// An open viewer and where its drags start from.
struct OpenMap {
    std::unique_ptr<talevar::MapViewer> viewer;
    QPointF translation;
};

// Open maps, kept from one run to the next; main closes them before the application goes.
std::map<std::pair<int, int>, OpenMap>& openMaps() {
    static std::map<std::pair<int, int>, OpenMap> maps;
    return maps;
}

// Range: rooms, scale in percent. The first paint once the map is set up: its picture is
// drawn. Shown for what opening or zooming the map costs; no target.
void BM_MapOpen(benchmark::State& state) {
    const ExploredMap& map = exploredMap(int(state.range(0)));
    QImage target(kViewport, QImage::Format_RGB32);
    for (auto _ : state) {
        const std::unique_ptr<talevar::MapViewer> viewer = makeViewer(map, int(state.range(1)));
        paintViewer(*viewer, target);
    }
}
BENCHMARK(BM_MapOpen)
    ->Args({5000, 100})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Range: rooms, scale in percent. One mouse move of a drag and the paint that follows, on a
// map already open.
void BM_MapDragPaint(benchmark::State& state) {
    OpenMap& open = openMaps()[{int(state.range(0)), int(state.range(1))}];
    QImage target(kViewport, QImage::Format_RGB32);
    if (!open.viewer) {
        open.viewer = makeViewer(exploredMap(int(state.range(0))), int(state.range(1)));
        open.translation = open.viewer->translation();
        paintViewer(*open.viewer, target);
    }
    talevar::MapViewer& viewer = *open.viewer;
    // Every run drags from the same place.
    viewer.panBy(open.translation - viewer.translation());
    const QPointF centre(kViewport.width() / 2.0, kViewport.height() / 2.0);
    const auto pointer = [&](double angle) {
        return QPointF(std::round(centre.x() + kDragRadius * std::cos(angle) - kDragRadius),
                       std::round(centre.y() + kDragRadius * std::sin(angle)));
    };
    double angle = 0;
    // The drag is under way before the first measured move.
    const QPointF before = viewer.translation();
    sendMouse(viewer, QEvent::MouseButtonPress, pointer(angle) + QPointF(0, 20), Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewer, QEvent::MouseMove, pointer(angle), Qt::NoButton, Qt::LeftButton);
    if (viewer.translation() == before) {
        state.SkipWithError("the drag did not pan the map");
        return;
    }
    const int pictures = viewer.pictureCache().renderCount();
    for (auto _ : state) {
        angle += kDragStep / kDragRadius;
        sendMouse(viewer, QEvent::MouseMove, pointer(angle), Qt::NoButton, Qt::LeftButton);
        paintViewer(viewer, target);
    }
    sendMouse(viewer, QEvent::MouseButtonRelease, pointer(angle), Qt::LeftButton, Qt::NoButton);
    state.counters["pictures drawn"] = viewer.pictureCache().renderCount() - pictures;
}
BENCHMARK(BM_MapDragPaint)
    ->Args({5000, 100})
    ->Args({5000, 40})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Range: width and height of the picture.
void BM_PictureBlit(benchmark::State& state) {
    const QSize size(int(state.range(0)), int(state.range(1)));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(talevar::Palette::dark().color(talevar::ColorRole::MapBackground));
    QImage target(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(QPointF(0, 0), picture);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PictureBlit)
    ->Args({kViewport.width(), kViewport.height()})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // The viewer is a widget, drawn into an image, never shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    talevar::bench::MedianReporter reporter;
    if (const int status = talevar::bench::runBenchmarks(argc, argv, reporter, true))
        return status;
    openMaps().clear();
    if (const auto open = reporter.cpuMs("BM_MapOpen/5000/100"))
        std::printf("%-28s %.0f ms to draw the picture of 5 000 rooms at scale 1 (no target)\n", "opening the map:",
                    *open);
    const std::string blit = "BM_PictureBlit/1280/800";
    talevar::bench::printRatioOf(reporter, "drag at scale 1:", "BM_MapDragPaint/5000/100", "paint", blit, "blit", 2);
    talevar::bench::printRatioOf(reporter, "drag at scale 0.4:", "BM_MapDragPaint/5000/40", "paint", blit, "blit", 2);
    benchmark::Shutdown();
    return 0;
}
