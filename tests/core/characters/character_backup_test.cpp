// Character backups: a character with its portrait and journals goes out as one file and comes
// back whole on another documents folder; a name that is taken is never overwritten unasked;
// a broken or hostile file is refused and changes nothing.
#include "core/journal/run_journal.h"
#include "core/services/campaign_package.h"
#include "core/services/character_backup.h"
#include "core/services/character_storage_service.h"
#include "core/services/storage_fixtures.h"
#include "support/store_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace talevar {
namespace {

using test::readFile;
using test::TempDocuments;
using test::writeFile;

// These bytes are no picture that could be decoded, so the round trip succeeds only if a portrait
// is carried as plain bytes. The space after \xe0 also ends that escape; a hex digit there would
// be read as part of it.
const QByteArray kPortrait = QByteArrayLiteral("\xff\xd8\xff\xe0 not much of a picture");

// A documents folder with its own journal: one machine.
struct Machine {
    // storage is given no path, yet its files turn up in this folder, so docs is declared ahead of
    // it. The tests keep one Machine alive at a time: the first is closed in a block of its own
    // before the second is made.
    TempDocuments docs;
    QTemporaryDir data;
    // Has to be declared after data, whose folder it opens its file in. Members are destroyed in
    // reverse order, so the journal is closed before the folder is removed.
    RunJournal journal{data.filePath(QStringLiteral("journal.sqlite"))};
    CharacterStorageService storage{test::storageBundle()};

    // Maps file names to contents, so comparing two snapshots finds files that were added, removed
    // or changed.
    QMap<QString, QByteArray> characterFiles() const { return test::folderSnapshot(docs.charactersDir()); }
    // Loads the characters anew on each call, so it shows what is stored and not what a test holds
    // in memory. The name is lowercased and trimmed before it meets the merge key: "Sera Quill"
    // also finds a character saved as "sera quill ". Without a match the result is empty, and
    // callers that dereference it at once rely on an earlier save.
    std::optional<Protagonist> saved(const QString& name) const {
        for (const Protagonist& p : storage.loadSavedUserCharacters())
            if (p.mergeKey() == name.toLower().trimmed())
                return p;
        return std::nullopt;
    }
};

RunState runOf(const Protagonist& who, const QString& node, const QStringList& visited, int moves) {
    RunState run;
    // The empty map at the end strips the campaign progress from the copy of the character that
    // goes into the run.
    run.player.protagonist = who.copyWith(std::nullopt, std::nullopt, std::nullopt, OrderedMap<QString, CampaignProgressRecord>());
    // Wealth depends on the moves, 0 for none and 5 for one, so mixed-up runs differ in more than
    // their node.
    run.player.wealth = moves * 5;
    run.chapter = QStringLiteral("chapter_01");
    run.currentNodeId = node;
    run.visitedNodeIds = visited;
    run.moves = moves;
    return run;
}

JournalEntry entryAt(const QString& node, JournalEntry::Kind kind = JournalEntry::Kind::Choice) {
    JournalEntry e;
    e.kind = kind;
    e.nodeId = node;
    // The passage names the node, so entries from different nodes also differ in their text.
    e.passage = QStringLiteral("You stand at ") + node + QStringLiteral(".");
    return e;
}

// Saves a character named `name` with a portrait file and progress in "vigil", and journals in
// two campaigns (one with a restart, whose visited list begins afresh).
Protagonist savePlayedCharacter(Machine& m, const QString& name, const QString& characterClass) {
    const QString picture = m.docs.path() + QStringLiteral("/picture.jpg");
    writeFile(picture, kPortrait);
    Protagonist p;
    p.name = name;
    p.characterClass = characterClass;
    p.portraitAsset = picture;
    CampaignProgressRecord record;
    record.currentChapter = QStringLiteral("chapter_01");
    record.currentNodeId = QStringLiteral("hall");
    record.moves = 2;
    // Goes in before the save, so that the progress is part of the stored character and can be
    // compared after an import.
    p.campaignProgress.insert(QStringLiteral("vigil"), record);
    EXPECT_TRUE(m.storage.saveCharacter(p).ok());
    // No id was set on p. The stored character is read back because the journals below are filed
    // under its id.
    const Protagonist saved = *m.saved(name);
    // Four steps in vigil and one in ledger make the 5 entries in 2 campaigns that the tests count
    // on. At the restart the visited list shrinks from gate, hall to gate, so it cannot be written
    // as an addition to the step before.
    const QList<std::pair<QString, RunState>> steps = {
        {"vigil", runOf(saved, "gate", {"gate"}, 0)},
        {"vigil", runOf(saved, "hall", {"gate", "hall"}, 1)},
        {"vigil", runOf(saved, "gate", {"gate"}, 0)}, // a restart
        {"vigil", runOf(saved, "crypt", {"gate", "crypt"}, 1)},
        {"ledger", runOf(saved, "market", {"market"}, 0)},
    };
    for (const auto& [campaign, run] : steps)
        EXPECT_TRUE(m.journal.append({saved.id, campaign}, entryAt(run.currentNodeId), run));
    return saved;
}

// Writing and reading both go through this path, so one temporary folder stands for the file
// carried from one machine to the other.
QString backupPath(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("sera.talevar-character"));
}

