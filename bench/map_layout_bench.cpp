// Cost of one build of the location map (layout, then a paint of the whole map) on chapters
// of 500 and 5 000 rooms, every node visited. The work must grow in proportion to the
// chapter: the program ends by printing map(5000) / map(500), whose target is at most 12
// (10 is exactly linear). The paint goes to a viewport-sized image, as in the sheet, so the
// figure is the painter's own work over every room and passage, not the filling of pixels.
#include "bench_support.h"
#include "map_chapter.h"

#include "core/map/location_map_layout.h"
#include "mapdraw/map_canvas_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

using talevar::StoryCampaign;
using talevar::bench::makeMapChapter;

void BM_MapLayoutAndPaint(benchmark::State& state) {
    static std::map<int, std::shared_ptr<const StoryCampaign>> chapters;
    auto& story = chapters[int(state.range(0))];
    if (!story)
        story = makeMapChapter(int(state.range(0)));
    QStringList visited;
    for (const auto& [id, node] : story->nodes)
        visited.append(id);
    QImage viewport(1280, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const talevar::GraphLayout layout = talevar::computeGraphLayout(*story, visited);
        QPainter painter(&viewport);
        talevar::MapCanvasPainter(*story, visited, story->startingNode, layout.positions)
            .paint(painter, QSizeF(layout.width, layout.height));
        benchmark::DoNotOptimize(viewport.constBits());
    }
    state.counters["rooms"] = state.range(0);
}
BENCHMARK(BM_MapLayoutAndPaint)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // Text needs a GUI application; the map is drawn into an image, never a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    talevar::bench::MedianReporter reporter;
    if (const int status = talevar::bench::runBenchmarks(argc, argv, reporter, true))
        return status;
    talevar::bench::printRatio(reporter, "BM_MapLayoutAndPaint", "layout + paint:", "500", "5000", 12);
    benchmark::Shutdown();
    return 0;
}
