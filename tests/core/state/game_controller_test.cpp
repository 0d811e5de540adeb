/*
 * Plays campaigns through a real GameController over a temporary documents folder and compares the
 * published GameState, the character file on disk and the signals sent. The fixture's storage
 * services are shared by the controllers a test creates, so a second controller stands for the
 * application opened again. Step saves are written in the background, which is why the helpers
 * that read the character file wait for them first. Dice come either from a queue of fixed draws
 * or from the run's own seeded generator, and the clock stands still. Later fixtures build on the
 * first one to compare whole player states, record signal order and repeat runs of rolls.
 */
#include "core/engine/engine_errors.h"
#include "core/engine/engine_test_support.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/game_controller.h"
#include "core/util/clock.h"
#include "core/util/log.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QFileInfo>
#include <QUuid>
#include <gtest/gtest.h>

#include <limits>

using namespace talevar;

namespace {

// Gives each test its own documents folder, storage services and list of controllers. GoogleTest
// builds a new fixture object per test, so files and saved sessions do not pass from one test to
// the next.
class GameControllerTest : public ::testing::Test {
protected:
    // The fixed time lets tests compare timestamps literally: this one is stored as
    // 2026-03-04T05:06:07.089.
    GameControllerTest() {
        setClockForTesting([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)); });
    }
    // The clock is set process-wide, outside the fixture object, so it has to be cleared here or
    // it would carry over into later tests.
    ~GameControllerTest() override { setClockForTesting({}); }

    // Builds a controller whose checks roll the given numbers in order. Each call replaces
    // m_draws, so numbers left over from an earlier controller are not handed to the new one.
    // Tests without checks pass nothing.
    std::unique_ptr<GameController> makeController(std::vector<std::uint64_t> draws = {}) {
        m_draws = test::QueuedDraws(std::move(draws));
        auto controller = std::make_unique<GameController>(campaigns, characters, m_draws.factory());
        // Registered so that waitForSaves() covers this controller too; the caller remains its
        // owner.
        m_controllers.append(controller.get());
        return controller;
    }

    // Step saves are written in the background; reading the files waits for them.
    void waitForSaves() const {
        // A QPointer turns null once its controller is destroyed, and such entries are skipped.
        // Tests that read the file after closing a controller therefore rely on its destruction
        // having finished the pending saves.
        for (const QPointer<GameController>& c : m_controllers)
            if (c)
                c->waitForSaves();
    }

    // Loads the campaigns anew on each call, so a campaign that a test has just written to disk is
    // found. Write the files first, then call this.
    CampaignManifest campaign(const QString& key) const {
        for (const CampaignManifest& c : campaigns->loadAllInstalledCampaigns())
            if (c.campaignKey() == key)
                return c;
        // GoogleTest's ASSERT macros return without a value and cannot be used in a function with
        // a result. ADD_FAILURE marks the test as failed and lets an empty manifest be returned.
        ADD_FAILURE() << "no campaign " << key.toStdString();
        return {};
    }

    // The character most tests play. Strength 14 gives +2 and athletics adds 3, so a strength
    // check with athletics totals the d20 plus 5. It carries neither an id nor progress, so a
    // start with it begins a new run even when a file of the same name already exists.
    static Protagonist hero(const QString& name = QStringLiteral("Kael Dawn")) {
        Protagonist p;
        p.name = name;
        p.health = {12, 20};
        p.attributes.strength = 14;  // +2
        p.skills.athletics = 3;
        return p;
    }

    // Finds a choice of the current node by id, looking in allCurrentChoices and not just in
    // availableChoices. It returns a copy, so the choice stays valid while makeChoice() replaces
    // the state it came from.
    static Choice choice(const GameController& c, const QString& id) {
        for (const Choice& ch : c.state().allCurrentChoices)
            if (ch.id == id)
                return ch;
        ADD_FAILURE() << "no choice " << id.toStdString() << " at " << c.state().currentNodeId.toStdString();
        return {};
    }

    // The character file as stored on disk.
    Protagonist saved(const QString& name = QStringLiteral("Kael Dawn")) const {
        // Without the wait, this could read the file as it was before the latest step.
        waitForSaves();
        const QString path = docs.charactersDir() + "/" + CharacterStorageService::baseName(name) + ".json";
        return Protagonist::fromJson(json::parse(test::readFile(path)));
    }
    // The saved progress record of a character for a campaign key.
    std::optional<CampaignProgressRecord> savedRecord(const QString& key,
                                                      const QString& name = QStringLiteral("Kael Dawn")) const {
        const Protagonist p = saved(name);
        // The pointer leads into the local p, so the record is copied into the optional before p
        // goes away.
        const CampaignProgressRecord* r = p.campaignProgress.find(key);
        return r ? std::optional<CampaignProgressRecord>(*r) : std::nullopt;
    }
    // Returns the file's raw bytes. That shows whether a failed step touched the file at all, and
    // lets a test put an earlier save back later.
    QByteArray savedBytes(const QString& name = QStringLiteral("Kael Dawn")) const {
        waitForSaves();
        return test::readFile(docs.charactersDir() + "/" + CharacterStorageService::baseName(name) + ".json");
    }

    // Declared before the storage services, so the folder exists when they are constructed and is
    // removed after they are gone.
    test::TempDocuments docs;
    AssetBundlePtr bundle = std::make_shared<FolderAssetBundle>(test::fixturePath("controller"));
    std::shared_ptr<CampaignStorageService> campaigns = std::make_shared<CampaignStorageService>(bundle);
    std::shared_ptr<CharacterStorageService> characters = std::make_shared<CharacterStorageService>(bundle);
    test::QueuedDraws m_draws;
    // Holds QPointers rather than plain pointers because tests destroy controllers in the middle
    // of a test.
    QList<QPointer<GameController>> m_controllers;
};

// Tries the same campaign twice: bundled, where the start throws, and then copied into the
// documents folder, where chapter.json is accepted. The second half also shows what a first run
// looks like when a campaign has no default character.
TEST_F(GameControllerTest, FirstRunWithoutDefaultCharacterStartsEmptyAndSaves) {
    auto controller = makeController();
    const CampaignManifest loose = campaign("loose");
    // The bundled "loose" campaign ships only chapter.json, which shipped campaigns never read.
    EXPECT_THROW(controller->startCampaignWithCharacter(loose, loose.chapters[0], hero()), ContentError);
    // The start threw before the game was entered, so the state must not claim a running game.
    EXPECT_FALSE(controller->state().isInGame);

    // The same campaign on disk starts from chapter.json; it has no default character.
    const QString folder = docs.campaignsDir() + "/loose";
    ASSERT_TRUE(test::writeFile(folder + "/campaign.json", test::readFile(test::fixturePath("controller/assets/campaigns/loose/campaign.json"))));
    ASSERT_TRUE(test::writeFile(folder + "/part_a/chapter.json",
                                test::readFile(test::fixturePath("controller/assets/campaigns/loose/part_a/chapter.json"))));
    // Looked up again because the copy on disk now answers to this key; the earlier manifest still
    // describes the bundled one.
    const CampaignManifest onDisk = campaign("loose");
    ASSERT_FALSE(onDisk.isBundled);
    ASSERT_TRUE(controller->startCampaignWithCharacter(onDisk, onDisk.chapters[0], hero()));

    const GameState& s = controller->state();
    EXPECT_TRUE(s.isInGame);
    EXPECT_EQ(s.currentNodeId, "x");
    EXPECT_EQ(s.resolvedDescription, "only chapter.json");
    // With no default character there is no kit to take over: wealth is 0 and the inventory empty,
    // while the 12 hit points come from hero().
    EXPECT_EQ(s.playerState->wealth, 0);
    EXPECT_TRUE(s.playerState->inventory.isEmpty());
    EXPECT_EQ(s.playerState->protagonist.health.current, 12);
    EXPECT_EQ(s.moves, 0);
    EXPECT_EQ(s.score, 0);

    // Starting already writes a record, before a single choice has been made.
    const auto record = savedRecord("loose");
    ASSERT_TRUE(record.has_value());
    EXPECT_FALSE(record->isCompleted);
    EXPECT_EQ(record->currentChapter, "part_a");
    EXPECT_EQ(record->visitedNodeIds, QStringList({"x"}));
    EXPECT_EQ(record->lastPlayed.value_or(""), "2026-03-04T05:06:07.089");
    // The session entry is stored along with the record; autoResumeLastSession() needs it to know
    // what to reopen.
    const auto last = characters->getLastSession();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->lastCharacter, "Kael Dawn");
    EXPECT_EQ(last->lastCampaignId, "loose");
}

