// Which file a character is saved in, what a save writes again, and how a failed save shows.
#include "core/services/character_storage_service.h"
#include "core/util/log.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace talevar {
namespace {

using test::readFile;
using test::TempDocuments;
using test::writeFile;

Protagonist character(const QString& name, const QString& campaignKey = {}, int moves = 0) {
    Protagonist p;
    p.name = name;
    if (!campaignKey.isEmpty()) {
        CampaignProgressRecord r;
        r.moves = moves;
        p.campaignProgress.insert(campaignKey, r);
    }
    return p;
}

QStringList jsonFiles(const TempDocuments& docs) {
    return QDir(docs.charactersDir()).entryList({"*.json"}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Names that differ but map to one base name used to share (and overwrite) one file.
TEST(CharacterFiles, CharactersWhoseNamesShareABaseNameKeepTheirOwnFiles) {
    const struct {
        QString first;
        QString second;
        QStringList files;
    } cases[] = {
        {"Kael Dawn", "kael_dawn", {"kael_dawn.json", "kael_dawn~2.json"}},
        {"a/b", "a_b", {"a_b.json", "a_b~2.json"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        TempDocuments docs;
        CharacterStorageService storage(nullptr);
        ASSERT_TRUE(storage.saveCharacter(character(c.first, "crypt", 7)).ok());
        ASSERT_TRUE(storage.saveCharacter(character(c.second, "vault", 2)).ok());
        // Saving either again writes its own file, not the other's.
        ASSERT_TRUE(storage.saveCharacter(character(c.first, "crypt", 8)).ok());
        ASSERT_TRUE(storage.saveCharacter(character(c.second, "vault", 3)).ok());
        EXPECT_EQ(jsonFiles(docs), c.files);

        const QList<Protagonist> saved = storage.loadSavedUserCharacters();
        ASSERT_EQ(saved.size(), 2);
        EXPECT_EQ(saved[0].name, c.first);
        EXPECT_EQ(saved[0].campaignProgress.find("crypt")->moves, 8);
        EXPECT_EQ(saved[1].name, c.second);
        EXPECT_EQ(saved[1].campaignProgress.find("vault")->moves, 3);
    }
}

TEST(CharacterFiles, SameMergeKeyKeepsUsingTheExistingFile) {
    TempDocuments docs;
    CharacterStorageService storage(nullptr);
    ASSERT_TRUE(storage.saveCharacter(character("Kael Dawn", "crypt", 1)).ok());
    // A damaged file under the base name is still replaced by the save of that name.
    ASSERT_TRUE(writeFile(docs.charactersDir() + "/iselle.json", "{broken"));
    ASSERT_TRUE(storage.saveCharacter(character("KAEL DAWN", "crypt", 2)).ok());
    ASSERT_TRUE(storage.saveCharacter(character("Iselle", "crypt", 5)).ok());
    EXPECT_EQ(jsonFiles(docs), QStringList({"iselle.json", "kael_dawn.json"}));
    EXPECT_EQ(CharacterStorageService::fileStemFor(docs.charactersDir(), character(" kael dawn ")), "_kael_dawn_");
}

TEST(CharacterFiles, NamesAFileSystemRefusesAreEncoded) {
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {"Kael Dawn", "kael_dawn"},
        {"What?", "what%3F"},
        {"a:b*c\"d<e>f|g", "a%3Ab%2Ac%22d%3Ce%3Ef%7Cg"},
        {QString("tab\there"), "tab%09here"},
        {"Con", "%63on"},
        {"nul.old", "%6Eul.old"},
        {"COM1", "%63om1"},
        {"lpt9", "%6Cpt9"},
        {"com0", "com0"},
        {"Console", "console"},
        {"The End.", "the_end%2E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharacterStorageService::baseName(c.name), c.expected) << c.name.toStdString();

    const QString longName(300, QChar(0x00e9)); // 600 bytes of UTF-8
    const QString base = CharacterStorageService::baseName(longName);
    EXPECT_LE(base.toUtf8().size(), 200);
    EXPECT_NE(base, CharacterStorageService::baseName(longName.left(299) + "x"));

    TempDocuments docs;
    CharacterStorageService storage(nullptr);
    for (const QString& name : {QStringLiteral("What?"), QStringLiteral("Con"), longName})
        EXPECT_TRUE(storage.saveCharacter(character(name)).ok()) << name.left(10).toStdString();
    EXPECT_EQ(storage.loadSavedUserCharacters().size(), 3);
}

// A save that cannot be written used to pass in silence.
TEST(CharacterFiles, AFailedSaveGivesItsReasonAndLogsIt) {
    TempDocuments docs;
    CharacterStorageService storage(nullptr);
    LogCapture log;

    // Something that is not a file stands where the character file goes.
    ASSERT_TRUE(QDir().mkpath(docs.charactersDir() + "/kael_dawn.json"));
    const SaveResult blocked = storage.saveCharacter(character("Kael Dawn"));
    EXPECT_FALSE(blocked.ok());
    EXPECT_FALSE(blocked.error.isEmpty());

    // No characters folder can be made where a file is in the way. A service takes its
    // folders when it is made.
    TempDocuments other;
    ASSERT_TRUE(writeFile(other.path() + "/Talevar/characters", "a file"));
    const CharacterStorageService blockedStorage(nullptr);
    const SaveResult noFolder = blockedStorage.saveCharacter(character("Iselle"));
    EXPECT_EQ(noFolder.error, "the characters folder cannot be created");
    const SaveResult progress = blockedStorage.updateCharacterCampaignProgress("crypt", {}, character("Iselle"));
    EXPECT_FALSE(progress.ok());

    const QStringList lines = log.linesStartingWith("[CharacterStorage] Could not save ");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("[CharacterStorage] Could not save Kael Dawn: ")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "[CharacterStorage] Could not save Iselle: the characters folder cannot be created");
}

void setModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Every step used to copy a campaign's 1 MB portrait again, with a sync.
TEST(CharacterFiles, APortraitIsCopiedOnceAndAgainOnlyWhenItChanges) {
    TempDocuments docs;
    CharacterStorageService storage(nullptr);
    const QString source = docs.campaignsDir() + "/crypt/character.jpg";
    ASSERT_TRUE(writeFile(source, "portrait one"));
    Protagonist hero = character("Kael Dawn", "crypt");
    hero.portraitAsset = source;
    ASSERT_TRUE(storage.saveCharacter(hero).ok());
    const QString copy = docs.charactersDir() + "/kael_dawn.jpg";
    EXPECT_EQ(readFile(copy), "portrait one");

    // An unchanged copy is not written again.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    setModified(copy, old);
    ASSERT_TRUE(storage.saveCharacter(hero).ok());
    EXPECT_EQ(QFileInfo(copy).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_EQ(storage.loadSavedUserCharacters().first().portraitAsset, copy);

    // A changed source is copied again.
    ASSERT_TRUE(writeFile(source, "portrait two"));
    ASSERT_TRUE(storage.saveCharacter(hero).ok());
    EXPECT_EQ(readFile(copy), "portrait two");
}

TEST(CharacterFiles, TheLastSessionIsWrittenOnlyWhenItChanges) {
    TempDocuments docs;
    CharacterStorageService storage(nullptr);
    const QString file = docs.path() + "/last_session.json";
    ASSERT_TRUE(storage.saveLastSession("Kael Dawn", "crypt").ok());
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    setModified(file, old);

    ASSERT_TRUE(storage.saveLastSession("Kael Dawn", "crypt").ok());
    EXPECT_EQ(QFileInfo(file).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    ASSERT_TRUE(storage.saveLastSession("Kael Dawn", "vault").ok());
    EXPECT_EQ(storage.getLastSession(), (LastSession{"Kael Dawn", "vault"}));
}

// A saved portrait such as ../../outside.jpg was looked up beside the characters folder and,
// failing that, below the working folder.
TEST(CharacterFiles, ASavedPortraitThatClimbsOutOfTheCharactersFolderCountsAsMissing) {
    TempDocuments docs;
    ASSERT_TRUE(writeFile(docs.path() + "/outside.jpg", "not the character's"));
    const struct {
        const char* portrait;
        QString expected;
    } cases[] = {
        {"../../outside.jpg", ""},
        {"..\\\\..\\\\outside.jpg", ""},
        {"sub/../../../outside.jpg", ""},
        {"kael.jpg", "kael.jpg"},
        {"assets/characters/kael.jpg", "assets/characters/kael.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portrait);
        ASSERT_TRUE(writeFile(docs.charactersDir() + "/kael.json",
                              QByteArray(R"({"name":"Kael","portrait_asset":")") + c.portrait + "\"}"));
        const QList<Protagonist> saved = CharacterStorageService(nullptr).loadSavedUserCharacters();
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved[0].portraitAsset, c.expected);
    }
}

} // namespace
} // namespace talevar
