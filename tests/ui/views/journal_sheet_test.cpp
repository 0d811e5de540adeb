/*
 * Plays runs with a journal database attached and checks what the reader can do with the record:
 * take steps back and again, browse it, search it, return to an earlier entry and reach the ending
 * page. The start of a run is itself an entry with sequence 0 and each choice adds one, which is
 * where the numbers in these tests come from. Steps go straight to the controller, so long runs
 * are built quickly, often before the window is shown. The journal has to be attached before the
 * campaign starts, or the first entry would be missing.
 */
#include "core/journal/run_journal.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/modal_sheet.h"
#include "ui/views/ending_view.h"
#include "ui/views/game_shell.h"
#include "ui/views/journal_model.h"
#include "ui/views/journal_view.h"
#include "ui/views/story_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace talevar;

namespace {

// With TALEVAR_SCREENSHOT_DIR set, the window as the test leaves it is saved there (the
// screenshots of the README are taken this way).
void saveScreenshot(QWidget* window, const char* name) {
    const QString dir = qEnvironmentVariable("TALEVAR_SCREENSHOT_DIR");
    // An unset variable and an empty one both read as empty, so ordinary runs write nothing. The
    // result of save is not checked: a picture that could not be written does not fail the test.
    if (!dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

// Gives each test its own journal file in a temporary folder, so entries from one test cannot turn
// up in another.
class JournalSheetTest : public ::testing::Test {
protected:
    // The order matters: the extra campaign is copied into the folder, the journal is attached,
    // and then the default campaign starts, so that its opening passage is recorded. The result of
    // the start is kept in a member because a constructor cannot use ASSERT; tests that play this
    // campaign check it first.
    JournalSheetTest() {
        test::copyFolder(test::fixturePath(QStringLiteral("journal/vigil")),
                         fixture.docs.campaignsDir() + QStringLiteral("/vigil"));
        fixture.controller().setJournal(std::make_shared<RunJournal>(data.filePath(QStringLiteral("journal.sqlite"))));
        started = fixture.start();
    }

    // Kept out of the constructor so that a test can first build up a long journal and then open
    // the window on it.
    void showShell() {
        shell.resize(1280, 860);
        shell.show();
        QApplication::setActiveWindow(&shell);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shell));
    }
    void take(const QString& id) { fixture.controller().makeChoice(fixture.choice(id)); }
    // Walks from the entrance to the hall and back `times` times: two entries each.
    void pace(int times) {
        // Starts and ends at the entrance. Together with the opening entry, n rounds make 2n + 1
        // entries: 3 rounds give 7, numbered 0 to 6.
        for (int i = 0; i < times; ++i) {
            take(QStringLiteral("walk"));
            take(QStringLiteral("back"));
        }
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    ModalSheet* openJournal() {
        // 3 is the index of the Journal entry, not its place in the bar. The events that follow
        // let the new sheet lay itself out before anyone looks into it.
        ModalSheet* sheet = shell.openEntry(3);
        settle();
        return sheet;
    }
    // Searches the whole window and returns the first match, or null. A sheet that is still
    // closing could be found in place of a new one, so let it go before opening the next.
    JournalView* journal() const { return shell.window()->findChild<JournalView*>(); }

    // Declared first and so destroyed last: the folder with the database is removed after the
    // shell and the session that used it.
    QTemporaryDir data;
    test::StoryFixture fixture;
    bool started = false;
    GameShell shell{fixture.ctx, builtShellViews()};
};

// Two choices lead to a score of 100: "walk" goes to the hall for 50, and "light" adds 50 without
// leaving the hall. Node and score are checked together because the node alone cannot tell the two
// hall entries apart.
TEST_F(JournalSheetTest, CtrlZTakesBackAChoiceAndCtrlShiftZTakesItAgain) {
    ASSERT_TRUE(started);
    showShell();
    QAbstractButton* undo = shell.undoButton();
    EXPECT_FALSE(undo->isEnabled());
    take(QStringLiteral("walk"));
    take(QStringLiteral("light"));
    EXPECT_TRUE(undo->isEnabled());

    struct Step {
        const char* what;
        std::function<void()> press;
        const char* node;
        int score;
    };
    // Each row continues from the state the one before it left, so the order is part of the test.
    // The fifth press finds nothing left to take again and must change nothing, and the button
    // must do the same as Ctrl+Z.
    const Step steps[] = {
        {"Ctrl+Z", [&] { QTest::keyClick(&shell, Qt::Key_Z, Qt::ControlModifier); }, "hall", 50},
        {"Ctrl+Z again", [&] { QTest::keyClick(&shell, Qt::Key_Z, Qt::ControlModifier); }, "entrance", 0},
        {"Ctrl+Shift+Z", [&] { QTest::keyClick(&shell, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }, "hall", 50},
        {"Ctrl+Shift+Z again",
         [&] { QTest::keyClick(&shell, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }, "hall", 100},
        {"nothing more to take again",
         [&] { QTest::keyClick(&shell, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }, "hall", 100},
        {"the Undo button", [&] { QTest::mouseClick(undo, Qt::LeftButton); }, "hall", 50},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.press();
        EXPECT_EQ(fixture.state().currentNodeId, QLatin1String(s.node));
        EXPECT_EQ(fixture.state().score, s.score);
    }
    // Another choice: what was taken back cannot be taken again.
    take(QStringLiteral("back"));
    // At this point "light" had been taken back and "back" was chosen instead. Had the old step
    // survived, the key would bring the run to the hall again.
    QTest::keyClick(&shell, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fixture.state().currentNodeId, "entrance");
}

// Opening a long journal must read one page, the latest, and not the whole record.
TEST_F(JournalSheetTest, TheSheetOpensAtTheLatestEntryOfALongJournal) {
    ASSERT_TRUE(started);
    pace(130); // 261 entries: more than two pages
    // One more step makes 262 entries, numbered 0 to 261, and makes the latest one a "Walk".
    take(QStringLiteral("walk"));
    showShell();
    ASSERT_NE(openJournal(), nullptr);
    JournalView* view = journal();
    ASSERT_NE(view, nullptr);
    QTest::qWait(50);
    const int rows = view->model()->rowCount();
    EXPECT_EQ(rows, JournalListModel::kPage);
    const QModelIndex last = view->model()->index(rows - 1);
    EXPECT_EQ(view->list()->currentIndex(), last);
    // The row and the sequence differ here: the last row is kPage - 1, while its entry is number
    // 261, because the model holds the end of the journal.
    EXPECT_EQ(last.data(JournalListModel::SequenceRole).toLongLong(), 261);
    const QRect shown = view->list()->visualRect(last);
    // Touching the viewport is enough. A list left at its top would place this row far below it.
    EXPECT_TRUE(view->list()->viewport()->rect().intersects(shown)) << shown.y();
    EXPECT_TRUE(last.data().toString().contains(QStringLiteral("Walk"))) << last.data().toString().toStdString();
    QTest::qWait(400);
    saveScreenshot(shell.window(), "journal_long.png");
}

// The first three steps and 120 rounds give entries 0 to 243. The entrance passages are 0, 3 and
// then the odd numbers up to 243, and the sheet opens on 243. The first search therefore finds 241
// and the second 239, in either letter case.
TEST_F(JournalSheetTest, CtrlFSearchesThePassagesIntoEarlierPages) {
    ASSERT_TRUE(started);
    take(QStringLiteral("walk"));
    take(QStringLiteral("light"));
    take(QStringLiteral("back"));
    pace(120);
    showShell();
    ASSERT_NE(openJournal(), nullptr);
    JournalView* view = journal();
    // Ctrl+F has to work from inside the list, so the list gets the focus first.
    view->list()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(view->list(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(view->searchField()->hasFocus());
    struct Case {
        const char* text;
        bool found;
        qint64 sequence;
    };
    // "Cold air" is every entrance passage: the next match is the latest one before the
    // selected entry; a text in no passage finds nothing and keeps the selection.
    const Case cases[] = {{"cold AIR", true, 241}, {"cold air", true, 239}, {"no such words", false, 239}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        view->searchField()->setText(QString::fromLatin1(c.text));
        // Return starts the search and moves one match further back each time; the text alone
        // selects nothing new.
        QTest::keyClick(view->searchField(), Qt::Key_Return);
        EXPECT_EQ(view->list()->currentIndex().data(JournalListModel::SequenceRole).toLongLong(), c.sequence);
    }
    // The first entry lies three pages back; the search reads them.
    const QString first = fixture.controller().journal()->entry(fixture.controller().journalKey(), 0)->passage;
    view->searchField()->setText(QStringLiteral("Cold air"));
    // With entry 1 selected, entry 0 is the one place left to look, so the search must include the
    // very start of the journal.
    view->list()->setCurrentIndex(view->model()->index(view->model()->rowOf(1)));
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    EXPECT_EQ(view->list()->currentIndex().data(JournalListModel::SequenceRole).toLongLong(), 0);
    EXPECT_TRUE(first.contains(QStringLiteral("Cold air")));
}

// Returning to an entry removes those after it, so the count in the question is the latest
// sequence minus the chosen one: 6 - 2 = 4.
TEST_F(JournalSheetTest, ReturningAsksHowManyStepsGoBackFirst) {
    ASSERT_TRUE(started);
    pace(3); // 7 entries
    showShell();
    struct Case {
        const char* what;
        qint64 to;
        bool confirm;
        const char* text;
        qint64 lengthAfter;
    };
    // The rows build on each other. Cancelling leaves 7 entries, so the second row asks the same
    // question; confirming it leaves 0 to 2, from which going back to 1 removes a single entry and
    // needs the singular wording.
    const Case cases[] = {
        {"stay", 2, false, "4 steps will be taken back. They leave the journal.", 7},
        {"return", 2, true, "4 steps will be taken back. They leave the journal.", 3},
        {"one step", 1, true, "1 step will be taken back. It leaves the journal.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(openJournal(), nullptr);
        JournalView* view = journal();
        view->list()->setCurrentIndex(view->model()->index(view->model()->rowOf(c.to)));
        // A disabled button explains itself in its tooltip, so the tooltip is printed as the
        // reason for a failure.
        ASSERT_TRUE(view->returnButton()->isEnabled()) << view->returnButton()->toolTip().toStdString();
        QTest::mouseClick(view->returnButton(), Qt::LeftButton);
        auto* confirm = shell.window()->findChild<ConfirmDialog*>(QStringLiteral("journalReturnConfirm"));
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->textLabel()->text(), QLatin1String(c.text));
        QTest::mouseClick(c.confirm ? confirm->confirmButton() : confirm->cancelButton(), Qt::LeftButton);
        QTest::qWait(400);
        EXPECT_EQ(fixture.controller().journalLength(), c.lengthAfter);
        // The sheet may still be open after a round. It is closed, with time to disappear, so that
        // the next round finds its own view and not this one.
        if (ModalSheet* open = ModalSheet::topSheet(&shell)) {
            open->dismiss();
            QTest::qWait(400);
        }
    }
    // The latest entry is where the run stands: there is nothing to return to.
    ASSERT_NE(openJournal(), nullptr);
    EXPECT_FALSE(journal()->returnButton()->isEnabled());
    EXPECT_FALSE(journal()->returnButton()->toolTip().isEmpty());
}

// Starts a second campaign over the one from the constructor, since this one can be played to its
// end. Moving on to the next chapter must not open the ending page; the last choice must.
TEST_F(JournalSheetTest, CompletingTheRunOpensTheEndingPage) {
    const CampaignManifest vigil = fixture.campaign(QStringLiteral("vigil"));
    ASSERT_TRUE(fixture.controller().startCampaignWithCharacter(vigil, vigil.chapters.first(), fixture.hero()));
    showShell();
    for (const QString id : {"enter", "walk", "next_chapter"})
        take(id);
    settle();
    EXPECT_EQ(shell.window()->findChild<EndingView*>(), nullptr);
    take(QStringLiteral("leave"));
    QTest::qWait(50);
    EndingView* ending = shell.window()->findChild<EndingView*>();
    ASSERT_NE(ending, nullptr);
    const QStringList lines = ending->lines();
    // Fatal, because the lines are read by position below.
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], "The Long Vigil");
    EXPECT_EQ(lines[1], "Dawn");
    // The four moves are "enter", "walk", "next_chapter" and "leave": the count runs on across the
    // change of chapter.
    EXPECT_EQ(lines[2], QStringLiteral("Score 50 \u00b7 Moves 4"));
    EXPECT_EQ(lines[5], QStringLiteral("Checks passed: 0 \u00b7 failed: 0"));
    EXPECT_EQ(lines[6], "Deaths: 0");
    QTest::qWait(400);
    saveScreenshot(shell.window(), "ending.png");
    // The ending page's library button ends the session, as the one in the app bar does.
    QTest::mouseClick(ending->libraryButton(), Qt::LeftButton);
    EXPECT_FALSE(fixture.state().isInGame);
}

} // namespace
