// Saves one character over and over through CharacterStorageService until it is killed, for
// the crash-safety test. Continues from the level already on disk, prints "ready <level>" once
// and then each completed save's number on its own line, flushed at once.
#include "core/json/json_reader.h"
#include "core/services/character_storage_service.h"
#include "helpers/save_loop_character.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const talevar::CharacterStorageService storage(nullptr);
    const std::optional<QString> dir = storage._charactersDir();
    if (!dir) {
        std::fprintf(stderr, "no characters folder\n");
        return 2;
    }
    int counter = 0;
    QFile existing(*dir + QLatin1Char('/') +
                   talevar::CharacterStorageService::baseName(talevar::test::saveLoopCharacterName()) +
                   QStringLiteral(".json"));
    if (existing.open(QIODevice::ReadOnly)) {
        // A file the previous run left unreadable is the failure the test looks for: stop loudly.
        try {
            counter = talevar::Protagonist::fromStoredJson(talevar::json::parse(existing.readAll())).level;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "unreadable character file: %s\n", e.what());
            return 3;
        }
    }
    std::printf("ready %d\n", counter);
    std::fflush(stdout);
    for (;;) {
        ++counter;
        storage.saveCharacter(talevar::test::saveLoopCharacter(counter));
        std::printf("%d\n", counter);
        std::fflush(stdout);
    }
}