// On a first run the campaign's default character supplies wealth, items and flags, while the hit
// points stay those of the character being played.
TEST_F(GameControllerTest, FirstRunTakesStartingProgressOfTheDefaultCharacter) {
    auto controller = makeController();
    const CampaignManifest crypt = campaign("crypt");
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
    const GameState& s = controller->state();
    EXPECT_EQ(s.playerState->wealth, 7);
    ASSERT_EQ(s.playerState->inventory.size(), 1);
    EXPECT_EQ(s.playerState->inventory[0].id, "lantern");
    EXPECT_EQ(s.score, 50);  // lit
    EXPECT_EQ(s.playerState->protagonist.health.current, 12);  // the protagonist's, not the default's
    EXPECT_EQ(s.currentRoomName, "Entrance");
    EXPECT_EQ(s.illustrationAsset, "assets/campaigns/crypt/chapter_01/entrance.jpg");
    EXPECT_EQ(s.availableChoices.size(), 3);
}

// Hands over a record built by hand instead of one written by an earlier run, to reach a case that
// is hard to play into: a resumed position with 0 hit points.
TEST_F(GameControllerTest, ResumesSavedRecordAndReplacesZeroHitPoints) {
    auto controller = makeController();
    const CampaignManifest crypt = campaign("crypt");
    Protagonist p = hero();
    CampaignProgressRecord r;
    r.currentChapter = "chapter_01";
    r.currentNodeId = "hall";
    r.visitedNodeIds = {"entrance", "hall"};
    r.moves = 4;
    // A stored 0 must not leave the character dead on resuming; the character's own 12 is used
    // instead.
    r.currentHp = 0;
    // Differs from the default character's 7 coins, so the check below shows that a saved record
    // wins over the starting kit.
    r.wealth = 3;
    r.flags.insert("found_door", true);
    p.campaignProgress.insert("crypt", r);
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], p));

    const GameState& s = controller->state();
    EXPECT_EQ(s.currentNodeId, "hall");
    EXPECT_EQ(s.visitedNodeIds, QStringList({"entrance", "hall"}));
    EXPECT_EQ(s.moves, 4);
    EXPECT_EQ(s.playerState->protagonist.health.current, 12);
    EXPECT_EQ(s.playerState->wealth, 3);
    EXPECT_EQ(s.currentRoomName, "Great Hall");
    // The background (trailing blanks trimmed); names starting with default_ live at the campaign root.
    EXPECT_EQ(s.illustrationAsset, "assets/campaigns/crypt/default_hall.jpg");
}

// The first controller plays one step and closes; the second picks up from the character file and
// then restarts. Both the published state and the saved record are compared, since the two could
// drift apart.
TEST_F(GameControllerTest, StepsAndRestartsAreSavedAndAFreshControllerResumesThem) {
    const CampaignManifest crypt = campaign("crypt");
    {
        auto controller = makeController();
        ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
        EXPECT_FALSE(controller->makeChoice(choice(*controller, "to_hall")).has_value());
        EXPECT_EQ(controller->state().moves, 1);
        EXPECT_EQ(controller->state().score, 100);  // lit + found_door
        const auto r = savedRecord("crypt");
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->currentNodeId, "hall");
        EXPECT_EQ(r->moves, 1);
        EXPECT_EQ(r->score, 100);
        // The published snapshot carries the record too (the character sheet shows it).
        EXPECT_EQ(controller->state().playerState->protagonist.campaignProgress.find("crypt")->moves, 1);
    }
    {
        auto controller = makeController();
        // Reads the character back through the storage service, as a library of characters would,
        // instead of reusing the object from the first block.
        const QList<Protagonist> all = characters->loadAllCharacters();
        const auto it = std::find_if(all.begin(), all.end(), [](const Protagonist& p) { return p.name == "Kael Dawn"; });
        ASSERT_NE(it, all.end());
        ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], *it));
        EXPECT_EQ(controller->state().currentNodeId, "hall");
        EXPECT_EQ(controller->state().moves, 1);
        EXPECT_EQ(controller->state().score, 100);

        // A restart sets the move count back to 0 instead of counting itself as a move, and it is
        // saved like any other step.
        controller->makeChoice(choice(*controller, "restart_chapter"));
        EXPECT_EQ(controller->state().moves, 0);
        EXPECT_EQ(controller->state().currentNodeId, "entrance");
        EXPECT_EQ(savedRecord("crypt").value().currentNodeId, "entrance");
    }
}

TEST_F(GameControllerTest, ChecksKeepTheirOutcomeAcrossLaterNavigation) {
    const CampaignManifest crypt = campaign("crypt");
    // A total equal to the difficulty is enough: 10 + 5 = 15 succeeds and leads to the hall at 12
    // hit points. 9 + 5 = 14 fails, leads to the pit and costs 1 point, leaving 11.
    struct Case {
        std::uint64_t d20;
        bool success;
        const char* node;
        int hp;
    } cases[] = {{10, true, "hall", 12}, {9, false, "pit", 11}};  // +2 STR +3 athletics vs DC 15; damage 3 - AC 10/5 = 1
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d20);
        auto controller = makeController({c.d20});
        // hero() has no progress, so the second case begins at the entrance although the first one
        // left a saved record under the same name.
        ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
        // The roll is published once, whole: no snapshot in between says it is rolling.
        int publications = 0;
        bool sawRolling = false;
        // Connected after the start, so the count covers the roll alone.
        QObject::connect(controller.get(), &GameController::stateChanged, [&] {
            ++publications;
            sawRolling = sawRolling || controller->state().isRolling;
        });
        const auto outcome = controller->makeChoice(choice(*controller, "force"));
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(publications, 1);
        EXPECT_FALSE(sawRolling);
        EXPECT_FALSE(controller->state().isRolling);
        EXPECT_EQ(outcome->total, static_cast<int>(c.d20) + 5);
        EXPECT_EQ(outcome->success, c.success);
        EXPECT_EQ(controller->state().currentNodeId, c.node);
        EXPECT_EQ(controller->state().playerState->protagonist.health.current, c.hp);
        EXPECT_EQ(savedRecord("crypt").value().currentNodeId, c.node);

        // The hall is left through "back" and the pit through "climb". Neither rolls, so the
        // outcome seen afterwards must be the one kept from the check.
        const QString onward = c.success ? "back" : "climb";
        controller->makeChoice(choice(*controller, onward));
        ASSERT_TRUE(controller->state().lastRollOutcome.has_value());
        EXPECT_EQ(*controller->state().lastRollOutcome, *outcome);
    }
}

// The "broken" choice adds 2 coins and then throws. The test pins down what such a half-done step
// leaves behind: nothing on disk and the same node, yet a counted move and the coins.
TEST_F(GameControllerTest, ContentErrorInAChoiceCountsTheMoveButSavesNothing) {
    auto controller = makeController();
    const CampaignManifest crypt = campaign("crypt");
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
    const QByteArray before = savedBytes();
    EXPECT_THROW(controller->makeChoice(choice(*controller, "broken")), ContentError);
    EXPECT_EQ(savedBytes(), before);
    EXPECT_EQ(controller->state().currentNodeId, "entrance");
    controller->makeChoice(choice(*controller, "to_hall"));
    // The failed choice counted as one move and "to_hall" is the second. The 9 coins below are the
    // 7 of the start plus the 2 added before the error.
    EXPECT_EQ(controller->state().moves, 2);
    EXPECT_EQ(controller->state().playerState->wealth, 9);  // the failed choice's own action stayed applied
}