TEST(CharacterBackup, ARoundTripBringsBackTheCharacterItsPortraitAndItsJournals) {
    QTemporaryDir out;
    // Declared outside the block: these copies have to outlive the first machine, whose folders
    // and journal are gone when the import is checked.
    Protagonist original;
    QMap<QString, QList<JournalEntry>> entries;
    QMap<QString, QList<RunState>> runs;
    {
        Machine first;
        original = savePlayedCharacter(first, QStringLiteral("Sera Quill"), QStringLiteral("Scout"));
        for (const QString& campaign : {QStringLiteral("ledger"), QStringLiteral("vigil")}) {
            entries[campaign] = first.journal.entries({original.id, campaign});
            // Runs are fetched one by one by their position, so the later comparison also covers
            // their order.
            for (qint64 i = 0; i < first.journal.count({original.id, campaign}); ++i)
                runs[campaign].append(*first.journal.runAt({original.id, campaign}, i));
        }
        const CharacterBackupSummary summary = CharacterBackup::write(original, &first.journal, backupPath(out));
        EXPECT_TRUE(summary.portrait);
        EXPECT_EQ(summary.journalCampaigns, 2);
        EXPECT_EQ(summary.journalEntries, 5);
        // Only the backup itself is left in the folder: no temporary file beside it.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"sera.talevar-character"});
    }

    Machine second;
    // Reading already takes the storage of the receiving machine, since a name collision has to be
    // known before anything is imported.
    const CharacterBackup backup = CharacterBackup::read(backupPath(out), second.storage);
    EXPECT_EQ(backup.character().name, QStringLiteral("Sera Quill"));
    EXPECT_TRUE(backup.hasPortrait());
    EXPECT_EQ(backup.journalCampaigns(), 2);
    EXPECT_EQ(backup.journalEntries(), 5);
    EXPECT_FALSE(backup.wouldReplace());
    EXPECT_TRUE(second.characterFiles().isEmpty()) << "reading writes nothing";

    // Refuse is enough here because the second machine has no character of that name.
    const Protagonist imported = backup.import(second.storage, &second.journal, CharacterBackup::OnCollision::Refuse);
    // The id survives the move, which is why the journals can be looked up under the imported id
    // below.
    EXPECT_EQ(imported.id, original.id);
    EXPECT_EQ(imported.characterClass, QStringLiteral("Scout"));
    EXPECT_EQ(imported.campaignProgress, original.campaignProgress);
    // The path points into the second machine's folder, under a file name made from the
    // character's name. The old path would lead to a folder that no longer exists.
    EXPECT_EQ(imported.portraitAsset, second.docs.charactersDir() + QStringLiteral("/sera_quill.jpg"));
    EXPECT_EQ(readFile(imported.portraitAsset), kPortrait);
    for (const QString& campaign : {QStringLiteral("ledger"), QStringLiteral("vigil")}) {
        SCOPED_TRACE(campaign.toStdString());
        const JournalKey key{imported.id, campaign};
        EXPECT_EQ(second.journal.entries(key), entries[campaign]);
        // Stops this test on a wrong count, before the loop compares runs by position.
        ASSERT_EQ(second.journal.count(key), runs[campaign].size());
        for (qint64 i = 0; i < runs[campaign].size(); ++i) {
            RunState expected = runs[campaign][i];
            expected.player.protagonist.portraitAsset = imported.portraitAsset; // plays on with the new copy
            EXPECT_EQ(second.journal.runAt(key, i), expected) << "entry " << i;
        }
    }
}

