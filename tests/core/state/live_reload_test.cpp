/*
 * Plays a campaign from a folder on disk, changes its story file during play, and checks what the
 * running game makes of the change. The fixture writes the folder, opens it through an AppContext
 * and steps into the node "hall"; the tests then save new content and wait for LiveReload's
 * signals before reading the controller's state. A good edit has to keep the player's position, a
 * broken one has to leave the game untouched, and a removed node has to send the player back to
 * the start. Debug edits and the list of development folders are tested here too.
 */
#include "core/check/content_checker.h"
#include "core/journal/run_journal.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/app_context.h"
#include "core/state/debug_edits.h"
#include "core/state/game_controller.h"
#include "core/state/live_reload.h"
#include "support/dev_campaign.h"
#include "support/test_support.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace talevar;

namespace {

// A development folder played through a real context: real files, real watcher, real checker.
class LiveReloadTest : public ::testing::Test {
protected:
    // Order matters: the folder must exist before it is opened, and the journal is set before the
    // campaign starts so that the run's steps land in it. A failed ASSERT here makes GoogleTest
    // skip the test body, so the tests can rely on standing in "hall".
    void SetUp() override {
        ASSERT_TRUE(test::DevCampaign::write(folder()));
        ctx.gameControllerProvider().setJournal(std::make_shared<RunJournal>(data.path() + "/journal.sqlite"));
        QString error;
        const std::optional<CampaignManifest> campaign = ctx.openDevelopmentFolder(folder(), &error);
        ASSERT_TRUE(campaign) << error.toStdString();
        ASSERT_TRUE(ctx.gameControllerProvider().startCampaignWithCharacter(*campaign, campaign->chapters[0], hero));
        ctx.gameControllerProvider().makeChoice(state().allCurrentChoices.at(0)); // "enter": to the hall
        ASSERT_EQ(state().currentNodeId, "hall");
    }
    void TearDown() override { ctx.gameControllerProvider().waitForSaves(); }

    QString folder() const { return author.path() + "/tale"; }
    const GameState& state() { return ctx.gameControllerProvider().state(); }
    LiveReload& live() { return ctx.liveReload(); }
    // Waits for pending saves first, since the file could otherwise be absent or hold an earlier
    // step.
    QByteArray savedCharacter() {
        ctx.gameControllerProvider().waitForSaves();
        return test::readFile(docs.charactersDir() + "/" + CharacterStorageService::baseName(hero.name) + ".json");
    }

    // The directories are declared before ctx because its initialiser reads their paths. Members
    // are destroyed in reverse order, so the folders also outlive the context that uses them.
    test::TempDocuments docs;
    QTemporaryDir data;
    QTemporaryDir author;
    AppContext ctx{std::make_shared<FolderAssetBundle>(test::fixturePath("controller")),
                   DataPaths::at(docs.path(), data.path())};
    Protagonist hero;
};

// One way of putting new content on disk: name becomes the test's suffix, and save returns false
// when the file could not be written.
struct EditCase {
    const char* name;
    std::function<bool(const QString& file, const QByteArray& content)> save;
};

class LiveReloadEdit : public LiveReloadTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LiveReloadEdit, ReloadsTheChapterAtTheSameNodeWithTheSameState) {
    const int moves = state().moves;
    // Both spies are attached before the write, so no signal can slip past them. wait() then runs
    // the event loop for up to 3000 ms and returns false if nothing arrives.
    QSignalSpy reloaded(&live(), &LiveReload::reloaded);
    QSignalSpy published(&ctx.gameControllerProvider(), &GameController::stateChanged);
    ASSERT_TRUE(GetParam().save(test::DevCampaign::storyFile(folder()), test::DevCampaign::story("A hall, rewritten.")));
    ASSERT_TRUE(reloaded.wait(3000));
    EXPECT_EQ(reloaded.takeFirst().at(0).toString(), QString()); // no notice: the node is still there
    // The reload must publish exactly once, so listeners never see a half-applied state.
    EXPECT_EQ(published.size(), 1);
    EXPECT_EQ(state().currentNodeId, "hall");
    EXPECT_TRUE(state().resolvedDescription.contains("A hall, rewritten."));
    EXPECT_EQ(state().moves, moves);
    // The flag and the key were gained by the choice made in SetUp, as the chapter starts with
    // neither. Finding them here shows that the reload did not restart the chapter.
    EXPECT_TRUE(state().playerState->flags.value("gate_opened", false));
    EXPECT_EQ(state().playerState->itemIds(), QStringList{"rusty_key"});
    // Saved like any campaign's progress, at the reloaded node.
    const Protagonist saved = Protagonist::fromStoredJson(Json::parse(savedCharacter().toStdString()));
    EXPECT_EQ(saved.progressFor("dev_tale", "dev_tale")->currentNodeId, "hall");
}

