/*
 * Runs a real session over the test bundle and checks what the situation panel and the scene
 * picture show against the controller's state. The fixture starts the vault campaign, puts the
 * panel in an active window and waits until it takes input. The tests then click choices, press
 * number keys or call the controller directly, and read the outcome from the view and from
 * fixture.state(). Fresh choices ignore input for a moment, so a test that acts again after a
 * successful step calls settle() first. Tests that need another campaign or another widget build
 * their own StoryFixture.
 */
#include "ui/kit/snack_bar.h"
#include "ui/views/choice_button.h"
#include "ui/views/passage_label.h"
#include "ui/views/scene_illustration_view.h"
#include "ui/views/situation_choices_view.h"
#include "ui/views/story_fixture.h"
#include "ui/widgets/dynamic_asset_image.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

using namespace talevar;

namespace {

// The situation panel standing alone in a window, over a vault run at its entrance.
class StoryScreenTest : public ::testing::Test {
protected:
    // The story starts before the panel is built, so the panel has a node to show from the
    // beginning. The checks are EXPECT because ASSERT returns from the function in a way a
    // constructor does not allow; a failed start is recorded and the setup goes on.
    explicit StoryScreenTest(std::vector<std::uint64_t> draws = {}) : fixture(std::move(draws)) {
        EXPECT_TRUE(fixture.start());
        view = new SituationChoicesView(fixture.ctx, false, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(420, 900);
        window.show();
        // Qt matches shortcuts and gives keyboard focus in the active window, so the window has to
        // be active before a test sends keys.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        settle();
    }

    // New choices ignore input for a moment after they are shown.
    void settle() { EXPECT_TRUE(QTest::qWaitFor([this] { return view->acceptsInput(); })); }

    // Searches the panel's current buttons on each call, so a test gets the right one after a step
    // too. An unknown id records a failure and gives nullptr.
    ChoiceButton* button(const QString& id) const { return test::choiceButtonOf(view, id); }

    // Declared before window and so destroyed after it: the panel is a child of window and is
    // deleted while the context it was given still exists.
    test::StoryFixture fixture;
    QWidget window;
    SituationChoicesView* view = nullptr;
};

TEST_F(StoryScreenTest, ShowsEveryChoiceLockedOnesWithTheirReason) {
    EXPECT_EQ(view->placeHeader(), QStringLiteral("VAULT ENTRANCE"));
    EXPECT_EQ(view->description(), QStringLiteral("Cold air spills from the open door."));

    // Rows stand in the order of the buttons, as they are compared by index. There are three
    // borders: one for a plain choice, one shared by the two rolls, sneak and fumble, and one for
    // locked choices. The reason for key_door joins two requirements with a bullet, while barred
    // has a sentence of its own.
    const struct {
        QString id;
        bool locked;
        QString checkLine;
        QString lockReason;
        QColor border;
    } cases[] = {
        {QStringLiteral("walk"), false, {}, {}, QColor(0x4C, 0x56, 0x6A)},
        {QStringLiteral("sneak"), false, QStringLiteral("Check: DEXTERITY (stealth) (DC 15)"), {}, QColor(0x9E, 0x7B, 0x35)},
        {QStringLiteral("key_door"), true, {}, QStringLiteral("Requires: Find the Map \u2022 Requires: old_key"),
         QColor(0x2B, 0x2E, 0x38)},
        {QStringLiteral("barred"), true, {}, QStringLiteral("The door is barred."), QColor(0x2B, 0x2E, 0x38)},
        // A roll without roll details is still a check to look at, but has no check line.
        {QStringLiteral("fumble"), false, {}, {}, QColor(0x9E, 0x7B, 0x35)},
    };
    const QList<ChoiceButton*> buttons = view->choiceButtons();
    // An ASSERT, because the loop below uses the index of each row to reach into buttons.
    ASSERT_EQ(buttons.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.id.toStdString());
        ChoiceButton* b = buttons.at(static_cast<qsizetype>(i));
        EXPECT_EQ(b->choice().id, c.id);
        EXPECT_EQ(b->isLocked(), c.locked);
        EXPECT_EQ(b->hasChevron(), !c.locked);
        EXPECT_EQ(b->checkLine(), c.checkLine);
        EXPECT_EQ(b->lockReason(), c.lockReason);
        EXPECT_EQ(b->colors().border, c.border);
    }