// The backup of "Sera Quill" meets a saved "sera quill " of another class with a journal of its own.
TEST(CharacterBackup, ANameThatIsTakenIsReplacedOrKeptBesideOnlyWhenAsked) {
    QTemporaryDir out;
    {
        Machine first;
        const Protagonist sera = savePlayedCharacter(first, QStringLiteral("Sera Quill"), QStringLiteral("Scout"));
        CharacterBackup::write(sera, &first.journal, backupPath(out));
    }
    struct Case {
        const char* what;
        CharacterBackup::OnCollision onCollision;
    };
    // Every case gets a new machine with the same resident, so no choice sees the result of
    // another.
    for (const Case& c : {Case{"refuse", CharacterBackup::OnCollision::Refuse},
                          Case{"keep both", CharacterBackup::OnCollision::KeepBoth},
                          Case{"replace", CharacterBackup::OnCollision::Replace}}) {
        SCOPED_TRACE(c.what);
        Machine second;
        // Differs from the backup's name in case and in a trailing space, yet counts as the same
        // name. The class, Bard against Scout, tells later which of the two a name leads to.
        const Protagonist resident = savePlayedCharacter(second, QStringLiteral("sera quill "), QStringLiteral("Bard"));
        const QMap<QString, QByteArray> before = second.characterFiles();
        const CharacterBackup backup = CharacterBackup::read(backupPath(out), second.storage);
        ASSERT_TRUE(backup.wouldReplace());
        // The question names the resident as it is saved, without the trailing space, not the
        // character in the backup.
        EXPECT_EQ(backup.collisionText(), QStringLiteral("This would replace the character \"sera quill\"."));
        // The proposed name is built from the backup's own spelling with a number added.
        EXPECT_EQ(backup.keepBothName(), QStringLiteral("Sera Quill (2)"));

        switch (c.onCollision) {
        case CharacterBackup::OnCollision::Refuse:
            // The same backup was read without complaint; the refusal comes at import, where the
            // choice is given.
            EXPECT_THROW(backup.import(second.storage, &second.journal, c.onCollision), PackageError);
            EXPECT_EQ(second.characterFiles(), before);
            // 4 and not 5, because the fifth step belongs to ledger.
            EXPECT_EQ(second.journal.count({resident.id, QStringLiteral("vigil")}), 4);
            break;
        case CharacterBackup::OnCollision::KeepBoth: {
            const Protagonist kept = backup.import(second.storage, &second.journal, c.onCollision);
            EXPECT_EQ(kept.name, QStringLiteral("Sera Quill (2)"));
            EXPECT_EQ(kept.characterClass, QStringLiteral("Scout"));
            // Two characters under one id would share their journals. With separate ids each keeps
            // its own 4 steps of vigil, as the two counts below show.
            EXPECT_NE(kept.id, resident.id);
            EXPECT_EQ(second.saved(QStringLiteral("sera quill"))->characterClass, QStringLiteral("Bard"));
            EXPECT_EQ(second.journal.count({kept.id, QStringLiteral("vigil")}), 4);
            EXPECT_EQ(second.journal.count({resident.id, QStringLiteral("vigil")}), 4);
            // The new name reaches into the journal: the stored runs carry their own copy of the
            // character, and going back to an old step must not bring the old name back.
            EXPECT_EQ(second.journal.runAt({kept.id, QStringLiteral("vigil")}, 0)->player.protagonist.name,
                      QStringLiteral("Sera Quill (2)"));
            break;
        }
        case CharacterBackup::OnCollision::Replace: {
            const Protagonist replaced = backup.import(second.storage, &second.journal, c.onCollision);
            EXPECT_EQ(replaced.characterClass, QStringLiteral("Scout"));
            // The resident's files (named "sera_quill_" after its trailing space) gave way.
            EXPECT_EQ(second.characterFiles().keys(), (QStringList{"sera_quill.jpg", "sera_quill.json"}));
            EXPECT_EQ(second.saved(QStringLiteral("Sera Quill"))->id, replaced.id);
            // The resident's journal goes with its files. As this count is 0 and the next is 4,
            // the two ids must differ, and the imported character does not inherit the resident's
            // steps.
            EXPECT_EQ(second.journal.count({resident.id, QStringLiteral("vigil")}), 0);
            EXPECT_EQ(second.journal.count({replaced.id, QStringLiteral("vigil")}), 4);
            break;
        }
        }
    }
}

