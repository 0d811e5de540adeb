// The author's tools over a development folder: its library card, the debug panel and the
// findings panel, each over a real context, real files and the real checker.
#include "core/services/character_storage_service.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "core/state/live_reload.h"
#include "support/dev_campaign.h"
#include "support/test_support.h"
#include "ui/kit/chip.h"
#include "ui/kit/snack_bar.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/views/debug_panel.h"
#include "ui/views/findings_panel.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace talevar::test {
namespace {

// Polls the condition about every 10 ms while the event loop runs, so timers and queued signals
// can bring it about. The condition is asked before the first wait and may be asked many times, so
// it must have no side effects.
bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(10);
    // Asked once more after the loop, so a condition that came true during the last wait still
    // counts even though the time has run out.
    return done();
}

// A development folder and a context whose settings live in a temporary data folder.
class AuthorTools : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test starts without its
    // campaign files.
    void SetUp() override { ASSERT_TRUE(DevCampaign::write(folder())); }
    // Saves write below the temporary folders, so they have to finish while those folders still
    // exist.
    void TearDown() override { ctx.gameControllerProvider().waitForSaves(); }

    QString folder() const { return author.path() + "/tale"; }
    // Goes through the controller on each call, so a check made after an edit reads the state as
    // it is then.
    const GameState& state() { return ctx.gameControllerProvider().state(); }
    // Opens the folder and plays its chapter from the start.
    void play() {
        // The folder has to be opened first, because the run is started from the manifest this
        // returns. Taking chapters[0] relies on the campaign written in SetUp having at least one
        // chapter.
        const std::optional<CampaignManifest> campaign = ctx.openDevelopmentFolder(folder());
        ASSERT_TRUE(campaign);
        ASSERT_TRUE(ctx.gameControllerProvider().startCampaignWithCharacter(*campaign, campaign->chapters[0], Protagonist{}));
    }

    // The order of these members matters: ctx is built last because it takes the paths of docs and
    // data, and it is destroyed first, before the folders are removed.
    TempDocuments docs;
    QTemporaryDir data;
    QTemporaryDir author;
    AppContext ctx{std::make_shared<FolderAssetBundle>(fixturePath("controller")), DataPaths::at(docs.path(), data.path())};
};

TEST_F(AuthorTools, LibraryListsAnOpenFolderWithItsBadgeUntilItIsClosed) {
    QWidget window;
    window.resize(1280, 900);
    auto* layout = new QVBoxLayout(&window);
    // The view and the layout have the window as parent, so the window on the stack deletes them
    // and the test must not.
    auto* view = new CampaignSelectorView(ctx, std::nullopt, &window);
    layout->addWidget(view);
    window.show();
    CampaignListProvider& list = ctx.campaignListProvider();
    // Looks the card up afresh on each call, because opening and closing a folder changes which
    // cards exist. Null means that the folder is not listed.
    const auto card = [&]() -> TappableCard* {
        for (TappableCard* c : view->findChildren<TappableCard*>("campaignCard"))
            if (c->property("campaignPath").toString() == folder())
                return c;
        return nullptr;
    };

    // The parent of folder() exists but is no campaign itself, so it is refused, and the message
    // has to be there at once, without a wait.
    view->openDevelopmentFolder(author.path()); // no campaign.json there
    EXPECT_TRUE(window.findChild<SnackBar*>("snackBar")->text().contains("holds no campaign.json"));

    view->openDevelopmentFolder(folder());
    // Both halves are needed: the list may be idle before it has the new card, and a card may be
    // seen while loading still goes on.
    ASSERT_TRUE(waitUntil([&] { return !list.isLoading() && card(); }));
    Chip* badge = card()->findChild<Chip*>("developmentChip");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text(), "Development");
    EXPECT_FALSE(card()->findChild<Chip*>("uninstallChip")); // an author's folder is never deleted
    // The stored list holds the accepted folder alone, so the refused parent left no trace in the
    // settings.
    EXPECT_EQ(QSettings(data.path() + "/talevar.ini", QSettings::IniFormat).value("development/folders").toStringList(),
              QStringList{folder()});

    Chip* close = card()->findChild<Chip*>("closeFolderChip");
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !list.isLoading() && !card(); }));
    // Closing forgets the folder without touching it: the settings key has no value left, while
    // campaign.json is still on disk.
    EXPECT_TRUE(QSettings(data.path() + "/talevar.ini", QSettings::IniFormat).value("development/folders").isNull());
    EXPECT_TRUE(QFile::exists(folder() + "/campaign.json"));
}

