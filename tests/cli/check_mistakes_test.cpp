// What authors get wrong and check must tell them: every row breaks a sound campaign in one way
// and names the warning (or error) it must give, with its JSON path and its hint.
#include "cli/cli_runner.h"

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// The sound manifest that the rows below start from. The chapter's path must stay "chapter_01",
// the folder the tests write story.json to. The story hands out the lamp but never mentions the
// rope, and the last test shows that a listed item left unused gives no warning.
const char* const kCampaign = R"j({
  "id": "trial", "slug": "trial", "title": "Trial", "author": "A",
  "items": {"lamp": {"name": "Lamp"}, "rope": {"name": "Rope"}},
  "chapters": [{"id": "one", "number": 1, "title": "One", "path": "chapter_01"}]
})j";

// Stock character of the fixture bundle: strength 12 (+1), no athletics, so a strength and
// athletics check totals 2 to 21.
const char* const kStory = R"j({
  "starting_node": "start",
  "nodes": {
    "start": {"id": "start", "text": "A door.",
      "choices": [
        {"id": "take", "text": "Take the lamp", "target_node": "well",
         "actions": [{"type": "ADD_INVENTORY", "key": "lamp"},
                     {"type": "SET_FLAG", "key": "drank", "value": true}]}]},
    "well": {"id": "well", "text": "A well.",
      "description_segments": [{"text": "Wet.", "condition": "flags.drank"}],
      "choices": [
        {"id": "peek", "text": "Peek", "target_node": "hall", "conditions": ["flags.drank"]},
        {"id": "climb", "text": "Climb", "type": "roll",
         "roll_details": {"attribute": "strength", "skill": "athletics", "dc": 12,
                          "success_node": "hall", "failure_node": "hall"}}]},
    "hall": {"id": "hall", "text": "The end."}
  },
  "milestones": {"drank": {"title": "Drink", "is_required": true}}
})j";

// One change to the sound campaign and the answer it must bring. The text in "from" has to stand
// in the file character for character, and the replacement changes every occurrence of it. Each
// one used below occurs once; a new row should pick text that is just as unique, or it breaks the
// campaign in several places at once.
struct Mistake {
    const char* name;
    const char* file; // "campaign.json" or "chapter_01/story.json": where the change is made
    const char* from; // text of the sound file
    const char* to;   // what it becomes
    // The level is left out because the test accepts a warning or an error. Wording, path and hint
    // are all fixed, so changing a message in check means changing its row here.
    const char* line; // the whole line check must print, after "<level>: trial/<file>: "
};

