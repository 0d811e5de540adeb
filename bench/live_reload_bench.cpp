// Live reload of a development folder: reloading a 2 000-node chapter after an author's edit
// (check over the folder, reading the campaign and the chapter again, putting the run back on
// its node) against the first load of the same chapter from that folder (the run's start, with
// the check a development folder gets when its run begins). CPU time of the UI thread, where
// both run. The program ends by printing reload / first load (target: at most 1.2).
#include "bench_files.h"
#include "bench_support.h"
#include "chapter_text.h"

#include "core/check/content_checker.h"
#include "core/services/asset_bundle.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "core/state/live_reload.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kNodes = 2000;

// A development folder holding one campaign whose chapter has kNodes nodes, played in a context
// of its own.
struct Scene {
    QTemporaryDir docs;
    QTemporaryDir data;
    QTemporaryDir author;
    std::unique_ptr<talevar::AppContext> ctx;
    std::optional<talevar::CampaignManifest> campaign;

    QString folder() const { return author.path() + QStringLiteral("/tale"); }
    QString storyFile() const { return folder() + QStringLiteral("/chapter_01/story.json"); }

    Scene() {
        talevar::bench::writeFile(folder() + QStringLiteral("/campaign.json"),
                                  R"({"id": "big", "slug": "big", "title": "Big",
                                      "chapters": [{"id": "ch_01", "number": 1, "title": "One", "path": "chapter_01"}]})");
        talevar::bench::writeFile(storyFile(), talevar::bench::chapterText(kNodes));
        // An empty bundle: no stock characters, as an author's own machine has its own.
        ctx = std::make_unique<talevar::AppContext>(std::make_shared<talevar::FolderAssetBundle>(author.path()),
                                                    talevar::DataPaths::at(docs.path(), data.path()));
        campaign = ctx->openDevelopmentFolder(folder());
    }
    talevar::GameController& controller() { return ctx->gameControllerProvider(); }
};

void BM_FirstLoad(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        if (!scene.controller().startCampaignWithCharacter(*scene.campaign, scene.campaign->chapters[0], {})) {
            state.SkipWithError("the chapter did not start");
            break;
        }
        state.PauseTiming();
        scene.controller().exitToMenu(); // the next start is a first load again, check and all
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstLoad)->Arg(kNodes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReloadAfterEdit(benchmark::State& state) {
    Scene scene;
    scene.controller().startCampaignWithCharacter(*scene.campaign, scene.campaign->chapters[0], {});
    scene.controller().makeChoice(scene.controller().state().allCurrentChoices.at(0));
    const QByteArray original = talevar::bench::chapterText(kNodes);
    QByteArray edited = original;
    edited.replace("A plain room.", "A plain room!"); // an edit to every node's text
    bool flip = false;
    int reloads = 0;
    QObject::connect(&scene.ctx->liveReload(), &talevar::LiveReload::reloaded, [&reloads] { ++reloads; });
    for (auto _ : state) {
        state.PauseTiming();
        talevar::bench::writeFile(scene.storyFile(), (flip = !flip) ? edited : original);
        state.ResumeTiming();
        scene.ctx->liveReload().folderChanged(scene.folder());
    }
    if (reloads != state.iterations())
        state.SkipWithError("an edit was not reloaded (does check find errors in the chapter?)");
    scene.controller().waitForSaves();
}
BENCHMARK(BM_ReloadAfterEdit)->Arg(kNodes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    talevar::bench::MedianReporter reporter;
    if (const int status = talevar::bench::runBenchmarks(argc, argv, reporter, true))
        return status;
    talevar::bench::printRatioOf(reporter, "2 000-node chapter:", "BM_ReloadAfterEdit/2000", "reload after an edit",
                                 "BM_FirstLoad/2000", "first load", 1.2);
    benchmark::Shutdown();
    return 0;
}