    // A click on a locked choice must leave both the node and the move count as they were.
    QTest::mouseClick(button(QStringLiteral("barred")), Qt::LeftButton);
    EXPECT_EQ(fixture.state().currentNodeId, QStringLiteral("entrance"));
    EXPECT_EQ(fixture.state().moves, 0);
}

// The header and description are checked while the fade still runs: the view reports the new node
// at once, whatever is still being painted.
TEST_F(StoryScreenTest, NodeChangesCrossFadeButTextChangesInPlaceDoNot) {
    QTest::mouseClick(button(QStringLiteral("walk")), Qt::LeftButton);
    EXPECT_EQ(fixture.state().currentNodeId, QStringLiteral("hall"));
    EXPECT_EQ(view->placeHeader(), QStringLiteral("GREAT HALL"));
    EXPECT_EQ(view->description(), QStringLiteral("The hall is dark."));
    EXPECT_TRUE(view->isCrossFading());
    // The first fade has to be over, or the last check could not tell it from one started by the
    // text change.
    QTRY_VERIFY_WITH_TIMEOUT(!view->isCrossFading(), 2000);
    settle();

    // Same node, new text: shown at once.
    QTest::mouseClick(button(QStringLiteral("light")), Qt::LeftButton);
    EXPECT_EQ(view->description(), QStringLiteral("Torchlight fills the hall."));
    EXPECT_FALSE(view->isCrossFading());
}

TEST_F(StoryScreenTest, NumberKeysTakeTheMatchingEnabledChoice) {
    QTest::keyClick(&window, Qt::Key_4); // "barred" is locked
    QTest::keyClick(&window, Qt::Key_9); // no ninth choice
    EXPECT_EQ(fixture.state().currentNodeId, QStringLiteral("entrance"));
    EXPECT_EQ(fixture.state().moves, 0);

    // The two keys before this one left moves at 0, so a count of 1 here comes from the walk
    // alone.
    QTest::keyClick(&window, Qt::Key_1);
    EXPECT_EQ(fixture.state().currentNodeId, QStringLiteral("hall"));
    EXPECT_EQ(fixture.state().moves, 1);
}

// The key cap drawn on a choice, or nullptr when it shows none.
QLabel* keyCap(ChoiceButton* b) {
    // Visibility is asked relative to the button, not the screen, so this also works for a view
    // that was never shown, as in StoryKeyCapTest.
    auto* cap = b->findChild<QLabel*>(QStringLiteral("choiceKeyCap"));
    return cap && cap->isVisibleTo(b) ? cap : nullptr;
}

// The brightest grey level of a widget's own pixels, to tell a bright cap from a dimmed one.
int brightest(QWidget* w) {
    const QImage image = w->grab().toImage();
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, qGray(image.pixel(x, y)));
    return best;
}

TEST_F(StoryScreenTest, EveryChoiceShowsTheKeyThatTakesItDimmedWhenLocked) {
    const struct {
        QString id;
        QString key;
        bool locked;
    } cases[] = {
        {QStringLiteral("walk"), QStringLiteral("1"), false},
        {QStringLiteral("sneak"), QStringLiteral("2"), false},
        {QStringLiteral("key_door"), QStringLiteral("3"), true},
        {QStringLiteral("barred"), QStringLiteral("4"), true},
        {QStringLiteral("fumble"), QStringLiteral("5"), false},
    };
    // Both start at the far end of the grey scale, so the first cap of each kind replaces them.
    int brightestLocked = 0;
    int dimmestEnabled = 255;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        ChoiceButton* b = button(c.id);
        ASSERT_EQ(b->isLocked(), c.locked);
        QLabel* cap = keyCap(b);
        ASSERT_NE(cap, nullptr);
        EXPECT_EQ(cap->text(), c.key);
        // Assistive tools still read the choice by its text alone.
        EXPECT_EQ(b->accessibleName(), b->choice().text);
        const int level = brightest(cap);
        if (c.locked)
            brightestLocked = std::max(brightestLocked, level);
        else
            dimmestEnabled = std::min(dimmestEnabled, level);
    }
    // The brightest locked cap is compared with the dimmest enabled one, so the gap holds for each
    // pair. If the brightest locked cap reaches 120, each enabled cap must reach more than 180.
    EXPECT_LT(brightestLocked + 60, dimmestEnabled);
}

