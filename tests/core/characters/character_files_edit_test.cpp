// Creating, editing and deleting characters through the character storage: what is written,
// what is refused, and that a refusal writes nothing.
#include "core/engine/character_creation.h"
#include "core/services/character_editing.h"
#include "core/services/character_storage_service.h"
#include "core/services/storage_fixtures.h"
#include "pictures/portrait_picture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace talevar {
namespace {

using test::readFile;
using test::TempDocuments;
using test::writeFile;

// Sorts by name and leaves subfolders out, so tests can compare the result with a list literal.
// The literals must be in the same order: with one stem, ".jpg" comes before ".json".
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// Gives each test the same valid character under a name of its choice. The scores cost 0 + 9 + 7 +
// 4 + 2 + 5 = 27 points, exactly the point-buy budget. The name is not checked here, so a test can
// pass an empty or taken one and leave the refusal to createCharacter or editCharacter.
Protagonist draftNamed(const QString& name) {
    CharacterDraft draft;
    draft.name = name;
    draft.characterClass = QStringLiteral("Scout");
    draft.scores = {8, 15, 14, 12, 10, 13};
    draft.skills.perception = 2;
    return characterFromDraft(draft);
}

// Saves a plain picture of the given size beside the characters folder, not inside it, so the
// source never shows up in the listings of charactersDir(). QImage::save picks the format from the
// extension in name. The check is EXPECT because gtest's ASSERT macros need a function that
// returns void.
QString pictureFile(const TempDocuments& docs, const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    const QString path = docs.path() + QStringLiteral("/") + name;
    EXPECT_TRUE(image.save(path));
    return path;
}

TEST(CreateCharacter, WritesALevelOneCharacterWithItsPortraitCopy) {
    TempDocuments docs;
    const CharacterStorageService storage(test::storageBundle());
    // The long side is twice the 1024 pixels a portrait keeps, so the copy can only match the size
    // below if scaling took place.
    const PortraitPicture portrait = preparePortrait(pictureFile(docs, QStringLiteral("wide.png"), {2048, 1024}));
    ASSERT_TRUE(portrait.ok()) << portrait.error.toStdString();

    // The spaces around the name are deliberate: they must be gone from both the stored name and
    // the file stem, which is the name in lower case with an underscore for the inner space.
    const CharacterWrite write = createCharacter(storage, draftNamed(QStringLiteral(" Sera Quill ")), portrait.jpeg);
    ASSERT_TRUE(write.ok()) << write.error.toStdString();
    EXPECT_EQ(filesIn(docs.charactersDir()), (QStringList{QStringLiteral("sera_quill.jpg"), QStringLiteral("sera_quill.json")}));
    // A reference into write, valid only after the ok() assertion and as long as write lives.
    const Protagonist& saved = *write.saved;
    EXPECT_EQ(saved.name, QStringLiteral("Sera Quill"));
    EXPECT_EQ(saved.level, 1);
    EXPECT_TRUE(saved.campaignProgress.isEmpty());
    EXPECT_FALSE(saved.id.isEmpty());
    // The character points at the copy in its own folder, not at wide.png, so the picture the user
    // chose may later move or vanish.
    EXPECT_EQ(saved.portraitAsset, docs.charactersDir() + QStringLiteral("/sera_quill.jpg"));
    // The copy was scaled to the longest side allowed.
    const QImage copy(saved.portraitAsset);
    // Both sides halve, 2048 to 1024 and 1024 to 512, so the proportions survive.
    EXPECT_EQ(copy.size(), QSize(1024, 512));
}

TEST(CreateCharacter, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        const char* error;
    };
    // The message quotes the refused name trimmed but in the case it was typed, and then the
    // owner's name as it is stored.
    const Case cases[] = {
        {"", "A character needs a name."},
        {"   ", "A character needs a name."},
        // Kael Dawn is a stock character of the fixture bundle.
        {"  kael DAWN ", "The name \"kael DAWN\" is taken by Kael Dawn; choose another."},
        {"sera quill", "The name \"sera quill\" is taken by Sera Quill; choose another."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder and saves one character, so a stray file from one
        // refusal cannot hide in the next.
        TempDocuments docs;
        const CharacterStorageService storage(test::storageBundle());
        // Created without a portrait, so a single JSON file is the whole expected content of the
        // folder.
        ASSERT_TRUE(createCharacter(storage, draftNamed(QStringLiteral("Sera Quill"))).ok());
        const QByteArray before = readFile(docs.charactersDir() + QStringLiteral("/sera_quill.json"));
        // Portrait bytes are passed along so that a portrait written before the name check would
        // show up as an extra .jpg.
        const CharacterWrite write = createCharacter(storage, draftNamed(QString::fromUtf8(c.name)), QByteArray("jpeg"));
        EXPECT_FALSE(write.ok());
        EXPECT_EQ(write.error.toStdString(), std::string(c.error));
        EXPECT_EQ(filesIn(docs.charactersDir()), QStringList{QStringLiteral("sera_quill.json")});
        // The listing alone would miss a "sera quill" that overwrote the file of "Sera Quill",
        // since both share one stem. Comparing the bytes catches that.
        EXPECT_EQ(readFile(docs.charactersDir() + QStringLiteral("/sera_quill.json")), before);
    }
}

TEST(PreparePortrait, RefusesWhatIsNoPictureOrTooLargeToRead) {
    struct Case {
        QString path;
        const char* error;
    };
    // The second picture claims 40000 x 40000 = 1.6 billion pixels, 32 times the limit, so it has
    // to be refused on its dimensions.
    const Case cases[] = {
        {test::fixturePath(QStringLiteral("characters/not_a_picture.png")),
         "The portrait \"not_a_picture.png\" is not a picture (PNG, JPEG, WebP, GIF or BMP)."},
        {test::fixturePath(QStringLiteral("characters/huge_dimensions.png")),
         "The portrait \"huge_dimensions.png\" is too large to read (40000 x 40000 pixels; at most 50 million)."},
        {test::fixturePath(QStringLiteral("characters")),
         nullptr}, // a folder: named in full in the message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const PortraitPicture picture = preparePortrait(c.path);
        EXPECT_FALSE(picture.ok());
        // A refusal carries no bytes, so no half-made portrait can be passed on to
        // createCharacter.
        EXPECT_TRUE(picture.jpeg.isEmpty());
        // A null error marks the case whose message holds the full path. That path depends on
        // where the fixtures lie, so only its presence is checked.
        if (c.error)
            EXPECT_EQ(picture.error.toStdString(), std::string(c.error));
        else
            EXPECT_TRUE(picture.error.contains(c.path)) << picture.error.toStdString();
    }
}

TEST(PreparePortrait, KeepsSmallPicturesAndScalesLargeOnes) {
    struct Case {
        QSize size;
        QSize kept;
    };
    // Only the longer side decides. 300 x 400 is not enlarged, 1024 is still within the limit, and
    // 1000 x 3000 shrinks by 1024 / 3000, which turns the width into 341.3 and so 341.
    const Case cases[] = {{{300, 400}, {300, 400}}, {{1024, 1024}, {1024, 1024}}, {{1000, 3000}, {341, 1024}}};
    TempDocuments docs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        const PortraitPicture picture = preparePortrait(pictureFile(docs, QStringLiteral("p.png"), c.size));
        ASSERT_TRUE(picture.ok());
        EXPECT_EQ(QImage::fromData(picture.jpeg, "JPG").size(), c.kept);
    }
}

