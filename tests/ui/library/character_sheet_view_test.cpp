// The character sheet: hit points, attribute and skill texts, inventory rows against the
// item catalogue, the run cards and the continue action.
#include "library_harness.h"

#include "core/state/game_controller.h"
#include "ui/kit/modal_sheet.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/views/character_sheet_view.h"
#include "ui/widgets/coin_text_label.h"
#include "ui/widgets/dynamic_asset_image.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/modal_sheet_helper.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Taken from the widget, so the expected texts follow its sign. The call runs while statics are
// initialised, before main(), and so cannot rely on an application object.
const QString kCoin = CoinTextLabel::coinSign();

// Builds a character through the JSON reader. Tests give just the fields they care about, and "{}"
// is a character with defaults everywhere.
Protagonist hero(const char* json) {
    return Protagonist::fromJson(parse(json));
}

// Opens a sheet over the harness window, as the screens do.
CharacterSheetView* openSheet(LibraryHarness& h, std::optional<Protagonist> protagonist,
                              std::optional<CampaignManifest> campaign = std::nullopt) {
    // The empty last argument means that no select action is offered, which is why these sheets
    // have no select button.
    auto* sheet = new CharacterSheetView(h.ctx(), std::move(protagonist), std::move(campaign), {});
    showTalevarModalSheet(h.window(), sheet);
    // Delivers the pending show and layout events, so that visibility checks right after this call
    // see the final state.
    QApplication::processEvents();
    return sheet;
}

// The sheet mixes three label classes, so each is tried in turn and a test need not know which one
// carries a name. A missing label yields a marker text, which makes the comparison fail with the
// name in the message and avoids a null access.
QString labelText(QWidget* root, const QString& objectName) {
    if (auto* label = root->findChild<QLabel*>(objectName))
        return label->text();
    if (auto* elided = root->findChild<ElidedLabel*>(objectName))
        return elided->text();
    if (auto* coin = root->findChild<CoinTextLabel*>(objectName))
        return coin->text();
    return QStringLiteral("<missing %1>").arg(objectName);
}

