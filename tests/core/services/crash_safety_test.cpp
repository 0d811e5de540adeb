#include "core/json/json_reader.h"
#include "core/services/character_storage_service.h"
#include "helpers/save_loop_character.h"
#include "support/test_support.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace talevar {
namespace {

// Reads lines from the saver until the "ready <level>" line; returns that level, or -1.
int waitUntilReady(QProcess& saver) {
    QByteArray seen;
    while (!seen.contains('\n')) {
        if (!saver.waitForReadyRead(30000))
            return -1;
        seen += saver.readAllStandardOutput();
    }
    const QByteArray first = seen.left(seen.indexOf('\n'));
    if (!first.startsWith("ready "))
        return -1;
    // Keep what came after the first line for the caller's count of completed saves.
    saver.setProperty("pending", seen.mid(seen.indexOf('\n') + 1));
    return first.mid(6).toInt();
}

// A process saving one character over and over is killed with SIGKILL at random moments. After
// every kill the file must read and hold exactly the last save it reported or the one it was
// writing, never a mix, a truncated file or nothing.
TEST(CharacterSaveCrashSafety, EveryKillLeavesTheLastOrTheNextSave) {
    test::TempDocuments docs;
    const QString file = docs.charactersDir() + "/" +
                         CharacterStorageService::baseName(test::saveLoopCharacterName()) + ".json";
    std::mt19937 random(20261215); // fixed: the same kill moments on every run
    std::uniform_int_distribution<int> delayMicroseconds(0, 20000);
    int caughtMidSave = 0;

    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(testing::Message() << "kill " << round);
        QProcess saver;
        saver.setProgram(QStringLiteral(TALEVAR_SAVE_LOOP_PATH));
        saver.start();
        ASSERT_TRUE(saver.waitForStarted());
        const int ready = waitUntilReady(saver);
        ASSERT_GE(ready, 0) << saver.readAllStandardError().toStdString();

        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        saver.kill();
        ASSERT_TRUE(saver.waitForFinished(30000));
        ASSERT_EQ(saver.exitStatus(), QProcess::CrashExit)
            << "the saver stopped by itself: " << saver.readAllStandardError().toStdString();
        const int last = test::lastReportedNumber(
            saver.property("pending").toByteArray() + saver.readAllStandardOutput(), ready);

        if (last == 0 && !QFile::exists(file))
            continue; // killed before its first save finished
        const Protagonist onDisk = Protagonist::fromStoredJson(json::parse(test::readFile(file)));
        if (onDisk == test::saveLoopCharacter(last + 1)) {
            ++caughtMidSave;
            continue;
        }
        ASSERT_EQ(onDisk.level, last) << "the file holds neither the last save nor the next one";
        ASSERT_TRUE(onDisk == test::saveLoopCharacter(last)) << "save " << last << " reads back altered";
    }
    RecordProperty("kills_between_write_and_report", caughtMidSave);
}

} // namespace
} // namespace talevar
