/*
 * Plays scripted steps through a GameController with a RunJournal attached and checks that the
 * stored entries match what the controller showed. The tests then go back through those entries by
 * return, undo and redo, and also cover unreadable journal files, journals of different characters
 * and campaigns, and resuming after a restart. JournalSession supplies the folders, services and
 * fixed clock for most tests, and take() plays one step. Tests that compare stored entries or the
 * saved file through a live controller call waitForSaves() first, so that pending writes are not
 * mistaken for missing ones.
 */
#include "core/journal/journal_session.h"
#include "core/journal/run_journal.h"
#include "core/services/data_paths.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace talevar {
namespace {

using test::JournalSession;

// Takes one scripted step: a choice id, or "@restart" for the restart command.
std::optional<RollOutcome> take(GameController& c, const QString& step) {
    // A restart is a controller command and not a choice of the node, so it is handled before the
    // lookup and has no roll to return.
    if (step == QLatin1String("@restart")) {
        c.resetGame();
        return std::nullopt;
    }
    // The id is looked up among the choices of the current node, so a script must follow the
    // campaign's graph. An id that is not there is recorded as a test failure by
    // JournalSession::choice.
    return c.makeChoice(JournalSession::choice(c, step));
}

TEST(RunJournalRecording, EntriesHoldThePassagesChoicesRollsAndChangesAsShown) {
    JournalSession s;
    auto c = s.controller();
    ASSERT_TRUE(s.start(*c));
    // The two lists are offset by one. passages starts with the opening text, so passages[i]
    // belongs to entry i, while rolls[i] belongs to step i and therefore to entry i + 1.
    QList<std::optional<RollOutcome>> rolls;
    QStringList passages{c->state().resolvedDescription};
    for (const QString step : {"enter", "search", "search", "walk", "seal"}) {
        rolls.append(take(*c, step));
        passages.append(c->state().resolvedDescription);
    }
    c->waitForSaves();
    const QList<JournalEntry> entries = c->journal()->entries(c->journalKey());
    // Five steps and the entry for the start make six. The assertion also keeps the indexing below
    // within the list.
    ASSERT_EQ(entries.size(), 6);

    struct Expected {
        JournalEntry::Kind kind;
        const char* node;
        const char* room;
        const char* choiceText;
        bool rolled;
        QStringList gained;
        QStringList lost;
        // A value of -1 means that the change depends on the dice. The general wealth check is
        // then skipped and the roll branch tests it by success or failure.
        qint64 wealth;
        bool noReturn;
    };
    const Expected expected[] = {
        {JournalEntry::Kind::Start, "gate", "Gate", "", false, {}, {}, 0, false},
        {JournalEntry::Kind::Choice, "hall", "Hall", "Go in", false, {"Lamp"}, {}, 3, false},
        {JournalEntry::Kind::Roll, "hall", "Hall", "Search the shelves", true, {}, {}, -1, false},
        {JournalEntry::Kind::Roll, "hall", "Hall", "Search the shelves", true, {}, {}, -1, false},
        {JournalEntry::Kind::Choice, "yard", "Yard", "Walk to the yard", false, {}, {}, 0, false},
        {JournalEntry::Kind::Choice, "vault", "Vault", "Seal the vault behind you", false, {}, {"Lamp"}, 0, true},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const JournalEntry& e = entries[i];
        const Expected& x = expected[i];
        EXPECT_EQ(e.sequence, i);
        EXPECT_EQ(e.kind, x.kind);
        EXPECT_EQ(e.nodeId, QLatin1String(x.node));
        EXPECT_EQ(e.roomName, QLatin1String(x.room));
        EXPECT_EQ(e.passage, passages[i]);
        EXPECT_EQ(e.choiceText, QLatin1String(x.choiceText));
        EXPECT_EQ(e.chapterTitle, "The Watch");
        EXPECT_EQ(e.changes.itemsGained, x.gained);
        EXPECT_EQ(e.changes.itemsLost, x.lost);
        EXPECT_EQ(e.noReturn, x.noReturn);
        // The session's clock stands at 5:06:07 and 89 milliseconds, so all entries carry the same
        // time and the milliseconds are padded to three digits.
        EXPECT_EQ(e.time, "2026-03-04T05:06:07.089");
        if (x.wealth >= 0) {
            EXPECT_EQ(e.changes.wealth, x.wealth);
        }
        // This has to stop the test on a mismatch, because the code below dereferences e.roll
        // whenever a roll is expected.
        ASSERT_EQ(e.roll.has_value(), x.rolled);
        if (x.rolled) {
            // Entry 0 is the start, so entry i came from step i - 1: entry 2, the first search, is
            // compared with rolls[1].
            const RollOutcome& r = *rolls[i - 1];
            // The constants are the attribute modifier 2, the skill bonus 1 and the difficulty 11.
            // The natural roll, total and success come from the outcome the controller returned,
            // so the test does not depend on which numbers the seed gives.
            EXPECT_EQ(*e.roll, (JournalRoll{r.naturalRoll, 2, 1, r.total, 11, r.success}));
            // A failed search costs hit points and is seen; a passed one pays.
            if (r.success) {
                EXPECT_EQ(e.changes.wealth, 2);
            } else {
                EXPECT_LT(e.changes.hitPoints, 0);
            }
        }
    }
    // The passage after a failed search shows the segment that depends on a hidden flag, but
    // the flag itself is never listed among the changes.
    EXPECT_EQ(QString::fromStdString(entries[2].toJson().dump()).contains("noticed"), false);
}

// 30 steps with rolls, a restart and a change of chapter.
const QStringList kThirtySteps = {
    "enter", "search", "search", "walk",   "back",   "search", "walk",   "back",         "search", "search",
    "@restart", "enter", "search", "walk", "back",   "search", "search", "walk",         "back",   "search",
    "search", "walk",  "back",   "search", "walk",   "back",   "search", "walk",         "next_chapter", "leave"};

TEST(RunJournalRewind, ReturningToEachPointGivesTheRunAsItWasThere) {
    JournalSession s;
    auto c = s.controller();
    ASSERT_TRUE(s.start(*c));
    c->waitForSaves();
    ASSERT_EQ(kThirtySteps.size(), 30);
    // What the run was after each entry: the start, then each step.
    QList<RunState> runs{*c->run()};
    // The three lists grow together, one element per entry, so index k in each of them describes
    // the run after k steps. The saved file is read only after waitForSaves(), or it could still
    // hold an earlier step.
    QList<QByteArray> files{s.savedFile()};
    QList<GameState> shown{c->state()};
    for (const QString& step : kThirtySteps) {
        take(*c, step);
        c->waitForSaves();
        runs.append(*c->run());
        files.append(s.savedFile());
        shown.append(c->state());
    }
    ASSERT_EQ(c->journalLength(), 31);

    // Each round cuts the journal back to entry k and then replays steps k to 29, because step k
    // is the one that led from entry k to entry k + 1. The replay restores all 31 entries, so the
    // next, earlier point is again reached from a full run.
    for (qint64 k = 29; k >= 0; --k) {
        SCOPED_TRACE(testing::Message() << "return to " << k);
        ASSERT_TRUE(c->returnTo(k));
        c->waitForSaves();
        EXPECT_EQ(*c->run(), runs[k]);
        EXPECT_EQ(s.savedFile(), files[k]);
        EXPECT_EQ(c->state().visitedNodeIds, shown[k].visitedNodeIds);
        EXPECT_EQ(c->state().moves, shown[k].moves);
        EXPECT_EQ(c->state().score, shown[k].score);
        EXPECT_EQ(c->state().resolvedDescription, shown[k].resolvedDescription);
        EXPECT_EQ(c->state().activeChapter, shown[k].activeChapter);
        // Entries 0 to k stay, which makes k + 1. The controller's own length and the count read
        // from the journal must agree, so that neither keeps entries the other has dropped.
        EXPECT_EQ(c->journalLength(), k + 1);
        EXPECT_EQ(c->journal()->count(c->journalKey()), k + 1);
        // Taking the same steps again rolls the same dice and ends where the run ended.
        for (qsizetype i = k; i < kThirtySteps.size(); ++i)
            take(*c, kThirtySteps[i]);
        c->waitForSaves();
        // The replay must end in the same run and the same saved bytes as the first pass,
        // including after the restart and the chapter change in the script.
        EXPECT_EQ(*c->run(), runs.last());
        EXPECT_EQ(s.savedFile(), files.last());
    }
}

TEST(RunJournalRewind, UndoAndRedoKeepTheRollAlsoAcrossARestartOfTheApplication) {
    JournalSession s;
    std::optional<RollOutcome> first;
    RunState beforeSearch;
    RunState afterSearch;
    {
        auto c = s.controller();
        ASSERT_TRUE(s.start(*c));
        take(*c, "enter");
        // This copy is the point that each undo below must restore. It holds the dice position as
        // well as the node, which is why a repeated search can be expected to roll the same.
        beforeSearch = *c->run();
        EXPECT_FALSE(c->canRedo());
        first = take(*c, "search");
        ASSERT_TRUE(first);
        afterSearch = *c->run();

        ASSERT_TRUE(c->undo());
        EXPECT_EQ(*c->run(), beforeSearch);
        EXPECT_TRUE(c->canRedo());
        ASSERT_TRUE(c->redo());
        EXPECT_EQ(*c->run(), afterSearch);
        EXPECT_FALSE(c->canRedo());

        // Here the search is chosen anew instead of redone. An equal outcome shows that undo also
        // put the dice back, so a player cannot undo to get a better roll.
        ASSERT_TRUE(c->undo());
        EXPECT_EQ(take(*c, "search"), first);
        ASSERT_TRUE(c->undo());
        // Another step forgets what undo took back.
        take(*c, "walk");
        EXPECT_FALSE(c->canRedo());
        // Undoing the walk leads back to the point before the search, so the branch that replaced
        // the search has the same parent entry.
        ASSERT_TRUE(c->undo());
        EXPECT_EQ(*c->run(), beforeSearch);
        // The run is left before the block ends and destroys this controller, so the one created
        // below has to work from what was stored.
        c->exitToMenu();
    }
    // The application closes and opens again: the resumed run rolls what was due.
    auto again = std::make_unique<GameController>(s.campaigns, s.characters);
    // This controller gets no run seed, unlike those made by s.controller(), so the matching dice
    // position below has to come from the stored run.
    again->setJournal(std::make_shared<RunJournal>(s.journalPath()));
    ASSERT_TRUE(s.start(*again));
    EXPECT_EQ(again->run()->dice, beforeSearch.dice);
    EXPECT_EQ(again->journalLength(), 2); // the start and "enter": nothing was added or lost
    EXPECT_EQ(take(*again, "search"), first);
    // The runs are compared as progress records, the form in which a character's progress is kept.
    EXPECT_EQ(again->run()->toProgressRecord(QString()), afterSearch.toProgressRecord(QString()));
}

TEST(RunJournalRewind, AuthorsLimitsHold) {
    struct Case {
        const char* name;
        const char* campaign;
        QStringList steps;
        bool canUndo;
        qint64 returnTo;     // a point before the limit
        bool returnAllowed;
    };
    // With enter, walk and seal the entries are 0 gate, 1 hall, 2 yard and 3 vault, and entry 3
    // carries the no-return mark. Returning to 2 would cross it and is refused. After one more
    // step, undo only goes from 4 to 3 and is allowed again.
    const Case cases[] = {
        {"free campaign", "vigil", {"enter", "walk"}, true, 0, true},
        {"just past a point of no return", "vigil", {"enter", "walk", "seal"}, false, 2, false},
        {"a step after it", "vigil", {"enter", "walk", "seal", "rest"}, true, 2, false},
        {"rewind off for the campaign", "strict", {"enter", "walk"}, false, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        JournalSession s;
        auto c = s.controller();
        ASSERT_TRUE(s.start(*c, QString::fromLatin1(k.campaign)));
        for (const QString& step : k.steps)
            take(*c, step);
        const RunState now = *c->run();
        EXPECT_EQ(c->canUndo(), k.canUndo);
        // An empty reason means that the return is allowed. The reason and the result of
        // returnTo() must agree, since a caller may ask for the one before trying the other.
        EXPECT_EQ(c->returnBlockedReason(k.returnTo).isEmpty(), k.returnAllowed);
        EXPECT_EQ(c->returnTo(k.returnTo), k.returnAllowed);
        if (!k.returnAllowed) {
            // A refused return must leave the run exactly as it was and not move it part of the
            // way.
            EXPECT_EQ(*c->run(), now);
        }
        // An allowed return to point k leaves k + 1 entries. A refused one leaves the start and
        // all steps, for example four entries after enter, walk and seal.
        c->waitForSaves();
        // The journal is kept either way.
        EXPECT_EQ(c->journal()->count(c->journalKey()), k.returnAllowed ? k.returnTo + 1 : k.steps.size() + 1);
    }
    // Undo stops at the point of no return itself.
    JournalSession s;
    auto c = s.controller();
    ASSERT_TRUE(s.start(*c));
    for (const QString step : {"enter", "walk", "seal", "rest", "rest"})
        take(*c, step);
    // Five steps end at entry 5. Two undos lead through 4 to entry 3, the vault, and a third would
    // cross the point of no return.
    EXPECT_TRUE(c->undo());
    EXPECT_TRUE(c->undo());
    EXPECT_EQ(c->state().currentNodeId, "vault");
    EXPECT_FALSE(c->canUndo());
    EXPECT_FALSE(c->undo());
}

// Writes the file a case needs at `path`.
using JournalFile = std::function<void(const QString& path)>;

// Runs SQL on its own connection and closes it before the controller opens the same file. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void sqlite(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(RunJournalDamage, AJournalThatCannotBeReadNeverStopsPlay) {
    struct Case {
        const char* name;
        JournalFile write;
        bool movedAside;
    };
    const Case cases[] = {
        {"not a database", [](const QString& p) { ASSERT_TRUE(test::writeFile(p, QByteArray(8192, 'x'))); }, true},
        {"a database cut short",
         [](const QString& p) {
             // Two thousand rows of 200 bytes take more than 400,000 bytes in pages of 1024. Half
             // of the file therefore still begins with a proper SQLite header, but many of the
             // pages that the tables refer to are gone.
             sqlite(p, "PRAGMA page_size=1024; CREATE TABLE t(a); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                       "SELECT i+1 FROM n WHERE i<2000) INSERT INTO t SELECT randomblob(200) FROM n;");
             QFile f(p);
             ASSERT_TRUE(f.resize(f.size() / 2));
         },
         true},
        {"written by a newer version", [](const QString& p) { sqlite(p, "PRAGMA user_version=9;"); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        JournalSession s;
        k.write(s.journalPath());
        // The bytes are read before s.controller() hands the path to a RunJournal, so they can
        // show later that the file was kept unchanged, whether moved or left in place.
        const QByteArray before = test::readFile(s.journalPath());
        auto c = s.controller();
        ASSERT_TRUE(s.start(*c));
        take(*c, "enter");
        c->waitForSaves();
        EXPECT_EQ(c->state().currentNodeId, "hall");
        const QStringList aside =
            QDir(s.data.path()).entryList({QStringLiteral("journal.sqlite.damaged-*")}, QDir::Files);
        if (k.movedAside) {
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(test::readFile(s.data.path() + QLatin1Char('/') + aside.first()), before);
            // A new journal has taken the place of the damaged one and already records this run:
            // the start and one step.
            EXPECT_EQ(c->journal()->count(c->journalKey()), 2);
        } else {
            // A file with a higher version is intact, so it is neither renamed nor written to. The
            // run is played without a journal, which leaves no entries and nothing to undo.
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_EQ(test::readFile(s.journalPath()), before);
            EXPECT_EQ(c->journalLength(), 0);
            EXPECT_FALSE(c->canUndo());
        }
    }
}

TEST(RunJournalOwnership, CharactersWithCollidingFileNamesKeepTheirOwnJournals) {
    JournalSession s;
    const CampaignManifest vigil = s.campaign("vigil");
    Protagonist a;
    a.name = QStringLiteral("Mara/Lee");
    Protagonist b;
    b.name = QStringLiteral("Mara_Lee"); // the same base name: saved as "mara_lee~2"
    // The test is only meaningful if the two names do collide, so this is checked before anything
    // is played.
    ASSERT_EQ(CharacterStorageService::baseName(a.name), CharacterStorageService::baseName(b.name));
    auto c = s.controller();
    ASSERT_TRUE(c->startCampaignWithCharacter(vigil, vigil.chapters.first(), a));
    take(*c, "enter");
    take(*c, "walk");
    // The key is copied now because journalKey() follows the character being played, and the
    // second start changes it.
    const JournalKey first = c->journalKey();
    c->exitToMenu();
    ASSERT_TRUE(c->startCampaignWithCharacter(vigil, vigil.chapters.first(), b));
    take(*c, "enter");
    c->waitForSaves();
    EXPECT_NE(first, c->journalKey());
    // The first character has the start and two steps, the second the start and one step. A shared
    // journal would mix these counts.
    EXPECT_EQ(c->journal()->count(first), 3);
    EXPECT_EQ(c->journal()->count(c->journalKey()), 2);
}

TEST(RunJournalOwnership, UninstallingACampaignRemovesItsJournals) {
    JournalSession s;
    // The campaign service must point to the very file the controllers write, or deleting the
    // campaign would act on another journal.
    ASSERT_EQ(s.campaigns->paths().journal(), s.journalPath());
    JournalKey vigilKey;
    JournalKey strictKey;
    {
        auto c = s.controller();
        ASSERT_TRUE(s.start(*c, "vigil"));
        take(*c, "enter");
        vigilKey = c->journalKey();
        c->exitToMenu();
        ASSERT_TRUE(s.start(*c, "strict"));
        take(*c, "enter");
        strictKey = c->journalKey();
        c->exitToMenu();
    }
    EXPECT_TRUE(s.campaigns->deleteCampaign(s.campaign("vigil")));
    // A separate RunJournal opens the file after the controller is gone, so the counts come from
    // the database and not from anything held in memory.
    RunJournal journal(s.journalPath());
    EXPECT_EQ(journal.count(vigilKey), 0);
    // The other campaign keeps its start and one step, which shows that the removal goes by
    // campaign and does not empty the whole journal.
    EXPECT_EQ(journal.count(strictKey), 2);
}

} // namespace
} // namespace talevar

namespace talevar {
namespace {

// A scripted run through the shipped campaign: the journal says what the screen showed, text
// for text, roll for roll.
TEST(RunJournalRecording, AScriptedRunThroughTheShippedCampaignIsRecordedAsShown) {
    test::TempDocuments docs;
    QTemporaryDir data;
    auto bundle = std::make_shared<ResourceAssetBundle>();
    auto campaigns = std::make_shared<CampaignStorageService>(bundle);
    auto characters = std::make_shared<CharacterStorageService>(bundle);
    GameController c(campaigns, characters);
    c.setRunSeed(2026);
    c.setJournal(std::make_shared<RunJournal>(data.filePath(QStringLiteral("journal.sqlite"))));
    const CampaignManifest vault = [&] {
        for (const CampaignManifest& m : campaigns->loadAllInstalledCampaigns())
            if (m.slug == QLatin1String("sunken_vault"))
                return m;
        return CampaignManifest{};
    }();
    // The lambda returns an empty manifest if the campaign is not found, and this check stops the
    // test before chapters.first() is called on an empty list.
    ASSERT_EQ(vault.slug, "sunken_vault");
    const std::optional<Protagonist> hero = characters->loadCampaignDefaultCharacter(vault);
    ASSERT_TRUE(hero);
    ASSERT_TRUE(c.startCampaignWithCharacter(vault, vault.chapters.first(), *hero));

    struct Shown {
        QString passage;
        QString room;
        QString choiceText;
        std::optional<JournalRoll> roll;
    };
    // The opening screen is entered first, without a choice or a roll, so that shown[i] lines up
    // with entry i of the journal.
    QList<Shown> shown{{c.state().resolvedDescription, c.state().currentRoomName, QString(), std::nullopt}};
    int rolls = 0;
    // The loop ends after 40 steps or as soon as the run is over, so a short path through the
    // campaign is accepted as well.
    for (int i = 0; i < 40 && c.state().isInGame; ++i) {
        const QList<Choice> available = c.state().availableChoices;
        // An empty list would make the remainder below a division by zero.
        ASSERT_FALSE(available.isEmpty());
        // Checks first whenever there is one, so the run rolls often; else the choices in turn.
        const Choice* pick = &available[i % available.size()];
        // On even steps the last check in the list wins, because the loop does not stop at the
        // first. On odd steps the turn decides: at step 5 with three choices, index 5 % 3 = 2 is
        // taken.
        for (const Choice& ch : available)
            if (ch.type == QLatin1String("roll") && i % 2 == 0)
                pick = &ch;
        const Choice taken = *pick;
        const std::optional<RollOutcome> outcome = c.makeChoice(taken);
        std::optional<JournalRoll> roll;
        if (outcome) {
            ++rolls;
            // The difficulty is not part of the outcome, so it is read from the choice. This
            // relies on makeChoice() returning an outcome only for a choice that has roll details.
            roll = JournalRoll{outcome->naturalRoll, outcome->attributeModifier, outcome->skillBonus, outcome->total,
                               taken.rollDetails->dc, outcome->success};
        }
        shown.append({c.state().resolvedDescription, c.state().currentRoomName, taken.text, roll});
    }
    // Without this lower bound the test could pass on a run that hardly rolled and so compared
    // almost no rolls.
    EXPECT_GE(rolls, 3);
    c.waitForSaves();
    const QList<JournalEntry> entries = c.journal()->entries(c.journalKey());
    ASSERT_EQ(entries.size(), shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].passage, shown[i].passage);
        EXPECT_EQ(entries[i].roomName, shown[i].room);
        EXPECT_EQ(entries[i].choiceText, shown[i].choiceText);
        // Both sides are optional, so this also fails if a step without a check was recorded with
        // a roll.
        EXPECT_EQ(entries[i].roll, shown[i].roll);
    }
}

TEST(RunJournalEnding, ACompletedRunIsNotResumedAtTheNextStart) {
    struct Case {
        const char* name;
        QStringList steps;
        bool resumed;
    };
    const Case cases[] = {
        {"under way", {"enter", "walk"}, true},
        {"completed", {"enter", "walk", "next_chapter", "leave"}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::JournalSession s;
        {
            auto c = s.controller();
            ASSERT_TRUE(s.start(*c));
            for (const QString& step : k.steps)
                take(*c, step);
            c->waitForSaves();
        }
        // The first controller is destroyed at the end of the block above. This one starts on the
        // same folders, as the application would when opened again.
        auto next = s.controller();
        // For the completed run the call must return false and also leave the controller out of
        // the game, so both are checked.
        EXPECT_EQ(next->autoResumeLastSession(), k.resumed);
        EXPECT_EQ(next->state().isInGame, k.resumed);
    }
}

} // namespace
} // namespace talevar