TEST(CharacterSheetView, HitPointsTurnRedBelowThreeTenths) {
    const QColor green(0x98, 0xC3, 0x79);
    const QColor red(0xE5, 0x86, 0x8D);
    struct Case {
        const char* json;
        QString text;
        double fraction;
        QColor color;
    };
    // The limit is strict: 5 / 20 = 0.25 is red, and 6 / 20 = 0.3 is still green. A maximum of 0
    // counts as a full bar, as there is nothing to divide by. Values outside the range are clamped
    // for the bar, 25 / 20 to 1.0 and -3 / 20 to 0.0, while the text keeps the raw numbers.
    const Case cases[] = {
        {R"({"health": {"current": 5, "max": 20}})", QStringLiteral("HP 5 / 20"), 0.25, red},
        {R"({"health": {"current": 6, "max": 20}})", QStringLiteral("HP 6 / 20"), 0.3, green},
        {R"({"health": {"current": 0, "max": 0}})", QStringLiteral("HP 0 / 0"), 1.0, green},
        {R"({"health": {"current": 25, "max": 20}})", QStringLiteral("HP 25 / 20"), 1.0, green},
        {R"({"health": {"current": -3, "max": 20}})", QStringLiteral("HP -3 / 20"), 0.0, red},
    };
    LibraryHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        CharacterSheetView* sheet = openSheet(h, hero(c.json));
        auto* text = sheet->findChild<QLabel*>(QStringLiteral("hitPointsText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), c.text);
        // The colour is read from a property the sheet sets, so the test depends on no style or
        // pixel. The bar below must carry the same colour as the text.
        EXPECT_EQ(text->property("textColor").value<QColor>(), c.color);
        QWidget* bar = sheet->findChild<QWidget*>(QStringLiteral("hitPointBar"));
        EXPECT_DOUBLE_EQ(bar->property("fraction").toDouble(), c.fraction);
        EXPECT_EQ(bar->property("barColor").value<QColor>(), c.color);
        // All cases share one harness, so each sheet is dismissed before the next one opens over
        // the same window.
        ModalSheet::of(sheet)->dismiss();
    }
}

TEST(CharacterSheetView, AttributeModifiersAndSkillBadges) {
    LibraryHarness h;
    CharacterSheetView* sheet = openSheet(
        h, hero(R"({"name": "Tess", "level": 4, "class": "Scout",
                    "attributes": {"strength": 20, "dexterity": 9, "constitution": 10, "intelligence": 7,
                                   "wisdom": 13, "charisma": 1},
                    "skills": {"stealth": 2, "perception": 0, "lockpicking": -2, "animal_handling": 0}})"));
    EXPECT_EQ(labelText(sheet, QStringLiteral("sheetLevelClass")), QStringLiteral("Level 4 Scout"));

    struct Tile {
        QString label;
        QString score;
        QString modifier;
    };
    // The modifier is (score - 10) / 2 rounded down, not towards zero. 9 gives -0.5 and so -1, 7
    // gives -1.5 and so -2, 1 gives -4.5 and so -5. Plain integer division would give 0, -1 and
    // -4. Zero and above carry a plus sign, so 10 shows +0.
    const Tile tiles[] = {
        {QStringLiteral("STR"), QStringLiteral("20"), QStringLiteral("+5")},
        {QStringLiteral("DEX"), QStringLiteral("9"), QStringLiteral("-1")},
        {QStringLiteral("CON"), QStringLiteral("10"), QStringLiteral("+0")},
        {QStringLiteral("INT"), QStringLiteral("7"), QStringLiteral("-2")},
        {QStringLiteral("WIS"), QStringLiteral("13"), QStringLiteral("+1")},
        {QStringLiteral("CHA"), QStringLiteral("1"), QStringLiteral("-5")},
    };
    // findChildren() walks the object tree in order, so comparing by index also checks the order
    // of the tiles.
    const QList<QFrame*> shown = sheet->findChildren<QFrame*>(QStringLiteral("statTile"));
    // Has to stop the test, because the loop indexes six entries.
    ASSERT_EQ(shown.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(tiles[i].label.toStdString());
        EXPECT_EQ(shown[i]->property("statLabel").toString(), tiles[i].label);
        EXPECT_EQ(labelText(shown[i], QStringLiteral("statScore")), tiles[i].score);
        EXPECT_EQ(labelText(shown[i], QStringLiteral("statModifier")), tiles[i].modifier);
    }

    // Named skills only when not 0, then every other skill; a negative rank shows +0.
    const QList<QFrame*> badges = sheet->findChildren<QFrame*>(QStringLiteral("skillBadge"));
    // Traced through the JSON above: stealth 2 gives "Stealth +2", perception 0 is left out,
    // lockpicking -2 is shown but as +0, and animal_handling 0 is kept because it is not one of
    // the named skills. Its key also becomes words.
    QStringList texts;
    for (QFrame* badge : badges)
        texts.append(labelText(badge, QStringLiteral("skillLabel")) + QLatin1Char(' ') +
                     labelText(badge, QStringLiteral("skillBonus")));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Stealth +2"), QStringLiteral("Lockpicking +0"),
                                  QStringLiteral("Animal Handling +0")}));
}

TEST(CharacterSheetView, NoSkillsNoBadgesAndNoCharacterNoSheet) {
    LibraryHarness h;
    CharacterSheetView* plain = openSheet(h, hero("{}"));
    // The container is missing too, so no empty block takes up room on the sheet.
    EXPECT_EQ(plain->findChild<QWidget*>(QStringLiteral("skillBadges")), nullptr);
    EXPECT_EQ(plain->findChild<QPushButton*>(QStringLiteral("selectButton")), nullptr);
    ModalSheet::of(plain)->dismiss();

    // From the game shell with no game started: nobody to show.
    CharacterSheetView* empty = openSheet(h, std::nullopt);
    EXPECT_EQ(labelText(empty, QStringLiteral("noCharacterLabel")), QStringLiteral("No character active."));
    // The picture block is left out altogether; the notice stands in its place.
    EXPECT_EQ(empty->findChild<QWidget*>(QStringLiteral("pictureBlock")), nullptr);
}