// The story is readable, but its starting node does not exist. The controller has already entered
// the game and written a record by the time the node is looked up, so the error leaves isInGame
// true.
TEST_F(GameControllerTest, MissingStartNodeFailsAfterEnteringTheGame) {
    const QString folder = docs.campaignsDir() + "/lost";
    ASSERT_TRUE(test::writeFile(folder + "/campaign.json", R"({"slug":"lost","chapters":[{"id":"c"}]})"));
    ASSERT_TRUE(test::writeFile(folder + "/c/story.json", R"({"starting_node":"nowhere","nodes":{"a":{}}})"));
    auto controller = makeController();
    const CampaignManifest lost = campaign("lost");
    // Written as try and catch because EXPECT_THROW checks the type of an exception but not its
    // message.
    try {
        controller->startCampaignWithCharacter(lost, lost.chapters[0], hero());
        ADD_FAILURE() << "expected a StateError";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "StoryNode nowhere not found inside story campaign.");
    }
    EXPECT_TRUE(controller->state().isInGame);
    // Leaving after the failed start keeps the record written when the run began.
    const auto before = savedRecord("lost");
    // Leaving must not overwrite the record with something taken from the run that never reached a
    // node.
    controller->exitToMenu();
    EXPECT_FALSE(controller->state().isInGame);
    EXPECT_EQ(savedRecord("lost"), before);
}

// Separates two failures: a chapter without a story file makes the start return false with one log
// line, while a story file that is not valid JSON throws.
TEST_F(GameControllerTest, EmptyOrMissingStoryLogsAndChangesNothing) {
    const QString folder = docs.campaignsDir() + "/bare";
    ASSERT_TRUE(test::writeFile(folder + "/campaign.json", R"({"slug":"bare","chapters":[{"id":"c","title":"Lost Pages"}]})"));
    auto controller = makeController();
    const CampaignManifest bare = campaign("bare");
    // Created right before the start, so the exact comparison of log lines is not disturbed by
    // messages from loading the campaign.
    LogCapture log;
    EXPECT_FALSE(controller->startCampaignWithCharacter(bare, bare.chapters[0], hero()));
    EXPECT_EQ(log.lines(), QStringList({"[GameController] Could not find story content for chapter Lost Pages"}));
    EXPECT_FALSE(controller->state().isInGame);
    EXPECT_TRUE(QFileInfo::exists(docs.charactersDir() + "/kael_dawn.json"));  // the character is saved first

    // The same chapter now has a file, but one that cannot be parsed. That counts as a format
    // error, not as missing content.
    ASSERT_TRUE(test::writeFile(folder + "/c/story.json", "{ not json"));
    EXPECT_THROW(controller->startCampaignWithCharacter(bare, bare.chapters[0], hero()), FormatError);
}

// Either flag is enough to complete a record. The flag is already in the progress handed over, and
// the save made at the start is the one that marks it.
TEST_F(GameControllerTest, CompletionFlagsMarkTheSavedRecordCompleted) {
    const CampaignManifest crypt = campaign("crypt");
    for (const char* flag : {"completed", "escaped_vault"}) {
        SCOPED_TRACE(flag);
        auto controller = makeController();
        // A different name per flag gives each case its own character file, so the second cannot
        // pass on what the first one saved.
        Protagonist p = hero(QStringLiteral("Runner ") + flag);
        CampaignProgressRecord r;
        r.flags.insert(flag, true);
        p.campaignProgress.insert("crypt", r);
        ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], p));
        EXPECT_TRUE(savedRecord("crypt", p.name).value().isCompleted);
    }
}

TEST_F(GameControllerTest, AutoResumeStartsTheRecordedCampaignAndCharacter) {
    auto controller = makeController();
    // No session has been recorded in this documents folder yet, so there is nothing to resume;
    // that is a plain false and not an error.
    EXPECT_FALSE(controller->autoResumeLastSession());
    EXPECT_FALSE(controller->state().isInGame);

    const CampaignManifest crypt = campaign("crypt");
    {
        auto first = makeController();
        ASSERT_TRUE(first->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
        first->makeChoice(choice(*first, "to_hall"));
        first->exitToMenu();
        EXPECT_FALSE(first->state().isInGame);
    }
    // This controller was created before the session existed, so it has to read the recorded
    // session at the time of the call, not at construction.
    ASSERT_TRUE(controller->autoResumeLastSession());
    EXPECT_TRUE(controller->state().isInGame);
    EXPECT_EQ(controller->state().activeCampaign->slug, "crypt");
    EXPECT_EQ(controller->state().playerState->protagonist.name, "Kael Dawn");
    EXPECT_EQ(controller->state().currentNodeId, "hall");
}

// Starts a second character without leaving the first run. Node, moves and visited nodes must
// begin anew, and so must the stored chapter start that a restart returns to.
TEST_F(GameControllerTest, LaterStartReplacesTheEarlierRunCompletely) {
    auto controller = makeController();
    const CampaignManifest crypt = campaign("crypt");
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
    controller->makeChoice(choice(*controller, "to_hall"));
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero(QStringLiteral("Ila"))));
    const GameState& s = controller->state();
    EXPECT_EQ(s.playerState->protagonist.name, "Ila");
    EXPECT_EQ(s.currentNodeId, "entrance");
    EXPECT_EQ(s.moves, 0);
    EXPECT_EQ(s.visitedNodeIds, QStringList({"entrance"}));
    // A restart now begins from Ila's start, not from the earlier run's.
    controller->makeChoice(choice(*controller, "to_hall"));
    controller->makeChoice(choice(*controller, "restart_chapter"));
    EXPECT_EQ(controller->state().playerState->protagonist.name, "Ila");
    EXPECT_EQ(controller->state().currentNodeId, "entrance");
}

// Chapter changes.

TEST_F(GameControllerTest, NextChapterCarriesStateIntoChapterTwoAndSavesIt) {
    auto controller = makeController();
    const CampaignManifest crypt = campaign("crypt");
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
    controller->makeChoice(choice(*controller, "to_hall"));
    controller->makeChoice(choice(*controller, "next_chapter"));

    const GameState& s = controller->state();
    EXPECT_TRUE(s.isInGame);
    EXPECT_EQ(s.activeChapter->path, "chapter_02");
    EXPECT_EQ(s.story->title, "Depths");
    EXPECT_EQ(s.currentNodeId, "landing");
    EXPECT_EQ(s.visitedNodeIds, QStringList({"landing"}));
    // One move for "to_hall" and one for "next_chapter": the count runs on across chapters.
    EXPECT_EQ(s.moves, 2);
    EXPECT_EQ(s.playerState->wealth, 12);
    EXPECT_TRUE(s.playerState->flags.value("found_door"));
    EXPECT_EQ(s.playerState->inventory.size(), 1);

    const auto r = savedRecord("crypt");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->currentChapter, "chapter_02");
    EXPECT_EQ(r->currentNodeId, "landing");
    EXPECT_EQ(r->moves, 2);
    EXPECT_FALSE(r->isCompleted);

    // A restart in chapter two goes back to the state chapter two began with.
    controller->makeChoice(choice(*controller, "deeper"));
    // "deeper" adds a second item, which the restart further down has to take away again.
    EXPECT_EQ(controller->state().playerState->inventory.size(), 2);
    controller->makeChoice(choice(*controller, "up"));
    // "again" is chapter two's restart choice. It goes back to the start of chapter two, not to
    // that of the campaign.
    controller->makeChoice(choice(*controller, "again"));
    EXPECT_EQ(controller->state().activeChapter->path, "chapter_02");
    EXPECT_EQ(controller->state().currentNodeId, "landing");
    EXPECT_EQ(controller->state().playerState->inventory.size(), 1);
    EXPECT_EQ(controller->state().playerState->wealth, 12);
}

