// The campaign store end to end: the main window over the shipped content opens the store
// from the library, installs a campaign from a campaign server on 127.0.0.1 (a test server, and
// the real one over the sample store), finds it in the library and starts its chapter; and
// updates an installed campaign when the real server offers a newer version.
#include "app/game_engine_app.h"
#include "core/journal/run_journal.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/services/asset_bundle.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "support/campaign_server_process.h"
#include "support/store_support.h"
#include "support/test_support.h"
#include "ui/kit/chip.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/theme.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/views/campaign_store_modal.h"
#include "ui/views/character_selector_view.h"
#include "ui/views/character_sheet_view.h"
#include "ui/widgets/dynamic_asset_image.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

constexpr int kWait = 5000;

TappableCard* findCard(QWidget* root, const QString& objectName, const char* property, const QString& value) {
    for (TappableCard* card : root->findChildren<TappableCard*>(objectName)) {
        if (card->isVisibleTo(root) && card->property(property).toString() == value)
            return card;
    }
    return nullptr;
}

QWidget* catalogCard(QWidget* modal, const QString& title) {
    for (QWidget* card : modal->findChildren<QWidget*>(QStringLiteral("catalogCard")))
        if (card->property("campaignTitle").toString() == title)
            return card;
    return nullptr;
}

// Once every cover of the sheet has loaded, a picture of the window goes to the folder the
// screenshot script names, under `name`.
void saveScreenshotIfAsked(QWidget* window, QWidget* modal, const QString& name) {
    const QString folder = qEnvironmentVariable("TALEVAR_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (DynamicAssetImage* cover : modal->findChildren<DynamicAssetImage*>(QStringLiteral("catalogCover")))
            if (cover->isLoading())
                return false;
        return true;
    }, kWait));
    QTest::qWait(600); // the sheet's slide-in
    EXPECT_TRUE(window->grab().save(QDir(folder).filePath(name)));
}

// The main window's library with the store sheet opened from its button and its catalogue
// and installed campaigns loaded. Check the outcome with HasFatalFailure().
struct StoreOnScreen {
    CampaignSelectorView* library = nullptr;
    ModalSheet* sheet = nullptr;
    CampaignStoreModal* modal = nullptr;
};

void openStoreFromLibrary(GameEngineApp& app, StoreOnScreen& store) {
    QSignalSpy resumed(&app, &GameEngineApp::resumeFinished);
    app.show();
    ASSERT_TRUE(resumed.wait(kWait));
    ASSERT_NE(app.library(), nullptr);
    store.library = qobject_cast<CampaignSelectorView*>(app.library()->top());
    ASSERT_NE(store.library, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return findCard(store.library, QStringLiteral("campaignCard"), "campaignTitle", QStringLiteral("The Sunken Vault"));
    }));
    QTest::mouseClick(store.library->findChild<QToolButton*>(QStringLiteral("campaignStoreButton")), Qt::LeftButton);
    store.sheet = ModalSheet::topSheet(store.library);
    ASSERT_NE(store.sheet, nullptr);
    store.modal = qobject_cast<CampaignStoreModal*>(store.sheet->content());
    ASSERT_NE(store.modal, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.modal->isCatalogLoading() && !store.modal->installedKeys().isEmpty(); }));
    QApplication::processEvents();
}

// Installs the campaign titled `title` from the open store sheet, finds it first in the library,
// and embarks on it with the first character offered. Check the outcome with HasFatalFailure().
void installAndEmbark(PageStack* pages, const StoreOnScreen& store, const QString& title) {
    CampaignSelectorView* library = store.library;
    QWidget* card = catalogCard(store.modal, title);
    ASSERT_NE(card, nullptr);
    QSignalSpy closed(store.sheet, &ModalSheet::closed);
    QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("installButton")), Qt::LeftButton);
    ASSERT_TRUE(closed.wait(kWait));
    EXPECT_EQ(closed.first().first(), QVariant(true));

    // The library lists the download ahead of the shipped campaign.
    TappableCard* installed = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        installed = findCard(library, QStringLiteral("campaignCard"), "campaignTitle", title);
        return installed != nullptr;
    }));
    const QList<TappableCard*> cards = library->findChildren<TappableCard*>(QStringLiteral("campaignCard"));
    ASSERT_FALSE(cards.isEmpty());
    EXPECT_EQ(cards.first()->property("campaignTitle").toString(), title);

    // Its card leads through the character selection to the chapter.
    QTest::mouseClick(installed, Qt::LeftButton);
    auto* selector = qobject_cast<CharacterSelectorView*>(pages->top());
    ASSERT_NE(selector, nullptr);
    TappableCard* character = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<TappableCard*> characters = selector->findChildren<TappableCard*>(QStringLiteral("characterCard"));
        character = characters.isEmpty() ? nullptr : characters.first();
        return character != nullptr;
    }));
    QTest::mouseClick(character, Qt::LeftButton);
    ModalSheet* characterSheet = ModalSheet::topSheet(selector);
    ASSERT_NE(characterSheet, nullptr);
    auto* embark = characterSheet->findChild<QPushButton*>(QStringLiteral("selectButton"));
    ASSERT_NE(embark, nullptr);
    QTest::mouseClick(embark, Qt::LeftButton);
}

