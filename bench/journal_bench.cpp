// The run journal's costs, each printed as a ratio measured in this one run:
//  - a step with the journal against a step without, on the UI thread, at a reader's pace
//    (target at most 1.2), and back to back;
//  - bytes the journal keeps per step, for a scripted run through the shipped campaign and for
//    a synthetic 10 000-step run (target at most 2 KB);
//  - returning 5 000 steps back in a 10 000-step journal against resuming the last session
//    (target at most 1.5).
// Opening the journal sheet is measured by journal_sheet_bench (it needs the widgets).
#include "bench_files.h"

#include "core/journal/run_journal.h"
#include "core/services/asset_bundle.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/game_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace talevar;

// Two rooms joined both ways; every step sets a flag, adds wealth and moves.
void installCampaign(const QString& campaignsDir) {
    const QString folder = campaignsDir + QStringLiteral("/trail");
    bench::writeFile(folder + QStringLiteral("/campaign.json"),
          R"({"slug":"trail","title":"Trail","chapters":[{"id":"c1","number":1,"title":"One","path":"chapter_01"}]})");
    bench::writeFile(folder + QStringLiteral("/chapter_01/story.json"),
          R"({"starting_node":"camp","nodes":{
             "camp":{"text":"A camp under the pines, with the fire burning low and the wind in the branches.",
                     "choices":[{"id":"go","text":"Walk on","target_node":"ridge",
                     "actions":[{"type":"SET_FLAG","key":"walked","value":true},{"type":"ADD_WEALTH","value":1}]}]},
             "ridge":{"text":"A ridge above the valley; far below, the river shines.","choices":[{"id":"back",
                     "text":"Go back","target_node":"camp","actions":[{"type":"ADD_INVENTORY","key":"stone","value":"Stone"}]}]}}})");
}

struct Session {
    std::shared_ptr<const CampaignStorageService> campaigns;
    std::shared_ptr<const CharacterStorageService> characters;
    std::unique_ptr<GameController> controller;

    void step() { controller->makeChoice(controller->state().availableChoices.first()); }
};

Session startSession(const QString& journal, const QString& campaignKey = QStringLiteral("trail"),
                     AssetBundlePtr bundle = nullptr) {
    Session s;
    if (!bundle)
        bundle = std::make_shared<FolderAssetBundle>(QDir::tempPath() + QStringLiteral("/no-bundle"));
    s.campaigns = std::make_shared<const CampaignStorageService>(bundle);
    s.characters = std::make_shared<const CharacterStorageService>(bundle);
    s.controller = std::make_unique<GameController>(s.campaigns, s.characters);
    if (!journal.isEmpty())
        s.controller->setJournal(std::make_shared<RunJournal>(journal));
    for (const CampaignManifest& c : s.campaigns->loadAllInstalledCampaigns()) {
        if (c.campaignKey() != campaignKey)
            continue;
        Protagonist hero = s.characters->loadCampaignDefaultCharacter(c).value_or(Protagonist{});
        hero.name = QStringLiteral("Bench Walker %1").arg(journal.isEmpty() ? 0 : 1);
        s.controller->startCampaignWithCharacter(c, c.chapters.first(), hero);
    }
    s.controller->waitForSaves();
    return s;
}

// A step with the journal against one without, as the UI thread spends it (its CPU time).
//
// At a reader's pace, the writer has put the previous step on disk before the next choice, as it
// has in the seconds a reader spends on a passage. As in the application, the writer's thread
// stays between steps, and the UI thread stays busy while the writer works (in the application
// it lays out and paints the passage), so neither thread is put to sleep and woken in another
// core's caches by the measurement itself. Back to back, the writer is busy with earlier steps
// throughout, and the two threads share the caches they both touch; there a step with the journal
// can cost the UI thread less than one without, as it only queues its work for a writer that is
// still busy, where without the journal the writer has often gone idle and must be woken.
//
// The two sessions take turns in blocks (without, with, with, without, ...) so that a change in
// the machine's speed falls on both; the first step of a block, which follows the other
// session's writer, is not timed. The figure is the median over pairs of blocks.
double threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

void waitForTheWriter(Session& s) {
    while (s.controller->savesPending())
        std::atomic_signal_fence(std::memory_order_seq_cst);
}

struct StepFigures {
    double ratio = 0;
    double withNs = 0;
    double withoutNs = 0;
};

StepFigures measureSteps(const QString& journal, int pairs, int blockSteps, bool atReadingPace) {
    Session sessions[2] = {startSession(QString()), startSession(journal)};
    const auto blockMean = [&](Session& s) {
        double total = 0;
        for (int i = 0; i <= blockSteps; ++i) {
            const double start = threadCpuNs();
            s.step();
            const double spent = threadCpuNs() - start;
            if (i > 0)
                total += spent;
            if (atReadingPace || i == 0)
                waitForTheWriter(s);
        }
        waitForTheWriter(s);
        return total / blockSteps;
    };
    std::vector<double> ratios;
    std::vector<double> with;
    std::vector<double> without;
    for (int pair = 0; pair < pairs; ++pair) {
        const bool withFirst = pair % 2 == 1;
        const double first = blockMean(sessions[withFirst ? 1 : 0]);
        const double second = blockMean(sessions[withFirst ? 0 : 1]);
        with.push_back(withFirst ? first : second);
        without.push_back(withFirst ? second : first);
        ratios.push_back(with.back() / without.back());
    }
    for (Session& s : sessions)
        s.controller->waitForSaves();
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {median(ratios), median(with), median(without)};
}

