/*
 * Covers how characters are gathered, saved and given ids, and how the last session is stored.
 * Characters come from three sources, namely stock entries in the bundle, campaign defaults and
 * saved files, and the tests check each source alone before or beside their merge by name. Tests
 * that save read the stored record back directly from disk, so that the path fixing done on
 * loading cannot hide what was written. Each case gets its own temporary documents folder, which
 * must exist before the service is made because the service takes its folders at construction. The
 * closing tests cover an unusable documents folder and writes that break off.
 */
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/util/log.h"
#include "storage_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace talevar {
namespace {

using test::readFile;
using test::TempDocuments;
using test::writeFile;

// The path may hold subfolders or start with "../", which lands beside the target folder. Cases
// use that to plant files a campaign must not reach.
struct FileEntry {
    const char* path; // relative to the folder it is written into
    const char* content;
};

// An empty list creates nothing, not even the folder, so such cases also cover a service that
// starts without one.
void writeAll(const QString& folder, const QList<FileEntry>& files) {
    for (const FileEntry& f : files)
        writeFile(folder + "/" + f.path, f.content);
}

// The class field serves as a marker for the source a character came from, which shows who won
// when names collide.
QStringList namesAndClasses(const QList<Protagonist>& characters) {
    QStringList out;
    for (const Protagonist& p : characters)
        out.append(p.name + "/" + p.characterClass);
    return out;
}

// A character without a portrait ends in " | " with nothing after it.
QStringList namesAndPortraits(const QList<Protagonist>& characters) {
    QStringList out;
    for (const Protagonist& p : characters)
        out.append(p.name + " | " + p.portraitAsset);
    return out;
}

// Replaces <docs>, <chars> and <campaigns> in expected texts.
QString expand(QString text, const TempDocuments& docs) {
    // The text was passed by value, so these in-place replacements leave the case table alone.
    return text.replace("<chars>", docs.charactersDir())
        .replace("<campaigns>", docs.campaignsDir())
        .replace("<docs>", docs.path());
}

// Goes around the service on purpose: loading through it may swap the portrait for a file in the
// folder, whereas this gives the value as stored.
Protagonist savedRecord(const TempDocuments& docs, const QString& baseName) {
    return Protagonist::fromJson(json::parse(readFile(docs.charactersDir() + "/" + baseName + ".json")));
}

// Letters are lower-cased, also outside ASCII, and spaces, slashes and backslashes each turn into
// an underscore. The name is not trimmed, so the outer spaces of " Ash/Ember\Two " become the
// leading and trailing underscores. With no separator left, a name cannot point into another
// folder.
TEST(CharacterStorageService, BaseNameKeepsFilesInsideTheCharactersFolder) {
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {"Kael Dawn", "kael_dawn"},
        {" Ash/Ember\\Two ", "_ash_ember_two_"},
        {"ÉLODIE Noir", "élodie_noir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(CharacterStorageService::baseName(c.name), c.expected);
    }
}

// Portraits that are web addresses or absolute paths pass through unchanged, while the others
// point into assets/characters. A bundle that does not exist gives an empty list, not an error.
TEST(CharacterStorageService, StockCharactersComeInManifestOrderWithPortraitsBesideThem) {
    const struct {
        const char* bundle;
        QStringList expected;
    } cases[] = {
        {"bundle",
         {"Aria | assets/characters/aria.jpg", "Kael Dawn | assets/characters/kael.jpg",
          "Kaleen Shadowmend | https://example.test/kaleen.jpg", "Mira | /portraits/mira.jpg", "Nobody | "}},
        {"no_such_bundle", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle);
        LogCapture log;
        EXPECT_EQ(namesAndPortraits(CharacterStorageService(test::storageBundle(c.bundle)).loadBundledStockCharacters()),
                  c.expected);
        EXPECT_TRUE(log.lines().isEmpty()) << "broken stock characters are skipped silently";
    }
}

// The key is the trimmed, lower-cased name, and a replacement takes over the place of the entry it
// replaces. " kael dawn " thus lands second, where the stock Kael Dawn was, and shows its name as
// saved. Precedence rises from shipped default to installed default to saved character. As the
// campaign listing puts installed campaigns first, a plain last-one-wins pass over it would let a
// shipped default beat an installed one.
TEST(CharacterStorageService, MergesAllSourcesByTrimmedLowerCaseNameInFirstSeenPlace) {
    // The result with no user files. The other cases are variations on it, so a change to the
    // fixture bundle's characters has to be carried into each expected list.
    const QStringList stockAndShipped = {"Aria/Stock", "Kael Dawn/Stock", "Kaleen Shadowmend/Stock", "Mira/Stock",
                                         "Nobody/Stock", "Demo Hero/Shipped default", "Vault Hero/Shipped default"};
    const struct {
        const char* name;
        QList<FileEntry> saved;
        QList<FileEntry> campaigns;
        QStringList expected;
    } cases[] = {
        {"stock characters, then the shipped campaigns' defaults", {}, {}, stockAndShipped},
        {"a saved character replaces the stock one of the same trimmed lower-case name in its place",
         {{"kael.json", R"({"name": " kael dawn ", "class": "Saved"})"}},
         {},
         {"Aria/Stock", " kael dawn /Saved", "Kaleen Shadowmend/Stock", "Mira/Stock", "Nobody/Stock",
          "Demo Hero/Shipped default", "Vault Hero/Shipped default"}},
        {"an installed default replaces a shipped one, a saved character replaces any default",
         {{"vault.json", R"({"name": "vault hero", "class": "Saved"})"},
          {"zed.json", R"({"name": "Zed", "class": "Saved"})"}},
         {{"inst/campaign.json", R"({"id": "inst-id", "slug": "inst"})"},
          {"inst/character.json", R"({"name": "DEMO HERO", "class": "Installed default"})"}},
         {"Aria/Stock", "Kael Dawn/Stock", "Kaleen Shadowmend/Stock", "Mira/Stock", "Nobody/Stock",
          "DEMO HERO/Installed default", "vault hero/Saved", "Zed/Saved"}},
        {"wrapped saved files are read, broken and mistyped ones skipped",
         {{"a.json", R"({"protagonist": {"name": "Wrapped", "class": "Saved"}, "wealth": 5})"},
          {"b.json", "{broken"},
          {"c.json", R"({"name": "Mistyped", "level": "3"})"},
          {"d.json", R"({"name": "After", "class": "Saved"})"},
          {"e.txt", R"({"name": "Text", "class": "Saved"})"}},
         {},
         stockAndShipped + QStringList{"Wrapped/Saved", "After/Saved"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments docs;
        writeAll(docs.charactersDir(), c.saved);
        writeAll(docs.campaignsDir(), c.campaigns);
        LogCapture log;
        EXPECT_EQ(namesAndClasses(CharacterStorageService(test::storageBundle()).loadAllCharacters()), c.expected);
        // The shipped campaign "plain" has no default character.
        const QStringList characterLines = log.linesStartingWith("[CharacterStorage] ");
        // Filtered by prefix because listing the campaigns logs lines of its own. The count of one
        // also proves that broken, mistyped and non-JSON files among the saved characters add no
        // line here.
        ASSERT_EQ(characterLines.size(), 1);
        EXPECT_TRUE(characterLines[0].startsWith("[CharacterStorage] Error loading default hero for plain: "));
    }
}

// The order is the character's own copy, named after its base name, then a file at the portrait's
// path within the characters folder. If neither exists the text stays as saved. References that
// begin with assets/ are not looked up beside the character, since they belong to the bundle.
TEST(CharacterStorageService, SavedPortraitsPreferTheCopyThenAFileBesideThem) {
    const struct {
        const char* name;
        const char* portrait;
        QList<FileEntry> files; // in the characters folder
        QString expected;
    } cases[] = {
        {"bare name of a file in the folder", "kael.jpg", {{"kael.jpg", "k"}}, "<chars>/kael.jpg"},
        {"bare name without such a file", "kael.jpg", {}, "kael.jpg"},
        {"the character's own copy wins", "kael.jpg", {{"kael.jpg", "k"}, {"kael_dawn.jpg", "c"}}, "<chars>/kael_dawn.jpg"},
        {"relative path of a file in the folder", "art/kael.jpg", {{"art/kael.jpg", "k"}}, "<chars>/art/kael.jpg"},
        {"asset reference stays even when a like-named file exists", "assets/kael.jpg", {{"assets/kael.jpg", "k"}},
         "assets/kael.jpg"},
        {"empty portrait stays empty (the folder itself is no file)", "", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments docs;
        writeAll(docs.charactersDir(), c.files);
        // The file is hero.json although the character is Kael Dawn, so finding kael_dawn.jpg
        // shows that the copy is looked up by the character's name and not by its file's name.
        writeFile(docs.charactersDir() + "/hero.json",
                  QString(R"({"name": "Kael Dawn", "portrait_asset": "%1"})").arg(c.portrait).toUtf8());
        const QList<Protagonist> saved = CharacterStorageService(test::storageBundle()).loadSavedUserCharacters();
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved[0].portraitAsset, expand(c.expected, docs));
    }
}

// The file named by the manifest is tried first, then character.json; if neither exists the result
// is empty and nothing is logged, while a file that is found but malformed is logged. A relative
// portrait is resolved against the campaign folder. One that is empty or leaves the folder becomes
// character.jpg there, whether or not that file exists. For example, "art/../../secret.jpg" enters
// art, returns to quest and then climbs into the campaigns folder, so it is dropped.
TEST(CharacterStorageService, CampaignDefaultCharacterFromDiskOrBundle) {
    const char* questManifest = R"({"id": "quest-id", "slug": "quest"})";
    const struct {
        const char* name;
        const char* shippedSlug; // a campaign of the fixture bundle, or nullptr for <campaigns>/quest
        const char* manifest;
        QList<FileEntry> files; // in <campaigns>/quest; "../x" lands in the campaigns folder
        bool backslashPath;
        std::optional<QString> expected; // "name | portrait"
        const char* logStart;
    } cases[] = {
        {"named file missing: character.json is used", nullptr,
         R"({"slug": "quest", "default_character": "missing.json"})",
         {{"character.json", R"({"name": "Quest Hero", "portrait_asset": "hero.jpg"})"}}, false,
         "Quest Hero | <campaigns>/quest/hero.jpg", nullptr},
        {"named wrapped file with empty portrait", nullptr, R"({"slug": "quest", "default_character": "hero.json"})",
         {{"hero.json", R"({"protagonist": {"name": "Named", "portrait_asset": ""}})"},
          {"character.json", R"({"name": "Fallback"})"}},
         false, "Named | <campaigns>/quest/character.jpg", nullptr},
        {"neither file: nothing, silently", nullptr, R"({"slug": "quest", "default_character": "missing.json"})", {},
         false, std::nullopt, nullptr},
        {"broken file: nothing, logged", nullptr, questManifest, {{"character.json", R"({"name": 7})"}}, false,
         std::nullopt, "[CharacterStorage] Error loading default hero for quest: "},
        {"campaign path with backslashes", nullptr, questManifest,
         {{"character.json", R"({"name": "Quest Hero", "portrait_asset": "art/hero.jpg"})"}}, true,
         "Quest Hero | <campaigns>/quest/art/hero.jpg", nullptr},
        {"asset and web portraits stay", nullptr, questManifest,
         {{"character.json", R"({"name": "Quest Hero", "portrait_asset": "https://example.test/h.jpg"})"}}, false,
         "Quest Hero | https://example.test/h.jpg", nullptr},
        // An installed campaign is outside input: nothing it names may lie outside its folder.
        {"absolute portrait counts as absent", nullptr, questManifest,
         {{"character.json", R"({"name": "Q", "portrait_asset": "/etc/hostname"})"}}, false,
         "Q | <campaigns>/quest/character.jpg", nullptr},
        {"portrait climbing out counts as absent", nullptr, questManifest,
         {{"character.json", R"({"name": "Q", "portrait_asset": "art/../../secret.jpg"})"}}, false,
         "Q | <campaigns>/quest/character.jpg", nullptr},
        {"portrait climbing out with backslashes counts as absent", nullptr, questManifest,
         {{"character.json", R"({"name": "Q", "portrait_asset": "..\\secret.jpg"})"}}, false,
         "Q | <campaigns>/quest/character.jpg", nullptr},
        {"drive portrait counts as absent", nullptr, questManifest,
         {{"character.json", R"({"name": "Q", "portrait_asset": "C:\\secret.jpg"})"}}, false,
         "Q | <campaigns>/quest/character.jpg", nullptr},
        {"default character file outside the folder counts as absent", nullptr,
         R"({"slug": "quest", "default_character": "../outside.json"})",
         {{"../outside.json", R"({"name": "Outsider"})"}, {"character.json", R"({"name": "Insider"})"}}, false,
         "Insider | <campaigns>/quest/character.jpg", nullptr},
        {"shipped campaign: character.json beside its manifest", "demo", nullptr, {}, false,
         "Demo Hero | assets/campaigns/demo/hero.jpg", nullptr},
        {"shipped campaign: named wrapped file, empty portrait", "vault", nullptr, {}, false,
         "Vault Hero | assets/campaigns/vault/character.jpg", nullptr},
        {"shipped campaign without default character", "plain", nullptr, {}, false, std::nullopt,
         "[CharacterStorage] Error loading default hero for plain: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments docs;
        const QString folder = docs.campaignsDir() + "/quest";
        CampaignManifest campaign;
        if (c.shippedSlug) {
            // A shipped campaign has to come from a real listing, because its files are read
            // through the bundle that the manifest carries.
            const QList<CampaignManifest> all = CampaignStorageService(test::storageBundle()).loadAllInstalledCampaigns();
            const auto it = std::find_if(all.begin(), all.end(), [&](const auto& m) { return m.slug == c.shippedSlug; });
            // Stops the case if the fixture has no such campaign, since the iterator is
            // dereferenced next.
            ASSERT_NE(it, all.end());
            campaign = *it;
        } else {
            writeFile(folder + "/campaign.json", c.manifest);
            writeAll(folder, c.files);
            // The files are written with forward slashes and only the manifest's path gets the
            // backslash, so the service must normalise it to find them.
            const QString path = c.backslashPath ? docs.campaignsDir() + "\\quest" : folder;
            // Parsed directly instead of listed, so that the case can choose the path.
            campaign = CampaignManifest::fromJson(test::parse(c.manifest), path, false);
        }
        // Begins after the listing above, whose failure lines would upset the exact count below.
        LogCapture log;
        const std::optional<Protagonist> hero =
            CharacterStorageService(test::storageBundle()).loadCampaignDefaultCharacter(campaign);
        if (c.expected) {
            ASSERT_TRUE(hero.has_value());
            EXPECT_EQ(hero->name + " | " + hero->portraitAsset, expand(*c.expected, docs));
        } else {
            EXPECT_FALSE(hero.has_value());
        }
        const QStringList lines = log.lines();
        // Without an expected start the log must be empty, so a fallback that works may not report
        // anything.
        ASSERT_EQ(lines.size(), c.logStart ? 1 : 0) << lines.join('\n').toStdString();
        if (c.logStart) {
            EXPECT_TRUE(lines[0].startsWith(c.logStart)) << lines[0].toStdString();
        }
    }
}

// Follows the chain from an installed campaign to the characters folder. Loading the default
// character swaps the outside portrait for the campaign's character.jpg, and saving then copies
// whatever file the portrait names. If loading let the path through, saving would copy the private
// file.
TEST(CharacterStorageService, InstalledDefaultPortraitOutsideTheCampaignIsNeverCopied) {
    TempDocuments docs;
    const QString folder = docs.campaignsDir() + "/quest";
    // Different contents in the two pictures let the final check tell which one was copied.
    writeFile(docs.path() + "/private/secret.jpg", "SECRET");
    writeFile(folder + "/campaign.json", R"({"slug": "quest"})");
    writeFile(folder + "/character.jpg", "HERO");
    // <documents>/Talevar/campaigns/quest/../../../private/secret.jpg is the private file.
    writeFile(folder + "/character.json", R"({"name": "Quest Hero", "portrait_asset": "../../../private/secret.jpg"})");
    const CharacterStorageService service(test::storageBundle());
    const CampaignManifest campaign = CampaignManifest::fromJson(test::parse(R"({"slug": "quest"})"), folder, false);
    const std::optional<Protagonist> hero = service.loadCampaignDefaultCharacter(campaign);
    ASSERT_TRUE(hero.has_value());
    service.saveCharacter(*hero);
    EXPECT_EQ(readFile(docs.charactersDir() + "/quest_hero.jpg"), "HERO");
    // The saved record points at the copy and not into the campaign folder, so the portrait
    // outlives an uninstall.
    EXPECT_EQ(savedRecord(docs, "quest_hero").portraitAsset, docs.charactersDir() + "/quest_hero.jpg");
}

// The copy is called base name plus .jpg whatever the source's extension, and its bytes are taken
// over unchanged: kael.png with "PIC" becomes kael_dawn.jpg with "PIC". When the portrait already
// is the copy, its content must survive the save. An asset reference is not copied but gives way
// to a copy that exists, and the path of a missing file is stored as it was.
TEST(CharacterStorageService, SaveCharacterCopiesPortraitFilesIntoTheCharactersFolder) {
    const struct {
        const char* name;
        QString characterName;
        const char* portrait;
        QList<FileEntry> files; // in the documents folder
        QString expectedBase;
        QString expectedPortrait;
        QByteArray expectedCopy; // content of <chars>/<base>.jpg, empty when there is none
    } cases[] = {
        {"a portrait file elsewhere is copied", "Kael Dawn", "<docs>/art/kael.png", {{"art/kael.png", "PIC"}},
         "kael_dawn", "<chars>/kael_dawn.jpg", "PIC"},
        {"a newer portrait file replaces an older copy", "Kael Dawn", "<docs>/art/kael.png",
         {{"art/kael.png", "NEW"}, {"Talevar/characters/kael_dawn.jpg", "OLD"}}, "kael_dawn",
         "<chars>/kael_dawn.jpg", "NEW"},
        {"the copy itself as portrait", "Kael Dawn", "<chars>/kael_dawn.jpg",
         {{"Talevar/characters/kael_dawn.jpg", "PIC"}}, "kael_dawn", "<chars>/kael_dawn.jpg", "PIC"},
        {"an asset portrait stays without a copy", "Aria", "assets/characters/aria.jpg", {}, "aria",
         "assets/characters/aria.jpg", ""},
        {"an asset portrait gives way to an existing copy", "Aria", "assets/characters/aria.jpg",
         {{"Talevar/characters/aria.jpg", "OWN"}}, "aria", "<chars>/aria.jpg", "OWN"},
        {"a missing portrait file stays as it is", "Aria", "<docs>/gone.jpg", {}, "aria", "<docs>/gone.jpg", ""},
        {"slashes and backslashes in the name", "Ash/Ember\\Two", "<docs>/art/a.png", {{"art/a.png", "PIC"}},
         "ash_ember_two", "<chars>/ash_ember_two.jpg", "PIC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments docs;
        writeAll(docs.path(), c.files);
        Protagonist hero;
        hero.name = c.characterName;
        hero.portraitAsset = expand(c.portrait, docs);
        CharacterStorageService(test::storageBundle()).saveCharacter(hero);

        const QString expectedPortrait = expand(c.expectedPortrait, docs);
        // The character had no id: its first save gives it one.
        Protagonist expected = hero.copyWith(std::nullopt, std::nullopt, expectedPortrait);
        // The id is random, so the expected record borrows it from the file; the next check makes
        // sure that it is a real UUID.
        expected.id = savedRecord(docs, c.expectedBase).id;
        EXPECT_FALSE(QUuid::fromString(expected.id).isNull()) << expected.id.toStdString();
        // Compares bytes, so member order and formatting count as well as the values.
        EXPECT_EQ(readFile(docs.charactersDir() + "/" + c.expectedBase + ".json"), json::dump(expected.toJson()));
        QStringList expectedEntries = {c.expectedBase + ".json"};
        if (!c.expectedCopy.isEmpty()) {
            // Goes in front because the listing is sorted by name and .jpg comes before .json.
            expectedEntries.prepend(c.expectedBase + ".jpg");
            EXPECT_EQ(readFile(docs.charactersDir() + "/" + c.expectedBase + ".jpg"), c.expectedCopy);
        }
        // The full listing also catches temporary files left in the folder.
        EXPECT_EQ(test::folderEntries(docs.charactersDir()), expectedEntries);
    }
}

// The id is settled in this order: the one the character carries, the one in its existing file,
// and a new random UUID. The service does not write it back into the caller's object, so the tests
// read it from disk or ask withCharacterId.
TEST(CharacterStorageService, ACharacterGetsAnIdWhenNextSavedAndKeepsItAfterwards) {
    TempDocuments docs;
    const CharacterStorageService service(test::storageBundle());
    Protagonist kael;
    kael.name = "Kael Dawn";
    Protagonist ila;
    ila.name = "Ila";

    // No id yet: a new random UUID, one per character.
    EXPECT_TRUE(service.saveCharacter(kael).ok());
    EXPECT_TRUE(service.saveCharacter(ila).ok());
    const QString kaelId = savedRecord(docs, "kael_dawn").id;
    const QUuid uuid = QUuid::fromString(kaelId);
    EXPECT_FALSE(uuid.isNull()) << kaelId.toStdString();
    // Random is version 4, which holds no time or machine data.
    EXPECT_EQ(uuid.version(), QUuid::Random);
    EXPECT_NE(savedRecord(docs, "ila").id, kaelId);

    // Saved again as read before it had one (a screen kept the old copy): the file's id stays.
    kael.level = 2;
    EXPECT_TRUE(service.saveCharacter(kael).ok());
    EXPECT_EQ(savedRecord(docs, "kael_dawn").id, kaelId);
    EXPECT_EQ(savedRecord(docs, "kael_dawn").level, 2);
    // kael still has no id in memory, so this one can come only from the file.
    EXPECT_EQ(service.withCharacterId(kael).id, kaelId);
    // A character with an id keeps its own.
    Protagonist named = kael;
    named.id = "given-id";
    // An id that the character carries wins over the one in the file, and the save below then
    // replaces the stored id.
    EXPECT_EQ(service.withCharacterId(named).id, "given-id");
    EXPECT_TRUE(service.saveCharacter(named).ok());
    EXPECT_EQ(savedRecord(docs, "kael_dawn").id, "given-id");

    // A file written before ids were kept reads without one (its name is its identity) and
    // gets one on its next save; an unreadable file gives way to a new id.
    writeFile(docs.charactersDir() + "/oren.json", R"({"name":"Oren","level":4})");
    writeFile(docs.charactersDir() + "/wren.json", "{ not json");
    QList<Protagonist> loaded = service.loadSavedUserCharacters();
    const auto oren = std::find_if(loaded.begin(), loaded.end(), [](const Protagonist& p) { return p.name == "Oren"; });
    // Guards the dereferences that follow.
    ASSERT_NE(oren, loaded.end());
    // Loading does not invent an id: it would differ on each load until the character was saved.
    EXPECT_TRUE(oren->id.isEmpty());
    const QString orenId = service.withCharacterId(*oren).id;
    EXPECT_FALSE(QUuid::fromString(orenId).isNull());
    EXPECT_TRUE(service.saveCharacter(service.withCharacterId(*oren)).ok());
    EXPECT_FALSE(QUuid::fromString(savedRecord(docs, "oren").id).isNull());
    Protagonist wren;
    wren.name = "Wren";
    // wren.json exists but cannot be parsed, so there is no old id to keep and the call must still
    // succeed.
    EXPECT_FALSE(QUuid::fromString(service.withCharacterId(wren).id).isNull());

    // Stock characters are read-only and carry none until a saved copy is made.
    const QList<Protagonist> stock = service.loadBundledStockCharacters();
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(stock.isEmpty());
    for (const Protagonist& p : stock)
        EXPECT_TRUE(p.id.isEmpty()) << p.name.toStdString();
}

// Progress keys keep their insertion order. Updating "alpha" leaves the order alpha, beta, while
// the new key "gamma" goes to the end; in both cases the record of beta stays as it was.
TEST(CharacterStorageService, UpdateProgressReplacesInPlaceOrAppends) {
    CampaignProgressRecord first;
    first.currentNodeId = "hall";
    CampaignProgressRecord second;
    second.currentNodeId = "crypt";
    CampaignProgressRecord update;
    update.currentNodeId = "gate";
    update.moves = 4;
    Protagonist hero;
    hero.name = "Kael";
    // Both cases start from this same hero, because the service changes the saved file and not the
    // object passed in.
    hero.campaignProgress.insert("alpha", first);
    hero.campaignProgress.insert("beta", second);

    const struct {
        const char* key;
        std::vector<QString> expectedKeys;
    } cases[] = {
        {"alpha", {"alpha", "beta"}},
        {"gamma", {"alpha", "beta", "gamma"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        TempDocuments docs;
        CharacterStorageService(test::storageBundle()).updateCharacterCampaignProgress(c.key, update, hero);
        const Protagonist saved = savedRecord(docs, "kael");
        // Compares the keys as a sequence, so a record that is removed and appended again would
        // fail.
        EXPECT_EQ(saved.campaignProgress.keys(), c.expectedKeys);
        EXPECT_EQ(saved.campaignProgress.value(c.key), update);
        EXPECT_EQ(saved.campaignProgress.value("beta"), second);
    }
}

// Checks the exact bytes as well as the values read back, which pins the member names, their order
// and the compact form of the file.
TEST(CharacterStorageService, LastSessionRoundTrip) {
    TempDocuments docs;
    const CharacterStorageService service(test::storageBundle());
    service.saveLastSession("Kael Dawn", "demo");
    EXPECT_EQ(readFile(docs.path() + "/last_session.json"),
              R"({"last_character":"Kael Dawn","last_campaign_id":"demo"})");
    EXPECT_EQ(service.getLastSession(), (LastSession{"Kael Dawn", "demo"}));
}

// Both members must be text or there is no session at all; a half-readable file does not give a
// half-filled one. Unknown members and a different order do no harm.
TEST(CharacterStorageService, LastSessionReadsOnlyTwoTextMembers) {
    const struct {
        const char* name;
        const char* content; // nullptr: no file
        std::optional<LastSession> expected;
    } cases[] = {
        {"no file", nullptr, std::nullopt},
        {"invalid JSON", "{\"last_character\": ", std::nullopt},
        {"not an object", R"(["Kael", "demo"])", std::nullopt},
        {"campaign missing", R"({"last_character": "Kael"})", std::nullopt},
        {"character null", R"({"last_character": null, "last_campaign_id": "demo"})", std::nullopt},
        {"campaign a number", R"({"last_character": "Kael", "last_campaign_id": 7})", std::nullopt},
        {"other members ignored", R"({"x": 1, "last_campaign_id": "demo", "last_character": "Kael"})",
         LastSession{"Kael", "demo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments docs;
        // A null content stands for a file that does not exist, which is a different case from one
        // with bad content.
        if (c.content)
            writeFile(docs.path() + "/last_session.json", c.content);
        EXPECT_EQ(CharacterStorageService(test::storageBundle()).getLastSession(), c.expected);
    }
}

// Saving and loading must come through quietly when there is nowhere to store anything: reads give
// empty results and writes leave no trace.
TEST(CharacterStorageService, WithoutDocumentsFolderNothingIsReadOrWritten) {
    TempDocuments docs;
    test::makeDocumentsUnusable(docs);
    // Made after the folder became unusable, because a service settles its folders when it is
    // constructed.
    const CharacterStorageService service(test::storageBundle());
    Protagonist hero;
    hero.name = "Kael";
    service.saveCharacter(hero);
    service.saveLastSession("Kael", "demo");
    EXPECT_FALSE(service._charactersDir().has_value());
    EXPECT_TRUE(service.loadSavedUserCharacters().isEmpty());
    EXPECT_FALSE(service.getLastSession().has_value());
    // The one entry belongs to the setup. Another name here would mean that a save had found some
    // place to write after all.
    EXPECT_EQ(test::folderEntries(docs.path()), QStringList{"not_a_folder"});
}

// A save must replace the old file completely or not at all. One way to force a failure is a
// 64-byte file size limit in place of a full disk, the other is an obstacle where the portrait
// copy belongs. The second shows that a failed portrait copy also keeps the character record from
// being replaced.
TEST(CharacterStorageService, AWriteThatCannotCompleteLeavesTheOldFileWhole) {
    const struct {
        const char* name;
        const char* file; // below the documents folder, holds "OLD" before the write
        // May be empty, in which case the function object tests as false and is not called.
        std::function<void(const TempDocuments&)> obstruct;
        std::function<void(const CharacterStorageService&)> write;
        // A limit in bytes for the size of a written file. It must be smaller than what the case
        // writes: in the session case the name alone has 100 characters against a limit of 64.
        rlim_t sizeLimit; // 0: none
    } cases[] = {
        {"character save on a full disk", "Talevar/characters/kael_dawn.json", {},
         [](const CharacterStorageService& s) {
             Protagonist hero;
             hero.name = "Kael Dawn";
             s.saveCharacter(hero);
         },
         64},
        {"character save whose portrait copy cannot be written", "Talevar/characters/kael_dawn.json",
         [](const TempDocuments& docs) {
             writeFile(docs.path() + "/art/kael.png", "PIC");
             // A folder under the copy's name cannot be replaced by a file, so copying the
             // portrait fails although its source is readable.
             QDir().mkpath(docs.charactersDir() + "/kael_dawn.jpg");
         },
         [](const CharacterStorageService& s) {
             Protagonist hero;
             hero.name = "Kael Dawn";
             // The lambda is given only the service, so it takes the documents folder from the
             // environment variable.
             hero.portraitAsset = qEnvironmentVariable("TALEVAR_DOCUMENTS_DIR") + "/art/kael.png";
             s.saveCharacter(hero);
         },
         0},
        {"last session on a full disk", "last_session.json", {},
         [](const CharacterStorageService& s) { s.saveLastSession(QString(100, 'k'), "demo"); }, 64},
    };
    for (const auto& c : cases) {
        // Skips just the size-limited cases where the platform has no such limit; the obstructed
        // one still runs.
        if (c.sizeLimit && !test::FileSizeLimit::kSupported)
            continue;
        SCOPED_TRACE(c.name);
        TempDocuments docs;
        const QString file = docs.path() + "/" + c.file;
        // Written before the obstacle and the limit are in place, so that the old content itself
        // is complete.
        writeFile(file, "OLD");
        if (c.obstruct)
            c.obstruct(docs);
        const CharacterStorageService service(test::storageBundle());
        service._charactersDir(); // created before the limit applies
        if (c.sizeLimit) {
            // The limit is held by a local object, so it covers the write alone and ends with this
            // block.
            test::FileSizeLimit limit(c.sizeLimit);
            c.write(service);
        } else {
            c.write(service);
        }
        EXPECT_EQ(readFile(file), "OLD");
        // The filter matches .json anywhere in a name, so a temporary file such as kael_dawn.json
        // plus a random ending would be counted too.
        EXPECT_EQ(test::folderEntries(QFileInfo(file).path()).filter(".json").size(), 1) << "no leftovers";
    }
}

} // namespace
} // namespace talevar
