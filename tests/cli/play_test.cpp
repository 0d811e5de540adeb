/*
 * Drives the play command with scripted choices or typed input and checks the printed states, the
 * errors and the character file left behind. In the JSON runs counted here the output holds one
 * state for the start and one for each choice taken, so two choices give three lines. Runs that
 * share a TempDocuments continue one another through the saved progress, which is how resuming,
 * restarting and completing are followed from run to run. A case that must begin fresh gets a
 * TempDocuments of its own.
 */
#include "cli/cli_runner.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// The same relative name serves on the command line and as the argument of cliFixture.
const QString kCrypt = QStringLiteral("play/crypt");

// Each choice becomes its own --choose pair, in the order given. With no choices the command reads
// standard input instead, so such a run must be given input that ends it, such as "q".
QStringList playArgs(const QStringList& choices, const QString& seed = QStringLiteral("3")) {
    QStringList args{QStringLiteral("play"), kCrypt, QStringLiteral("--json"), QStringLiteral("--seed"), seed};
    for (const QString& id : choices)
        args << QStringLiteral("--choose") << id;
    return args;
}

// Each output line must be a complete JSON document: Json::parse throws on anything else, so a
// stray line of text among the states fails the test.
std::vector<Json> jsonLines(const CliRun& run) {
    std::vector<Json> states;
    for (const QString& line : run.outLines())
        states.push_back(Json::parse(line.toStdString()));
    return states;
}

// The progress the application would resume: the saved character's record for the campaign.
Json savedProgress(const TempDocuments& documents, const char* characterFile = "iselle_marr.json",
                   const char* campaignKey = "crypt") {
    // The file is named after the character, as Iselle Marr is saved in iselle_marr.json. A
    // missing or empty file gives a null value instead of a parse error.
    const QByteArray bytes = readFile(documents.charactersDir() + QLatin1Char('/') + QString::fromUtf8(characterFile));
    if (bytes.isEmpty())
        return Json();
    // Indexing refers into a temporary document, but the value is copied into the result before
    // that document goes. A campaign without a record comes back as null.
    return Json::parse(bytes.toStdString())["campaign_progress"][campaignKey];
}

// Each expected line appears in the output after the one before it; a line starting with
// "Roll: " is a pattern (the dice differ).
void expectLinesInOrder(const CliRun& run, const QStringList& expectedInOrder) {
    const QStringList lines = run.outLines();
    qsizetype at = 0;
    for (const QString& expected : expectedInOrder) {
        // Both forms must match a whole line. Ordinary lines are escaped because they hold
        // characters such as "*", "|" and "(" that mean something else in a pattern.
        const QRegularExpression pattern(
            expected.startsWith(QStringLiteral("Roll: "))
                ? QRegularExpression::anchoredPattern(expected)
                : QRegularExpression::anchoredPattern(QRegularExpression::escape(expected)));
        const qsizetype found = lines.indexOf(pattern, at);
        // indexOf gives -1 when nothing matches, which is below any value of at.
        EXPECT_GE(found, at) << "missing or out of order: " << expected.toStdString() << "\n" << run.out.toStdString();
        // After a miss the position stays where it was, so the lines that follow are still looked
        // for and one missing line does not make the rest fail.
        if (found >= 0)
            at = found + 1;
    }
}

