// A new reader's first session, end to end: the main window over the shipped content and an
// empty documents folder; pick a stock character, embark, play two steps, leave, and find
// (and continue) the run from the character sheet.
#include "app/game_engine_app.h"
#include "core/services/asset_bundle.h"
#include "core/state/app_context.h"
#include "core/engine/reserved_choice.h"
#include "core/state/game_controller.h"
#include "support/test_support.h"
#include "ui/kit/modal_sheet.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/views/character_selector_view.h"
#include "ui/views/character_sheet_view.h"
#include "ui/views/choice_button.h"
#include "ui/views/game_shell.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

TappableCard* findCard(QWidget* root, const QString& objectName, const char* property, const QString& value) {
    for (TappableCard* card : root->findChildren<TappableCard*>(objectName)) {
        if (card->isVisibleTo(root) && card->property(property).toString() == value)
            return card;
    }
    return nullptr;
}

CharacterSheetView* openSheet(QWidget* window) {
    for (ModalSheet* sheet : window->findChildren<ModalSheet*>()) {
        if (!sheet->isClosing())
            return qobject_cast<CharacterSheetView*>(sheet->content());
    }
    return nullptr;
}

// The first enabled choice that is a plain step (no dice, no restart, no chapter change) and
// takes input already.
ChoiceButton* plainChoice(QWidget* shell) {
    for (ChoiceButton* button : shell->findChildren<ChoiceButton*>()) {
        const Choice& c = button->choice();
        if (button->isVisibleTo(shell) && button->isEnabled() && !button->isCheck() && !button->isInputBlocked() &&
            reservedChoiceOf(c) == ReservedChoice::None)
            return button;
    }
    return nullptr;
}

TEST(NewReaderFlow, EmbarkPlayLeaveAndFindTheRunOnTheCharacterSheet) {
    TempDocuments docs;
    AppContext ctx(std::make_shared<ResourceAssetBundle>());
    const GameController& controller = ctx.gameControllerProvider();
    GameEngineApp app(ctx);
    QSignalSpy resumed(&app, &GameEngineApp::resumeFinished);
    app.show();
    ASSERT_TRUE(resumed.wait(5000));
    ASSERT_NE(app.library(), nullptr);

    // The library lists the shipped campaign; without a character its card opens the selection.
    TappableCard* vault = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        vault = findCard(app.library(), QStringLiteral("campaignCard"), "campaignTitle", QStringLiteral("The Sunken Vault"));
        return vault != nullptr;
    }));
    QTest::mouseClick(vault, Qt::LeftButton);
    auto* selector = qobject_cast<CharacterSelectorView*>(app.library()->top());
    ASSERT_NE(selector, nullptr);

    // A stock character, then "Embark" on its sheet.
    TappableCard* kaleen = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        kaleen = findCard(selector, QStringLiteral("characterCard"), "characterName", QStringLiteral("Kaleen Shadowmend"));
        return kaleen != nullptr;
    }));
    QTest::mouseClick(kaleen, Qt::LeftButton);
    CharacterSheetView* sheet = openSheet(&app);
    ASSERT_NE(sheet, nullptr);
    auto* embark = sheet->findChild<QPushButton*>(QStringLiteral("selectButton"));
    ASSERT_NE(embark, nullptr);
    EXPECT_EQ(embark->text(), QStringLiteral("Embark"));
    QTest::mouseClick(embark, Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shell() != nullptr; }));
    EXPECT_EQ(controller.state().activeCampaign->slug, QStringLiteral("sunken_vault"));
    EXPECT_EQ(controller.state().playerState->protagonist.name, QStringLiteral("Kaleen Shadowmend"));

    // Two steps through the story screen.
    for (int step = 1; step <= 2; ++step) {
        SCOPED_TRACE(step);
        ChoiceButton* choice = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (choice = plainChoice(app.shell())) != nullptr; }));
        QTest::mouseClick(choice, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller.state().moves == step; }));
    }
    const QString leftAt = controller.state().currentNodeId;

    // Leave to the library: it comes back with the character chosen.
    QTest::mouseClick(app.shell()->findChild<QToolButton*>(QStringLiteral("libraryButton")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.library() != nullptr; }));
    auto* library = qobject_cast<CampaignSelectorView*>(app.library()->top());
    ASSERT_NE(library, nullptr);
    auto* characterButton = library->findChild<QToolButton*>(QStringLiteral("characterButton"));
    ASSERT_NE(characterButton, nullptr);
    QTest::mouseClick(characterButton, Qt::LeftButton);

    sheet = openSheet(&app);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<ElidedLabel*>(QStringLiteral("sheetName"))->text(), QStringLiteral("Kaleen Shadowmend"));
    TappableCard* run = findCard(sheet, QStringLiteral("runCard"), "runKey", QStringLiteral("sunken_vault"));
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->findChild<ElidedLabel*>(QStringLiteral("runTitle"))->text(), QStringLiteral("SUNKEN VAULT"));
    EXPECT_TRUE(run->findChild<ElidedLabel*>(QStringLiteral("runProgress"))->text().endsWith(QStringLiteral("Moves: 2")))
        << run->findChild<ElidedLabel*>(QStringLiteral("runProgress"))->text().toStdString();

    // Continuing picks the run up where it was left.
    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shell() != nullptr; }));
    EXPECT_EQ(controller.state().currentNodeId, leftAt);
    EXPECT_EQ(controller.state().moves, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return openSheet(&app) == nullptr; }));
}

} // namespace
} // namespace talevar::test
