// The library pages by keyboard and over repeated use: the uninstall chip takes Enter, the
// uninstall question inside the window, where the focus goes after an uninstall, the page
// stack stays shallow across selection cycles, and a narrow character sheet fits its content.
#include "library_harness.h"

#include "core/state/game_controller.h"
#include "ui/kit/chip.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/modal_sheet.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/views/character_selector_view.h"
#include "ui/views/character_sheet_view.h"
#include "ui/widgets/modal_sheet_helper.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

CampaignSelectorView* showLibrary(LibraryHarness& h, std::optional<Protagonist> character = std::nullopt) {
    auto* view = new CampaignSelectorView(h.ctx(), std::move(character), h.stack());
    h.stack()->push(view);
    EXPECT_TRUE(h.waitForCampaigns());
    QApplication::processEvents();
    return view;
}

TEST(LibraryKeyboard, EnterOnTheUninstallChipAsksAndNeverStartsTheCampaign) {
    const struct {
        const char* name;
        Qt::Key key;
    } cases[] = {{"enter", Qt::Key_Return}, {"keypad enter", Qt::Key_Enter}, {"space", Qt::Key_Space}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryHarness h({QStringLiteral("tide")});
        // With a character chosen, Enter on the card would start the campaign at once.
        CampaignSelectorView* view = showLibrary(h, h.character(QStringLiteral("Orin Pike")));
        TappableCard* card = cardWith(view, QStringLiteral("campaignCard"), "campaignTitle", QStringLiteral("Tide Walker"));
        ASSERT_NE(card, nullptr);
        auto* chip = card->findChild<Chip*>(QStringLiteral("uninstallChip"));
        ASSERT_NE(chip, nullptr);
        chip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chip, c.key);

        auto* dialog = h.window()->findChild<ConfirmDialog*>(QStringLiteral("uninstallDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        QTest::qWait(20); // a start would run on the next turn of the event loop
        EXPECT_FALSE(h.ctx().gameControllerProvider().state().isInGame);
        EXPECT_EQ(h.stack()->depth(), 1);
        dialog->findChild<QPushButton*>(QStringLiteral("uninstallCancelButton"))->click();
    }
}

// Opens the uninstall question of the card titled `title` from its chip, by keyboard.
ConfirmDialog* askToUninstall(LibraryHarness& h, CampaignSelectorView* view, const QString& title) {
    TappableCard* card = cardWith(view, QStringLiteral("campaignCard"), "campaignTitle", title);
    auto* chip = card ? card->findChild<Chip*>(QStringLiteral("uninstallChip")) : nullptr;
    if (!chip) {
        ADD_FAILURE() << "no uninstall chip on " << title.toStdString();
        return nullptr;
    }
    chip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip, Qt::Key_Space);
    return h.window()->findChild<ConfirmDialog*>(QStringLiteral("uninstallDialog"));
}

TEST(LibraryKeyboard, UninstallQuestionIsAskedInsideTheWindowAndOnlyItsConfirmButtonConfirms) {
    struct Case {
        const char* name;
        QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys;
        bool removed;
    };
    const Qt::KeyboardModifiers none;
    const Case cases[] = {
        {"escape", {{Qt::Key_Escape, none}}, false},
        {"enter on cancel", {{Qt::Key_Return, none}}, false},
        {"space on cancel", {{Qt::Key_Space, none}}, false},
        {"tab to uninstall and back", {{Qt::Key_Tab, none}, {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Return, none}}, false},
        // Tab stays within the question: past Uninstall it comes back to Cancel.
        {"tab twice", {{Qt::Key_Tab, none}, {Qt::Key_Tab, none}, {Qt::Key_Enter, Qt::KeypadModifier}}, false},
        {"enter on uninstall", {{Qt::Key_Tab, none}, {Qt::Key_Return, none}}, true},
        {"space on uninstall", {{Qt::Key_Tab, none}, {Qt::Key_Space, none}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryHarness h({QStringLiteral("tide")});
        // With a character chosen, a key reaching the card would start the campaign at once.
        CampaignSelectorView* view = showLibrary(h, h.character(QStringLiteral("Orin Pike")));
        const QPoint appBar(12, 12);
        const QColor undimmed = h.window()->grab().toImage().pixelColor(appBar);
        const qsizetype windows = QApplication::topLevelWidgets().size();

        QPointer<ConfirmDialog> dialog = askToUninstall(h, view, QStringLiteral("Tide Walker"));
        ASSERT_FALSE(dialog.isNull());
        auto* chip = view->findChild<Chip*>(QStringLiteral("uninstallChip"));
        // Inside the window, over all of it, with what lies behind dimmed: no window of its own.
        EXPECT_FALSE(dialog->isWindow());
        EXPECT_EQ(dialog->parentWidget(), h.window());
        EXPECT_EQ(dialog->geometry(), h.window()->rect());
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
        EXPECT_LT(h.window()->grab().toImage().pixelColor(appBar).lightness(), undimmed.lightness());
        EXPECT_EQ(QApplication::focusWidget(), dialog->cancelButton());

        for (const auto& [key, modifiers] : c.keys)
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        QApplication::processEvents();
        EXPECT_TRUE(dialog.isNull() || dialog->isClosing());
        EXPECT_EQ(QDir(h.installedPath(QStringLiteral("tide"))).exists(), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(QApplication::focusWidget(), chip);
        }
        QTest::qWait(20); // a start would run on the next turn of the event loop
        EXPECT_FALSE(h.ctx().gameControllerProvider().state().isInGame);
        EXPECT_EQ(h.stack()->depth(), 1);
    }
}

TEST(LibraryKeyboard, AfterAnUninstallTheFocusGoesToTheNextCardElseThePreviousElseTheStoreButton) {
    const QStringList three = {QStringLiteral("tide"), QStringLiteral("saga"), QStringLiteral("blank")};
    const QString bare = QStringLiteral("library/bare_bundle");
    struct Case {
        const char* name;
        QStringList installed;
        QString bundle;
        int removed; // index of the card uninstalled
        int focused; // index, in the list before, of the card that gets the focus; -1: the store button
    };
    const Case cases[] = {
        {"first card", three, QStringLiteral("library/bundle"), 0, 1},
        {"middle card", three, QStringLiteral("library/bundle"), 1, 2},
        {"last download, before the shipped campaign", three, QStringLiteral("library/bundle"), 2, 3},
        {"last card", {QStringLiteral("tide"), QStringLiteral("saga")}, bare, 1, 0},
        {"only card", {QStringLiteral("tide")}, bare, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryHarness h(c.installed, c.bundle);
        CampaignSelectorView* view = showLibrary(h);
        QStringList titles;
        for (TappableCard* card : cardsOf(view, QStringLiteral("campaignCard")))
            titles.append(card->property("campaignTitle").toString());
        ASSERT_LT(c.removed, titles.size());

        ConfirmDialog* dialog = askToUninstall(h, view, titles.at(c.removed));
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog->cancelButton(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !h.ctx().campaignListProvider().isLoading() &&
                   cardsOf(view, QStringLiteral("campaignCard")).size() == titles.size() - 1;
        }));
        QApplication::processEvents();

        QWidget* focused = QApplication::focusWidget();
        if (c.focused < 0) {
            EXPECT_EQ(focused, view->findChild<QToolButton*>(QStringLiteral("campaignStoreButton")));
            continue;
        }
        TappableCard* expected = cardWith(view, QStringLiteral("campaignCard"), "campaignTitle", titles.at(c.focused));
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(focused, expected);
        // Tab goes on from there (to the card's own chip), not from the top of the library.
        if (auto* chip = expected->findChild<Chip*>(QStringLiteral("uninstallChip"))) {
            QTest::keyClick(focused, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), chip);
        }
    }
}