// Yields test names ending in /Write and /RenameOver. Replacing a file by rename can make a file
// watch lose its path, so it is tried apart from a write in place.
INSTANTIATE_TEST_SUITE_P(Saves, LiveReloadEdit,
                         ::testing::Values(EditCase{"Write", &test::writeFile}, EditCase{"RenameOver", &test::replaceByRename}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveReloadTest, BrokenEditKeepsTheLastGoodChapterAndListsFindingsUntilFixed) {
    // Copied by value, because state() returns a reference whose content changes as the game moves
    // on.
    const QString before = state().resolvedDescription;
    QSignalSpy findings(&live(), &LiveReload::findingsChanged);
    QSignalSpy reloaded(&live(), &LiveReload::reloaded);
    ASSERT_TRUE(test::writeFile(test::DevCampaign::storyFile(folder()), R"({"starting_node": "gate", "nodes": {)"));
    ASSERT_TRUE(findings.wait(3000));
    const Findings broken = live().runningFindings();
    ASSERT_EQ(errorCount(broken), 1);
    EXPECT_EQ(broken.first().file, test::DevCampaign::storyFile(folder()));
    EXPECT_TRUE(broken.first().what.startsWith("line 1, column")) << broken.first().what.toStdString();
    EXPECT_EQ(reloaded.size(), 0);
    EXPECT_TRUE(state().isInGame);
    EXPECT_EQ(state().currentNodeId, "hall");
    EXPECT_EQ(state().resolvedDescription, before);
    // The same checker as talevar-cli check: identical findings for the folder.
    const Findings cli = checkCampaignContent(ctx.assetBundle(), folder());
    ASSERT_EQ(cli.size(), broken.size());
    EXPECT_EQ(cli.first().what, broken.first().what);

    ASSERT_TRUE(test::writeFile(test::DevCampaign::storyFile(folder()), test::DevCampaign::story("Fixed.")));
    ASSERT_TRUE(reloaded.wait(3000));
    EXPECT_EQ(errorCount(live().runningFindings()), 0);
    EXPECT_EQ(state().currentNodeId, "hall");
    EXPECT_TRUE(state().resolvedDescription.contains("Fixed."));
}

TEST_F(LiveReloadTest, DeletedCurrentNodeGoesBackToTheChapterStartAndSaysWhy) {
    QSignalSpy reloaded(&live(), &LiveReload::reloaded);
    ASSERT_TRUE(test::replaceByRename(test::DevCampaign::storyFile(folder()), test::DevCampaign::storyWithoutHall()));
    ASSERT_TRUE(reloaded.wait(3000));
    const QString notice = reloaded.takeFirst().at(0).toString();
    EXPECT_TRUE(notice.contains("\"hall\"")) << notice.toStdString();
    EXPECT_EQ(state().currentNodeId, "gate");
    EXPECT_EQ(state().moves, 0);
    // The chapter's start values, as a restart gives them.
    EXPECT_FALSE(state().playerState->flags.value("gate_opened", false));
    EXPECT_TRUE(state().playerState->inventory.isEmpty());
    // In SetUp the first choice at "gate" led to "hall"; now the only one leads to "yard", so the
    // new file is in use and not just the old chapter restarted.
    ASSERT_EQ(state().allCurrentChoices.size(), 1);
    EXPECT_EQ(*state().allCurrentChoices.at(0).targetNode, "yard");
}

TEST_F(LiveReloadTest, DebugEditIsOnePublicationMarkedInProgressAndJournal) {
    GameController& controller = ctx.gameControllerProvider();
    QSignalSpy published(&controller, &GameController::stateChanged);
    // The two helpers are nested, the flag first and then the hit points, so both changes reach
    // the controller as one edit and give one publication.
    ASSERT_TRUE(controller.applyDebugEdit(withHitPoints(withFlag(*controller.run(), "secret_seen", true), 3)));
    EXPECT_EQ(published.size(), 1);
    EXPECT_TRUE(state().playerState->flags.value("secret_seen", false));
    EXPECT_EQ(state().playerState->protagonist.health.current, 3);
    EXPECT_EQ(state().score, 100); // gate_opened and secret_seen
    // Matches raw text, so it depends on the JSON being written without a space after the colon.
    EXPECT_TRUE(savedCharacter().contains(R"("debug":true)"));
    // Entries are numbered from zero: with a length of 5, the newest is entry 4.
    const std::optional<JournalEntry> last =
        controller.journal()->entry(controller.journalKey(), controller.journalLength() - 1);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->debug);
    // The mark stays with the run's later steps.
    controller.makeChoice(state().allCurrentChoices.at(0));
    controller.waitForSaves();
    EXPECT_TRUE(controller.journal()->entry(controller.journalKey(), controller.journalLength() - 1)->debug);
}