TEST(PlayCommand, ScriptedJsonRunPrintsOneStatePerStepAndSavesLikeTheApplication) {
    TempDocuments documents;
    const CliRun navigation = runCli(playArgs({QStringLiteral("enter"), QStringLiteral("restart_chapter")}), documents);
    ASSERT_EQ(navigation.exitCode, 0) << navigation.err.toStdString();
    // The whole output is compared with a stored file, so a change to any field of the state needs
    // that file updated too.
    EXPECT_EQ(navigation.out.toStdString(),
              readFile(cliFixture(QStringLiteral("play/navigate.expected.jsonl"))).toStdString());
    EXPECT_TRUE(navigation.err.isEmpty()) << navigation.err.toStdString();

    // The run before ended with restart_chapter, so this one resumes at the gate with no moves
    // counted. Its three choices alone account for the 3 moves expected below.
    const CliRun run =
        runCli(playArgs({QStringLiteral("enter"), QStringLiteral("leap"), QStringLiteral("take_key")}), documents);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Json progress = savedProgress(documents);
    EXPECT_EQ(progress["current_chapter"], "chapter_01");
    EXPECT_EQ(progress["current_node_id"], "ledge");
    // take_key counts as a move but stays on the ledge, so three moves add only two nodes to the
    // gate.
    EXPECT_EQ(progress["visited_node_ids"], Json::parse(R"(["gate","hall","ledge"])"));
    EXPECT_EQ(progress["moves"], 3);
    // The key comes after the item the character starts with, hence index 1.
    EXPECT_EQ(progress["inventory"][1]["id"], "crypt_key");
    EXPECT_EQ(Json::parse(readFile(documents.path() + QStringLiteral("/last_session.json")).toStdString()),
              Json::parse(R"({"last_character":"Iselle Marr","last_campaign_id":"crypt"})"));

    // The next start resumes where the run stopped, as the application would.
    const CliRun resumed = runCli(playArgs({}), documents, {}, "q\n");
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    const std::vector<Json> states = jsonLines(resumed);
    // Only the resumed state is printed; leaving with q adds none.
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["node"], "ledge");
    EXPECT_EQ(states[0]["moves"], 3);
}

// The expected fields describe the last state, after all the choices. hp is the current value; the
// maximum is 12 in both cases.
struct BranchCase {
    const char* name;
    QStringList choices;
    const char* node;
    bool success;
    int hp;
    const char* flags;
};

// "leap" has dc -100 and "climb" dc 100: no d20 roll changes the branch, whatever the seed.
TEST(PlayCommand, ForcedChecksTakeTheirBranchWhateverTheDice) {
    const BranchCase cases[] = {
        {"success",
         {QStringLiteral("enter"), QStringLiteral("leap")},
         "ledge",
         true,
         12,
         R"({"has_map":true,"crossed":true})"},
        {"failure", {QStringLiteral("enter"), QStringLiteral("climb")}, "pit", false, 10, R"({"has_map":true})"},
    };
    for (const BranchCase& c : cases) {
        // Several seeds give different rolls for the same choices, and each run gets fresh
        // documents so that it starts at the gate and does not resume the one before.
        for (const char* seed : {"1", "2", "3", "4", "5"}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + seed);
            TempDocuments documents;
            const CliRun run = runCli(playArgs(c.choices, QString::fromUtf8(seed)), documents);
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            const std::vector<Json> states = jsonLines(run);
            ASSERT_EQ(states.size(), 3u);
            const Json& last = states.back();
            EXPECT_EQ(last["node"], c.node);
            EXPECT_EQ(last["last_roll"]["success"], c.success);
            const Json& roll = last["last_roll"];
            // The total must be the sum of its printed parts. For "leap", whose attribute and
            // skill add 3 each, a natural 10 makes 16.
            EXPECT_EQ(roll["total"].get<int>(), roll["natural_roll"].get<int>() +
                                                    roll["attribute_modifier"].get<int>() +
                                                    roll["skill_bonus"].get<int>());
            // Printed as current and maximum. The failed climb costs 2 points, from 12 to 10, and
            // the leap costs none.
            EXPECT_EQ(last["hp"], Json::array({c.hp, 12}));
            EXPECT_EQ(last["flags"], Json::parse(c.flags));
            EXPECT_EQ(last["moves"], 2);
        }
    }
}