void printStepFigures(const char* label, const StepFigures& f, double target) {
    std::printf("%-28s with the journal / without = %.2f  (%.0f ns / %.0f ns)", label, f.ratio, f.withNs, f.withoutNs);
    if (target > 0)
        std::printf("  target <= %g: %s", target, f.ratio <= target ? "met" : "MISSED");
    std::printf("\n");
}

double bytesPerStep(Session& s) {
    s.controller->waitForSaves();
    const qint64 count = s.controller->journal()->count(s.controller->journalKey());
    return double(s.controller->journal()->storedBytes(s.controller->journalKey())) / double(std::max<qint64>(1, count));
}

double msOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

void copyFolder(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            copyFolder(f.filePath(), to + QLatin1Char('/') + f.fileName());
        else
            QFile::copy(f.filePath(), to + QLatin1Char('/') + f.fileName());
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir documents;
    QTemporaryDir data;
    qputenv("TALEVAR_DOCUMENTS_DIR", documents.path().toUtf8());
    installCampaign(documents.path() + QStringLiteral("/Talevar/campaigns"));

    printStepFigures("step on the UI thread", measureSteps(data.filePath(QStringLiteral("pace.sqlite")), 101, 20, true),
                     1.2);
    printStepFigures("the same, back to back", measureSteps(data.filePath(QStringLiteral("step.sqlite")), 31, 100, false),
                     0);

    // Bytes per step: the shipped campaign, choices in turn.
    {
        Session s = startSession(data.filePath(QStringLiteral("shipped.sqlite")), QStringLiteral("sunken_vault"),
                                 std::make_shared<ResourceAssetBundle>());
        for (int i = 0; i < 60 && s.controller->state().isInGame; ++i) {
            const QList<Choice> choices = s.controller->state().availableChoices;
            s.controller->makeChoice(choices.at(i % choices.size()));
        }
        const double shipped = bytesPerStep(s);
        std::printf("bytes per step, shipped campaign (60 steps): %.0f  target <= 2048: %s\n", shipped,
                    shipped <= 2048 ? "met" : "MISSED");
    }
    // A synthetic 10 000-step run, kept for the return below.
    const QString longJournal = data.filePath(QStringLiteral("long.sqlite"));
    {
        Session s = startSession(longJournal);
        for (int i = 0; i < 9999; ++i)
            s.step();
        const double synthetic = bytesPerStep(s);
        std::printf("bytes per step, synthetic 10 000-step run: %.0f  target <= 2048: %s\n", synthetic,
                    synthetic <= 2048 ? "met" : "MISSED");
        s.controller->exitToMenu();
    }
    // Returning 5 000 steps back against resuming the last session, each from the same files.
    const QString keptDocuments = data.filePath(QStringLiteral("kept-documents"));
    const QString keptJournal = data.filePath(QStringLiteral("kept.sqlite"));
    copyFolder(documents.path(), keptDocuments);
    QFile::copy(longJournal, keptJournal);
    std::vector<double> resumes;
    std::vector<double> returns;
    for (int round = 0; round < 5; ++round) {
        copyFolder(keptDocuments, documents.path());
        QFile::remove(longJournal);
        QFile::remove(longJournal + QStringLiteral("-wal"));
        QFile::remove(longJournal + QStringLiteral("-shm"));
        QFile::copy(keptJournal, longJournal);
        auto bundle = std::make_shared<FolderAssetBundle>(QDir::tempPath() + QStringLiteral("/no-bundle"));
        auto campaigns = std::make_shared<const CampaignStorageService>(bundle);
        auto characters = std::make_shared<const CharacterStorageService>(bundle);
        GameController controller(campaigns, characters);
        controller.setJournal(std::make_shared<RunJournal>(longJournal));
        resumes.push_back(msOf([&] { controller.autoResumeLastSession(); }));
        returns.push_back(msOf([&] { controller.returnTo(5000); }));
        controller.waitForSaves();
        if (controller.journalLength() != 5001)
            std::printf("the return did not happen (journal of %lld entries)\n", controller.journalLength());
    }
    std::sort(resumes.begin(), resumes.end());
    std::sort(returns.begin(), returns.end());
    const double resume = resumes[resumes.size() / 2];
    const double back = returns[returns.size() / 2];
    std::printf("return 5 000 steps back in 10 000 / resume the last session: %.2f ms / %.2f ms = %.2f  "
                "target <= 1.5: %s\n",
                back, resume, back / resume, back / resume <= 1.5 ? "met" : "MISSED");
    return 0;
}
