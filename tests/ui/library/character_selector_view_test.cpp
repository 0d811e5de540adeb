// The character selection: list order, card lines and background, the top bar, and what
// the sheet's Embark / Select does.
#include "library_harness.h"

#include "core/state/game_controller.h"
#include "ui/kit/modal_sheet.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/views/character_selector_view.h"
#include "ui/views/character_sheet_view.h"
#include "ui/widgets/dynamic_asset_image.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Mira Vale is the harbor campaign's default character; this is her saved copy after a run.
const QByteArray kPlayedMira = R"({"name": "Mira Vale", "class": "Lamplighter", "level": 2,
  "health": {"current": 7, "max": 20},
  "campaign_progress": {"harbor": {"current_chapter": "", "current_node_id": "pier", "moves": 3}}})";

// Puts a selection on top of the harness stack and returns once it has cards. The optional
// character is the one already chosen before the page opens, which decides whether the top bar has
// a character button.
CharacterSelectorView* pushSelector(LibraryHarness& h, std::optional<CampaignManifest> campaign,
                                    std::optional<Protagonist> character = std::nullopt) {
    auto* view = new CharacterSelectorView(h.ctx(), std::move(campaign), std::move(character), h.stack());
    h.stack()->push(view);
    // Cards are built after the push, so a lookup made at once could find nothing. A timeout is
    // recorded as a failure, yet the view is still returned, as ASSERT cannot be used in a
    // function with a return value.
    EXPECT_TRUE(QTest::qWaitFor([view] { return !cardsOf(view, QStringLiteral("characterCard")).isEmpty(); }));
    return view;
}

// Keeps the order in which cardsOf() finds the cards, which the order test below relies on.
QStringList cardNames(QWidget* view) {
    QStringList names;
    for (TappableCard* card : cardsOf(view, QStringLiteral("characterCard")))
        names.append(card->property("characterName").toString());
    return names;
}