TEST(PlayCommand, RestartReturnsToTheStateTheRunBeganWith) {
    TempDocuments documents;
    const CliRun run = runCli(
        playArgs({QStringLiteral("enter"), QStringLiteral("climb"), QStringLiteral("restart_chapter")}), documents);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<Json> states = jsonLines(run);
    ASSERT_EQ(states.size(), 4u);
    // The damage is confirmed first, so that the full hit points after the restart show something
    // undone.
    EXPECT_EQ(states[2]["hp"], Json::array({10, 12}));
    const Json& restarted = states[3];
    EXPECT_EQ(restarted["node"], "gate");
    // The restart prints a state of its own but is not counted as a move.
    EXPECT_EQ(restarted["moves"], 0);
    EXPECT_EQ(restarted["hp"], Json::array({12, 12}));
    EXPECT_EQ(restarted["wealth"], 5);
    EXPECT_EQ(restarted["visited"], Json::array({"gate"}));
    // The last roll stays on show after a restart, as on the story screen.
    EXPECT_EQ(restarted["last_roll"], states[2]["last_roll"]);
    // The restart is saved as well, so a later run would resume at the gate and not in the pit.
    EXPECT_EQ(savedProgress(documents)["current_node_id"], "gate");
}

// Every run of play resumes the saved progress; a restart in a later run used to keep what the
// earlier run had earned, because the resumed state was taken for the chapter's start.
TEST(PlayCommand, RestartInALaterRunReturnsToTheChaptersStart) {
    TempDocuments documents;
    // documents is captured by reference, so each call continues from what the call before it
    // saved. Only one choice is taken per run, which forces the restart to rely on saved data.
    const auto play = [&documents](const char* choice) {
        return runCli({QStringLiteral("play"), QStringLiteral("play/relic"), QStringLiteral("--json"),
                       QStringLiteral("--choose"), QString::fromUtf8(choice)},
                      documents);
    };
    // Holds only the fields that a restart must bring back; expectAtStart does not look at others,
    // such as the choices.
    const Json start = Json::parse(
        R"({"node":"shrine","moves":0,"score":0,"wealth":2,"hp":[10,10],"energy":[4,4],"flags":{},)"
        R"("inventory":[{"id":"candle","name":"Candle","qty":1,"description":"","asset":""}],"visited":["shrine"]})");
    const auto expectAtStart = [&start](const Json& state) {
        // value() gives null for a missing key, so an absent field is reported by name instead of
        // ending the test with an exception.
        for (const auto& [key, value] : start.items())
            EXPECT_EQ(state.value(key, Json()), value) << key;
    };
    // Twice over: the second restart must find the same start as the first.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const CliRun taken = play("take_relic");
        ASSERT_EQ(taken.exitCode, 0) << taken.err.toStdString();
        const std::vector<Json> earned = jsonLines(taken);
        ASSERT_EQ(earned.size(), 2u);
        // In the first round this is the untouched start; in the second it is what the restart of
        // the first round saved, loaded again.
        expectAtStart(earned[0]);
        EXPECT_EQ(earned[1]["flags"], Json::parse(R"({"relic_taken":true})"));
        EXPECT_EQ(earned[1]["score"], 50);

        const CliRun restarted = play("restart_chapter");
        ASSERT_EQ(restarted.exitCode, 0) << restarted.err.toStdString();
        const std::vector<Json> states = jsonLines(restarted);
        ASSERT_EQ(states.size(), 2u);
        EXPECT_EQ(states[0]["node"], "altar");  // resumed where the first run stopped
        EXPECT_EQ(states[0]["score"], 50);
        expectAtStart(states[1]);
    }
    const Json progress = savedProgress(documents, "tamsin_reed.json", "relic");
    EXPECT_EQ(progress["current_node_id"], "shrine");
    EXPECT_EQ(progress["flags"], Json::object());
    // The saved record of the chapter's start still holds wealth 2 and no flags, although the
    // relic was taken twice. This is what lets a later run restart without keeping what an earlier
    // one earned.
    EXPECT_EQ(progress["chapter_start"],
              Json::parse(R"({"wealth":2,"current_hp":10,"current_energy":4,"inventory":[)"
                          R"({"id":"candle","name":"Candle","qty":1,"description":"","asset":""}],"flags":{}})"));
}

