#include "app/game_engine_app.h"
#include "ui/kit/snack_bar.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/views/game_shell.h"
#include "ui/views/story_fixture.h"
#include "ui/widgets/page_stack.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace talevar;

namespace {

struct StartupCase {
    const char* name;
    const char* lastSession; // JSON of last_session.json, or nullptr for none
    bool inGame;             // where the reader is once the resume has run
    const char* error;       // part of the snack bar's text, or nullptr for no snack bar
};

class GameEngineAppTest : public ::testing::TestWithParam<StartupCase> {};

// The library is always drawn first; the resume runs after the first frame and either opens
// the game, leaves the library up, or says in a snack bar why the last game could not start.
TEST_P(GameEngineAppTest, StartUpResumesAfterTheFirstFrame) {
    const StartupCase& c = GetParam();
    test::StoryFixture fixture;
    if (c.lastSession) {
        ASSERT_TRUE(test::writeFile(fixture.docs.path() + QStringLiteral("/last_session.json"), c.lastSession));
    }

    GameEngineApp app(fixture.ctx);
    EXPECT_EQ(app.windowTitle(), QStringLiteral("Talevar: Interactive Non-Fiction"));
    EXPECT_EQ(app.size(), QSize(1280, 860));
    QSignalSpy resumed(&app, &GameEngineApp::resumeFinished);
    app.show();
    ASSERT_NE(app.library(), nullptr);
    EXPECT_FALSE(app.hasResumed());
    ASSERT_TRUE(resumed.wait(5000));

    EXPECT_EQ(fixture.state().isInGame, c.inGame);
    EXPECT_EQ(app.shell() != nullptr, c.inGame);
    EXPECT_EQ(app.library() != nullptr, !c.inGame);
    auto* snack = app.findChild<SnackBar*>(QStringLiteral("snackBar"));
    if (c.error) {
        ASSERT_NE(snack, nullptr);
        EXPECT_TRUE(snack->text().contains(QLatin1String(c.error))) << snack->text().toStdString();
        EXPECT_TRUE(snack->isVisible());
    } else {
        EXPECT_EQ(snack, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    LastSessions, GameEngineAppTest,
    ::testing::Values(
        StartupCase{"none", nullptr, false, nullptr},
        StartupCase{"vault", R"({"last_character": "Mira Fenn", "last_campaign_id": "vault"})", true, nullptr},
        StartupCase{"unreadable_story", R"({"last_character": "Mira Fenn", "last_campaign_id": "broken"})", false,
                    "expected a whole number"},
        StartupCase{"missing_start_node", R"({"last_character": "Mira Fenn", "last_campaign_id": "lost"})", false,
                    "nowhere"}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

TEST(GameEngineAppSwitchTest, LeavingTheGameBringsBackTheLibraryWithTheCharacterChosen) {
    test::StoryFixture fixture;
    GameEngineApp app(fixture.ctx);
    app.show();
    ASSERT_TRUE(fixture.start());
    ASSERT_NE(app.shell(), nullptr);

    fixture.controller().exitToMenu();
    ASSERT_NE(app.library(), nullptr);
    auto* library = qobject_cast<CampaignSelectorView*>(app.library()->top());
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(library->character().has_value());
    EXPECT_EQ(library->character()->name, QStringLiteral("Mira Fenn"));
}

// A save that fails used to pass in silence; now the reader is told and the game goes on.
TEST(GameEngineAppSwitchTest, AFailedSaveShowsASnackBarAndTheGameGoesOn) {
    test::StoryFixture fixture;
    GameEngineApp app(fixture.ctx);
    app.show();
    ASSERT_TRUE(fixture.start());
    fixture.controller().waitForSaves();
    ASSERT_EQ(app.findChild<SnackBar*>(QStringLiteral("snackBar")), nullptr);

    // Something that is not a file stands where the character file goes.
    const QString file = fixture.docs.charactersDir() + QStringLiteral("/mira_fenn.json");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    const GameState before = fixture.state();
    fixture.controller().makeChoice(before.availableChoices.first());
    fixture.controller().waitForSaves();

    auto* snack = app.findChild<SnackBar*>(QStringLiteral("snackBar"));
    ASSERT_NE(snack, nullptr);
    EXPECT_TRUE(snack->text().startsWith(QStringLiteral("Progress could not be saved: "))) << snack->text().toStdString();
    EXPECT_TRUE(snack->isVisible());
    EXPECT_TRUE(fixture.state().isInGame);
    EXPECT_NE(app.shell(), nullptr);
    EXPECT_EQ(fixture.state().moves, before.moves + 1);
}

} // namespace