// The caller hands in the first chapter, but the chapter named in the saved record takes
// precedence.
TEST_F(GameControllerTest, SavedChapterTwoResumesFromTheLibrarysFirstChapter) {
    const CampaignManifest crypt = campaign("crypt");
    {
        auto controller = makeController();
        ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
        controller->makeChoice(choice(*controller, "to_hall"));
        controller->makeChoice(choice(*controller, "next_chapter"));
        controller->makeChoice(choice(*controller, "deeper"));
    }
    auto controller = makeController();
    // The first controller is gone by now, so saved() has nothing to wait for and reads what its
    // closing left on disk.
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], saved()));
    EXPECT_EQ(controller->state().activeChapter->path, "chapter_02");
    EXPECT_EQ(controller->state().story->title, "Depths");
    EXPECT_EQ(controller->state().currentNodeId, "bottom");
    // "to_hall", "next_chapter" and "deeper" make three moves.
    EXPECT_EQ(controller->state().moves, 3);
}

// With no chapter to follow, "next_chapter" marks the record completed and leaves the game. The
// player state stays published, so the finished record can still be shown.
TEST_F(GameControllerTest, NextChapterInTheLastChapterCompletesTheCampaign) {
    auto controller = makeController();
    const CampaignManifest crypt = campaign("crypt");
    Protagonist p = hero();
    CampaignProgressRecord r;
    r.currentChapter = "chapter_02";
    r.currentNodeId = "landing";
    r.visitedNodeIds = {"landing"};
    p.campaignProgress.insert("crypt", r);
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], p));
    controller->makeChoice(choice(*controller, "next_chapter"));

    EXPECT_FALSE(controller->state().isInGame);
    const auto done = savedRecord("crypt");
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(done->isCompleted);
    // The record began with 0 moves, so the final "next_chapter" counts as one like any other
    // choice.
    EXPECT_EQ(done->moves, 1);
    EXPECT_TRUE(controller->state().playerState->protagonist.campaignProgress.find("crypt")->isCompleted);
}

TEST_F(GameControllerTest, RecordNamingAMissingChapterStartsTheHandedChapter) {
    auto controller = makeController();
    const CampaignManifest crypt = campaign("crypt");
    Protagonist p = hero();
    CampaignProgressRecord r;
    r.currentChapter = "chapter_09";
    p.campaignProgress.insert("crypt", r);
    // Hands over the second chapter on purpose: had the first been given, falling back to the
    // handed chapter could not be told from falling back to the campaign's first.
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[1], p));
    EXPECT_EQ(controller->state().activeChapter->path, "chapter_02");
    EXPECT_EQ(controller->state().currentNodeId, "landing");
}

// Restarts after the application was closed and reopened. Each controller below stands for one
// run of the application over the same documents folder.

class RestartAfterResumeTest : public GameControllerTest {
protected:
    // The ember campaign, installed on disk like a store campaign.
    CampaignManifest ember() {
        // Writing the files under the documents folder makes this an installed campaign rather
        // than a bundled one. Call it before anything that looks ember up; autoResumeLastSession()
        // needs the files there too.
        const QString folder = docs.campaignsDir() + "/ember";
        for (const char* file : {"campaign.json", "character.json", "chapter_01/story.json", "chapter_02/story.json"})
            EXPECT_TRUE(test::writeFile(folder + "/" + file,
                                        test::readFile(test::fixturePath(QStringLiteral("restart/ember/") + file))));
        return campaign("ember");
    }

    // hero() with 5 of 6 energy, so that energy spent by a choice, and given back by a restart,
    // shows in the comparison.
    static Protagonist traveller() {
        Protagonist p = hero();
        p.energy = {5, 6};
        return p;
    }

    // The player values a run shows, for comparing whole states at once.
    struct Shown {
        QString node;
        QStringList visited;
        int moves = 0;
        int score = 0;
        qint64 wealth = 0;
        int hp = 0;
        int energy = 0;
        QStringList items;
        QStringList flagsSet;
        // The defaulted comparison covers every field, so a field added to Shown takes part
        // without further work.
        bool operator==(const Shown&) const = default;
        // GoogleTest picks this up when a comparison fails and prints readable values instead of
        // the object's raw bytes.
        friend void PrintTo(const Shown& s, std::ostream* os) {
            *os << s.node.toStdString() << " visited [" << s.visited.join(',').toStdString() << "] moves " << s.moves
                << " score " << s.score << " wealth " << s.wealth << " hp " << s.hp << " energy " << s.energy
                << " items [" << s.items.join(',').toStdString() << "] flags [" << s.flagsSet.join(',').toStdString()
                << "]";
        }
    };
    // Condenses the published state into one comparable value. It dereferences playerState, so a
    // run must have been started first.
    static Shown shown(const GameController& c) {
        const GameState& s = c.state();
        const PlayerState& p = *s.playerState;
        QStringList set;
        // Flags that are false are left out. The rest keep the container's order, which is not by
        // name: lamp_lit comes before found_cache, and the expected lists depend on that.
        for (const auto& [flag, value] : p.flags)
            if (value)
                set.append(flag);
        return {s.currentNodeId, s.visitedNodeIds, s.moves, s.score, p.wealth,
                p.protagonist.health.current, p.protagonist.energy.current, p.itemIds(), set};
    }

    // Ember's first chapter as it begins: the default character's kit, the traveller's own points.
    const Shown roadStart{"camp", {"camp"}, 0, 50, 4, 12, 5, {"tinder"}, {"lamp_lit"}};
    // After "forage": a flag, 15 coins and a rope; 2 energy spent; 5 damage less 2 for armour.
    const Shown foraged{"ridge", {"camp", "ridge"}, 1, 100, 19, 9, 3, {"tinder", "rope"}, {"lamp_lit", "found_cache"}};
};

// Guards against a resumed state being taken for the chapter's start. If it were, a restart after
// resuming would keep the 19 coins, and "forage" would raise them to 34 and further in each round.
// The start must therefore travel with the saved record.
TEST_F(RestartAfterResumeTest, RestartReturnsToTheChaptersStartAfterAnyNumberOfResumes) {
    const CampaignManifest road = ember();
    {
        auto first = makeController();
        ASSERT_TRUE(first->startCampaignWithCharacter(road, road.chapters[0], traveller()));
        EXPECT_EQ(shown(*first), roadStart);
        first->makeChoice(choice(*first, "forage"));
        // From the start values: 4 + 15 = 19 coins, 12 − 3 = 9 hit points and 5 − 2 = 3 energy.
        EXPECT_EQ(shown(*first), foraged);
    }
    // Resume, restart, earn again, close: every round restarts from the same start.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        auto controller = makeController();
        // saved() reads the character as the previous round left it, so the rounds build on each
        // other and their order matters.
        ASSERT_TRUE(controller->startCampaignWithCharacter(road, road.chapters[0], saved()));
        EXPECT_EQ(shown(*controller), foraged);
        controller->makeChoice(choice(*controller, "restart_chapter"));
        EXPECT_EQ(shown(*controller), roadStart);
        // The flag must be gone from disk as well, or the next resume would bring it back.
        EXPECT_FALSE(savedRecord("ember").value().flags.value("found_cache", false));
        controller->makeChoice(choice(*controller, "forage"));
        EXPECT_EQ(shown(*controller), foraged);
    }
    // Closed straight after a restart: the next run resumes at the start and restarts to it.
    {
        // Here the last save before closing is the restart itself, so the resumed position and the
        // chapter's start coincide.
        auto controller = makeController();
        ASSERT_TRUE(controller->startCampaignWithCharacter(road, road.chapters[0], saved()));
        controller->makeChoice(choice(*controller, "restart_chapter"));
    }
    auto controller = makeController();
    ASSERT_TRUE(controller->startCampaignWithCharacter(road, road.chapters[0], saved()));
    EXPECT_EQ(shown(*controller), roadStart);
    // Moves away from the start first, so that the restart after it has something to undo.
    controller->makeChoice(choice(*controller, "forage"));
    controller->makeChoice(choice(*controller, "restart_chapter"));
    EXPECT_EQ(shown(*controller), roadStart);
}