TEST(CharacterSheetView, InventoryRowsUseTheCatalogueThenTheItem) {
    LibraryHarness h;
    const CampaignManifest harbor = h.campaign(QStringLiteral("harbor"));
    // The lantern carries a name that differs from the catalogue's, to show which one wins. The
    // dagger brings no name of its own, and the rope brings both a name and a description.
    CharacterSheetView* sheet = openSheet(
        h, hero(R"({"name": "Mira", "campaign_progress": {"harbor": {"inventory": [
                      {"id": "lantern", "name": "Old Lamp", "qty": 1},
                      {"id": "silver_dagger", "qty": 3},
                      {"id": "rope", "name": "Frayed Rope", "description": "Knotted.", "qty": 1}]}}})"),
        harbor);

    struct Row {
        QString name;
        QString weight;      // empty: no weight shown
        QString description; // empty: none shown
        QString quantity;    // empty: no badge
        QString picture;
        bool pictureShown;
    };
    // "Storm Lantern" replaces the item's "Old Lamp", so the catalogue comes first. A quantity of
    // 1 gets no badge and 3 gives "x3". All three paths have the form item_<id>.jpg in the harbor
    // folder, but just the lantern's picture can be shown.
    const Row rows[] = {
        {QStringLiteral("Storm Lantern"), QStringLiteral("2.5 lbs"), QStringLiteral("Burns in any wind."), QString(),
         QStringLiteral("assets/campaigns/harbor/item_lantern.jpg"), true},
        {QStringLiteral("Silver Dagger"), QStringLiteral("1.0 lbs"), QString(), QStringLiteral("x3"),
         QStringLiteral("assets/campaigns/harbor/item_silver_dagger.jpg"), false},
        // The catalogue entry has no name, weight or picture: the item's own values count.
        {QStringLiteral("Frayed Rope"), QStringLiteral("1.0 lbs"), QStringLiteral("Knotted."), QString(),
         QStringLiteral("assets/campaigns/harbor/item_rope.jpg"), false},
    };
    // Rows are compared by index, so they must follow the order of the inventory in the record.
    const QList<QFrame*> shown = sheet->findChildren<QFrame*>(QStringLiteral("inventoryRow"));
    ASSERT_EQ(shown.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name.toStdString());
        QFrame* row = shown[i];
        EXPECT_EQ(labelText(row, QStringLiteral("itemName")), rows[i].name);
        // A label without a value is not created. Its absence is mapped to an empty string here,
        // since labelText() would return its marker text and the comparison would fail.
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("itemWeight")) ? labelText(row, QStringLiteral("itemWeight"))
                                                                       : QString(),
                  rows[i].weight);
        EXPECT_EQ(row->findChild<ElidedLabel*>(QStringLiteral("itemDescription"))
                      ? labelText(row, QStringLiteral("itemDescription"))
                      : QString(),
                  rows[i].description);
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("itemQuantity"))
                      ? labelText(row, QStringLiteral("itemQuantity"))
                      : QString(),
                  rows[i].quantity);
        auto* picture = row->findChild<DynamicAssetImage*>(QStringLiteral("itemPicture"));
        EXPECT_EQ(picture->assetPath(), rows[i].picture);
        // The path is set even when no such picture can be loaded; then the fallback is shown in
        // its place.
        EXPECT_EQ(picture->isShowingPicture(), rows[i].pictureShown);
        EXPECT_EQ(picture->fallback()->isVisible(), !rows[i].pictureShown);
    }
}