TEST(CharacterBackup, AStockCharacterIsReplacedBySavingTheBackupOverItsName) {
    QTemporaryDir out;
    {
        Machine first;
        // This character is never saved on the first machine; a backup can be written from an
        // object in memory. Its journal there is empty.
        Protagonist kael;
        kael.name = QStringLiteral("Kael Dawn");
        kael.characterClass = QStringLiteral("Ranger");
        kael.portraitAsset = QStringLiteral("assets/characters/kael.jpg");
        const CharacterBackupSummary summary = CharacterBackup::write(kael, &first.journal, backupPath(out));
        EXPECT_FALSE(summary.portrait) << "a bundled portrait stays a reference";
    }
    Machine second;
    const CharacterBackup backup = CharacterBackup::read(backupPath(out), second.storage);
    // Nobody was saved on the second machine, so the collision is with a character that comes with
    // the bundle. The check therefore has to look beyond the saved characters.
    ASSERT_TRUE(backup.wouldReplace());
    EXPECT_EQ(backup.wouldReplace()->characterClass, QStringLiteral("Stock"));
    const Protagonist imported = backup.import(second.storage, &second.journal, CharacterBackup::OnCollision::Replace);
    EXPECT_EQ(imported.portraitAsset, QStringLiteral("assets/characters/kael.jpg"));
    // The full list joins saved and bundled characters. Exactly one entry with this key means that
    // the saved one took the place of the stock one and is not listed beside it.
    const QList<Protagonist> all = second.storage.loadAllCharacters();
    const auto kaels = std::count_if(all.begin(), all.end(), [](const Protagonist& p) { return p.mergeKey() == "kael dawn"; });
    EXPECT_EQ(kaels, 1);
    EXPECT_EQ(second.saved(QStringLiteral("Kael Dawn"))->characterClass, QStringLiteral("Ranger"));
}

// What a well-formed backup holds, to be spoilt one part at a time.
QList<test::ZipItem> goodItems() {
    // The order matters: tests reach character.json as item 1 and journal.jsonl as item 2. The
    // journal is a single step on one line with its newline, so it can be doubled or extended by
    // plain appending.
    return {
        {"backup.json", R"({"format":"talevar-character","version":1})"},
        {"character.json", R"({"name":"Ivo","class":"Scout","id":"ivo-1"})"},
        {"journal.jsonl", R"({"campaign":"vigil","entry":{"kind":"start","node":"gate"},"run":{"player":{"protagonist":{}}},"visited":["gate"]})"
                          "\n"},
    };
}

QByteArray withItem(const QString& name, const QByteArray& content) {
    QList<test::ZipItem> items = goodItems();
    // An item of that name has its content swapped; otherwise a new item is added at the end. For
    // example "character.json" replaces the good one, while "portrait.jpg", which the good set
    // lacks, makes a fourth item.
    bool replaced = false;
    for (test::ZipItem& item : items)
        if (item.name == name) {
            item.content = content;
            replaced = true;
        }
    if (!replaced)
        items.append({name, content});
    return test::makeZip(items);
}

QByteArray without(const QString& name) {
    QList<test::ZipItem> items = goodItems();
    items.removeIf([&name](const test::ZipItem& item) { return item.name == name; });
    return test::makeZip(items);
}