// The application resumes by itself at start-up; a reader who died there restarts the chapter.
TEST_F(RestartAfterResumeTest, DeathThenReopeningThenRestartGivesBackTheStartsScoreAndHealth) {
    const CampaignManifest road = ember();
    {
        auto first = makeController();
        ASSERT_TRUE(first->startCampaignWithCharacter(road, road.chapters[0], traveller()));
        first->makeChoice(choice(*first, "forage"));
        first->makeChoice(choice(*first, "jump"));
        EXPECT_EQ(first->state().currentNodeId, "fallen");
        EXPECT_EQ(first->state().playerState->protagonist.health.current, 0);
    }
    auto reopened = makeController();
    // Character and campaign come from the recorded session; nothing from the first block is
    // passed on.
    ASSERT_TRUE(reopened->autoResumeLastSession());
    EXPECT_EQ(reopened->state().currentNodeId, "fallen");
    EXPECT_EQ(reopened->state().score, 100);
    // A restart under another id than "restart_chapter". It must bring back the 12 hit points and
    // score 50 of the chapter's start, not the figures of the fallen character.
    reopened->makeChoice(choice(*reopened, "try_again"));
    EXPECT_EQ(shown(*reopened), roadStart);
}

// Follows the restart point across a chapter change: entering chapter two sets it, and neither
// "wade", a restart nor closing the application may move it.
TEST_F(RestartAfterResumeTest, EnteringTheNextChapterSetsTheStartAndARestartKeepsIt) {
    const CampaignManifest road = ember();
    // What "forage" earned is part of chapter two's start. The 2 moves are "forage" and
    // "next_chapter".
    const Shown fordStart{"ford", {"ford"}, 2, 100, 19, 9, 3, {"tinder", "rope"}, {"lamp_lit", "found_cache"}};
    {
        auto first = makeController();
        ASSERT_TRUE(first->startCampaignWithCharacter(road, road.chapters[0], traveller()));
        first->makeChoice(choice(*first, "forage"));
        first->makeChoice(choice(*first, "next_chapter"));
        EXPECT_EQ(shown(*first), fordStart);
        first->makeChoice(choice(*first, "wade"));
        first->makeChoice(choice(*first, "restart_chapter"));
        // Played on after the restart, so the resumed position (bank, score 150) differs from the
        // start and a mix-up of the two would show.
        first->makeChoice(choice(*first, "wade"));
    }
    auto controller = makeController();
    ASSERT_TRUE(controller->startCampaignWithCharacter(road, road.chapters[0], saved()));
    EXPECT_EQ(controller->state().activeChapter->path, "chapter_02");
    EXPECT_EQ(controller->state().currentNodeId, "bank");
    EXPECT_EQ(controller->state().score, 150);
    controller->makeChoice(choice(*controller, "restart_chapter"));
    // Moves restart from 0 in the chapter, like any restart.
    Shown atFord = fordStart;
    // The one difference from entering the chapter: the first arrival showed 2 moves carried over,
    // a restart shows 0.
    atFord.moves = 0;
    EXPECT_EQ(shown(*controller), atFord);

    // Looks at the stored start itself, since the published state alone would not show that it is
    // still in the file after the restart.
    const std::optional<ChapterStart> start = savedRecord("ember").value().chapterStart;
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->wealth, 19);
    EXPECT_EQ(start->currentHp, 9);
    EXPECT_EQ(start->currentEnergy, 3);
    // Compared as a list, so the order in which the flags were stored has to survive saving and
    // loading too.
    EXPECT_EQ(start->flags.keys(), (std::vector<QString>{"lamp_lit", "found_cache"}));
    ASSERT_EQ(start->inventory.size(), 2);
    EXPECT_EQ(start->inventory[1].id, "rope");
}

// Progress written before the chapter's start was kept: the resumed state is where a restart
// goes, as it always was, and from then on that start is saved and stays put.
TEST_F(RestartAfterResumeTest, ProgressWithoutAKeptStartRestartsFromTheResumedState) {
    // The hand-built record leaves chapterStart unset, as in older progress. Its figures match the
    // state after "forage", so the resumed run can be compared with the same constant.
    const CampaignManifest road = ember();
    Protagonist p = traveller();
    p.health.current = 9;
    // The record below sets no energy, so the 3 that is shown comes from the character.
    p.energy.current = 3;
    CampaignProgressRecord r;
    r.currentChapter = "chapter_01";
    r.currentNodeId = "ridge";
    r.visitedNodeIds = {"camp", "ridge"};
    r.moves = 1;
    r.wealth = 19;
    r.currentHp = 9;
    r.inventory = {InventoryItem::fromJson(test::parse(R"({"id":"tinder"})")),
                   InventoryItem::fromJson(test::parse(R"({"id":"rope"})"))};
    r.flags.insert("lamp_lit", true);
    r.flags.insert("found_cache", true);
    p.campaignProgress.insert("ember", r);
    {
        auto controller = makeController();
        ASSERT_TRUE(controller->startCampaignWithCharacter(road, road.chapters[0], p));
        EXPECT_EQ(shown(*controller), foraged);
        controller->makeChoice(choice(*controller, "restart_chapter"));
        // Node, visited nodes and moves go back to the chapter's beginning. The 19 coins, the rope
        // and the found_cache flag stay, because no earlier figures are known.
        Shown resumedStart = foraged;
        resumedStart.node = "camp";
        resumedStart.visited = {"camp"};
        resumedStart.moves = 0;
        EXPECT_EQ(shown(*controller), resumedStart);
        controller->makeChoice(choice(*controller, "forage"));  // earns on top: 34 coins
        EXPECT_EQ(controller->state().playerState->wealth, 34);
    }
    auto controller = makeController();
    ASSERT_TRUE(controller->startCampaignWithCharacter(road, road.chapters[0], saved()));
    // The restart point was fixed when the first controller resumed. So 19 coins come back, not
    // the 34 the run was closed with, and the 9 hit points return as well.
    controller->makeChoice(choice(*controller, "restart_chapter"));
    EXPECT_EQ(controller->state().playerState->wealth, 19);
    EXPECT_EQ(controller->state().playerState->protagonist.health.current, 9);
    EXPECT_EQ(controller->state().score, 100);
}

// Faults found in review.

TEST_F(GameControllerTest, MovesStopAtTheLargestCountInsteadOfOverflowing) {
    auto controller = makeController();
    const CampaignManifest crypt = campaign("crypt");
    Protagonist p = hero();
    CampaignProgressRecord r;
    r.currentChapter = "chapter_01";
    r.currentNodeId = "entrance";
    r.visitedNodeIds = {"entrance"};
    r.moves = std::numeric_limits<int>::max();
    p.campaignProgress.insert("crypt", r);
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], p));
    controller->makeChoice(choice(*controller, "to_hall"));
    EXPECT_EQ(controller->state().moves, std::numeric_limits<int>::max());
    EXPECT_EQ(savedRecord("crypt").value().moves, std::numeric_limits<int>::max());
}

// A failed write used to go unnoticed: the reader played on believing the progress saved.
TEST_F(GameControllerTest, AFailedSaveIsReportedAndPlayGoesOn) {
    auto controller = makeController();
    QStringList reported;
    QObject::connect(controller.get(), &GameController::saveFailed,
                     [&reported](const QString& message) { reported.append(message); });
    const CampaignManifest crypt = campaign("crypt");
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
    // Waiting here makes sure the start's own save succeeded before the file is tampered with;
    // otherwise its result could be mixed up with the next one.
    controller->waitForSaves();
    EXPECT_TRUE(reported.isEmpty());

    // Something that is not a file now stands where the character file goes.
    const QString file = docs.charactersDir() + "/kael_dawn.json";
    ASSERT_TRUE(QFile::remove(file));
    // A folder with the file's name stands in the way, so the save cannot put a file there. This
    // needs no special permissions or full disk.
    ASSERT_TRUE(QDir().mkpath(file));
    LogCapture log;
    controller->makeChoice(choice(*controller, "to_hall"));
    controller->waitForSaves();
    // Read right after waitForSaves() with no event loop run in between, so the report must have
    // arrived by the time that call returns.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].startsWith("Progress could not be saved: ")) << reported[0].toStdString();
    // Something must follow the prefix: the message has to give a reason too.
    EXPECT_GT(reported[0].size(), QString("Progress could not be saved: ").size());
    EXPECT_EQ(log.linesStartingWith("[CharacterStorage] Could not save Kael Dawn: ").size(), 1);

    EXPECT_TRUE(controller->state().isInGame);
    EXPECT_EQ(controller->state().currentNodeId, "hall");
    EXPECT_EQ(controller->state().moves, 1);

    // Once the file can be written again, the next step saves everything.
    ASSERT_TRUE(QDir(file).removeRecursively());
    controller->makeChoice(choice(*controller, "restart_chapter"));
    controller->waitForSaves();
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(savedRecord("crypt").value().currentNodeId, "entrance");
}