TEST(CharacterSheetView, InventoryRowRules) {
    // Resolves rows directly, without a sheet. The campaign has a folder path, so its relative
    // pictures are placed below that folder. The catalogue weight of 0.0 stands for no weight
    // given.
    CampaignManifest onDisk;
    onDisk.path = QStringLiteral("/docs/Talevar/campaigns/moor");
    onDisk.items.insert(QStringLiteral("map"), CampaignItem{QStringLiteral("Moor Map"), QStringLiteral("quest"), 0.0, 0,
                                                            QString(), QStringLiteral("maps/moor.jpg")});
    GameState noGame;
    // copyWith() returns a changed state and leaves noGame as it was, so both can be used in the
    // table.
    GameState playingMoor = noGame.copyWith({.activeCampaign = onDisk,
                                             .activeChapter = ChapterManifest{QStringLiteral("c1"), 1, QString(),
                                                                              QStringLiteral("chapter_01")}});
    auto item = [](const char* json) { return InventoryItem::fromJson(parse(json)); };
    struct Case {
        const char* name;
        InventoryItem item;
        std::optional<CampaignManifest> sheetCampaign;
        GameState state;
        QString expectedName;
        double expectedWeight;
        QString expectedPicture;
    };
    // For "map" the catalogue weight is 0.0: with no weight in the item the row gets the default
    // 1.0, and an item weight of 0.5 is used as it is. The sheet's campaign is optional, and
    // without it the running game's catalogue and folder apply. With neither, the name comes from
    // the id, old_coin giving "Old Coin", and the picture folder is sunken_vault. "Unknown Item"
    // counts as no name, so an item that also lacks an id becomes "Quest Item" with the picture
    // item_.jpg.
    const Case cases[] = {
        {"catalogue picture placed in the campaign", item(R"({"id": "map"})"), onDisk, noGame,
         QStringLiteral("Moor Map"), 1.0, QStringLiteral("/docs/Talevar/campaigns/moor/maps/moor.jpg")},
        {"the game's campaign when the sheet has none", item(R"({"id": "map", "weight": 0.5})"), std::nullopt,
         playingMoor, QStringLiteral("Moor Map"), 0.5, QStringLiteral("/docs/Talevar/campaigns/moor/maps/moor.jpg")},
        {"web and absolute pictures stay", item(R"({"id": "x", "asset": "https://cdn.example/x.png"})"), onDisk, noGame,
         QStringLiteral("X"), 1.0, QStringLiteral("https://cdn.example/x.png")},
        {"absolute file", item(R"({"id": "x", "asset": "/pics/x.jpg"})"), onDisk, noGame, QStringLiteral("X"), 1.0,
         QStringLiteral("/pics/x.jpg")},
        {"no campaign at all", item(R"({"id": "old_coin"})"), std::nullopt, noGame, QStringLiteral("Old Coin"), 1.0,
         QStringLiteral("assets/campaigns/sunken_vault/item_old_coin.jpg")},
        {"no id, no name", item(R"({"name": "Unknown Item"})"), std::nullopt, noGame, QStringLiteral("Quest Item"),
         1.0, QStringLiteral("assets/campaigns/sunken_vault/item_.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is passed in and not fetched, so the table can cover a running game without
        // starting one.
        const InventoryRow row = resolveInventoryRow(c.item, c.sheetCampaign, c.state);
        EXPECT_EQ(row.name, c.expectedName);
        EXPECT_DOUBLE_EQ(row.weight, c.expectedWeight);
        EXPECT_EQ(row.picture, c.expectedPicture);
    }
    // At least one decimal is shown, but further ones are kept: 2.0 stays "2.0" and 0.125 is not
    // rounded.
    EXPECT_EQ(weightText(2.0), QStringLiteral("2.0 lbs"));
    EXPECT_EQ(weightText(0.125), QStringLiteral("0.125 lbs"));
}

TEST(CharacterSheetView, RunsSplitIntoProgressAndCompletionLog) {
    LibraryHarness h;
    // One running record and two finished ones, each finished in a different way: old_mill by
    // is_completed, drowned_keep by a flag. No campaign is passed, so the titles have to come from
    // the keys.
    CharacterSheetView* sheet = openSheet(
        h, hero(R"({"campaign_progress": {
              "the_sunken_vault": {"current_chapter": "chapter_02", "moves": 4, "wealth": 12},
              "old_mill": {"is_completed": true, "score": 150, "wealth": 40},
              "drowned_keep": {"flags": {"escaped_vault": true}, "score": 50, "wealth": 3}}})"));

    const QList<TappableCard*> running = cardsOf(sheet, QStringLiteral("runCard"));
    ASSERT_EQ(running.size(), 1);
    // The key the_sunken_vault is shown with spaces and in capitals. The chapter in the next line
    // just has its underscore replaced and keeps its case.
    EXPECT_EQ(labelText(running[0], QStringLiteral("runTitle")), QStringLiteral("THE SUNKEN VAULT"));
    EXPECT_EQ(labelText(running[0], QStringLiteral("runProgress")), QStringLiteral("Chapter: chapter 02 \u2022 Moves: 4"));
    EXPECT_EQ(labelText(running[0], QStringLiteral("runWealth")), kCoin + QStringLiteral(" 12"));

    // Finished runs are plain frames under another object name, so a run counted in both sections
    // would break one of the two size checks.
    const QList<QFrame*> done = sheet->findChildren<QFrame*>(QStringLiteral("completedRunCard"));
    ASSERT_EQ(done.size(), 2);
    struct Case {
        QString title;
        QString summary;
    };
    // The order is that of the records. Sorted by key, drowned_keep would come first.
    const Case cases[] = {
        {QStringLiteral("OLD MILL"), QStringLiteral("Conquered \u2022 Score: 150 \u2022 ") + kCoin + QStringLiteral(" 40")},
        // No is_completed: the escaped_vault flag decides.
        {QStringLiteral("DROWNED KEEP"), QStringLiteral("Conquered \u2022 Score: 50 \u2022 ") + kCoin + QStringLiteral(" 3")},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].title.toStdString());
        EXPECT_EQ(labelText(done[i], QStringLiteral("completedTitle")), cases[i].title);
        EXPECT_EQ(labelText(done[i], QStringLiteral("completedSummary")), cases[i].summary);
        // There is nothing to continue in a finished run, so its card may not take keyboard focus.
        EXPECT_EQ(done[i]->focusPolicy(), Qt::NoFocus);
    }
    // The notices for empty sections must be absent once a section has a card; the fresh character
    // below shows the opposite.
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("noRunsLabel")), nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("noCompletedLabel")), nullptr);

    // Closed first, so that the next sheet does not open on top of this one.
    ModalSheet::of(sheet)->dismiss();
    CharacterSheetView* fresh = openSheet(h, hero("{}"));
    EXPECT_EQ(labelText(fresh, QStringLiteral("noRunsLabel")), QStringLiteral("No active campaigns in progress."));
    EXPECT_EQ(labelText(fresh, QStringLiteral("noCompletedLabel")), QStringLiteral("No completed campaign runs yet."));
    // No inventory: no heading for it.
    for (QLabel* header : fresh->findChildren<QLabel*>(QStringLiteral("sectionHeader")))
        EXPECT_NE(header->text(), QStringLiteral("INVENTORY"));
}