TEST(CharacterBackup, ABrokenOrHostileFileIsRefusedWithAMessageAndChangesNothing) {
    // Low limits keep the oversized cases short: 600 letters pass the 512 bytes of a record, 65
    // bytes pass the 64 of a portrait, and six items pass the five entries. The good set stays
    // below all of them.
    CharacterBackupLimits small;
    small.maxRecordBytes = 512;
    small.maxPortraitBytes = 64;
    small.maxEntries = 5;
    QByteArray lying = test::makeZip(goodItems());
    // Changed after the zip was built: the entry still holds the whole journal line but declares
    // 10 bytes, so the declared size cannot be relied on while unpacking.
    test::setDeclaredSize(lying, QStringLiteral("journal.jsonl"), 10);
    QByteArray huge = test::makeZip(goodItems());
    // Just below the largest 32-bit number, about 4 GB, with very little data behind it. The
    // refusal has to come from the declared size, before that much is read or set aside.
    test::setDeclaredSize(huge, QStringLiteral("journal.jsonl"), 0xFFFFFFF0u);
    QList<test::ZipItem> many = goodItems();
    // Three extra items on top of the three good ones give the 6 that the message reports.
    for (int i = 0; i < 3; ++i)
        many.append({QStringLiteral("extra%1.txt").arg(i), "x"});
    QList<test::ZipItem> escaping = goodItems();
    // The path is not cut down to its last part: "../character.json" does not count as
    // character.json, so the backup appears to have none.
    escaping[1].name = QStringLiteral("../character.json");
    // A journal line is held to the record limit of 512 bytes too; the 600 letters alone exceed
    // it.
    const QByteArray longLine = "{\"campaign\":\"vigil\",\"pad\":\"" + QByteArray(600, 'x') + "\"}\n";

    struct Case {
        const char* what;
        QByteArray file;
        const char* message;
    };
    // The rows go from the outside in: the container, its format, the character, the sizes and
    // names of entries, then the journal lines. The visited_added row fails because additions need
    // an earlier step of the same campaign, and its file has no step before it.
    const QList<Case> cases = {
        {"not a zip file", "just some text", "This is not a character backup: "},
        {"a campaign package", test::campaignPackage("keep", "Keep"), "This is not a character backup: it has no backup.json."},
        {"no character", without("character.json"), "This is not a character backup: it has no character.json."},
        {"another format", withItem("backup.json", R"({"format":"talevar-campaign"})"), "This is not a character backup: backup.json names another format."},
        {"a newer format", withItem("backup.json", R"({"format":"talevar-character","version":2})"), "The character backup was written by a newer Talevar (format 2)"},
        {"a mistyped character", withItem("character.json", R"({"name":"Ivo","level":"3"})"), "The backup's character cannot be read: level"},
        {"a character that is no JSON", withItem("character.json", "{name:"), "The backup's character cannot be read: invalid JSON"},
        {"a character without a name", withItem("character.json", R"({"name":"  "})"), "The backup's character has no name."},
        {"a character file too large", withItem("character.json", "{\"name\":\"" + QByteArray(600, 'a') + "\"}"), "The backup's character.json is larger than 512 bytes"},
        {"a portrait too large", withItem("portrait.jpg", QByteArray(65, 'p')), "The backup's portrait.jpg is larger than 64 bytes"},
        {"too many entries", test::makeZip(many), "The backup holds 6 entries; a character backup holds at most 5."},
        {"a name that climbs out", test::makeZip(escaping), "This is not a character backup: it has no character.json."},
        {"a size no backup has", huge, "The backup's journal.jsonl is larger than"},
        {"an entry with more data than it declares", lying, "The package is damaged: journal.jsonl holds more data"},
        {"a journal line too long", withItem("journal.jsonl", longLine), "The backup's journal cannot be read: line 1 is longer than 512 bytes."},
        {"a journal step without its run", withItem("journal.jsonl", R"({"campaign":"vigil","entry":{}})"), "The backup's journal cannot be read: line 1: a journal step needs its entry and its run"},
        {"a journal step without a campaign", withItem("journal.jsonl", R"({"entry":{},"run":{"player":{"protagonist":{}}}})"), "The backup's journal cannot be read: line 1: campaign:"},
        {"visited nodes added to nothing", withItem("journal.jsonl", R"({"campaign":"vigil","entry":{},"run":{"player":{"protagonist":{}}},"visited_added":["a"]})"), "The backup's journal cannot be read: line 1: visited_added: no step of vigil"},
        {"a mistyped run", withItem("journal.jsonl", R"({"campaign":"vigil","entry":{},"run":{"player":{},"moves":"3"},"visited":[]})"), "The backup's journal cannot be read: line 1: run.moves"},
    };
    Machine m;
    // Has the same name as the character in the good set, so anything written by mistake would
    // show up in files or a journal that already exist.
    savePlayedCharacter(m, QStringLiteral("Ivo"), QStringLiteral("Bard"));
    const QMap<QString, QByteArray> before = m.characterFiles();
    const qint64 journalBefore = m.journal.count({m.saved("Ivo")->id, QStringLiteral("vigil")});
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("case.talevar-character"));
        ASSERT_TRUE(writeFile(path, c.file));
        // A try block instead of EXPECT_THROW, because the text of the error is compared as well.
        // Only its beginning has to match, which leaves room for details after it.
        try {
            CharacterBackup::read(path, m.storage, small);
            ADD_FAILURE() << "was read";
        } catch (const PackageError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        // Compared after each case, so that a change is reported under the case that made it.
        EXPECT_EQ(m.characterFiles(), before);
        EXPECT_EQ(m.journal.count({m.saved("Ivo")->id, QStringLiteral("vigil")}), journalBefore);
    }
    // The good file passes the same limits, so each case above fails for its own fault.
    const QString good = dir.filePath(QStringLiteral("good.talevar-character"));
    ASSERT_TRUE(writeFile(good, test::makeZip(goodItems())));
    EXPECT_EQ(CharacterBackup::read(good, m.storage, small).journalEntries(), 1);
}