// Queues many saves in quick succession that alternate between two nodes. If one landed late, the
// file would end with the entrance instead of the hall.
TEST_F(GameControllerTest, StepSavesLandInOrderAndLeavingWaitsForThem) {
    auto controller = makeController();
    const CampaignManifest crypt = campaign("crypt");
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
    for (int i = 0; i < 20; ++i) {
        // Each round goes to the hall and restarts, so the loop ends at the entrance with 0 moves.
        controller->makeChoice(choice(*controller, "to_hall"));
        controller->makeChoice(choice(*controller, "restart_chapter"));
    }
    controller->makeChoice(choice(*controller, "to_hall"));
    controller->exitToMenu();
    // Read straight from disk, without waiting: leaving has already waited.
    const Protagonist p =
        Protagonist::fromJson(json::parse(test::readFile(docs.charactersDir() + "/kael_dawn.json")));
    const CampaignProgressRecord* r = p.campaignProgress.find("crypt");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->currentNodeId, "hall");
    // The last restart set the count to 0, and the final "to_hall" makes it 1.
    EXPECT_EQ(r->moves, 1);
}

// A chapter folder such as ../../.. used to be read from outside the campaign.
TEST_F(GameControllerTest, AChapterFolderOutsideItsCampaignHasNoStory) {
    const QString folder = docs.campaignsDir() + "/evil";
    ASSERT_TRUE(test::writeFile(folder + "/campaign.json",
                                R"({"slug":"evil","chapters":[{"id":"c1","path":"../../outside"}]})"));
    ASSERT_TRUE(test::writeFile(docs.path() + "/Talevar/outside/story.json",
                                R"({"starting_node":"a","nodes":{"a":{"text":"outside"}}})"));
    auto controller = makeController();
    const CampaignManifest evil = campaign("evil");
    // Makes sure the campaign comes from the documents folder, where the relative path would lead
    // to the prepared file.
    ASSERT_FALSE(evil.isBundled);
    LogCapture log;
    EXPECT_FALSE(controller->startCampaignWithCharacter(evil, evil.chapters[0], hero()));
    EXPECT_FALSE(controller->state().isInGame);
    EXPECT_EQ(log.linesStartingWith("[GameController] Could not find story content for chapter ").size(), 1);
}

} // namespace

// One action, one publication, and the step it took.

// What a listener sees while the signals of one operation arrive.
struct Heard {
    int publications = 0;
    QList<StepRecord> steps;
    QStringList order;              // "step" and "state", as they came
    // Whole copies, so a snapshot can be examined after later steps have replaced the controller's
    // state.
    QList<GameState> published;     // the state at each stateChanged
    QStringList nodeAtStep;         // the published node when stepTaken came
};

class PublicationTest : public GameControllerTest {
protected:
    // Records the signals of one controller in heard. Tests call it after the start when the
    // start's own signals should not count, and set heard to a new Heard before each operation
    // they look at.
    void listen(GameController& c) {
        QObject::connect(&c, &GameController::stateChanged, [this, &c] {
            ++heard.publications;
            heard.order.append("state");
            heard.published.append(c.state());
        });
        QObject::connect(&c, &GameController::stepTaken, [this, &c](const StepRecord& step) {
            heard.steps.append(step);
            heard.order.append("step");
            // Reads the state from inside the signal, which shows whether the new node is already
            // in place when listeners hear of the step.
            heard.nodeAtStep.append(c.state().currentNodeId);
        });
    }
    // A fixture member, so it outlives the controller in the test body whose signals write into
    // it.
    Heard heard;
};

// One controller runs through the whole table, and each row starts from the node the row before it
// left. Rows cannot be reordered or removed without checking the ones after them. Starting,
// leaving, resuming and restoring publish a state but are not steps; a restart asked for through
// resetGame() is one.
TEST_F(PublicationTest, EveryOperationPublishesOnceWithTheWholeSnapshot) {
    const CampaignManifest crypt = campaign("crypt");
    auto controller = makeController({10, 9});  // the first check succeeds, the second fails
    listen(*controller);
    const struct Operation {
        const char* name;
        // An ASSERT inside one of these lambdas leaves just the lambda. The test goes on and is
        // stopped, if need be, by the check on the number of publications.
        std::function<void()> run;
        const char* node;
        bool inGame;
        bool step;  // a stepTaken comes with it
    } operations[] = {
        {"start", [&] { ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero())); },
         "entrance", true, false},
        {"choice", [&] { controller->makeChoice(choice(*controller, "to_hall")); }, "hall", true, true},
        {"choice back", [&] { controller->makeChoice(choice(*controller, "back")); }, "entrance", true, true},
        {"roll", [&] { controller->makeChoice(choice(*controller, "force")); }, "hall", true, true},
        {"restart through its choice", [&] { controller->makeChoice(choice(*controller, "restart_chapter")); },
         "entrance", true, true},
        {"failed roll", [&] { controller->makeChoice(choice(*controller, "force")); }, "pit", true, true},
        {"restart asked for", [&] { controller->resetGame(); }, "entrance", true, true},
        {"choice into the hall", [&] { controller->makeChoice(choice(*controller, "to_hall")); }, "hall", true, true},
        {"next chapter", [&] { controller->makeChoice(choice(*controller, "next_chapter")); }, "landing", true, true},
        {"leave", [&] { controller->exitToMenu(); }, "landing", false, false},
        {"resume", [&] { ASSERT_TRUE(controller->autoResumeLastSession()); }, "landing", true, false},
        {"restore", [&] { ASSERT_TRUE(controller->restore(*controller->run())); }, "landing", true, false},
        {"leaving the last chapter", [&] { controller->makeChoice(choice(*controller, "next_chapter")); },
         "landing", false, true},
    };
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        heard = Heard{};
        op.run();
        // An ASSERT, because front() on an empty list below would be invalid.
        ASSERT_EQ(heard.publications, 1);
        // The step count is compared even for rows without a step, so an unexpected stepTaken
        // fails the row too.
        EXPECT_EQ(heard.steps.size(), op.step ? 1 : 0);
        const GameState& shown = heard.published.front();
        EXPECT_EQ(shown.currentNodeId, QString::fromUtf8(op.node));
        EXPECT_EQ(shown.isInGame, op.inGame);
        ASSERT_TRUE(shown.playerState != nullptr);
        // Whole: the node's text, choices and figures belong to the node shown.
        EXPECT_FALSE(shown.resolvedDescription.isEmpty());
        EXPECT_FALSE(shown.allCurrentChoices.isEmpty());
        EXPECT_EQ(shown.score, shown.playerState->score());
        // This also runs for the rows that leave the game, so run() has to stay available once
        // isInGame is false.
        EXPECT_EQ(shown.visitedNodeIds, controller->run()->visitedNodeIds);
        EXPECT_FALSE(shown.isRolling);
        // The published character carries the record just saved.
        const CampaignProgressRecord* record = shown.playerState->protagonist.campaignProgress.find("crypt");
        // Must stop here on a missing record, since the next lines dereference it.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->currentNodeId, shown.currentNodeId);
        EXPECT_EQ(record->moves, shown.moves);
    }
}