// A played character: progress in one campaign, a portrait copy, and a neighbour that must survive.
struct PlayedCharacter {
    // Declared first so that it is built before storage and destroyed after it. The storage is
    // never handed this folder, yet its files land there, so the folder has to exist whenever
    // storage is used.
    TempDocuments docs;
    CharacterStorageService storage{test::storageBundle()};
    // The character as createCharacter returned it, with its id and the path of its portrait copy.
    // Tests hand this one to the edit and delete calls.
    Protagonist sera;

    PlayedCharacter() {
        const PortraitPicture portrait = preparePortrait(pictureFile(docs, QStringLiteral("sera.png"), {64, 64}));
        Protagonist p = draftNamed(QStringLiteral("Sera Quill"));
        CampaignProgressRecord record;
        record.currentNodeId = QStringLiteral("pier");
        record.moves = 4;
        // A draft starts without progress, so a record is added before the save to give a rename
        // something to carry over.
        p.campaignProgress.insert(QStringLiteral("harbor"), record);
        sera = *createCharacter(storage, p, portrait.jpeg).saved;
        // Orin serves twice: as the file that edits and deletions must leave alone, and as the
        // taken name in the refusals.
        EXPECT_TRUE(createCharacter(storage, draftNamed(QStringLiteral("Orin"))).ok());
        // The session refers to the character by name, so a rename has to update it too.
        storage.saveLastSession(QStringLiteral("Sera Quill"), QStringLiteral("harbor"));
    }
    QString file(const char* name) const { return docs.charactersDir() + QLatin1Char('/') + QLatin1String(name); }
};