TEST(DevelopmentFolders, ListedFirstKeptInTheSettingsFileAndNeverDeleted) {
    test::TempDocuments docs;
    QTemporaryDir data;
    QTemporaryDir author;
    const QString folder = author.path() + "/tale";
    ASSERT_TRUE(test::DevCampaign::write(folder));
    // An installed copy of the same campaign, and a folder that is no campaign.
    ASSERT_TRUE(test::DevCampaign::write(docs.campaignsDir() + "/dev_tale"));
    const CampaignStorageService storage(std::make_shared<FolderAssetBundle>(test::fixturePath("controller")),
                                         DataPaths::at(docs.path(), data.path()));
    // The trailing slash is deliberate: the path must come back without it, both in the manifest
    // and in the settings file.
    ASSERT_TRUE(storage.developmentFolders().open(folder + "/"));
    ASSERT_TRUE(storage.developmentFolders().open(author.path())); // listed, but read as nothing

    const QList<CampaignManifest> listed = storage.loadAllInstalledCampaigns();
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_TRUE(listed.first().isDevelopment);
    EXPECT_EQ(listed.first().path, folder);
    // The installed copy is hidden by the folder sharing its slug.
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const CampaignManifest& c) { return c.slug == "dev_tale"; }), 1);
    EXPECT_FALSE(storage.deleteCampaign(listed.first()));
    EXPECT_TRUE(QFile::exists(folder + "/campaign.json"));

    const QSettings ini(data.path() + "/talevar.ini", QSettings::IniFormat);
    // Folders are kept in the order they were opened, including the one without a campaign. The
    // parentheses around QStringList stop the macro from splitting its arguments at the comma.
    EXPECT_EQ(ini.value("development/folders").toStringList(), (QStringList{folder, author.path()}));

    // Closing only takes the folder off the list, which lets the installed copy with the same slug
    // show again.
    ASSERT_TRUE(storage.developmentFolders().close(folder));
    const QList<CampaignManifest> after = storage.loadAllInstalledCampaigns();
    ASSERT_FALSE(after.isEmpty());
    EXPECT_FALSE(after.first().isDevelopment);
    EXPECT_EQ(after.first().slug, "dev_tale");
}

} // namespace