TEST(CharacterSelectorView, ListsTheCampaignsPlayedDefaultCharacterFirst) {
    struct Case {
        const char* name;
        bool forHarbor;
        QStringList order;
    };
    // The saved file is the same in both cases, so the campaign alone moves Mira: she leads when
    // it is given, and comes after the two stock characters when it is not.
    const Case cases[] = {
        {"for the campaign", true,
         {QStringLiteral("Mira Vale"), QStringLiteral("Kaleen Shadowmend"), QStringLiteral("Orin Pike")}},
        {"without a campaign", false,
         {QStringLiteral("Kaleen Shadowmend"), QStringLiteral("Orin Pike"), QStringLiteral("Mira Vale")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryHarness h;
        // Written before the page is created, so that its first load already finds the saved copy.
        h.writeCharacter(QStringLiteral("mira_vale"), kPlayedMira);
        std::optional<CampaignManifest> campaign;
        if (c.forHarbor)
            campaign = h.campaign(QStringLiteral("harbor"));
        CharacterSelectorView* view = pushSelector(h, campaign);
        // The whole list is compared, which also proves that Mira has one card, although she
        // exists both as a campaign default and as a saved copy.
        EXPECT_EQ(cardNames(view), c.order);

        // Mira's card is the saved copy: its hit points and its run's chapter cover.
        TappableCard* mira = cardWith(view, QStringLiteral("characterCard"), "characterName", QStringLiteral("Mira Vale"));
        ASSERT_NE(mira, nullptr);
        // 7 of 20 comes from the health object in the saved file.
        EXPECT_EQ(mira->findChild<QLabel*>(QStringLiteral("hitPointBadge"))->text(), QStringLiteral("7/20 HP"));
        auto* background = mira->findChild<DynamicAssetImage*>(QStringLiteral("characterCardBackground"));
        ASSERT_NE(background, nullptr);
        // Her record has an empty current_chapter, and the path falls back to chapter_01.
        EXPECT_EQ(background->assetPath(), QStringLiteral("assets/campaigns/harbor/chapter_01/cover.jpg"));
        // A character without progress has no picture behind its text.
        TappableCard* orin = cardWith(view, QStringLiteral("characterCard"), "characterName", QStringLiteral("Orin Pike"));
        // The widget itself is absent, not merely empty.
        EXPECT_EQ(orin->findChild<DynamicAssetImage*>(QStringLiteral("characterCardBackground")), nullptr);
    }
}

TEST(CharacterSelectorView, CardLinesPortraitAndFallback) {
    LibraryHarness h;
    CharacterSelectorView* view = pushSelector(h, std::nullopt);
    struct Case {
        QString name;
        QString hp;
        QString classLevel;
        QString stats;
        bool portraitShown;
    };
    // The two rows take opposite branches of the portrait check; the texts also fix the bullet
    // separators and the spacing around them.
    const Case cases[] = {
        {QStringLiteral("Orin Pike"), QStringLiteral("24/24 HP"), QStringLiteral("Fighter \u2022 Level 1"),
         QStringLiteral("AC 16  \u2022  STR 16  \u2022  DEX 10  \u2022  INT 8"), true},
        // Her portrait names a picture the bundle does not have.
        {QStringLiteral("Kaleen Shadowmend"), QStringLiteral("18/18 HP"), QStringLiteral("Rogue \u2022 Level 3"),
         QStringLiteral("AC 14  \u2022  STR 9  \u2022  DEX 16  \u2022  INT 13"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        TappableCard* card = cardWith(view, QStringLiteral("characterCard"), "characterName", c.name);
        // Stops the test here, since the lookups that follow go through this pointer.
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->findChild<QLabel*>(QStringLiteral("hitPointBadge"))->text(), c.hp);
        EXPECT_EQ(card->findChild<ElidedLabel*>(QStringLiteral("characterClassLevel"))->text(), c.classLevel);
        EXPECT_EQ(card->findChild<ElidedLabel*>(QStringLiteral("characterStats"))->text(), c.stats);
        auto* portrait = card->findChild<DynamicAssetImage*>(QStringLiteral("characterPortrait"));
        EXPECT_EQ(portrait->isShowingPicture(), c.portraitShown);
        // Portrait and fallback exclude each other: exactly one of them may be visible.
        // isVisible() also needs every ancestor to be shown, so this works on a pushed page and
        // not on a loose card.
        EXPECT_EQ(portrait->fallback()->isVisible(), !c.portraitShown);
    }
}

TEST(CharacterSelectorView, CardBackgroundPathRules) {
    // Builds characters through the JSON reader, so absent fields take the same defaults as in a
    // saved file.
    auto hero = [](const char* json) { return Protagonist::fromJson(parse(json)); };
    // The id differs from the slug, so a record stored under "vault" is reached here by the slug.
    // idOnly below has "vault" as its id and leaves the slug empty.
    CampaignManifest withSlug;
    withSlug.id = QStringLiteral("vault_id");
    withSlug.slug = QStringLiteral("vault");
    CampaignManifest idOnly;
    idOnly.id = QStringLiteral("vault");
    struct Case {
        const char* name;
        Protagonist protagonist;
        std::optional<CampaignManifest> campaign;
        QString expected;
    };
    // A picture needs both a record and a folder name. With a campaign the slug names the folder,
    // so idOnly gives an empty path even though its record exists. Without one, the first record
    // supplies both parts: moor and chapter_03 give assets/campaigns/moor/chapter_03/cover.jpg,
    // and the later vault record is ignored.
    const Case cases[] = {
        {"no progress", hero("{}"), withSlug, QString()},
        {"record with its chapter",
         hero(R"({"campaign_progress": {"vault": {"current_chapter": "chapter_02"}}})"), withSlug,
         QStringLiteral("assets/campaigns/vault/chapter_02/cover.jpg")},
        {"empty chapter gives chapter_01", hero(R"({"campaign_progress": {"vault": {}}})"), withSlug,
         QStringLiteral("assets/campaigns/vault/chapter_01/cover.jpg")},
        {"record under the id, but no slug to name the folder",
         hero(R"({"campaign_progress": {"vault": {}}})"), idOnly, QString()},
        {"no campaign: the first record's key",
         hero(R"({"campaign_progress": {"moor": {"current_chapter": "chapter_03"}, "vault": {}}})"), std::nullopt,
         QStringLiteral("assets/campaigns/moor/chapter_03/cover.jpg")},
        {"no campaign and no record", hero("{}"), std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cardBackgroundPath(c.protagonist, c.campaign), c.expected);
    }
}

TEST(CharacterSelectorView, CreateCharacterOpensTheCreationSheet) {
    LibraryHarness h;
    CharacterSelectorView* view = pushSelector(h, std::nullopt);
    // Taken before the click, to compare with the list once the creation sheet is open.
    const QStringList before = cardNames(view);
    view->findChild<QToolButton*>(QStringLiteral("createCharacterButton"))->click();
    // An empty snack bar means that the button did its work and did not answer with a message.
    EXPECT_EQ(h.snackBarText(), QString());
    ModalSheet* sheet = ModalSheet::topSheet(view);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->content()->objectName(), QStringLiteral("characterCreationView"));
    // Lets queued events run first, so that a list change triggered by opening the sheet would
    // show in the comparison.
    QApplication::processEvents();
    EXPECT_EQ(cardNames(view), before);
    // A modal sheet lies over the page and adds nothing to the stack.
    EXPECT_EQ(h.stack()->depth(), 1);
}

TEST(CharacterSelectorView, CampaignLibraryButtonGoesBackOrReplacesThePage) {
    struct Case {
        const char* name;
        bool libraryBelow;
    };
    const Case cases[] = {{"library below", true}, {"first page", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryHarness h;
        // With the library below, the stack has two pages before the click and going back leaves
        // one. Without it the selection is the sole page and is replaced, which also leaves one.
        // The depth alone cannot tell the cases apart; the library's character does.
        if (c.libraryBelow)
            h.stack()->push(new CampaignSelectorView(h.ctx(), std::nullopt, h.stack()));
        // Given to the selection and not to the library below, whose character starts empty.
        const Protagonist orin = h.character(QStringLiteral("Orin Pike"));
        CharacterSelectorView* view = pushSelector(h, std::nullopt, orin);
        view->findChild<QToolButton*>(QStringLiteral("campaignLibraryButton"))->click();
        ASSERT_EQ(h.stack()->depth(), 1);
        // The cast gives null if the selection is still on top.
        auto* library = qobject_cast<CampaignSelectorView*>(h.stack()->top());
        ASSERT_NE(library, nullptr);
        // A replacing library keeps the chosen character; the one below keeps its own.
        EXPECT_EQ(library->character().has_value(), !c.libraryBelow);
    }
}

TEST(CharacterSelectorView, SheetButtonEmbarksOrSelects) {
    struct Case {
        const char* name;
        bool withCampaign;
        QString button;
    };
    const Case cases[] = {{"embark", true, QStringLiteral("Embark")}, {"select", false, QStringLiteral("Select")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryHarness h;
        // A library lies below in both cases, so a final depth of 1 means that the selection was
        // left.
        h.stack()->push(new CampaignSelectorView(h.ctx(), std::nullopt, h.stack()));
        std::optional<CampaignManifest> campaign;
        if (c.withCampaign)
            campaign = h.campaign(QStringLiteral("harbor"));
        CharacterSelectorView* view = pushSelector(h, campaign);

        QTest::mouseClick(cardWith(view, QStringLiteral("characterCard"), "characterName", QStringLiteral("Orin Pike")),
                          Qt::LeftButton);
        CharacterSheetView* sheet = h.openSheet();
        ASSERT_NE(sheet, nullptr);
        auto* button = sheet->findChild<QPushButton*>(QStringLiteral("selectButton"));
        ASSERT_NE(button, nullptr);
        // The same button does both jobs; whether the selection has a campaign decides its text
        // and its action.
        EXPECT_EQ(button->text(), c.button);
        QTest::mouseClick(button, Qt::LeftButton);
        // The sheet is gone as soon as the click returns, before the game has to be running.
        EXPECT_EQ(h.openSheet(), nullptr);

        // A reference, so each poll below reads the current state and not a copy from before the
        // start.
        const GameController& controller = h.ctx().gameControllerProvider();
        if (c.withCampaign) {
            // The game starts some time after the click. Active campaign and player state are read
            // after this wait, because they are optional until a game runs.
            ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().isInGame; }));
            EXPECT_EQ(controller.state().activeCampaign->id, QStringLiteral("harbor"));
            EXPECT_EQ(controller.state().playerState->protagonist.name, QStringLiteral("Orin Pike"));
            EXPECT_EQ(h.stack()->depth(), 1);
        } else {
            auto* library = qobject_cast<CampaignSelectorView*>(h.stack()->top());
            ASSERT_NE(library, nullptr);
            // Must hold before the arrow access below, which is undefined on an empty optional.
            ASSERT_TRUE(library->character().has_value());
            EXPECT_EQ(library->character()->name, QStringLiteral("Orin Pike"));
            EXPECT_EQ(h.stack()->depth(), 1); // the library below took the character
            EXPECT_FALSE(controller.state().isInGame);
        }
    }
}

TEST(CharacterSelectorView, EmbarkOnACampaignWithoutChaptersSaysSo) {
    // The harness is given the extra campaign "blank", which this test then looks up by that same
    // name.
    LibraryHarness h({QStringLiteral("blank")});
    CharacterSelectorView* view = pushSelector(h, h.campaign(QStringLiteral("blank")));
    QTest::mouseClick(cardWith(view, QStringLiteral("characterCard"), "characterName", QStringLiteral("Orin Pike")),
                      Qt::LeftButton);
    ASSERT_NE(h.openSheet(), nullptr);
    // Clicks the button directly and leaves the sheet open, since a refused embark must not close
    // it.
    h.openSheet()->findChild<QPushButton*>(QStringLiteral("selectButton"))->click();

    // The message uses the campaign's title and not the name "blank" it was looked up by.
    EXPECT_EQ(h.snackBarText(), QStringLiteral("\"Blank Pages\" has no chapters to play."));
    EXPECT_NE(h.openSheet(), nullptr);
    EXPECT_EQ(h.stack()->top(), view);
    // A game starts with a delay, as the embark case shows, so checking at once would prove
    // nothing. The short wait gives an unwanted start time to appear.
    QTest::qWait(20);
    EXPECT_FALSE(h.ctx().gameControllerProvider().state().isInGame);
}

TEST(CharacterSelectorView, CharacterButtonOpensTheChosenCharactersSheet) {
    LibraryHarness h;
    // Without a chosen character there is no button at all, not a disabled one.
    CharacterSelectorView* plain = pushSelector(h, std::nullopt);
    EXPECT_EQ(plain->findChild<QToolButton*>(QStringLiteral("characterButton")), nullptr);

    // A second page on the same stack. The button is searched for inside this view, so the page
    // below cannot interfere.
    CharacterSelectorView* view = pushSelector(h, std::nullopt, h.character(QStringLiteral("Kaleen Shadowmend")));
    auto* button = view->findChild<QToolButton*>(QStringLiteral("characterButton"));
    ASSERT_NE(button, nullptr);
    // Uses the keyboard and not the mouse: Return on the button has to open the sheet as well.
    QTest::keyClick(button, Qt::Key_Return);
    CharacterSheetView* sheet = h.openSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet belongs to the character passed to the page, and no card was tapped to choose it.
    EXPECT_EQ(sheet->findChild<ElidedLabel*>(QStringLiteral("sheetName"))->text(), QStringLiteral("Kaleen Shadowmend"));
    // Opened from the character selection, its sheet offers the button.
    EXPECT_NE(sheet->findChild<QPushButton*>(QStringLiteral("selectButton")), nullptr);
}

} // namespace
} // namespace talevar::test