TEST(CharacterSheetView, ContinueCardStartsTheRunAndReturnsToTheFirstPage) {
    LibraryHarness h;
    // Two pages are pushed, so that a final depth of 1 proves the return to the first page. With
    // one page the depth would be 1 from the start.
    h.stack()->push(new CampaignSelectorView(h.ctx(), std::nullopt, h.stack()));
    h.stack()->push(new CampaignSelectorView(h.ctx(), std::nullopt, h.stack()));
    // The node, the moves and the visited nodes differ from those of a new run, so the checks
    // below can tell a continued run from a restarted one.
    CharacterSheetView* sheet = openSheet(
        h, hero(R"({"name": "Orin Pike", "campaign_progress": {"harbor": {
              "current_chapter": "chapter_01", "current_node_id": "pier",
              "visited_node_ids": ["quay", "pier"], "moves": 4, "current_hp": 9}}})"));

    // value(0) gives null for an empty list, where indexing would be out of range; the next line
    // turns that into a clean failure.
    TappableCard* card = cardsOf(sheet, QStringLiteral("runCard")).value(0);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);

    const GameController& controller = h.ctx().gameControllerProvider();
    // The tap returns before the game runs, so the state is polled through the reference.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().isInGame; }));
    EXPECT_EQ(controller.state().activeCampaign->id, QStringLiteral("harbor"));
    // Taken from the record, as are the 4 moves: the run goes on at "pier" and does not begin
    // again.
    EXPECT_EQ(controller.state().currentNodeId, QStringLiteral("pier"));
    EXPECT_EQ(controller.state().moves, 4);
    // Awaited separately from the start of the game, since the sheet may close and the pages may
    // go a little later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.openSheet() == nullptr && h.stack()->depth() == 1; }));
}