TEST(PlayCommand, NextChapterCarriesTheStateOverAndTheLastOneCompletesTheCampaign) {
    TempDocuments documents;
    const CliRun run =
        runCli(playArgs({QStringLiteral("enter"), QStringLiteral("leap"), QStringLiteral("next_chapter")}), documents);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<Json> states = jsonLines(run);
    ASSERT_EQ(states.size(), 4u);
    const Json& landing = states[3];
    EXPECT_EQ(landing["node"], "landing");
    // The visited list begins again with the new chapter, while wealth, moves and flags carry
    // over. The count of 3 is enter, leap and next_chapter itself.
    EXPECT_EQ(landing["visited"], Json::array({"landing"}));
    EXPECT_EQ(landing["wealth"], 8);
    EXPECT_EQ(landing["moves"], 3);
    EXPECT_EQ(landing["flags"], Json::parse(R"({"has_map":true,"crossed":true,"descended":true})"));
    // The new chapter is saved on arrival, which the next run needs to resume at the landing.
    EXPECT_EQ(savedProgress(documents)["current_chapter"], "chapter_02");

    // The same character goes on in chapter 2 and leaves the campaign from its last node.
    const CliRun finish = runCli(playArgs({QStringLiteral("wade"), QStringLiteral("next_chapter")}), documents);
    ASSERT_EQ(finish.exitCode, 0) << finish.err.toStdString();
    EXPECT_EQ(jsonLines(finish).front()["node"], "landing");
    const Json progress = savedProgress(documents);
    EXPECT_EQ(progress["is_completed"], true);
    // Completion is marked by the flag alone; the chapter stays at the last one and does not move
    // past it.
    EXPECT_EQ(progress["current_chapter"], "chapter_02");

    const CliRun after = runCli(playArgs({QStringLiteral("next_chapter"), QStringLiteral("wade")}), documents);
    EXPECT_EQ(after.exitCode, 1);
    // The error names the second choice, so next_chapter is still accepted on a completed campaign
    // and only the choice after it is refused. The notice about --restart comes before the error.
    EXPECT_EQ(after.err.toStdString(),
              "Iselle Marr has completed this campaign; give --restart to play it again from the start.\n"
              "error: the campaign is complete; choice \"wade\" was not taken\n");
}

// statesPrinted counts the start as well as the choices taken before the refusal. In the last case
// enter, leap and the first take_key are taken, so 4 states come out before the second take_key is
// refused.
struct RefusedCase {
    const char* name;
    QStringList choices;
    int statesPrinted;
    const char* error;
};

