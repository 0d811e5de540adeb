// One game step as the reader feels it, on the UI thread: from the choice to the published
// snapshot, with the save of the step's progress, for a campaign installed on disk whose default
// character brings a 1 MB portrait. Measured for a character with progress in 1 campaign and in
// 300 campaigns; the program ends by printing both times (target: under 5 ms) and their ratio.
// BM_StepUntilWritten also waits until the step's files are on disk (written and synced by the
// background writer): the disk's cost, which the reader does not wait for.
#include "bench_files.h"
#include "bench_support.h"

#include "core/services/asset_bundle.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/game_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace talevar;

// A campaign on disk: two rooms joined both ways, each step setting a flag and adding wealth.
void installCampaign(const QString& campaignsDir) {
    const QString folder = campaignsDir + QStringLiteral("/trail");
    bench::writeFile(folder + QStringLiteral("/campaign.json"),
          R"({"slug":"trail","title":"Trail","chapters":[{"id":"c1","number":1,"path":"chapter_01"}]})");
    bench::writeFile(folder + QStringLiteral("/chapter_01/story.json"),
          R"({"starting_node":"camp","nodes":{
             "camp":{"text":"A camp.","choices":[{"id":"go","text":"Walk on","target_node":"ridge",
                     "actions":[{"type":"SET_FLAG","key":"walked","value":true},{"type":"ADD_WEALTH","value":1}]}]},
             "ridge":{"text":"A ridge.","assets":{"illustration":"ridge.jpg"},"choices":[{"id":"back","text":"Go back",
                     "target_node":"camp","actions":[{"type":"SET_FLAG","key":"returned","value":true}]}]}}})");
    bench::writeFile(folder + QStringLiteral("/character.json"), R"({"name":"Wayfarer","portrait_asset":"character.jpg"})");
    bench::writeFile(folder + QStringLiteral("/character.jpg"), QByteArray(1 << 20, 'p'));
}

// The campaign's default character, with finished runs in `extraCampaigns` other campaigns.
Protagonist wayfarer(const CharacterStorageService& storage, const CampaignManifest& campaign, int extraCampaigns) {
    Protagonist p = *storage.loadCampaignDefaultCharacter(campaign);
    for (int c = 0; c < extraCampaigns; ++c) {
        CampaignProgressRecord r;
        r.currentChapter = QStringLiteral("chapter_03");
        r.currentNodeId = QStringLiteral("room_29");
        for (int v = 0; v < 30; ++v)
            r.visitedNodeIds.append(QStringLiteral("room_%1").arg(v));
        for (int f = 0; f < 20; ++f)
            r.flags.insert(QStringLiteral("flag_%1").arg(f), f % 2 == 0);
        for (int i = 0; i < 5; ++i) {
            InventoryItem item;
            item.id = QStringLiteral("item_%1").arg(i);
            item.name = QStringLiteral("Item %1").arg(i);
            r.inventory.append(item);
        }
        r.moves = 120;
        r.lastPlayed = QStringLiteral("2026-03-04T05:06:07.089");
        p.campaignProgress.insert(QStringLiteral("campaign_%1").arg(c), r);
    }
    return p;
}

struct Session {
    std::unique_ptr<GameController> controller;
    int turn = 0;

    void step() {
        const GameState& s = controller->state();
        controller->makeChoice(s.availableChoices.first());
        ++turn;
    }
};

Session startSession(int extraCampaigns) {
    auto bundle = std::make_shared<FolderAssetBundle>(QDir::tempPath() + QStringLiteral("/no-bundle"));
    auto campaigns = std::make_shared<const CampaignStorageService>(bundle);
    auto characters = std::make_shared<const CharacterStorageService>(bundle);
    CampaignManifest trail;
    for (const CampaignManifest& c : campaigns->loadAllInstalledCampaigns())
        if (c.slug == QLatin1String("trail"))
            trail = c;
    Session session;
    session.controller = std::make_unique<GameController>(campaigns, characters);
    QObject::connect(session.controller.get(), &GameController::saveFailed,
                     [](const QString& message) { std::fprintf(stderr, "%s\n", message.toUtf8().constData()); });
    session.controller->startCampaignWithCharacter(trail, trail.chapters.first(),
                                                   wayfarer(*characters, trail, extraCampaigns));
    session.controller->waitForSaves();
    return session;
}

void BM_Step(benchmark::State& state) {
    Session session = startSession(static_cast<int>(state.range(0)));
    for (auto _ : state)
        session.step();
    session.controller->waitForSaves();
}
BENCHMARK(BM_Step)->Arg(0)->Arg(300)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StepUntilWritten(benchmark::State& state) {
    Session session = startSession(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        session.step();
        session.controller->waitForSaves();
    }
}
BENCHMARK(BM_StepUntilWritten)->Arg(0)->Arg(300)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir documents;
    qputenv("TALEVAR_DOCUMENTS_DIR", documents.path().toUtf8());
    installCampaign(documents.path() + QStringLiteral("/Talevar/campaigns"));

    bench::MedianReporter reporter;
    if (const int status = bench::runBenchmarks(argc, argv, reporter, false))
        return status;
    const auto one = reporter.realMs("BM_Step/0");
    const auto many = reporter.realMs("BM_Step/300");
    if (!one || !many) {
        std::printf("step not measured (run BM_Step for 0 and 300 campaigns)\n");
    } else {
        std::printf("step with its save: %.3f ms with 1 campaign, %.3f ms with 301 campaigns; many / one = %.2f  "
                    "target < 5 ms: %s\n",
                    *one, *many, *many / *one, *one < 5.0 && *many < 5.0 ? "met" : "MISSED");
    }
    const auto diskOne = reporter.realMs("BM_StepUntilWritten/0");
    const auto diskMany = reporter.realMs("BM_StepUntilWritten/300");
    if (diskOne && diskMany)
        std::printf("until the files are written and synced: %.2f ms / %.2f ms (background writer)\n", *diskOne,
                    *diskMany);
    benchmark::Shutdown();
    return 0;
}