TEST_F(StoryScreenTest, KeysKeepTheirNumbersWhenChoicesLockOrUnlock) {
    QTest::keyClick(&window, Qt::Key_1); // walk
    ASSERT_EQ(fixture.state().currentNodeId, QStringLiteral("hall"));
    settle();
    // Lists the choices as id=key, with nothing after the sign when there is no cap. Comparing
    // whole lists catches a changed order as well as a changed number.
    const auto caps = [this] {
        QStringList shown;
        for (ChoiceButton* b : view->choiceButtons())
            shown << b->choice().id + QLatin1Char('=') + (keyCap(b) ? keyCap(b)->text() : QString());
        return shown;
    };
    const QStringList hall{QStringLiteral("light=1"), QStringLiteral("back=2"), QStringLiteral("restart_chapter=3")};
    EXPECT_EQ(caps(), hall);
    EXPECT_FALSE(button(QStringLiteral("light"))->isLocked());

    QTest::keyClick(&window, Qt::Key_1); // light: the choice locks behind it
    ASSERT_TRUE(fixture.state().playerState->flags.value(QStringLiteral("lit"), false));
    settle();
    EXPECT_TRUE(button(QStringLiteral("light"))->isLocked());
    EXPECT_EQ(caps(), hall);
    // Its key does nothing now, as a click on it does; the next key still takes its own choice.
    const int moves = fixture.state().moves;
    // Keys count positions, locked choices included. If locked ones were skipped, key 1 would now
    // take "back" and moves would grow.
    QTest::keyClick(&window, Qt::Key_1);
    EXPECT_EQ(fixture.state().moves, moves);
    QTest::keyClick(&window, Qt::Key_2);
    EXPECT_EQ(fixture.state().currentNodeId, QStringLiteral("entrance"));
}

// The index is one less than the key: button 8 shows "9", and button 9, the tenth, has no cap. The
// view is never shown here.
TEST(StoryKeyCapTest, ChoicesPastTheNinthHaveNoKey) {
    test::StoryFixture fixture;
    ASSERT_TRUE(fixture.start(QStringLiteral("hearth")));
    SituationChoicesView view(fixture.ctx, false);
    const QList<ChoiceButton*> buttons = view.choiceButtons();
    ASSERT_EQ(buttons.size(), 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        QLabel* cap = keyCap(buttons.at(i));
        if (i < 9) {
            ASSERT_NE(cap, nullptr);
            EXPECT_EQ(cap->text(), QString::number(i + 1));
        } else {
            EXPECT_EQ(cap, nullptr);
        }
    }
}

// The height of a label's rich text laid out as the label lays it out (in its contents
// rectangle, without a document margin), not counting space after the last paragraph.
int laidOutTextHeight(const QLabel* label) {
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(label->font());
    // The label must be a PassageLabel, since its passageHtml() is the text to measure.
    doc.setHtml(qobject_cast<const PassageLabel*>(label)->passageHtml());
    doc.setTextWidth(label->contentsRect().width());
    // Rounded up because widget heights are whole pixels: a document 200.4 high with a last margin
    // of 16 gives 184.4, so 185.
    return qCeil(doc.size().height() - doc.lastBlock().blockFormat().bottomMargin());
}

// Each width is tried in both modes, because the height comes about differently in each. Line
// breaks move with the width, so an error of one line may show at some widths and not at others.
TEST(StoryTextHeightTest, TheStoryTextIsAsTallAsItsLinesAtEveryWidth) {
    test::StoryFixture fixture;
    ASSERT_TRUE(fixture.start(QStringLiteral("hearth")));
    for (const bool embedded : {false, true}) {
        for (const int width : {300, 333, 360, 397, 420, 455, 512, 560, 631, 700, 812, 900}) {
            SCOPED_TRACE(testing::Message() << (embedded ? "embedded " : "standalone ") << width);
            QWidget window;
            auto* view = new SituationChoicesView(fixture.ctx, embedded, &window);
            if (embedded) {
                // Without a layout the view gets exactly the height it asks for, so a wrong
                // heightForWidth() shows up in the text's height.
                view->setGeometry(0, 0, width, view->heightForWidth(width));
                window.resize(width, view->height());
            } else {
                // Here a layout sizes the view in a window 2000 high at each width, so the text's
                // height must come from its lines and not from the room it is offered.
                auto* layout = new QVBoxLayout(&window);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(view);
                window.resize(width, 2000);
            }
            window.show();
            QApplication::processEvents();
            const QLabel* text = view->storyText();
            // laidOutTextHeight() measures inside the contents rectangle, so the label's own
            // margins are taken off before comparing.
            const QMargins margins = text->contentsMargins();
            EXPECT_EQ(text->height() - margins.top() - margins.bottom(), laidOutTextHeight(text));
        }
    }
}