TEST(PlayCommand, LockedOrUnknownChoicesExitOneWithTheirReason) {
    const RefusedCase cases[] = {
        {"locked",
         {QStringLiteral("vault_door")},
         1,
         "error: choice \"vault_door\" at node \"gate\" is locked: Requires: crypt_key\n"},
        {"unknown",
         {QStringLiteral("enter"), QStringLiteral("fly")},
         2,
         "error: node \"hall\" has no choice \"fly\" (its choices: leap, climb, restart_chapter)\n"},
        {"locked after taking",
         {QStringLiteral("enter"), QStringLiteral("leap"), QStringLiteral("take_key"), QStringLiteral("take_key")},
         4,
         "error: choice \"take_key\" at node \"ledge\" is locked: Prerequisites not yet met\n"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments documents;
        // A refused choice ends the run, but the states before it have already been printed, and
        // each case gets fresh documents so that it begins at the gate.
        const CliRun run = runCli(playArgs(c.choices), documents);
        EXPECT_EQ(run.exitCode, 1);
        // Standard error is compared in full, so the message must be the only thing written there.
        EXPECT_EQ(run.err.toStdString(), c.error);
        EXPECT_EQ(run.outLines().size(), c.statesPrinted);
    }
}

TEST(PlayCommand, InteractiveGameShowsPlaceChoicesLocksAndDice) {
    TempDocuments documents;
    // At the gate 2 is the locked vault and 7 is out of range; both are answered with a message
    // and take no turn. The two 1s then enter the hall and leap, which is why the last status line
    // shows 2 moves.
    const CliRun run = runCli({QStringLiteral("play"), kCrypt, QStringLiteral("--seed"), QStringLiteral("3")},
                              documents, {}, "2\n7\n1\n1\nq\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList expectedInOrder = {
        QStringLiteral("*** Crypt of Ash - Chapter 1: The Descent ***"),
        QStringLiteral("== IRON GATE =="),
        QStringLiteral("HP 12/12 | Energy 4/6 | Wealth 5 | Score 50 | Moves 0"),
        QStringLiteral("  1. Slip through the gate"),
        QStringLiteral("  2. Open the sealed vault  (locked: Requires: crypt_key)"),
        QStringLiteral("That choice is locked: Requires: crypt_key"),
        QStringLiteral("Type a number from 1 to 2, i, m or q."),
        QStringLiteral("> Slip through the gate"),
        QStringLiteral("== HALL OF URNS =="),
        QStringLiteral("Urns line the walls. Your map marks a hidden niche."),
        QStringLiteral("  1. Leap the chasm  [Check: DEXTERITY (stealth) (DC -100)]"),
        QStringLiteral("> Leap the chasm"),
        QStringLiteral("Check: DEXTERITY (stealth) (DC -100)"),
        QStringLiteral("Roll: \\d+ \\(d20\\) \\+ 3 \\(Attr\\) \\+ 3 \\(Skill\\) = \\d+  SUCCESS! \\(Target >= -100\\)"),
        QStringLiteral("== LEDGE =="),
        QStringLiteral("HP 12/12 | Energy 4/6 | Wealth 8 | Score 100 | Moves 2"),
    };
    expectLinesInOrder(run, expectedInOrder);
    // Leaving with q saves the run where it stands.
    EXPECT_EQ(savedProgress(documents)["current_node_id"], "ledge");
}

TEST(PlayCommand, JsonTellsWhyAChoiceIsLockedAndWhichMilestonesAreReached) {
    TempDocuments documents;
    const CliRun run = runCli(playArgs({QStringLiteral("enter"), QStringLiteral("leap")}), documents);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const std::vector<Json> states = jsonLines(run);
    ASSERT_EQ(states.size(), 3u);
    // Index 1 is the vault, the second choice at the gate.
    EXPECT_EQ(states[0]["choices"][1]["locked_reason"], "Requires: crypt_key");
    // An open choice leaves the field out altogether instead of giving an empty reason.
    EXPECT_FALSE(states[0]["choices"][0].contains("locked_reason"));
    // With nothing reached yet the list is present and empty, so a reader need not test for a
    // missing field.
    EXPECT_EQ(states[1]["milestones"], Json::array());
    // The milestone is reached when the flag with its key turns true.
    EXPECT_EQ(states[2]["milestones"], Json::parse(R"([{"id":"crossed","title":"Cross the Chasm"}])"));
}

TEST(PlayCommand, TheTextPlayerShowsInventoryAndMilestonesOnRequest) {
    TempDocuments documents;
    // The inventory and the milestones are asked for at the gate, then the two 1s enter and leap,
    // and the milestones are asked for again. Asking does not use up a choice.
    const CliRun run = runCli({QStringLiteral("play"), kCrypt, QStringLiteral("--seed"), QStringLiteral("3")},
                              documents, {}, "i\nm\n1\n1\nm\nq\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList expectedInOrder = {
        QStringLiteral("Choose 1-2, i for the inventory, m for the milestones, or q to leave:"),
        QStringLiteral("Inventory:"),
        QStringLiteral("  Hooded Lantern"),
        QStringLiteral("Milestones:"),
        QStringLiteral("  [ ] Cross the Chasm"),
        QStringLiteral("> Leap the chasm"),
        QStringLiteral("Milestones:"),
        QStringLiteral("  [x] Cross the Chasm"),
    };
    // "Milestones:" is expected twice. This works because each search begins after the line
    // matched last, so the second one must come after the leap.
    expectLinesInOrder(run, expectedInOrder);
}

// A finished campaign reopened at its ending with no way back; --restart plays it again from
// the first chapter and keeps the character's other campaigns.
TEST(PlayCommand, RestartStartsTheCampaignAfreshAndKeepsOtherCampaigns) {
    TempDocuments documents;
    // Both chapters are played in one run here, from the gate to the end of the campaign.
    ASSERT_EQ(runCli(playArgs({QStringLiteral("enter"), QStringLiteral("leap"), QStringLiteral("next_chapter"),
                               QStringLiteral("wade"), QStringLiteral("next_chapter")}),
                     documents)
                  .exitCode,
              0);
    ASSERT_EQ(savedProgress(documents)["is_completed"], true);
    const QString file = documents.charactersDir() + QStringLiteral("/iselle_marr.json");
    Json saved = Json::parse(readFile(file).toStdString());
    // A record for another campaign is written into the character file by hand. It needs no
    // campaign behind it, since the test only asks whether it survives the restart.
    saved["campaign_progress"]["vault"] = Json::parse(R"({"current_node_id":"quay","moves":12})");
    ASSERT_TRUE(writeFile(file, QByteArray::fromStdString(saved.dump())));

    // --restart stands last on the command line yet takes effect before the first choice: the
    // first state is the gate with 0 moves.
    const CliRun again = runCli(playArgs({QStringLiteral("enter")}) << QStringLiteral("--restart"), documents);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    const std::vector<Json> states = jsonLines(again);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["node"], "gate");
    EXPECT_EQ(states[0]["moves"], 0);
    EXPECT_EQ(states[1]["node"], "hall");
    const Json progress = savedProgress(documents);
    EXPECT_EQ(progress["is_completed"], false);
    EXPECT_EQ(progress["current_chapter"], "chapter_01");
    // Only the one choice of the new run is counted; the moves of the finished run are gone.
    EXPECT_EQ(progress["moves"], 1);
    EXPECT_EQ(savedProgress(documents, "iselle_marr.json", "vault")["moves"], 12);
}

TEST(PlayCommand, InstalledCampaignsAreFoundBySlugOrId) {
    // crypt is the name of the installed folder. crypt-of-ash is not, so it can be matched only by
    // what the copied files say.
    for (const char* key : {"crypt", "crypt-of-ash"}) {
        SCOPED_TRACE(key);
        TempDocuments documents;
        const QString installed = documents.campaignsDir() + QStringLiteral("/crypt");
        // Creating the chapter folder also creates the campaign folder above it.
        ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/chapter_01")));
        // Only the first chapter is copied, which is enough because "enter" leads from the gate to
        // the hall within it.
        for (const char* file : {"campaign.json", "character.json", "chapter_01/story.json"}) {
            const QString name = QString::fromUtf8(file);
            ASSERT_TRUE(
                writeFile(installed + QLatin1Char('/') + name, readFile(cliFixture(kCrypt + QLatin1Char('/') + name))));
        }
        const CliRun run = runCli({QStringLiteral("play"), QString::fromUtf8(key), QStringLiteral("--json"),
                                   QStringLiteral("--choose"), QStringLiteral("enter")},
                                  documents);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(jsonLines(run).back()["node"], "hall");
    }
}

} // namespace
} // namespace talevar::test