const Mistake kMistakes[] = {
    // Conditions the engine treats as always true (or not as written).
    {"item test without closing parenthesis", "chapter_01/story.json", R"j(["flags.drank"])j",
     R"j(["inventory.items.includes('lamp'"])j",
     "nodes.well.choices[0].conditions[0]: term \"inventory.items.includes('lamp'\" has no closing \")\"; the engine "
     "still tests whether the item \"lamp\" is held; did you mean \"inventory.items.includes('lamp')\"?"},
    {"has instead of includes", "chapter_01/story.json", R"j(["flags.drank"])j", R"j(["inventory.items.has('lamp')"])j",
     "nodes.well.choices[0].conditions[0]: term \"inventory.items.has('lamp')\" is always true: the engine knows only "
     "always, flags.NAME and inventory.items.includes('ID'), each with an optional \"!\"; did you mean "
     "\"inventory.items.includes('lamp')\"?"},
    {"item instead of items", "chapter_01/story.json", R"j(["flags.drank"])j",
     R"j(["inventory.item.includes('lamp')"])j",
     "nodes.well.choices[0].conditions[0]: term \"inventory.item.includes('lamp')\" is always true: the engine knows "
     "only always, flags.NAME and inventory.items.includes('ID'), each with an optional \"!\"; did you mean "
     "\"inventory.items.includes('lamp')\"?"},
    {"misspelt always", "chapter_01/story.json", R"j(["flags.drank"])j", R"j(["alwyas"])j",
     "nodes.well.choices[0].conditions[0]: term \"alwyas\" is always true: the engine knows only always, flags.NAME "
     "and inventory.items.includes('ID'), each with an optional \"!\"; did you mean \"always\"?"},
    {"negated group", "chapter_01/story.json", R"j(["flags.drank"])j", R"j(["!(flags.drank)"])j",
     "nodes.well.choices[0].conditions[0]: term \"!(flags.drank)\" is always true: parentheses have no meaning in "
     "conditions (\"&&\" is split first, then \"||\"); did you mean \"!flags.drank\"?"},
    {"parentheses around a group", "chapter_01/story.json", R"j(["flags.drank"])j",
     R"j(["(flags.drank || flags.drank) && flags.drank"])j",
     "nodes.well.choices[0].conditions[0]: term \"(flags.drank\" is always true: parentheses have no meaning in "
     "conditions (\"&&\" is split first, then \"||\"); did you mean \"flags.drank\"?"},
    {"comparison with ==", "chapter_01/story.json", R"j(["flags.drank"])j", R"j(["flags.drank == true"])j",
     "nodes.well.choices[0].conditions[0]: term \"flags.drank == true\" tests the flag named \"drank == true\", which "
     "no action sets, so it is always false: comparisons (= or ==) do not exist: write flags.NAME for true and "
     "!flags.NAME for false; did you mean \"flags.drank\"?"},
    {"item id without quotes", "chapter_01/story.json", R"j(["flags.drank"])j",
     R"j(["inventory.items.includes(lamp)"])j",
     "nodes.well.choices[0].conditions[0]: term \"inventory.items.includes(lamp)\" is always true, even with \"!\": "
     "the item id must stand in single quotes, as in inventory.items.includes('rusty_key')"},
    {"leading space", "chapter_01/story.json", R"j("condition": "flags.drank")j", R"j("condition": " flags.drank")j",
     "nodes.well.description_segments[0].condition: the condition \" flags.drank\" starts with a space; a condition "
     "without \"&&\" or \"||\" is not trimmed, so it is always true; did you mean \"flags.drank\"?"},
    {"empty part", "chapter_01/story.json", R"j(["flags.drank"])j", R"j(["flags.drank ||"])j",
     "nodes.well.choices[0].conditions[0]: an empty part (between \"||\" signs or at an end) is always true, so the "
     "\"||\" group it stands in is always true"},
    {"double negation", "chapter_01/story.json", R"j(["flags.drank"])j", R"j(["!!flags.drank"])j",
     "nodes.well.choices[0].conditions[0]: term \"!!flags.drank\" is always true: only one \"!\" is read, and "
     "\"!flags.drank\" is no test the engine knows; did you mean \"flags.drank\"?"},
    // Misspelt keys, names and ids.
    {"misspelt conditions key", "chapter_01/story.json", R"j("conditions")j", R"j("conditons")j",
     "nodes.well.choices[0].conditons: unknown key \"conditons\" is ignored; did you mean \"conditions\"?"},
    {"unknown campaign key", "campaign.json", R"j("author")j", R"j("autor")j",
     "autor: unknown key \"autor\" is ignored; did you mean \"author\"?"},
    {"misspelt attribute", "chapter_01/story.json", R"j("strength")j", R"j("strenght")j",
     "nodes.well.choices[1].roll_details.attribute: \"strenght\" is no attribute, so every character adds 0 for it "
     "(attributes: strength, dexterity, constitution, intelligence, wisdom, charisma, or their first three letters); "
     "did you mean \"strength\"?"},
    {"misspelt skill", "chapter_01/story.json", R"j("athletics")j", R"j("athletic")j",
     "nodes.well.choices[1].roll_details.skill: no character has the skill \"athletic\", so every character adds 0 "
     "for it; did you mean \"athletics\"?"},
    {"node key differs from its id", "chapter_01/story.json", R"j("id": "hall")j", R"j("id": "great_hall")j",
     "nodes.hall.id: the node is stored under \"hall\" but its id is \"great_hall\": choices, the starting node and "
     "saved runs reach it as \"hall\" only"},
    {"DC out of reach", "chapter_01/story.json", R"j("dc": 12)j", R"j("dc": 99)j",
     "nodes.well.choices[1].roll_details.dc: DC 99 can never be made: the best total of any character is 20 + 1 = "
     "21, so the check always fails"},
    {"DC that cannot be missed", "chapter_01/story.json", R"j("dc": 12)j", R"j("dc": 2)j",
     "nodes.well.choices[1].roll_details.dc: DC 2 can never be missed: the lowest total of any character is 1 + 1 = "
     "2, so the check always succeeds"},
    {"item the campaign does not list", "chapter_01/story.json", R"j("key": "lamp")j", R"j("key": "lamps")j",
     "nodes.start.choices[0].actions[0].key: item \"lamps\" is not in the campaign's items (\"items\" of "
     "campaign.json); did you mean \"lamp\"?"},
    {"misspelt flag", "chapter_01/story.json", R"j(["flags.drank"])j", R"j(["flags.dranl"])j",
     "nodes.well.choices[0].conditions[0]: flag \"dranl\" is tested but no action sets it; did you mean \"drank\"?"},
    {"misspelt item", "chapter_01/story.json", R"j(["flags.drank"])j", R"j(["inventory.items.includes('lanp')"])j",
     "nodes.well.choices[0].conditions[0]: item \"lanp\" is required but no action gives it; did you mean "
     "\"lamp\"?"},
    {"misspelt node", "chapter_01/story.json", R"j("target_node": "hall")j", R"j("target_node": "hal")j",
     "nodes.well.choices[0].target_node: target node \"hal\" is not a node of the chapter; did you mean \"hall\"?"},
    {"misspelt asset name", "chapter_01/story.json", R"j("id": "hall",)j", R"j("id": "hall", "assets": {"locaton": "Hall"},)j",
     "nodes.hall.assets.locaton: asset \"locaton\" is never shown: the names with a meaning are location, name, "
     "illustration, background; did you mean \"location\"?"},
    {"trailing comma", "chapter_01/story.json", R"j("The end."})j", R"j("The end.",})j",
     "line 16, column 46: a comma before a closing brace \"}\": remove the comma after the last entry"},
};

// Both files are built anew from the constants for each row and written to a new folder, so a row
// never sees the change made by another.
TEST(CheckMistakes, EachMistakeGivesItsFindingWithPathAndHint) {
    for (const Mistake& m : kMistakes) {
        SCOPED_TRACE(m.name);
        TempDocuments documents;
        const QString folder = documents.path() + QStringLiteral("/trial");
        QString campaign = QString::fromUtf8(kCampaign);
        QString story = QString::fromUtf8(kStory);
        // A reference, so that the replacement lands in the string written to disk below. Any name
        // other than "campaign.json" selects the story, which means a mistyped file name in a row
        // looks for its text there.
        QString& changed = QString::fromUtf8(m.file) == QLatin1String("campaign.json") ? campaign : story;
        // Catches a row that no longer fits after an edit to kCampaign or kStory. Without it, the
        // replacement would silently change nothing and the failure would seem to lie in check. A
        // failed ASSERT leaves the test function, so the rows after it do not run.
        ASSERT_TRUE(changed.contains(QString::fromUtf8(m.from)));
        changed.replace(QString::fromUtf8(m.from), QString::fromUtf8(m.to));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/campaign.json"), campaign.toUtf8()));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/chapter_01/story.json"), story.toUtf8()));

        // The campaign is named by the relative path "trial", and the expected lines start with
        // that same name. With the full path of the temporary folder they could not be written
        // down in advance.
        const CliRun run = runCli({QStringLiteral("check"), QStringLiteral("trial")}, documents, documents.path());
        // Expected for each row, whichever of the two levels its finding has.
        EXPECT_EQ(run.exitCode, 1);
        // For the misspelt campaign key this gives "trial/campaign.json: autor: unknown key ...",
        // to which the level is added in front.
        const QString line = QStringLiteral("trial/") + QString::fromUtf8(m.file) + QStringLiteral(": ") +
                             QString::fromUtf8(m.line);
        // The line must match one whole line of output, but others may stand beside it: one
        // mistake can lead to further findings, and those are not checked here.
        EXPECT_TRUE(run.outLines().contains(QStringLiteral("warning: ") + line) ||
                    run.outLines().contains(QStringLiteral("error: ") + line))
            << run.out.toStdString();
    }
}

// The counterpart to the table: if the unchanged campaign already gave a finding, the exit code 1
// expected above would say nothing about the mistakes.
TEST(CheckMistakes, TheSoundCampaignGivesNoFinding) {
    TempDocuments documents;
    const QString folder = documents.path() + QStringLiteral("/trial");
    // Writes the constants as they are, under the same folder and file names as the broken
    // versions, so that the change made by a row is the only difference.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/campaign.json"), kCampaign));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/chapter_01/story.json"), kStory));
    const CliRun run = runCli({QStringLiteral("check"), QStringLiteral("trial")}, documents, documents.path());
    EXPECT_EQ(run.exitCode, 0);
    // The whole output is compared, so one additional line of any kind fails the test, even if the
    // exit code stays 0.
    EXPECT_EQ(run.out.toStdString(), "0 errors, 0 warnings\n");
}

} // namespace
} // namespace talevar::test