TEST(StoreInstallFlow, LibraryInstallsACampaignFromTheStoreAndItsChapterStarts) {
    TempDocuments docs;
    // Neither the failed install nor the one that succeeds leaves anything here.
    TempFolderScope temp;
    StoreTestServer store;
    ASSERT_TRUE(store.server().started());
    const DevelopmentServerScope dev(store.url());
    const auto shipped = std::make_shared<ResourceAssetBundle>();
    store.put(QStringLiteral("lantern_pass.zip"), zipFolder(fixturePath(QStringLiteral("store/lantern_pass"))));
    store.put(QStringLiteral("lantern.jpg"),
              shipped->loadBytes(QStringLiteral("assets/campaigns/sunken_vault/chapter_01/cover.jpg")).value_or(QByteArray()));
    store.put(QStringLiteral("vault.jpg"),
              shipped->loadBytes(QStringLiteral("assets/campaigns/sunken_vault/cover.jpg")).value_or(QByteArray()));
    store.setCatalog(QByteArrayLiteral(
        R"([{"slug":"lantern_pass","id":"lantern_pass","title":"Lantern Pass","author":"Store Fixture","size":"1 KB",)"
        R"("description":"A one-chapter campaign that the store tests install from a server.",)"
        R"("cover_url":"/packages/lantern.jpg","download_url":"/packages/lantern_pass.zip"},)"
        R"({"slug":"sunken_vault","id":"sunken_vault","title":"The Sunken Vault","author":"Maren Ashdown",)"
        R"("size":"3.9 MB","description":"The lake has drawn back from the drowned gate of Thrunhald.",)"
        R"("cover_url":"/packages/vault.jpg","download_url":"/packages/sunken_vault.zip"},)"
        R"({"slug":"broken","id":"broken","title":"Broken Bridge","download_url":"/packages/broken.zip"}])"));
    store.put(QStringLiteral("broken.zip"), "not a zip file");

    AppContext ctx(shipped);
    const GameController& controller = ctx.gameControllerProvider();
    GameEngineApp app(ctx);
    StoreOnScreen onScreen;
    openStoreFromLibrary(app, onScreen);
    ASSERT_FALSE(HasFatalFailure());
    // The store lists both; the shipped campaign counts as installed.
    QWidget* lantern = catalogCard(onScreen.modal, QStringLiteral("Lantern Pass"));
    QWidget* vault = catalogCard(onScreen.modal, QStringLiteral("The Sunken Vault"));
    ASSERT_NE(lantern, nullptr);
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(vault->findChild<QLabel*>(QStringLiteral("installText"))->text(), QStringLiteral("Installed"));

    // A failed install keeps the sheet open and leaves nothing in the temporary folder.
    QWidget* broken = catalogCard(onScreen.modal, QStringLiteral("Broken Bridge"));
    ASSERT_NE(broken, nullptr);
    QTest::mouseClick(broken->findChild<QPushButton*>(QStringLiteral("installButton")), Qt::LeftButton);
    ASSERT_TRUE(onScreen.modal->isInstalling());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !onScreen.modal->isInstalling(); }, kWait));
    EXPECT_TRUE(onScreen.sheet->isVisible());
    EXPECT_EQ(temp.entries(), QStringList());

    installAndEmbark(app.library(), onScreen, QStringLiteral("Lantern Pass"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shell() != nullptr; }));
    ASSERT_TRUE(controller.state().activeCampaign.has_value());
    EXPECT_EQ(controller.state().activeCampaign->slug, QStringLiteral("lantern_pass"));
    EXPECT_EQ(controller.state().currentNodeId, QStringLiteral("foot_of_pass"));
    EXPECT_TRUE(controller.state().isInGame);
    EXPECT_EQ(temp.entries(), QStringList());
}

