// Opening the journal sheet on a journal of 10 000 entries against one of 100: from building
// the sheet to its first paint at the latest entry. Prints the ratio (target at most 3).
#include "bench_files.h"
#include "bench_support.h"

#include "core/journal/run_journal.h"
#include "core/services/asset_bundle.h"
#include "core/services/campaign_storage_service.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "ui/kit/theme.h"
#include "ui/views/journal_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace talevar;

// Set by main before the benchmarks run, since they receive nothing but their State; it points at
// a local of main that outlives them.
AppContext* g_ctx = nullptr;
QString g_data;

// A run of `entries` entries: started through the controller, the rest appended to its journal.
void prepare(int entries) {
    GameController& controller = g_ctx->gameControllerProvider();
    controller.setJournal(std::make_shared<RunJournal>(g_data + QStringLiteral("/journal-%1.sqlite").arg(entries)));
    for (const CampaignManifest& c : g_ctx->campaignStorage().loadAllInstalledCampaigns()) {
        if (c.slug != QLatin1String("trail"))
            continue;
        Protagonist hero;
        hero.name = QStringLiteral("Reader %1").arg(entries);
        controller.startCampaignWithCharacter(c, c.chapters.first(), hero);
    }
    RunJournal& journal = *controller.journal();
    const RunState run = *controller.run();
    // Starts at 1 because the campaign's start accounts for the first entry: for 100, 99 are
    // appended, each with the same copied run state.
    for (int i = 1; i < entries; ++i) {
        JournalEntry e;
        e.kind = JournalEntry::Kind::Choice;
        e.chapter = run.chapter;
        e.chapterTitle = QStringLiteral("One");
        e.nodeId = i % 2 ? QStringLiteral("ridge") : QStringLiteral("camp");
        e.roomName = e.nodeId;
        e.passage = QStringLiteral("A ridge above the valley; far below, the river shines, and the path winds on "
                                   "towards the pass. Step %1.")
                        .arg(i);
        e.choiceText = QStringLiteral("Walk on");
        e.changes.wealth = 1;
        journal.append(controller.journalKey(), e, run);
    }
    // Started again, the controller finds the journal's entries and opens at the last one.
    controller.exitToMenu();
    // Copied out because starting a campaign changes the state these come from. Campaign, chapter
    // and player must still be set there after exitToMenu.
    const CampaignManifest campaign = *controller.state().activeCampaign;
    const ChapterManifest chapter = *controller.state().activeChapter;
    const Protagonist hero = controller.state().playerState->protagonist;
    controller.startCampaignWithCharacter(campaign, chapter, hero);
}

// Times the whole life of a sheet, deletion included; prepare stays outside the loop and so
// outside the figure.
void BM_OpenJournalSheet(benchmark::State& state) {
    prepare(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto* view = new JournalView(*g_ctx);
        view->resize(720, 640);
        view->show();
        QApplication::processEvents();
        // Renders the widget into a pixmap before returning, so a full paint is counted even when
        // no window reaches a screen.
        view->grab();
        delete view;
    }
}
// Each repetition calls the function anew, prepare included, and times 5 openings; the reporter
// keeps the median of the 5 repetitions.
BENCHMARK(BM_OpenJournalSheet)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when QApplication is constructed, so this must come first. A
    // value already set wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    theme::applyTheme(app);
    QTemporaryDir documents;
    QTemporaryDir data;
    g_data = data.path();
    // Set before the context exists, so that its storage works inside the temporary folder.
    qputenv("TALEVAR_DOCUMENTS_DIR", documents.path().toUtf8());
    const QString folder = documents.path() + QStringLiteral("/Talevar/campaigns/trail");
    bench::writeFile(folder + QStringLiteral("/campaign.json"),
          R"({"slug":"trail","title":"Trail","chapters":[{"id":"c1","number":1,"title":"One","path":"chapter_01"}]})");
    bench::writeFile(folder + QStringLiteral("/chapter_01/story.json"),
          R"({"starting_node":"camp","nodes":{"camp":{"text":"A camp.","choices":[{"id":"go","text":"Walk on",
             "target_node":"camp"}]}}})");
    // Declared after the application and the temporary folders, so it is destroyed before them.
    AppContext ctx(std::make_shared<FolderAssetBundle>(QDir::tempPath() + QStringLiteral("/no-bundle")));
    g_ctx = &ctx;

    bench::MedianReporter reporter;
    if (const int status = bench::runBenchmarks(argc, argv, reporter, false))
        return status;
    // The reporter's keys hold just function and argument, without the iterations suffix the
    // library prints. Medians of 30 ms and 12 ms would give 2.50, met; 40 ms and 12 ms give 3.33,
    // MISSED. The outcome does not change the exit status.
    bench::printRatioOf(reporter, "opening the journal sheet", "BM_OpenJournalSheet/10000", "10 000 entries",
                        "BM_OpenJournalSheet/100", "100 entries", 3.0);
    benchmark::Shutdown();
    return 0;
}