TEST(LibraryKeyboard, SelectionCyclesKeepThePageStackShallowWithAWayBack) {
    LibraryHarness h;
    showLibrary(h);
    for (const QString& name : {QStringLiteral("Orin Pike"), QStringLiteral("Kaleen Shadowmend"), QStringLiteral("Orin Pike")}) {
        SCOPED_TRACE(name.toStdString());
        auto* library = qobject_cast<CampaignSelectorView*>(h.stack()->top());
        ASSERT_NE(library, nullptr);
        QTest::keyClick(library->findChild<QToolButton*>(QStringLiteral("selectCharacterButton")), Qt::Key_Return);
        auto* selector = qobject_cast<CharacterSelectorView*>(h.stack()->top());
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(h.stack()->depth(), 2);
        // The selection page always offers the way back.
        auto* back = selector->findChild<QToolButton*>(QStringLiteral("campaignLibraryButton"));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isVisibleTo(selector));

        TappableCard* card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (card = cardWith(selector, QStringLiteral("characterCard"), "characterName", name)) != nullptr;
        }));
        QTest::keyClick(card, Qt::Key_Return);
        ASSERT_NE(h.openSheet(), nullptr);
        QTest::mouseClick(h.openSheet()->findChild<QPushButton*>(QStringLiteral("selectButton")), Qt::LeftButton);

        // The library below took the character; nothing piled up.
        EXPECT_EQ(h.stack()->depth(), 1);
        auto* chosen = qobject_cast<CampaignSelectorView*>(h.stack()->top());
        ASSERT_NE(chosen, nullptr);
        ASSERT_TRUE(chosen->character().has_value());
        EXPECT_EQ(chosen->character()->name, name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(h.window()->findChildren<CampaignSelectorView*>().size(), 1);
    }
}

TEST(CharacterSheetSize, ANarrowSheetIsAsTallAsItsContent) {
    for (const int width : {420, 600, 720}) {
        SCOPED_TRACE(width);
        LibraryHarness h;
        h.window()->resize(width, 2400);
        QApplication::processEvents();
        auto* view = new CharacterSheetView(h.ctx(), h.character(QStringLiteral("Orin Pike")), std::nullopt, {});
        ModalSheet* sheet = showTalevarModalSheet(h.window(), view);
        ASSERT_NE(sheet, nullptr);
        QTest::qWait(400); // the opening slide
        QApplication::processEvents();

        auto* scroll = view->findChild<QScrollArea*>(QStringLiteral("characterSheetScroll"));
        QWidget* picture = scroll->widget()->findChild<QWidget*>(QStringLiteral("pictureBlock"));
        QWidget* lists = scroll->widget()->findChild<QWidget*>(QStringLiteral("sheetLists"));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(lists, nullptr);
        EXPECT_GE(picture->height(), scroll->viewport()->width()); // a square, or taller for its texts
        // The lists end where the sheet ends: no blank band below them.
        const int contentBottom = lists->geometry().bottom() + 1;
        EXPECT_NEAR(scroll->viewport()->height(), contentBottom, 2);
        EXPECT_LT(sheet->surface()->height(), h.window()->height() * 0.99);
    }
}

} // namespace
} // namespace talevar::test