// The same journey against the real campaign server serving the repository's sample store.
// With TALEVAR_SCREENSHOT_DIR set, this is the journey that saves store.png.
TEST(StoreInstallFlow, SampleCampaignFromTheRealServerInstallsAndStarts) {
    // A picture shows the screen as the application draws it.
    if (!qEnvironmentVariableIsEmpty("TALEVAR_SCREENSHOT_DIR"))
        theme::applyTheme(*qApp);
    TempDocuments docs;
    CampaignServerProcess server(QStringLiteral(TALEVAR_SERVER_PATH), QStringLiteral(TALEVAR_SOURCE_DIR "/store"));
    ASSERT_NE(server.port(), 0);
    const DevelopmentServerScope dev(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));

    AppContext ctx(std::make_shared<ResourceAssetBundle>());
    const GameController& controller = ctx.gameControllerProvider();
    GameEngineApp app(ctx);
    StoreOnScreen onScreen;
    openStoreFromLibrary(app, onScreen);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(catalogCard(onScreen.modal, QStringLiteral("The White Pilgrimage")), nullptr);
    saveScreenshotIfAsked(&app, onScreen.modal, QStringLiteral("store.png"));

    installAndEmbark(app.library(), onScreen, QStringLiteral("The Saffron Ledger"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shell() != nullptr; }));
    ASSERT_TRUE(controller.state().activeCampaign.has_value());
    EXPECT_EQ(controller.state().activeCampaign->slug, QStringLiteral("saffron_ledger"));
    EXPECT_EQ(controller.state().currentNodeId, QStringLiteral("scale_tavern"));
    EXPECT_TRUE(QFileInfo::exists(docs.campaignsDir() + QStringLiteral("/saffron_ledger/chapter_01/story.json")));
}


void setManifestVersion(const QString& folder, const char* version) {
    const QString file = folder + QStringLiteral("/campaign.json");
    Json manifest = json::parse(readFile(file));
    manifest["version"] = version;
    ASSERT_TRUE(writeFile(file, json::dump(manifest)));
}

QString chipOfCard(QWidget* library, const QString& title, const QString& chip) {
    TappableCard* card = findCard(library, QStringLiteral("campaignCard"), "campaignTitle", title);
    Chip* found = card ? card->findChild<Chip*>(chip) : nullptr;
    return found ? found->text() : QStringLiteral("<none>");
}

QString buttonText(QWidget* modal, const QString& title) {
    QWidget* card = catalogCard(modal, title);
    return card ? card->findChild<QLabel*>(QStringLiteral("installText"))->text() : QStringLiteral("<no card>");
}