// As in the test above, the rows form one continuous playthrough, so each nodeBefore equals the
// nodeAfter of the row before it. One draw is queued because a single row rolls.
TEST_F(PublicationTest, StepTakenTellsTheChoiceTheRollAndTheNodesBeforeTheStateChanges) {
    const CampaignManifest crypt = campaign("crypt");
    auto controller = makeController({10});
    listen(*controller);
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));

    // The last row has no chapter to go to: its kind is still NextChapter, but node and chapter
    // stay the same on both sides.
    const struct Case {
        const char* choice;  // nullptr: resetGame()
        StepRecord::Kind kind;
        const char* nodeBefore;
        const char* nodeAfter;
        const char* chapterBefore;
        const char* chapterAfter;
        bool rolled;
    } cases[] = {
        {"force", StepRecord::Kind::Roll, "entrance", "hall", "chapter_01", "chapter_01", true},
        {"back", StepRecord::Kind::Choice, "hall", "entrance", "chapter_01", "chapter_01", false},
        {"to_hall", StepRecord::Kind::Choice, "entrance", "hall", "chapter_01", "chapter_01", false},
        {"restart_chapter", StepRecord::Kind::Restart, "hall", "entrance", "chapter_01", "chapter_01", false},
        {nullptr, StepRecord::Kind::Restart, "entrance", "entrance", "chapter_01", "chapter_01", false},
        {"to_hall", StepRecord::Kind::Choice, "entrance", "hall", "chapter_01", "chapter_01", false},
        {"next_chapter", StepRecord::Kind::NextChapter, "hall", "landing", "chapter_01", "chapter_02", false},
        {"again", StepRecord::Kind::Restart, "landing", "landing", "chapter_02", "chapter_02", false},
        {"next_chapter", StepRecord::Kind::NextChapter, "landing", "landing", "chapter_02", "chapter_02", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice ? c.choice : "resetGame");
        heard = Heard{};
        // Stays empty for resetGame(), which returns no outcome.
        std::optional<RollOutcome> outcome;
        if (c.choice)
            outcome = controller->makeChoice(choice(*controller, c.choice));
        else
            controller->resetGame();
        ASSERT_EQ(heard.steps.size(), 1);
        const StepRecord& step = heard.steps.front();
        EXPECT_EQ(step.kind, c.kind);
        // A restart through resetGame() has no choice behind it, so the record must not name one.
        EXPECT_EQ(step.choice.has_value(), c.choice != nullptr);
        if (c.choice && step.choice) {
            EXPECT_EQ(step.choice->id, c.choice);
        }
        EXPECT_EQ(step.nodeBefore, c.nodeBefore);
        EXPECT_EQ(step.nodeAfter, c.nodeAfter);
        EXPECT_EQ(step.chapterBefore, c.chapterBefore);
        EXPECT_EQ(step.chapterAfter, c.chapterAfter);
        EXPECT_EQ(step.roll.has_value(), c.rolled);
        if (c.rolled) {
            ASSERT_TRUE(outcome.has_value());
            // The listener must get the same outcome as the caller of makeChoice(), not a second
            // roll.
            EXPECT_EQ(step.roll, outcome);
            EXPECT_EQ(step.roll->naturalRoll, 10);
        }
        // Told first, with the step's result already in place.
        EXPECT_EQ(heard.order, QStringList({"step", "state"}));
        EXPECT_EQ(heard.nodeAtStep, QStringList({QString::fromUtf8(c.nodeAfter)}));
    }
    EXPECT_FALSE(controller->state().isInGame);  // the last next_chapter left the campaign
}

// The failed step still counts a move and keeps the coins inside the controller, as an earlier
// test shows, but listeners hear nothing until a later step succeeds.
TEST_F(PublicationTest, AStepThatFailsPublishesNothing) {
    const CampaignManifest crypt = campaign("crypt");
    auto controller = makeController();
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
    listen(*controller);
    EXPECT_THROW(controller->makeChoice(choice(*controller, "broken")), ContentError);
    EXPECT_EQ(heard.publications, 0);
    EXPECT_TRUE(heard.steps.isEmpty());
}

// A snapshot is a value: later steps never change a player state already published.
TEST_F(PublicationTest, PublishedPlayerStatesDoNotChangeAfterwards) {
    const CampaignManifest crypt = campaign("crypt");
    auto controller = makeController({9});  // the check fails: 3 damage less 2 for armour
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
    // This shares the published object, while the next line makes an independent copy. Comparing
    // the two at the end shows whether a later step wrote into the shared one.
    const PlayerStatePtr atStart = controller->state().playerState;
    const PlayerState copyAtStart = *atStart;
    EXPECT_THROW(controller->makeChoice(choice(*controller, "broken")), ContentError);  // after adding 2 coins
    controller->makeChoice(choice(*controller, "force"));
    // The steps must have produced a new player state. If the pointer were the same, the final
    // comparison would be between the wrong things.
    ASSERT_NE(controller->state().playerState, atStart);
    // 12 less 1 for the failed check. The 9 coins are 7 plus the 2 added by the choice that threw.
    EXPECT_EQ(controller->state().playerState->protagonist.health.current, 11);
    EXPECT_EQ(controller->state().playerState->wealth, 9);
    EXPECT_EQ(*atStart, copyAtStart);
}

// A run is one value, with its dice.

class RunDiceTest : public GameControllerTest {
protected:
    // Dice from each run's own generator, as in the application.
    std::unique_ptr<GameController> makeSeededController() {
        // No dice factory is passed here, unlike in makeController(). The controller has to be
        // added to m_controllers by hand, or waitForSaves() would miss it.
        auto controller = std::make_unique<GameController>(campaigns, characters);
        m_controllers.append(controller.get());
        return controller;
    }

    // What forcing the grate did, back at the entrance afterwards.
    struct Forced {
        int natural = 0;
        QString node;
        int hp = 0;
        int moves = 0;
        bool operator==(const Forced&) const = default;
        friend void PrintTo(const Forced& f, std::ostream* os) {
            *os << "d20 " << f.natural << " to " << f.node.toStdString() << ", hp " << f.hp << ", moves " << f.moves;
        }
    };
    // Forces the grate the given number of times and returns what happened. It must be called at
    // the entrance and ends there, so calls can follow each other. Each round makes two moves and
    // one roll; the figures are noted between the two, before the way back.
    static std::vector<Forced> force(GameController& c, int times) {
        std::vector<Forced> all;
        for (int i = 0; i < times; ++i) {
            const std::optional<RollOutcome> o = c.makeChoice(choice(c, "force"));
            Forced f;
            // A choice that did not roll is noted as 0, which no d20 can show.
            f.natural = o ? o->naturalRoll : 0;
            f.node = c.state().currentNodeId;
            f.hp = c.state().playerState->protagonist.health.current;
            f.moves = c.state().moves;
            all.push_back(f);
            c.makeChoice(choice(c, f.node == "hall" ? "back" : "climb"));
        }
        return all;
    }
    // A failed check costs 1 hit point, so with 500 the character lasts through dozens of rolls.
    static Protagonist sturdy(const QString& name = QStringLiteral("Kael Dawn")) {
        Protagonist p = hero(name);
        p.health = {500, 500};
        return p;
    }
};

// Plays on from a point, goes back to it with restore() and plays on again; both continuations
// must match in rolls, nodes, hit points and moves. That holds only if the position of the dice is
// part of the run.
TEST_F(RunDiceTest, ARestoredRunTakesTheSameNextStepsWithTheSameRolls) {
    const CampaignManifest crypt = campaign("crypt");
    auto controller = makeSeededController();
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], sturdy()));
    force(*controller, 3);
    // A copy, since the controller's own run changes with the next step.
    const RunState midway = *controller->run();
    // One draw for each of the three checks; the ways back use none.
    EXPECT_EQ(midway.dice.draws, 3u);
    const QByteArray text = json::dump(midway.toJson());
    // The run that is restored has gone through JSON text, so a field missing from the saved form
    // would show up here or in the second continuation.
    const RunState readBack = RunState::fromJson(json::parse(text));
    EXPECT_EQ(readBack, midway);

    const std::vector<Forced> onward = force(*controller, 12);
    // Both checks' outcomes happened, so the rolls really vary.
    EXPECT_NE(std::count_if(onward.begin(), onward.end(), [](const Forced& f) { return f.node == "hall"; }), 0);
    EXPECT_NE(std::count_if(onward.begin(), onward.end(), [](const Forced& f) { return f.node == "pit"; }), 0);

    int publications = 0;
    QObject::connect(controller.get(), &GameController::stateChanged, [&] { ++publications; });
    ASSERT_TRUE(controller->restore(readBack));
    EXPECT_EQ(publications, 1);
    EXPECT_EQ(*controller->run(), midway);
    EXPECT_EQ(controller->state().currentNodeId, midway.currentNodeId);
    EXPECT_EQ(controller->state().moves, midway.moves);
    // Restoring also saves, so the file goes back to the earlier dice position as well.
    EXPECT_EQ(savedRecord("crypt").value().dice, midway.dice);
    EXPECT_EQ(force(*controller, 12), onward);
}