TEST_F(StoryScreenTest, AFailingChoiceShowsItsErrorAndTheStoryStaysPlayable) {
    QTest::mouseClick(button(QStringLiteral("fumble")), Qt::LeftButton);
    auto* snack = window.findChild<SnackBar*>(QStringLiteral("snackBar"));
    ASSERT_NE(snack, nullptr);
    EXPECT_TRUE(snack->text().contains(QStringLiteral("fumble"))) << snack->text().toStdString();
    EXPECT_EQ(fixture.state().currentNodeId, QStringLiteral("entrance"));

    // There is no settle() before this click: a failed choice must not leave the panel ignoring
    // input.
    QTest::mouseClick(button(QStringLiteral("walk")), Qt::LeftButton);
    EXPECT_EQ(fixture.state().currentNodeId, QStringLiteral("hall"));
}

TEST_F(StoryScreenTest, EmptyResolvedDescriptionAndRoomNameFallBack) {
    // Straight to the pit: its only segment never holds and its node has no name.
    Choice fall;
    // Built by hand with just an id and a target and given straight to the controller, so no
    // button has to lead to the pit.
    fall.id = QStringLiteral("fall");
    fall.targetNode = QStringLiteral("pit");
    fixture.controller().makeChoice(fall);
    EXPECT_EQ(view->placeHeader(), QStringLiteral("LOCATION"));
    EXPECT_EQ(view->description(), QStringLiteral("You fall into a pit."));
}

TEST(SceneCaptionTest, FileNameWithoutJpgInCapitals) {
    // Underscores become spaces and each ".jpg" goes, even a doubled one: "old_gate.jpg.jpg" gives
    // "OLD GATE". Other extensions stay, so "map.png" gives "MAP.PNG". Folders and the web address
    // before the last slash are dropped.
    const struct {
        QString path;
        QString caption;
    } cases[] = {
        {QStringLiteral("assets/campaigns/vault/chapter_01/dusty_hall.jpg"), QStringLiteral("DUSTY HALL")},
        {QStringLiteral("C:/camp/old_gate.jpg.jpg"), QStringLiteral("OLD GATE")},
        {QStringLiteral("plain_name"), QStringLiteral("PLAIN NAME")},
        {QStringLiteral("https://example.org/art/map.png"), QStringLiteral("MAP.PNG")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(sceneCaption(c.path), c.caption);
    }
}

TEST(SceneIllustrationTest, MissingPictureShowsTheOfflinePanelAndNewPicturesFadeIn) {
    test::StoryFixture fixture;
    ASSERT_TRUE(fixture.start());
    SceneIllustrationView scene(fixture.ctx);
    scene.resize(400, 400);
    scene.show();

    DynamicAssetImage* first = scene.currentImage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->assetPath(), QStringLiteral("assets/campaigns/vault/chapter_01/dusty_hall.jpg"));
    EXPECT_TRUE(first->isShowingFallback());
    auto* caption = scene.findChild<QLabel*>(QStringLiteral("sceneFallbackCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("DUSTY HALL"));

    fixture.controller().makeChoice(fixture.choice(QStringLiteral("walk")));
    DynamicAssetImage* second = scene.currentImage();
    // A new picture gets a new layer object. The pointers therefore tell below whether a fade was
    // started.
    ASSERT_NE(second, first);
    EXPECT_TRUE(second->assetPath().endsWith(QStringLiteral("/great_hall.jpg")));
    // Both layers while the new one fades in, then only the new one.
    EXPECT_EQ(scene.findChildren<DynamicAssetImage*>().size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(scene.findChildren<DynamicAssetImage*>().size(), 1, 3000);
    EXPECT_EQ(scene.currentImage(), second);

    // A change that keeps the picture (a flag in the same room) does not start another fade.
    fixture.controller().makeChoice(fixture.choice(QStringLiteral("light")));
    // "light" changes the text but not the room's picture, so the same layer object must still be
    // current.
    EXPECT_EQ(scene.currentImage(), second);
}

} // namespace