// A file that changes between the question and the import (here its journal turns bad) is
// refused at import, and neither the characters folder nor the journal keep any part of it.
TEST(CharacterBackup, AnImportThatFailsPartWayLeavesNothingBehind) {
    Machine m;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ivo.talevar-character"));
    QList<test::ZipItem> items = goodItems();
    // The item ends in a newline, so appending it to itself gives two valid lines.
    items[2].content += items[2].content; // two steps
    ASSERT_TRUE(writeFile(path, test::makeZip(items)));
    // The backup is read while the file is good. The file is then changed underneath it, and the
    // import notices because it reads the journal from the file again.
    const CharacterBackup backup = CharacterBackup::read(path, m.storage);
    EXPECT_EQ(backup.journalEntries(), 2);
    // A third step without its entry and run. The two good steps stand before it, so the fault
    // appears after some of the journal has already been accepted.
    items[2].content += "{\"campaign\":\"vigil\"}\n";
    ASSERT_TRUE(writeFile(path, test::makeZip(items)));
    EXPECT_THROW(backup.import(m.storage, &m.journal, CharacterBackup::OnCollision::Refuse), PackageError);
    // No character file may stay behind although the character itself was good; a character
    // without its journal would be half an import.
    EXPECT_TRUE(m.characterFiles().isEmpty());
    EXPECT_TRUE(m.journal.campaignsOf(QStringLiteral("ivo-1")).isEmpty());
    // The same file whole again imports, with both steps.
    items[2].content.chop(QByteArrayLiteral("{\"campaign\":\"vigil\"}\n").size());
    ASSERT_TRUE(writeFile(path, test::makeZip(items)));
    // The same backup object is used again after its failed import. Refuse goes through, which
    // also shows that the first attempt left no character holding the name.
    EXPECT_EQ(backup.import(m.storage, &m.journal, CharacterBackup::OnCollision::Refuse).id, QStringLiteral("ivo-1"));
    EXPECT_EQ(m.journal.count({QStringLiteral("ivo-1"), QStringLiteral("vigil")}), 2);
}

TEST(CharacterBackup, FileNamesComeFromTheCharacter) {
    Protagonist p;
    // Traced through: the outer spaces are trimmed, the letters lowercased, and the inner space
    // and the slash each become an underscore, which gives kael_dawn_ii. The slash must not
    // survive, or the name would point into another folder.
    p.name = QStringLiteral(" Kael Dawn/II ");
    EXPECT_EQ(characterBackupFileName(p), QStringLiteral("kael_dawn_ii.talevar-character"));
    // A whole path is accepted and the ending is matched without regard to case. The shorter
    // ending .talevar in the next check is not enough.
    EXPECT_TRUE(isCharacterBackupFileName(QStringLiteral("/tmp/Kael.TALEVAR-CHARACTER")));
    EXPECT_FALSE(isCharacterBackupFileName(QStringLiteral("/tmp/kael.talevar")));
}

} // namespace
} // namespace talevar