// Two kinds of refusal: false when there is no campaign or no such chapter, and a StateError when
// the chapter exists but the node does not. In both cases the present run must stay as it was and
// nothing be published.
TEST_F(RunDiceTest, RestoreRefusesARunItCannotShowAndChangesNothing) {
    const CampaignManifest crypt = campaign("crypt");
    auto controller = makeSeededController();
    EXPECT_FALSE(controller->restore(RunState{}));  // no campaign is active
    ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], sturdy()));
    controller->makeChoice(choice(*controller, "to_hall"));
    const RunState before = *controller->run();
    int publications = 0;
    QObject::connect(controller.get(), &GameController::stateChanged, [&] { ++publications; });

    RunState elsewhere = before;
    elsewhere.chapter = "chapter_09";
    EXPECT_FALSE(controller->restore(elsewhere));
    RunState nowhere = before;
    nowhere.currentNodeId = "nowhere";
    EXPECT_THROW(controller->restore(nowhere), StateError);
    EXPECT_EQ(publications, 0);
    // Comparing the whole run catches a restore that changed a field before it noticed the
    // problem.
    EXPECT_EQ(*controller->run(), before);
    EXPECT_EQ(controller->state().currentNodeId, "hall");

    // Another chapter of the campaign is read from its story.
    RunState below = before;
    // Chapter, node and visited nodes are changed together, so that the run describes a position
    // which exists in the second chapter.
    below.chapter = "chapter_02";
    below.currentNodeId = "bottom";
    below.visitedNodeIds = {"landing", "bottom"};
    ASSERT_TRUE(controller->restore(below));
    EXPECT_EQ(controller->state().activeChapter->path, "chapter_02");
    EXPECT_EQ(controller->state().story->title, "Depths");
    EXPECT_EQ(controller->state().currentNodeId, "bottom");
    EXPECT_EQ(savedRecord("crypt").value().currentChapter, "chapter_02");
}

// Closing the application between two rolls changes none of them.
TEST_F(RunDiceTest, ResumedProgressRollsOnWhereItsDiceStood) {
    const CampaignManifest crypt = campaign("crypt");
    const QString file = docs.charactersDir() + "/kael_dawn.json";
    QByteArray closedHere;
    std::vector<Forced> uninterrupted;
    {
        auto controller = makeSeededController();
        ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], sturdy()));
        force(*controller, 2);
        const CampaignProgressRecord record = savedRecord("crypt").value();
        ASSERT_TRUE(record.dice.has_value());
        EXPECT_EQ(*record.dice, controller->run()->dice);
        EXPECT_EQ(record.dice->draws, 2u);
        // Keeps the file as it stands after two checks. The same controller then plays ten more as
        // the pattern to compare with.
        closedHere = savedBytes();
        uninterrupted = force(*controller, 10);
    }
    // Puts the earlier file back after the first controller is gone, so no pending save of its own
    // can overwrite it.
    ASSERT_TRUE(test::writeFile(file, closedHere));
    auto reopened = makeSeededController();
    ASSERT_TRUE(reopened->autoResumeLastSession());
    // Compares hit points and moves as well as rolls, so the resumed run must match in every
    // figure, not just in the dice.
    EXPECT_EQ(force(*reopened, 10), uninterrupted);
}

// Covers both ways a run can come by dice other than the saved ones: a new seed when the record
// has none, and a seed set by the caller, which replaces even a saved position.
TEST_F(RunDiceTest, ProgressWithoutDiceGetsAFreshSeedAndAGivenSeedWinsOverTheSaved) {
    const CampaignManifest crypt = campaign("crypt");
    // Two runs from progress saved before the dice were kept.
    QList<DicePosition> fresh;
    for (const char* name : {"Ila", "Oren"}) {
        Protagonist p = sturdy(name);
        CampaignProgressRecord old;
        old.currentChapter = "chapter_01";
        old.currentNodeId = "hall";
        old.visitedNodeIds = {"entrance", "hall"};
        p.campaignProgress.insert("crypt", old);
        auto controller = makeSeededController();
        ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], p));
        // The start alone has been saved, with no check made, so the seed is set while the draw
        // count is still 0. The local name hides the fixture's saved() within the loop.
        const std::optional<DicePosition> saved = savedRecord("crypt", name).value().dice;
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->draws, 0u);
        fresh.append(*saved);
    }
    EXPECT_NE(fresh[0].seed, fresh[1].seed);

    // A seed given for the session replaces the saved position (play --seed).
    auto seeded = makeSeededController();
    // Set before the start, which is when the run takes up its dice. Ila's record already holds a
    // position from the loop above, and it must lose to this seed.
    seeded->setRunSeed(5);
    ASSERT_TRUE(seeded->startCampaignWithCharacter(crypt, crypt.chapters[0], saved("Ila")));
    EXPECT_EQ(seeded->run()->dice, (DicePosition{5, 0}));
    // The record stands in the hall, while force() has to begin at the entrance.
    seeded->makeChoice(choice(*seeded, "back"));
    const std::vector<Forced> fromFive = force(*seeded, 6);
    auto again = makeSeededController();
    again->setRunSeed(5);
    // No way back is needed this time: the six rounds before ended at the entrance, and that is
    // where the saved progress resumes.
    ASSERT_TRUE(again->startCampaignWithCharacter(crypt, crypt.chapters[0], saved("Ila")));
    EXPECT_EQ(again->run()->dice, (DicePosition{5, 0}));
    // The same rolls as the first time from seed 5 (the figures differ: the progress moved on).
    const std::vector<Forced> fromFiveAgain = force(*again, 6);
    for (std::size_t i = 0; i < fromFive.size(); ++i)
        EXPECT_EQ(fromFiveAgain[i].natural, fromFive[i].natural) << i;
}

// A character's id is given at its first save and follows it through its runs.
TEST_F(GameControllerTest, TheRunKeepsTheIdItsCharacterWasFirstSavedWith) {
    const CampaignManifest crypt = campaign("crypt");
    QString id;
    {
        auto controller = makeController();
        ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
        id = saved().id;
        // QUuid::fromString() gives a null UUID for text it cannot read, so this checks the form
        // of the id as well as its presence.
        EXPECT_FALSE(QUuid::fromString(id).isNull()) << id.toStdString();
        EXPECT_EQ(controller->state().playerState->protagonist.id, id);
        controller->makeChoice(choice(*controller, "to_hall"));
        controller->makeChoice(choice(*controller, "restart_chapter"));
        EXPECT_EQ(controller->state().playerState->protagonist.id, id);
        EXPECT_EQ(saved().id, id);
        // Chosen again as the screens had it before the first save, without an id.
        ASSERT_TRUE(controller->startCampaignWithCharacter(crypt, crypt.chapters[0], hero()));
        // hero() still has no id, so the one already stored for this character has to be found and
        // kept rather than a new one given.
        EXPECT_EQ(saved().id, id);
    }
    auto reopened = makeController();
    ASSERT_TRUE(reopened->autoResumeLastSession());
    EXPECT_EQ(reopened->state().playerState->protagonist.id, id);
    reopened->makeChoice(choice(*reopened, "to_hall"));
    // Checked after a further step, because that save writes the file again from the resumed
    // character.
    EXPECT_EQ(saved().id, id);
    // Another character gets its own.
    ASSERT_TRUE(reopened->startCampaignWithCharacter(crypt, crypt.chapters[0], hero(QStringLiteral("Ila"))));
    EXPECT_NE(saved(QStringLiteral("Ila")).id, id);
}