// The real server offers a newer version of an installed campaign: its card reads "Update", the
// update installs through the store's install, and the reader's progress and journal survive it.
// A campaign that neither side gives a version stays "Installed". With TALEVAR_SCREENSHOT_DIR
// set, this saves store-update.png.
TEST(StoreInstallFlow, NewerVersionOnTheRealServerUpdatesAndKeepsProgress) {
    if (!qEnvironmentVariableIsEmpty("TALEVAR_SCREENSHOT_DIR"))
        theme::applyTheme(*qApp);
    TempDocuments docs;
    QTemporaryDir data;
    QTemporaryDir storeRoot;
    const QString offered = storeRoot.path() + QStringLiteral("/lantern_pass");
    copyFolder(fixturePath(QStringLiteral("store/lantern_pass")), offered);
    copyFolder(fixturePath(QStringLiteral("server/store/quiet")), storeRoot.path() + QStringLiteral("/quiet"));
    setManifestVersion(offered, "1.9.2");
    ASSERT_FALSE(HasFatalFailure());
    // The reader has the same release of Lantern Pass, and Quiet Hours, which has no version.
    copyFolder(offered, docs.campaignsDir() + QStringLiteral("/lantern_pass"));
    copyFolder(storeRoot.path() + QStringLiteral("/quiet"), docs.campaignsDir() + QStringLiteral("/quiet"));

    AppContext ctx(std::make_shared<ResourceAssetBundle>(), DataPaths::at(docs.path(), data.path()));
    GameController& controller = ctx.gameControllerProvider();
    const auto journal = std::make_shared<RunJournal>(data.path() + QStringLiteral("/journal.sqlite"));
    controller.setJournal(journal);

    // A run of Lantern Pass, played to its end: progress in the character file, steps in the journal.
    std::optional<CampaignManifest> lantern;
    for (const CampaignManifest& c : ctx.campaignStorage().loadAllInstalledCampaigns())
        if (c.slug == QLatin1String("lantern_pass"))
            lantern = c;
    ASSERT_TRUE(lantern.has_value());
    EXPECT_EQ(lantern->version, QStringLiteral("1.9.2"));
    Protagonist hero;
    hero.name = QStringLiteral("Ada Lantern");
    hero.id = QStringLiteral("5a0c3f7e-0000-4000-8000-00000000a77a");
    ASSERT_TRUE(controller.startCampaignWithCharacter(*lantern, lantern->chapters.first(), hero));
    ASSERT_EQ(controller.state().allCurrentChoices.size(), 1);
    controller.makeChoice(controller.state().allCurrentChoices.first());
    controller.waitForSaves();
    controller.exitToMenu();
    ASSERT_EQ(controller.state().currentNodeId, QStringLiteral("summit"));
    const QString characterFile =
        docs.charactersDir() + QLatin1Char('/') + CharacterStorageService::baseName(hero.name) + QStringLiteral(".json");
    const auto progress = [&characterFile] {
        const Json character = json::parse(readFile(characterFile));
        return character["campaign_progress"].value("lantern_pass", Json());
    };
    const Json progressBefore = progress();
    ASSERT_TRUE(progressBefore.is_object());
    EXPECT_EQ(progressBefore["current_node_id"], "summit");
    const JournalKey key{hero.id, QStringLiteral("lantern_pass")};
    const QList<JournalEntry> journalBefore = journal->entries(key);
    ASSERT_GE(journalBefore.size(), 1);
    // The library stays up: nothing to resume.
    ASSERT_TRUE(QFile::remove(docs.path() + QStringLiteral("/last_session.json")));

    // The author publishes 1.10.0 with a new ending text.
    setManifestVersion(offered, "1.10.0");
    const QString story = offered + QStringLiteral("/chapter_01/story.json");
    QByteArray storyText = readFile(story);
    storyText.replace("a quiet valley", "a valley waking at dawn");
    ASSERT_TRUE(writeFile(story, storyText));
    CampaignServerProcess server(QStringLiteral(TALEVAR_SERVER_PATH), storeRoot.path());
    ASSERT_NE(server.port(), 0);
    const DevelopmentServerScope dev(QStringLiteral("http://127.0.0.1:%1").arg(server.port()));

    GameEngineApp app(ctx);
    StoreOnScreen onScreen;
    openStoreFromLibrary(app, onScreen);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(chipOfCard(onScreen.library, QStringLiteral("Lantern Pass"), QStringLiteral("versionChip")),
              QStringLiteral("v1.9.2"));
    EXPECT_EQ(chipOfCard(onScreen.library, QStringLiteral("Quiet Hours"), QStringLiteral("versionChip")),
              QStringLiteral("<none>"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonText(onScreen.modal, QStringLiteral("Quiet Hours")) == "Installed"; }));
    EXPECT_EQ(buttonText(onScreen.modal, QStringLiteral("Lantern Pass")), QStringLiteral("Update"));
    QPushButton* update = catalogCard(onScreen.modal, QStringLiteral("Lantern Pass"))->findChild<QPushButton*>(
        QStringLiteral("installButton"));
    EXPECT_TRUE(update->isEnabled());
    saveScreenshotIfAsked(&app, onScreen.modal, QStringLiteral("store-update.png"));

    QSignalSpy closed(onScreen.sheet, &ModalSheet::closed);
    QTest::mouseClick(update, Qt::LeftButton);
    ASSERT_TRUE(closed.wait(kWait));
    EXPECT_EQ(closed.first().first(), QVariant(true));

    // The new release is in place, and the library says so.
    const QString installed = docs.campaignsDir() + QStringLiteral("/lantern_pass");
    EXPECT_EQ(json::parse(readFile(installed + QStringLiteral("/campaign.json")))["version"], "1.10.0");
    EXPECT_TRUE(readFile(installed + QStringLiteral("/chapter_01/story.json")).contains("a valley waking at dawn"));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return chipOfCard(onScreen.library, QStringLiteral("Lantern Pass"), QStringLiteral("versionChip")) ==
               QLatin1String("v1.10.0");
    }, kWait));
    // The reader's progress and journal are as they were.
    EXPECT_EQ(progress(), progressBefore);
    const QList<JournalEntry> journalAfter = journal->entries(key);
    ASSERT_EQ(journalAfter.size(), journalBefore.size());
    for (qsizetype i = 0; i < journalAfter.size(); ++i)
        EXPECT_EQ(journalAfter[i].passage, journalBefore[i].passage);
}

} // namespace
} // namespace talevar::test