TEST(CharacterSheetView, ContinueTargetRules) {
    LibraryHarness h({QStringLiteral("saga")});
    // The list below is dereferenced, so loading must have finished. ASSERT ends the test here and
    // keeps an empty value from being read.
    ASSERT_TRUE(h.waitForCampaigns());
    const QList<CampaignManifest> campaigns = *h.ctx().campaignListProvider().value();
    // Fills in just the key and the chapter, the two inputs these cases vary; the rest of the
    // record keeps its defaults.
    auto run = [](const char* key, const char* chapter) {
        RunEntry entry;
        entry.key = QString::fromLatin1(key);
        entry.record.currentChapter = QString::fromLatin1(chapter);
        return entry;
    };
    struct Case {
        const char* name;
        RunEntry run;
        QString campaign;
        QString chapter;
    };
    // The campaign is settled first and the chapter second. chapter_09 is not in saga, so
    // chapter_01 is used, and an empty chapter in harbor ends the same way. For the key "gone" the
    // campaign is replaced, yet the recorded chapter_03 is kept.
    const Case cases[] = {
        {"chapter by path", run("saga", "chapter_02"), QStringLiteral("saga"), QStringLiteral("chapter_02")},
        {"unknown chapter: the first", run("saga", "chapter_09"), QStringLiteral("saga"), QStringLiteral("chapter_01")},
        {"shipped campaign by id", run("harbor", ""), QStringLiteral("harbor"), QStringLiteral("chapter_01")},
        // findCampaign falls back to the first campaign of the list.
        {"unknown campaign", run("gone", "chapter_03"), campaigns.first().id, QStringLiteral("chapter_03")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ContinueTarget> target = continueTarget(campaigns, c.run);
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->campaign.id, c.campaign);
        // The chapter is optional within the target, so it is checked before its path is read.
        ASSERT_TRUE(target->chapter.has_value());
        EXPECT_EQ(target->chapter->path, c.chapter);
    }
    // With an empty list there is no first campaign to fall back on, and the result is empty.
    EXPECT_FALSE(continueTarget({}, run("saga", "")).has_value());
}

TEST(CharacterSheetView, WithoutACharacterShowsTheLivePlayer) {
    LibraryHarness h;
    GameController& controller = h.ctx().gameControllerProvider();
    // Opened before any game exists, so the notice checked next is the starting state that the
    // sheet later has to leave.
    CharacterSheetView* sheet = openSheet(h, std::nullopt);
    ASSERT_NE(sheet->findChild<QLabel*>(QStringLiteral("noCharacterLabel")), nullptr);

    // The game starts while the sheet is open: it follows the game state.
    Protagonist mira = h.character(QStringLiteral("Mira Vale"));
    // Starts the game on the controller itself, past all buttons, so the sheet can learn of it
    // just from the changed state.
    ASSERT_TRUE(controller.startCampaignWithCharacter(h.campaign(QStringLiteral("harbor")),
                                                      h.campaign(QStringLiteral("harbor")).chapters.first(), mira));
    QApplication::processEvents();
    // The same sheet object is read again. It has rebuilt its content in place, without being
    // closed and reopened.
    EXPECT_EQ(labelText(sheet, QStringLiteral("sheetName")), QStringLiteral("Mira Vale"));
    const QList<TappableCard*> running = cardsOf(sheet, QStringLiteral("runCard"));
    // Starting the game is enough to give the live player a record for the campaign, which appears
    // as one running card. Its title is the key in capitals and not the campaign's own title.
    ASSERT_EQ(running.size(), 1);
    EXPECT_EQ(labelText(running[0], QStringLiteral("runTitle")), QStringLiteral("HARBOR"));
}

} // namespace
} // namespace talevar::test
