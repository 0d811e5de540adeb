#include "core/journal/run_journal.h"
#include "core/json/json_reader.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/game_controller.h"
#include "support/test_support.h"

#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace talevar {
namespace {

QString integrityOf(const QString& path) {
    sqlite3* db = nullptr;
    QString result = QStringLiteral("cannot open");
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// A process playing with a journal is killed with SIGKILL at random moments, 200 times. After
// every kill the database passes its integrity check, no completed step is missing, and at the
// next start the journal's last entry is the saved progress.
TEST(JournalCrashSafety, EveryKillLeavesAJournalThatAgreesWithTheProgress) {
    test::TempDocuments docs;
    QTemporaryDir data;
    test::copyFolder(test::fixturePath(QStringLiteral("journal/vigil")), docs.campaignsDir() + QStringLiteral("/vigil"));
    const QString bundlePath = test::fixturePath(QStringLiteral("controller"));
    const QString journalPath = data.path() + QStringLiteral("/journal.sqlite");
    auto bundle = std::make_shared<FolderAssetBundle>(bundlePath);
    auto campaigns = std::make_shared<CampaignStorageService>(bundle);
    auto characters = std::make_shared<CharacterStorageService>(bundle);
    CampaignManifest vigil;
    for (const CampaignManifest& c : campaigns->loadAllInstalledCampaigns())
        if (c.campaignKey() == QLatin1String("vigil"))
            vigil = c;
    ASSERT_EQ(vigil.slug, "vigil");

    std::mt19937 random(20261216); // fixed: the same kill moments on every run
    std::uniform_int_distribution<int> delayMicroseconds(0, 30000);
    int highest = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(testing::Message() << "kill " << round);
        QProcess player;
        player.start(QStringLiteral(TALEVAR_JOURNAL_LOOP_PATH), {bundlePath, journalPath});
        ASSERT_TRUE(player.waitForStarted());
        while (!player.canReadLine())
            ASSERT_TRUE(player.waitForReadyRead(30000)) << player.readAllStandardError().toStdString();
        const QByteArray first = player.readLine();
        ASSERT_TRUE(first.startsWith("ready ")) << first.toStdString();
        // The kill comes at a random moment after the player's first completed step, so that
        // every round plays, however slowly this machine (or a sanitizer build) runs it.
        while (!player.canReadLine())
            ASSERT_TRUE(player.waitForReadyRead(30000)) << player.readAllStandardError().toStdString();
        bool stepped = false;
        const int firstStep = player.readLine().trimmed().toInt(&stepped);
        ASSERT_TRUE(stepped);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        player.kill();
        ASSERT_TRUE(player.waitForFinished(30000));
        // The player prints the moves after each completed step.
        const int reported = test::lastReportedNumber(player.readAllStandardOutput(), firstStep);
        highest = std::max(highest, reported);

        ASSERT_EQ(integrityOf(journalPath), "ok");
        // The next start: the journal is brought to the saved progress, which holds at least the
        // last step the player reported.
        Protagonist walker;
        for (const Protagonist& p : characters->loadSavedUserCharacters())
            if (p.name == QLatin1String("Loop Walker"))
                walker = p;
        ASSERT_FALSE(walker.id.isEmpty());
        const CampaignProgressRecord saved = *walker.progressFor(QStringLiteral("vigil"), QString());
        ASSERT_GE(saved.moves, reported);
        GameController next(campaigns, characters);
        next.setJournal(std::make_shared<RunJournal>(journalPath));
        ASSERT_TRUE(next.startCampaignWithCharacter(vigil, vigil.chapters.first(), walker));
        RunJournal& journal = *next.journal();
        const qint64 count = journal.count(next.journalKey());
        // One entry for the start and one for every step: nothing completed was lost.
        ASSERT_EQ(count, saved.moves + 1);
        const std::optional<RunState> last = journal.runAt(next.journalKey(), count - 1);
        ASSERT_TRUE(last);
        CampaignProgressRecord lastRecord = last->toProgressRecord(QString());
        CampaignProgressRecord savedRecord = saved;
        savedRecord.lastPlayed.reset();
        lastRecord.lastPlayed.reset();
        ASSERT_EQ(lastRecord, savedRecord);
    }
    EXPECT_GE(highest, 100) << "the player barely moved between kills";
}

} // namespace
} // namespace talevar
