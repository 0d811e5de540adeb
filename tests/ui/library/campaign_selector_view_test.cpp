// The campaign library: chip texts, the uninstall chip and dialog with its reloads, and
// what a card does with and without a chosen character.
#include "library_harness.h"

#include "core/state/game_controller.h"
#include "ui/kit/chip.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/views/character_selector_view.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/provider_body.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Runs the campaign library page against a harness that supplies campaigns, characters and a page
// stack. A test names the downloads it wants, pushes the page, waits for the asynchronous list to
// load, then finds cards by title and clicks them. What follows is read from three places: the top
// of the page stack, the game controller's state and the providers' change signals. Loading,
// reloading and starting a game finish later, so their results must be waited for before they are
// read. The ids listed here are the downloads; Harbor Lights is the shipped campaign and appears
// without being named.
const QStringList kAllInstalled = {QStringLiteral("tide"), QStringLiteral("saga"), QStringLiteral("blank")};

CampaignSelectorView* pushLibrary(LibraryHarness& h, std::optional<Protagonist> character = std::nullopt) {
    // The view is parented to the stack, and the returned pointer is only borrowed. It is valid
    // while the page stays on the stack.
    auto* view = new CampaignSelectorView(h.ctx(), std::move(character), h.stack());
    h.stack()->push(view);
    EXPECT_TRUE(h.waitForCampaigns());
    // The wait covers the provider's data; this round of events lets the page build its cards from
    // it before a test looks for them.
    QApplication::processEvents();
    return view;
}

QString chipText(TappableCard* card, const QString& objectName) {
    // A missing card or chip yields a marker text, so a comparison fails with a readable message
    // instead of dereferencing null.
    Chip* chip = card ? card->findChild<Chip*>(objectName) : nullptr;
    return chip ? chip->text() : QStringLiteral("<no chip>");
}

TEST(CampaignSelectorView, CardsShowChapterChipsAndUninstallOnlyForDownloads) {
    LibraryHarness h(kAllInstalled);
    CampaignSelectorView* view = pushLibrary(h);

    struct Case {
        QString title;
        QString chip;
        bool uninstall;
    };
    // The wording depends on the campaign: several chapters give "Installed 2 of 5", while one
    // chapter or none gives a plain count.
    const Case cases[] = {
        // The story file is missing, yet the first chapter counts as installed.
        {QStringLiteral("Tide Walker"), QStringLiteral("1 Chapter Installed"), true},
        {QStringLiteral("The Long Saga"), QStringLiteral("Installed 2 of 5 Chapters"), true},
        {QStringLiteral("Blank Pages"), QStringLiteral("0 Chapter Installed"), true},
        {QStringLiteral("Harbor Lights"), QStringLiteral("1 Chapter Installed"), false},
    };
    // Three downloads plus the shipped campaign.
    EXPECT_EQ(cardsOf(view, QStringLiteral("campaignCard")).size(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        TappableCard* card = cardWith(view, QStringLiteral("campaignCard"), "campaignTitle", c.title);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(chipText(card, QStringLiteral("chapterChip")), c.chip);
        // The chip must not exist at all on a shipped campaign's card; a hidden one would still be
        // found here and fail the check.
        EXPECT_EQ(card->findChild<Chip*>(QStringLiteral("uninstallChip")) != nullptr, c.uninstall);
    }
    // Downloaded campaigns come before the shipped one.
    EXPECT_EQ(cardsOf(view, QStringLiteral("campaignCard")).last()->property("campaignTitle").toString(),
              QStringLiteral("Harbor Lights"));
}

TEST(CampaignSelectorView, ChapterToStartFallsBackToThePlaceholder) {
    LibraryHarness h(kAllInstalled);
    struct Case {
        QString campaign;
        QString chapterPath;
        QString chapterId;
    };
    // In the saga row the id equals the path, but in the tide row they differ (c1 and chapter_01),
    // so mixing up the two fields would show. The blank campaign has no chapter of its own and
    // gets the placeholder, with id ch_01.
    const Case cases[] = {
        {QStringLiteral("saga"), QStringLiteral("chapter_01"), QStringLiteral("chapter_01")},
        {QStringLiteral("tide"), QStringLiteral("chapter_01"), QStringLiteral("c1")},
        {QStringLiteral("blank"), QStringLiteral("chapter_01"), QStringLiteral("ch_01")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.campaign.toStdString());
        const ChapterManifest chapter = chapterToStart(h.campaign(c.campaign));
        EXPECT_EQ(chapter.path, c.chapterPath);
        EXPECT_EQ(chapter.id, c.chapterId);
    }
    EXPECT_EQ(chapterToStart(h.campaign(QStringLiteral("blank"))).title, QStringLiteral("Introduction"));
}

TEST(CampaignSelectorView, UninstallDialogCancelKeepsAndConfirmRemovesAndReloads) {
    struct Case {
        const char* name;
        const char* button;
        bool removed;
    };
    const Case cases[] = {
        {"cancel", "uninstallCancelButton", false},
        {"confirm", "uninstallConfirmButton", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh harness because confirming really deletes the campaign's folder.
        LibraryHarness h({QStringLiteral("tide")});
        CampaignSelectorView* view = pushLibrary(h);
        // A live character list must reload too after an uninstall.
        std::shared_ptr<CharacterListProvider> characters = h.ctx().characterListProvider().watch(std::nullopt);
        // The first load has to finish before the spies are attached, or its signals would be
        // counted as reloads.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !characters->isLoading(); }));
        QSignalSpy campaignReloads(&h.ctx().campaignListProvider(), &AsyncProviderBase::changed);
        QSignalSpy characterReloads(characters.get(), &AsyncProviderBase::changed);

        TappableCard* card = cardWith(view, QStringLiteral("campaignCard"), "campaignTitle", QStringLiteral("Tide Walker"));
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card->findChild<Chip*>(QStringLiteral("uninstallChip")), Qt::LeftButton);
        // The dialog is looked up right after the click, so opening it must not block the way a
        // nested event loop would.
        auto* dialog = h.window()->findChild<ConfirmDialog*>(QStringLiteral("uninstallDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("uninstallDialogTitle"))->text(),
                  QStringLiteral("Uninstall Campaign"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("uninstallDialogText"))->text(),
                  QStringLiteral("Are you sure you want to uninstall \"Tide Walker\"? Downloaded assets will be "
                                 "deleted from device storage."));
        // The tap on the chip never reaches the card.
        EXPECT_EQ(h.stack()->depth(), 1);

        // The table's button name decides which way the dialog is answered; everything before this
        // point is the same for both cases.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
        // Lets queued work run first, so that a reload wrongly started by cancelling has a chance
        // to be counted.
        QApplication::processEvents();
        // Checks the folder on disk and not only the list, since a card could vanish while its
        // files stayed behind.
        EXPECT_EQ(QDir(h.installedPath(QStringLiteral("tide"))).exists(), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(campaignReloads.count(), 0);
            EXPECT_EQ(characterReloads.count(), 0);
            EXPECT_NE(cardWith(view, QStringLiteral("campaignCard"), "campaignTitle", QStringLiteral("Tide Walker")),
                      nullptr);
            // Cancelling starts no load, so the waits and reload counts below apply only to the
            // confirmed case.
            continue;
        }
        // Both lists reload asynchronously, so each is waited for before the signal counts and the
        // cards are read.
        ASSERT_TRUE(h.waitForCampaigns());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !characters->isLoading(); }));
        QApplication::processEvents();
        EXPECT_GE(campaignReloads.count(), 2); // loading, then loaded
        EXPECT_GE(characterReloads.count(), 2);
        EXPECT_EQ(cardWith(view, QStringLiteral("campaignCard"), "campaignTitle", QStringLiteral("Tide Walker")), nullptr);
        // The one card left is the shipped campaign; the page began with two.
        EXPECT_EQ(cardsOf(view, QStringLiteral("campaignCard")).size(), 1);
    }
}

