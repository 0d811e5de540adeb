/*
 * Exercises what happens to saved characters when a campaign is uninstalled: a character file is
 * deleted, rewritten with a lasting portrait, or left alone. Each case lays out a campaign folder,
 * one character file, optional portrait files and two bystander characters, then calls the handler
 * once and compares the files byte for byte or as JSON. The handler runs while the campaign folder
 * still exists, because a portrait may have to be copied out of it.
 */
#include "core/services/character_storage_service.h"
#include "core/util/log.h"
#include "storage_fixtures.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace talevar {
namespace {

using test::readFile;
using test::TempDocuments;
using test::writeFile;

// Untouched means that the file keeps its exact bytes, while Rewritten may differ in form and
// portrait but not in the rest of the record.
enum class Outcome { Deleted, Rewritten, Untouched };

// One visited node and zero moves do not count as progress. A second visited node, a move, a
// completion mark or a flag entry, even one set to false, does.
const char* kUntouched = R"({"current_node_id": "start", "visited_node_ids": ["start"], "moves": 0})";

// Deletion needs an unplayed record that is also the character's only one; a run in another
// campaign saves the file. For a played campaign the portrait is chosen in this order: the
// existing copy in the characters folder, the campaign's character.jpg, the character's own
// portrait file, and finally the unchanged reference.
TEST(HandleCampaignUninstall, DeletesUntouchedCharactersAndRescuesPortraitsOfTheOthers) {
    const struct {
        const char* name;
        QString characterFile; // "%1" stands for a progress record
        QString progress;      // the campaign_progress object
        bool hasPortraitCopy;
        bool campaignHasPortrait;
        Outcome outcome;
        QString expectedPortrait; // for Rewritten: <copy>, or the portrait kept
        QByteArray expectedCopy;  // for Rewritten: content of the portrait copy, empty for none
    } cases[] = {
        {"only record, started and left at once: file and portrait copy deleted", "", QString(R"({"quest": %1})").arg(kUntouched),
         true, true, Outcome::Deleted, "", ""},
        {"two visited nodes: kept, adopts the campaign portrait", "",
         R"({"quest": {"visited_node_ids": ["start", "hall"]}})", false, true, Outcome::Rewritten, "<copy>", "CAMPAIGN"},
        {"completed with no moves counts as progress", "", R"({"quest": {"is_completed": true}})", false, true,
         Outcome::Rewritten, "<copy>", "CAMPAIGN"},
        {"a single false flag counts as progress", "", R"({"quest": {"flags": {"opened_gate": false}}})", false, true,
         Outcome::Rewritten, "<copy>", "CAMPAIGN"},
        {"progress under the id key", "", R"({"quest-id": {"moves": 3}})", false, true, Outcome::Rewritten, "<copy>",
         "CAMPAIGN"},
        {"an existing portrait copy is kept, nothing copied", "", R"({"quest": {"moves": 3}})", true, true,
         Outcome::Rewritten, "<copy>", "COPY"},
        {"no campaign portrait: the character's own portrait file is copied", "", R"({"quest": {"moves": 3}})", false,
         false, Outcome::Rewritten, "<copy>", "OWN"},
        {"no portrait file anywhere: the asset reference stays", R"({"name": "Kael Dawn", "portrait_asset": "assets/characters/kael.jpg", "campaign_progress": %1})",
         R"({"quest": {"moves": 3}})", false, false, Outcome::Rewritten, "assets/characters/kael.jpg", ""},
        {"wrapped form is rewritten as a bare record", R"({"protagonist": {"name": "Kael Dawn", "campaign_progress": %1}, "wealth": 4})",
         R"({"quest": {"moves": 3}})", true, true, Outcome::Rewritten, "<copy>", "COPY"},
        {"no progress here but a run elsewhere: untouched", "", QString(R"({"quest": %1, "other": {"moves": 9}})").arg(kUntouched),
         true, true, Outcome::Untouched, "", ""},
        {"never played this campaign: untouched, even in wrapped form",
         R"({"protagonist": {"name": "Kael Dawn", "campaign_progress": %1}})", R"({"QUEST": {"moves": 3}})", false, true,
         Outcome::Untouched, "", ""},
        {"unreadable file: untouched", "{\"name\": \"Kael Dawn\", %1", "{}", false, true, Outcome::Untouched, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments docs;
        const QString folder = docs.campaignsDir() + "/quest";
        const QString characterFile = docs.charactersDir() + "/hero_file.json";
        // The copy is named after the character, Kael Dawn, and not after hero_file.json.
        const QString copy = docs.charactersDir() + "/kael_dawn.jpg";
        const QString ownPortrait = docs.path() + "/art/kael.png";
        // The id and slug have capitals and spaces while the records use "quest-id" and "quest",
        // so the campaign's keys are trimmed and lower-cased before the lookup. The stored keys
        // are not: a record under "QUEST" does not match.
        writeFile(folder + "/campaign.json", R"({"id": "Quest-ID", "slug": " Quest "})");
        if (c.campaignHasPortrait)
            writeFile(folder + "/character.jpg", "CAMPAIGN");
        if (c.hasPortraitCopy)
            writeFile(copy, "COPY");
        // Present in every case, so a result of "CAMPAIGN" or "COPY" proves precedence over the
        // character's own file.
        writeFile(ownPortrait, "OWN");
        // The two-argument arg() fills both places at once. %2 therefore turns into a literal
        // "%1", which stays open for the progress object below.
        const QString pattern = c.characterFile.isEmpty()
                                    ? QString(R"({"name": "Kael Dawn", "portrait_asset": "%1", "campaign_progress": %2})")
                                          .arg(ownPortrait, "%1")
                                    : c.characterFile;
        const QByteArray original = pattern.arg(c.progress).toUtf8();
        writeFile(characterFile, original);
        // A bystander that never played the campaign, listed before and after the handled file.
        const QByteArray bystander = R"({"name": "Aria", "campaign_progress": {"other": {}}})";
        writeFile(docs.charactersDir() + "/aria.json", bystander);
        writeFile(docs.charactersDir() + "/zed.json", bystander);

        // Windows-style folder path: the campaign portrait is still found.
        const CampaignManifest campaign = CampaignManifest::fromJson(
            test::parse(R"({"id": "Quest-ID", "slug": " Quest "})"), docs.campaignsDir() + "\\quest", false);
        LogCapture log;
        CharacterStorageService(test::storageBundle()).handleCampaignUninstall(campaign);
        // The unreadable character file is passed over without a log line too.
        EXPECT_TRUE(log.lines().isEmpty());
        EXPECT_EQ(readFile(docs.charactersDir() + "/aria.json"), bystander);
        EXPECT_EQ(readFile(docs.charactersDir() + "/zed.json"), bystander);

        switch (c.outcome) {
        case Outcome::Deleted:
            EXPECT_FALSE(QFileInfo::exists(characterFile));
            EXPECT_FALSE(QFileInfo::exists(copy));
            break;
        case Outcome::Untouched:
            EXPECT_EQ(readFile(characterFile), original);
            // The portrait copy must be neither created nor removed.
            EXPECT_EQ(QFileInfo::exists(copy), c.hasPortraitCopy);
            break;
        case Outcome::Rewritten: {
            const Json stored = json::parse(readFile(characterFile));
            ASSERT_FALSE(stored.contains("protagonist"));
            // fromStoredJson takes the wrapped form as well as the bare one, which is needed
            // because some originals are wrapped.
            const Protagonist before = Protagonist::fromStoredJson(json::parse(original));
            const QString portrait = QString(c.expectedPortrait).replace("<copy>", copy);
            // Only the portrait may differ from the original character, so the progress in the
            // uninstalled campaign has to survive.
            EXPECT_EQ(stored, before.copyWith(std::nullopt, std::nullopt, portrait).toJson());
            EXPECT_EQ(readFile(copy), c.expectedCopy);
            // Tells a missing copy from an existing but empty one, which the content check alone
            // cannot do.
            EXPECT_EQ(QFileInfo::exists(copy), !c.expectedCopy.isEmpty());
            break;
        }
        }
    }
}

} // namespace
} // namespace talevar