TEST_F(AuthorTools, DebugPanelShowsTheNodeAndEachEditRebuildsTheRunOnce) {
    play();
    DebugPanel panel(ctx);
    panel.show();
    EXPECT_EQ(panel.findChild<QLabel*>("debugNodeId")->text(), "gate");
    EXPECT_EQ(panel.findChild<QLabel*>("debugRoom")->text(), "Iron Gate");
    GameController& controller = ctx.gameControllerProvider();

    // One edit made through the panel's own widgets, with the condition the state must meet once
    // it is made. The name only labels a failure.
    struct Edit {
        const char* what;
        std::function<void()> make;
        std::function<bool()> done;
    };
    // The edits run in this order on one and the same run and build on each other: "remove item"
    // takes away the key that "add item" put there, which is why the inventory is empty
    // afterwards.
    const Edit edits[] = {
        {"flag",
         [&] {
             // Setting the check mark from code takes the same path as a change by the user. The
             // check afterwards also expects a score of 50, so the flag has to go through scoring
             // and not merely be stored.
             QListWidget* flags = panel.findChild<QListWidget*>("debugFlags");
             const QList<QListWidgetItem*> gate = flags->findItems("gate_opened", Qt::MatchExactly);
             ASSERT_EQ(gate.size(), 1);
             gate.first()->setCheckState(Qt::Checked);
         },
         [&] { return state().playerState->flags.value("gate_opened", false) && state().score == 50; }},
        {"hit points", [&] { panel.findChild<QSpinBox*>("debugHitPoints")->setValue(4); },
         [&] { return state().playerState->protagonist.health.current == 4; }},
        {"wealth", [&] { panel.findChild<QSpinBox*>("debugWealth")->setValue(25); },
         [&] { return state().playerState->wealth == 25; }},
        {"add item",
         [&] {
             // The item is picked by its id, not by the text shown. An id that is not in the box
             // would give index -1 and clear the selection, and nothing would be added.
             auto* items = panel.findChild<QComboBox*>("debugItemChoice");
             items->setCurrentIndex(items->findData("rusty_key"));
             QTest::mouseClick(panel.findChild<QPushButton*>("debugAddItem"), Qt::LeftButton);
         },
         [&] {
             const QList<InventoryItem>& held = state().playerState->inventory;
             return held.size() == 1 && held.first().name == "Rusty Key"; // as the story gives it
         }},
        {"remove item", [&] { QTest::mouseClick(panel.findChild<QPushButton*>("debugRemoveItem"), Qt::LeftButton); },
         [&] { return state().playerState->inventory.isEmpty(); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        // A new spy for each edit starts counting at zero. Exactly one signal also shows that the
        // panel's own refresh is not taken for another edit: if writing 4 back into the hit points
        // box edited the run again, the count would be 2.
        QSignalSpy published(&controller, &GameController::stateChanged);
        edit.make();
        EXPECT_EQ(published.size(), 1);
        EXPECT_TRUE(edit.done());
        EXPECT_TRUE(controller.run()->debug);
        EXPECT_EQ(state().currentNodeId, "gate");
    }
    // Saving may still be under way when an edit returns, so the file is read only after the wait.
    // Its name comes from a default Protagonist, the same one that play() starts with.
    controller.waitForSaves();
    const QByteArray saved =
        readFile(docs.charactersDir() + "/" + CharacterStorageService::baseName(Protagonist{}.name) + ".json");
    EXPECT_TRUE(saved.contains(R"("debug":true)"));
}

// Flags are set from the keyboard: the arrows move along the list and Space sets the flag;
// the rebuilt list keeps the keyboard on that flag, so the next arrow goes on from there.
TEST_F(AuthorTools, TheKeyboardStaysOnAFlagItSets) {
    play();
    DebugPanel panel(ctx);
    panel.show();
    auto* flags = panel.findChild<QListWidget*>("debugFlags");
    ASSERT_GE(flags->count(), 1);
    flags->setFocus();
    flags->setCurrentRow(0);
    // The text is copied, not the item pointer, because setting the flag rebuilds the list and the
    // old item may be gone by then.
    const QString flag = flags->currentItem()->text();
    QTest::keyClick(flags, Qt::Key_Space);
    EXPECT_TRUE(state().playerState->flags.value(flag, false));
    ASSERT_NE(flags->currentItem(), nullptr);
    EXPECT_EQ(flags->currentItem()->text(), flag);
    EXPECT_EQ(flags->currentItem()->checkState(), Qt::Checked);
}

TEST_F(AuthorTools, GoToNodeSearchesTheChaptersNodes) {
    play();
    DebugPanel panel(ctx);
    panel.show();
    QTest::mouseClick(panel.findChild<QPushButton*>("debugGoToNode"), Qt::LeftButton);
    auto* filter = panel.findChild<QLineEdit*>("debugNodeFilter");
    auto* nodes = panel.findChild<QListWidget*>("debugNodeList");
    // The filter must have been brought up by the click before keys are typed into it.
    ASSERT_TRUE(filter->isVisible());
    EXPECT_EQ(nodes->count(), 2);
    // Capitals are typed on purpose: "HA" has to find "hall", so the filter ignores case.
    QTest::keyClicks(filter, "HA");
    QStringList shown;
    // Filtered nodes stay in the list as hidden rows, so count() remains 2 and the visible rows
    // have to be picked out one by one.
    for (int i = 0; i < nodes->count(); ++i)
        if (!nodes->item(i)->isHidden())
            shown << nodes->item(i)->text();
    EXPECT_EQ(shown, QStringList{"hall"});
    // Return in the filter field goes to the node left showing, with no need to select it in the
    // list first.
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(state().currentNodeId, "hall");
    EXPECT_EQ(state().currentRoomName, "Great Hall");
    EXPECT_TRUE(state().visitedNodeIds.contains("hall"));
    EXPECT_EQ(panel.findChild<QLabel*>("debugNodeId")->text(), "hall");
}

TEST_F(AuthorTools, FindingsPanelFollowsTheFilesAsTheyAreEdited) {
    play();
    FindingsPanel panel(ctx);
    // The spy is attached before any file is changed, so no update can slip past it.
    QSignalSpy updated(&panel, &FindingsPanel::updated);
    EXPECT_FALSE(panel.hasErrors());
    // The new text is still valid JSON, but its only choice leads to a node that does not exist,
    // so the error has to come from checking the content and not from parsing.
    ASSERT_TRUE(writeFile(DevCampaign::storyFile(folder()),
                          R"({"starting_node": "gate", "nodes": {"gate": {"choices": [{"id": "go", "target_node": "nowhere"}]}}})"));
    ASSERT_TRUE(waitUntil([&] { return panel.hasErrors(); }));
    auto* list = panel.findChild<QTreeWidget*>("findingsList");
    ASSERT_GE(list->topLevelItemCount(), 1);
    const QTreeWidgetItem* first = list->topLevelItem(0);
    // The columns are severity, file relative to the campaign folder, path within the JSON and
    // message. The index in choices[0] counts from zero.
    EXPECT_EQ(first->text(0), "error");
    EXPECT_EQ(first->text(1), "chapter_01/story.json");
    EXPECT_EQ(first->text(2), "nodes.gate.choices[0].target_node");
    EXPECT_TRUE(first->text(3).contains("\"nowhere\" is not a node")) << first->text(3).toStdString();
    EXPECT_EQ(state().currentNodeId, "gate");
    EXPECT_EQ(state().allCurrentChoices.at(0).id, "enter"); // the last good chapter plays on

    // Writing the good story back has to clear the error in the same panel, without reopening the
    // folder or restarting the run.
    ASSERT_TRUE(writeFile(DevCampaign::storyFile(folder()), DevCampaign::story()));
    ASSERT_TRUE(waitUntil([&] { return !panel.hasErrors(); }));
    EXPECT_EQ(updated.last().at(0).toInt(), 0);
}

} // namespace
} // namespace talevar::test
