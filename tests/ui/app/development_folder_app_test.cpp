// The main window over a development folder: --campaign-dir's start, F12's debug panel, the
// findings panel and the snack bar of a live reload.
#include "app/game_engine_app.h"
#include "core/services/campaign_storage_service.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "support/dev_campaign.h"
#include "support/test_support.h"
#include "ui/kit/snack_bar.h"
#include "ui/views/game_shell.h"
#include "ui/widgets/dynamic_asset_image.h"

#include "core/state/live_reload.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace talevar;

namespace {

// Runs the main window over a campaign folder written to a temporary directory and checks what it
// shows when that folder is opened, edited on disk or handed over later. The fixture writes the
// folder before the test body, and each test builds its own window over the fixture's context.
// Steps reach the game through the window or straight through the game controller. After a file
// edit the tests poll with the event loop running, because the reload and the redraw come later
// than the write.
bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(10);
    // Asked once more, so a condition that came true during the last wait still counts; done()
    // must therefore be harmless to call repeatedly.
    return done();
}

class DevelopmentFolderApp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::DevCampaign::write(folder())); }
    // Runs after the test's window is gone but before the members are destroyed, so saves finish
    // while the temporary folders still exist.
    void TearDown() override { ctx.gameControllerProvider().waitForSaves(); }

    QString folder() const { return author.path() + "/tale"; }
    const GameState& state() { return ctx.gameControllerProvider().state(); }
    // Shows the window and waits for its start-up; the window is active, so shortcuts reach it.
    void start(GameEngineApp& app) {
        // Connected before show(), since a spy records only what is emitted after it is made.
        QSignalSpy resumed(&app, &GameEngineApp::resumeFinished);
        app.show();
        ASSERT_TRUE(resumed.wait(5000));
        app.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app));
    }
    QString snackBarText(GameEngineApp& app) {
        // No bar gives an empty text, which contains no node name, so a poll on it simply goes on.
        auto* bar = app.findChild<SnackBar*>(QStringLiteral("snackBar"));
        return bar ? bar->text() : QString();
    }

    test::TempDocuments docs;
    QTemporaryDir data;
    QTemporaryDir author;
    // Declared after the folders because its initialiser reads their paths; it is also destroyed
    // before them.
    AppContext ctx{std::make_shared<FolderAssetBundle>(test::fixturePath("controller")),
                   DataPaths::at(docs.path(), data.path())};
};

TEST_F(DevelopmentFolderApp, StartsTheFolderAndReloadsItLiveWithItsPanels) {
    GameEngineApp app(ctx);
    // Set before the window is shown, because start() waits for the start-up that follows show().
    app.setStartFolder(folder());
    start(app);
    ASSERT_TRUE(app.shell());
    ASSERT_TRUE(state().activeCampaign);
    EXPECT_TRUE(state().activeCampaign->isDevelopment);
    EXPECT_EQ(app.shell()->title(), "Dev Tale");

    QTest::keyClick(&app, Qt::Key_F12);
    EXPECT_TRUE(app.debugDock()->isVisible());
    QTest::keyClick(&app, Qt::Key_F12);
    EXPECT_FALSE(app.debugDock()->isVisible());

    // A broken save brings up the findings; the fix takes them away.
    EXPECT_FALSE(app.findingsDock()->isVisible());
    // Valid JSON of the wrong shape: a number stands where the nodes belong.
    ASSERT_TRUE(test::writeFile(test::DevCampaign::storyFile(folder()), "{\"nodes\": 3}"));
    ASSERT_TRUE(waitUntil([&] { return app.findingsDock()->isVisible(); }));
    EXPECT_TRUE(app.shell());
    ASSERT_TRUE(test::writeFile(test::DevCampaign::storyFile(folder()), test::DevCampaign::story()));
    ASSERT_TRUE(waitUntil([&] { return !app.findingsDock()->isVisible(); }));

    // The reader must stand in "hall" before that node is taken out, or the reload would have no
    // lost place to deal with.
    ctx.gameControllerProvider().makeChoice(state().allCurrentChoices.at(0));
    ASSERT_EQ(state().currentNodeId, "hall");
    ASSERT_TRUE(test::replaceByRename(test::DevCampaign::storyFile(folder()), test::DevCampaign::storyWithoutHall()));
    // The message names the lost node, quotes included; once it is up, the move back to "gate" can
    // be checked without another wait.
    ASSERT_TRUE(waitUntil([&] { return snackBarText(app).contains("\"hall\""); }));
    EXPECT_EQ(state().currentNodeId, "gate");
}