TEST(CampaignSelectorView, CardWithoutCharacterOpensSelectionForThatCampaign) {
    LibraryHarness h;
    CampaignSelectorView* view = pushLibrary(h);
    TappableCard* card = cardWith(view, QStringLiteral("campaignCard"), "campaignTitle", QStringLiteral("Harbor Lights"));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);

    auto* selector = qobject_cast<CharacterSelectorView*>(h.stack()->top());
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(selector->campaign().has_value());
    // The card hands its campaign on to the selection page. The character is still empty there,
    // and no game may start until one is chosen.
    EXPECT_EQ(selector->campaign()->id, QStringLiteral("harbor"));
    EXPECT_FALSE(selector->character().has_value());
    EXPECT_FALSE(h.ctx().gameControllerProvider().state().isInGame);
}

TEST(CampaignSelectorView, CardWithCharacterStartsTheCampaignAndPopsToTheFirstPage) {
    LibraryHarness h;
    // This page without a character becomes the first one, the page the stack must return to at
    // the end.
    pushLibrary(h);
    // A library page on top, as after choosing a character on the selection screen.
    CampaignSelectorView* chosen = pushLibrary(h, h.character(QStringLiteral("Orin Pike")));
    ASSERT_EQ(h.stack()->depth(), 2);

    QTest::mouseClick(cardWith(chosen, QStringLiteral("campaignCard"), "campaignTitle", QStringLiteral("Harbor Lights")),
                      Qt::LeftButton);
    const GameController& controller = h.ctx().gameControllerProvider();
    // The start is asynchronous, and the campaign, chapter and player state dereferenced below are
    // only expected to be set once the game is running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().isInGame; }));
    EXPECT_EQ(controller.state().activeCampaign->id, QStringLiteral("harbor"));
    EXPECT_EQ(controller.state().activeChapter->path, QStringLiteral("chapter_01"));
    EXPECT_EQ(controller.state().playerState->protagonist.name, QStringLiteral("Orin Pike"));
    // The depth goes from 2 to 1, so the page that was clicked is gone and the first library page
    // is on top.
    EXPECT_EQ(h.stack()->depth(), 1);
}