TEST(EditCharacter, RenameKeepsIdProgressAndPortraitAndDropsTheOldFiles) {
    PlayedCharacter played;
    // Read before the edit, because the rename removes the old file.
    const QByteArray portraitBytes = readFile(played.file("sera_quill.jpg"));
    // The fields in order start with name, class and gender; the fourth is a portrait asset, and
    // leaving it empty keeps the present portrait.
    CharacterEdit edit{QStringLiteral("Sera Vane"), QStringLiteral("Ranger"), QStringLiteral("Female"), {}, {}};
    const CharacterWrite write = editCharacter(played.storage, played.sera, edit);
    ASSERT_TRUE(write.ok()) << write.error.toStdString();
    EXPECT_EQ(filesIn(played.docs.charactersDir()),
              (QStringList{QStringLiteral("orin.json"), QStringLiteral("sera_vane.jpg"), QStringLiteral("sera_vane.json")}));
    const Protagonist& renamed = *write.saved;
    // The id does not follow the name, so it still identifies the character after the file has
    // changed its stem.
    EXPECT_EQ(renamed.id, played.sera.id);
    EXPECT_EQ(renamed.campaignProgress, played.sera.campaignProgress);
    EXPECT_EQ(renamed.attributes, played.sera.attributes);
    EXPECT_EQ(renamed.characterClass, QStringLiteral("Ranger"));
    EXPECT_EQ(renamed.gender, QStringLiteral("Female"));
    // Byte equality means the portrait was carried over as it is. Encoding the JPEG again would
    // lose quality with each rename.
    EXPECT_EQ(readFile(played.file("sera_vane.jpg")), portraitBytes);
    EXPECT_EQ(played.storage.getLastSession()->lastCharacter, QStringLiteral("Sera Vane"));
}

TEST(EditCharacter, RefusalsChangeNothing) {
    struct Case {
        const char* who;
        const char* newName;
        const char* error;
    };
    // Each case has one reason to fail. "Kael the Bold" and "Somebody" are free names, so those
    // refusals can only come from the character being edited: a stock one, and one without a file.
    const Case cases[] = {
        {"Sera Quill", " ORIN ", "The name \"ORIN\" is taken by Orin; choose another."},
        {"Sera Quill", "kael dawn", "The name \"kael dawn\" is taken by Kael Dawn; choose another."},
        {"Sera Quill", " ", "A character needs a name."},
        {"Kael Dawn", "Kael the Bold", "Kael Dawn is a stock character and cannot be changed; create a character of your own."},
        {"Wren", "Somebody", "Wren has no saved file to change."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newName);
        PlayedCharacter played;
        Protagonist who = played.sera;
        // Only the name is swapped; the id and the portrait remain Sera's. The refusal therefore
        // has to go by the name, not by the id.
        who.name = QString::fromUtf8(c.who);
        const QStringList before = filesIn(played.docs.charactersDir());
        const QByteArray seraBefore = readFile(played.file("sera_quill.json"));
        const CharacterWrite write =
            editCharacter(played.storage, who, CharacterEdit{QString::fromUtf8(c.newName), {}, {}, {}, {}});
        EXPECT_EQ(write.error.toStdString(), std::string(c.error));
        EXPECT_EQ(filesIn(played.docs.charactersDir()), before);
        // Sera's file is compared in all cases, also where another character is named, because the
        // edited object still carries her data.
        EXPECT_EQ(readFile(played.file("sera_quill.json")), seraBefore);
    }
}

// Keeping the name also shows that a character does not clash with itself. The stock portrait is
// stored as a bundle key, not copied, so the old copy has no owner left and must go.
TEST(EditCharacter, AStockPortraitReplacesTheCopy) {
    PlayedCharacter played;
    const CharacterWrite write = editCharacter(
        played.storage, played.sera,
        CharacterEdit{QStringLiteral("Sera Quill"), {}, {}, QStringLiteral("assets/characters/kael.jpg"), {}});
    ASSERT_TRUE(write.ok()) << write.error.toStdString();
    EXPECT_EQ(write.saved->portraitAsset, QStringLiteral("assets/characters/kael.jpg"));
    EXPECT_FALSE(QFileInfo::exists(played.file("sera_quill.jpg")));
}

TEST(DeleteCharacter, RemovesTheFileAndItsPortraitCopyOnly) {
    PlayedCharacter played;
    // A file the storage did not write. Deletion has to pick its files by the character's stem and
    // may not clear the folder.
    writeFile(played.file("notes.txt"), "mine");
    // An empty string means success; a refusal returns the message to show.
    EXPECT_EQ(deleteCharacter(played.storage, played.sera), QString());
    EXPECT_EQ(filesIn(played.docs.charactersDir()), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("orin.json")}));

    struct Case {
        const char* name;
        const char* error;
    };
    // Sera was deleted above, so a second deletion is reported as a refusal instead of passing
    // silently.
    const Case refusals[] = {
        {"Kael Dawn", "Kael Dawn is a stock character and comes back anyway; it cannot be deleted."},
        {"Sera Quill", "Sera Quill has no saved file to delete."},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        // Only the name is filled in, which is enough for deleteCharacter to reach either refusal.
        Protagonist p;
        p.name = QString::fromUtf8(c.name);
        EXPECT_EQ(deleteCharacter(played.storage, p).toStdString(), std::string(c.error));
        EXPECT_EQ(filesIn(played.docs.charactersDir()), (QStringList{QStringLiteral("notes.txt"), QStringLiteral("orin.json")}));
    }
}

} // namespace
} // namespace talevar