TEST_F(DevelopmentFolderApp, PicturesReloadWithTheChapter) {
    const QString picture = folder() + "/chapter_01/gate.png";
    // The pixels are never filled in; only the size tells this picture from the 64 by 48 one that
    // replaces it.
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(picture));
    GameEngineApp app(ctx);
    app.setStartFolder(folder());
    start(app);
    // Looks the widget up afresh on each call, so no pointer is held across a reload that might
    // replace it.
    const auto scene = [&]() -> DynamicAssetImage* {
        for (DynamicAssetImage* image : app.findChildren<DynamicAssetImage*>())
            if (image->assetPath().endsWith("gate.png") && image->isVisible())
                return image;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return scene() && scene()->isShowingPicture(); }));
    EXPECT_EQ(scene()->pictureSize(), QSize(40, 30));

    QSignalSpy reloaded(&ctx.liveReload(), &LiveReload::reloaded);
    QTest::qWait(20); // a later modification time than the first picture's
    // The lambda is called on the spot and encodes the PNG in memory, so the new file's bytes are
    // complete before the old one is replaced.
    ASSERT_TRUE(test::replaceByRename(picture, [] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(64, 48, QImage::Format_RGB32).save(&buffer, "PNG");
        return png;
    }()));
    ASSERT_TRUE(reloaded.wait(3000));
    // The size is polled even after the signal, so the picture may finish loading later than the
    // chapter.
    ASSERT_TRUE(waitUntil([&] { return scene() && scene()->pictureSize() == QSize(64, 48); }));
}

// A second start with --campaign-dir hands the folder over with its files; the running window
// plays it.
TEST_F(DevelopmentFolderApp, AFolderHandedOverIsPlayed) {
    GameEngineApp app(ctx);
    start(app);
    ASSERT_TRUE(app.library());
    app.openFiles({folder()});
    ASSERT_TRUE(waitUntil([&] { return app.shell() != nullptr; }));
    EXPECT_EQ(state().activeCampaign->path, folder());
    EXPECT_TRUE(state().activeCampaign->isDevelopment);
    EXPECT_TRUE(app.findChildren<SnackBar*>(QStringLiteral("snackBar")).isEmpty()); // not offered as a package
}

TEST_F(DevelopmentFolderApp, DebugPanelOpensElsewhereOnlyWithTheDebugSwitch) {
    // The same campaign installed, not opened as a folder.
    ASSERT_TRUE(test::DevCampaign::write(docs.campaignsDir() + "/dev_tale"));
    GameEngineApp app(ctx);
    start(app);
    // first() needs a non-empty list, which the campaign written above provides.
    CampaignManifest campaign = ctx.campaignStorage().loadAllInstalledCampaigns().first();
    ASSERT_FALSE(campaign.isDevelopment);
    ASSERT_TRUE(ctx.gameControllerProvider().startCampaignWithCharacter(campaign, campaign.chapters[0], Protagonist{}));
    ASSERT_TRUE(waitUntil([&] { return app.shell() != nullptr; }));
    app.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app));

    QTest::keyClick(&app, Qt::Key_F12);
    EXPECT_FALSE(app.debugDock()->isVisible());
    // Takes effect on the running window: the same key that was refused just before now opens the
    // panel.
    ctx.setDebugEverywhere(true);
    QTest::keyClick(&app, Qt::Key_F12);
    EXPECT_TRUE(app.debugDock()->isVisible());
    // Leaving the game takes the panel away.
    ctx.gameControllerProvider().exitToMenu();
    EXPECT_FALSE(app.debugDock()->isVisible());
}

} // namespace