TEST(CampaignSelectorView, StartThatFindsNoStorySaysSoInASnackBar) {
    // This campaign has no chapters, so the start uses the placeholder chapter. Its title,
    // Introduction, is what shows up in the message.
    LibraryHarness h({QStringLiteral("blank")});
    CampaignSelectorView* view = pushLibrary(h, h.character(QStringLiteral("Orin Pike")));
    QTest::mouseClick(cardWith(view, QStringLiteral("campaignCard"), "campaignTitle", QStringLiteral("Blank Pages")),
                      Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.snackBarText().isEmpty(); }));
    EXPECT_EQ(h.snackBarText(), QStringLiteral("Could not find story content for chapter Introduction"));
    // A failed start must leave the game state untouched as well as tell the player.
    EXPECT_FALSE(h.ctx().gameControllerProvider().state().isInGame);
}

TEST(CampaignSelectorView, TopBarButtonsFollowTheChosenCharacter) {
    LibraryHarness h;
    struct Case {
        const char* name;
        std::optional<Protagonist> character;
    };
    const Case cases[] = {{"no character", std::nullopt}, {"with character", h.character(QStringLiteral("Orin Pike"))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CampaignSelectorView* view = pushLibrary(h, c.character);
        auto* select = view->findChild<QToolButton*>(QStringLiteral("selectCharacterButton"));
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->toolTip(), QStringLiteral("Select Character"));
        auto* sheetButton = view->findChild<QToolButton*>(QStringLiteral("characterButton"));
        // The second button exists only when the page was given a character; without one it is not
        // created.
        EXPECT_EQ(sheetButton != nullptr, c.character.has_value());

        select->click();
        auto* selector = qobject_cast<CharacterSelectorView*>(h.stack()->top());
        ASSERT_NE(selector, nullptr);
        // Unlike a card, the top bar button opens the selection without tying it to a campaign,
        // but it does pass on the character already chosen.
        EXPECT_FALSE(selector->campaign().has_value());
        EXPECT_EQ(selector->character().has_value(), c.character.has_value());
        // Both cases share one harness, so the selection page is removed before the next library
        // page is pushed.
        h.stack()->popToFirst();
        QApplication::processEvents();
    }
}

TEST(CampaignSelectorView, ShowsLoadingThenEmptyMessage) {
    // An empty bundle and no downloads: nothing to list.
    TempDocuments docs;
    const QString emptyBundle = docs.path() + QStringLiteral("/bundle");
    QDir().mkpath(emptyBundle + QStringLiteral("/assets"));
    // The context reads from the empty folder. The temporary documents are declared before it and
    // the view, so they are destroyed last and outlive both.
    AppContext ctx(std::make_shared<FolderAssetBundle>(emptyBundle));
    CampaignSelectorView view(ctx, std::nullopt);
    auto* body = view.findChild<ProviderBody*>(QStringLiteral("libraryBody"));
    ASSERT_NE(body, nullptr);
    // The spinner while the worker reads.
    auto* spinner = body->findChild<QWidget*>(QStringLiteral("bodySpinner"));
    ASSERT_NE(spinner, nullptr);
    // The spinner sits inside a page of the body, so it is the spinner's parent that has to be the
    // current widget. This is checked before any waiting, while the list is still loading.
    EXPECT_EQ(body->currentWidget(), spinner->parentWidget());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ctx.campaignListProvider().isLoading(); }));
    EXPECT_EQ(body->message(), QStringLiteral("No campaigns installed."));
}

TEST(CampaignSelectorView, KeyboardTabsToACardAndEnterOpensIt) {
    LibraryHarness h;
    CampaignSelectorView* view = pushLibrary(h);
    // value(0) gives null for an empty list, where indexing would be invalid, so the check below
    // can report the missing card.
    TappableCard* card = cardsOf(view, QStringLiteral("campaignCard")).value(0);
    ASSERT_NE(card, nullptr);
    // Tab from the top bar's button reaches the card.
    view->findChild<QToolButton*>(QStringLiteral("selectCharacterButton"))->setFocus();
    // Each Tab goes to whatever has the focus by then. The limit of five makes a broken tab order
    // fail the test instead of looping forever.
    for (int i = 0; i < 5 && QApplication::focusWidget() != card; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), card);

    QTest::keyClick(card, Qt::Key_Return);
    ASSERT_NE(qobject_cast<CharacterSelectorView*>(h.stack()->top()), nullptr);
    // Escape on the new page goes back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() && h.stack()->top()->isAncestorOf(QApplication::focusWidget()); }));
    // The focus must have moved into the new page first. Sent too early, Escape would go to a
    // widget on the old page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(h.stack()->depth(), 1);
}

} // namespace
} // namespace talevar::test
