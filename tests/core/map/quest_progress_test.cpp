/*
 * Checks the texts and figures that questFigures and milestoneCards derive from a GameState. The
 * tests fill in a story with milestones, a player with flags, a chapter or a current node, then
 * compare the results word for word. Milestones and flags are tied together by key: a true flag
 * with a milestone's key marks it as accomplished.
 */
#include "core/map/quest_progress.h"

#include <gtest/gtest.h>

using namespace talevar;

namespace {

MilestoneMetadata milestone(const char* title, bool required, bool secret = false, const char* description = "") {
    MilestoneMetadata m;
    m.title = QString::fromUtf8(title);
    m.description = QString::fromUtf8(description);
    m.isRequired = required;
    m.isSecret = secret;
    return m;
}

// Makes a state with just a story and a player. The flags are set before the player is wrapped,
// because the state holds it through a pointer to const.
GameState withFlags(std::shared_ptr<StoryCampaign> story, OrderedMap<QString, bool> flags) {
    GameState s;
    s.story = std::move(story);
    PlayerState player;
    player.flags = std::move(flags);
    s.playerState = std::make_shared<const PlayerState>(std::move(player));
    return s;
}

TEST(QuestFigures, NothingLoadedShowsTheDefaults) {
    const QuestFigures f = questFigures(GameState{});
    EXPECT_EQ(f.campaignLine, QStringLiteral("THE SUNKEN VAULT"));
    EXPECT_EQ(f.chapterNumber, 1);
    EXPECT_EQ(f.chapterLine, QStringLiteral("The Warded Threshold"));
    // With no milestones the total is 0, and the progress must come out as 0 instead of a division
    // by zero.
    EXPECT_EQ(f.progressText, QStringLiteral("0 / 0 Required (0%)"));
    EXPECT_EQ(f.progress, 0);
    ASSERT_EQ(f.segments.size(), 12);
    EXPECT_EQ(f.segments.first(), ChapterSegment::Current);
    EXPECT_EQ(f.segments.count(ChapterSegment::Ahead), 11);
    EXPECT_TRUE(milestoneCards(GameState{}).isEmpty());
}

TEST(QuestFigures, ChapterBarFollowsTheChapterNumber) {
    // The bar has twelve segments. Chapter 3 shows two finished and one current, while from
    // chapter 13 on all twelve are finished and none is current.
    const struct {
        int number;
        int finished;
        int current;
    } cases[] = {{3, 2, 1}, {12, 11, 1}, {13, 12, 0}, {40, 12, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        GameState s;
        ChapterManifest chapter;
        chapter.number = c.number;
        chapter.title = QStringLiteral("Deep");
        s.activeChapter = chapter;
        const QuestFigures f = questFigures(s);
        EXPECT_EQ(f.segments.count(ChapterSegment::Finished), c.finished);
        EXPECT_EQ(f.segments.count(ChapterSegment::Current), c.current);
        EXPECT_EQ(f.chapterLine, QStringLiteral("Chapter %1: Deep").arg(c.number));
    }
}

TEST(QuestFigures, RequiredMilestonesMakeTheProgress) {
    // The story is shared by all cases below, and each call to withFlags adds its own player, so
    // no flags carry over from one case to the next.
    auto story = std::make_shared<StoryCampaign>();
    story->title = QString(); // an empty story title still wins over the chapter line
    story->milestones.insert("a", milestone("A", true));
    story->milestones.insert("b", milestone("B", true));
    story->milestones.insert("c", milestone("C", true));
    story->milestones.insert("opt", milestone("Opt", false));
    const struct {
        OrderedMap<QString, bool> flags;
        const char* text;
        double progress;
    } cases[] = {{{{"a", true}, {"opt", true}}, "1 / 3 Required (33%)", 1.0 / 3},
                 {{{"a", true}, {"b", true}, {"c", true}}, "3 / 3 Required (100%)", 1.0},
                 {{{"b", false}}, "0 / 3 Required (0%)", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QuestFigures f = questFigures(withFlags(story, c.flags));
        EXPECT_EQ(f.progressText, QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(f.progress, c.progress);
        EXPECT_EQ(f.chapterLine, QString());
    }
}

TEST(MilestoneCards, EveryCaseHasItsTextsAndBadge) {
    auto story = std::make_shared<StoryCampaign>();
    story->milestones.insert("done", milestone("Done", true, false, ""));
    story->milestones.insert("todo", milestone("Todo", true, false, "Find it."));
    story->milestones.insert("extra", milestone("Extra", false));
    MilestoneMetadata atShrine = milestone("Blessing", false, true, "Kneel.");
    atShrine.discoveredNode = QStringLiteral("shrine");
    story->milestones.insert("blessing", atShrine);
    MilestoneMetadata byFlag = milestone("Count", true, true);
    byFlag.discoveredFlag = QStringLiteral("met_keeper");
    story->milestones.insert("count", byFlag);
    // found_key and lost_key match no milestone. They get cards of their own, with titles made
    // from the keys, while "done" does not produce a second card.
    GameState s = withFlags(story, {{"done", true}, {"found_key", true}, {"lost_key", false}});

    struct Expected {
        const char* key;
        MilestoneCardKind kind;
        const char* title;
        const char* text;
        const char* badge;
    };
    // Milestones come first in insertion order, followed by the two leftover flags. An
    // accomplished card has a fixed text, and a pending one without a description falls back to
    // "Pending discovery." Hidden cards show neither the title nor the description, and their
    // badge does not tell whether the milestone is required.
    const Expected hidden[] = {
        {"done", MilestoneCardKind::Accomplished, "Done", "Milestone accomplished.", "Completed (+50 pts)"},
        {"todo", MilestoneCardKind::PendingRequired, "Todo", "Find it.", "Required (+50 pts)"},
        {"extra", MilestoneCardKind::PendingOptional, "Extra", "Pending discovery.", "Optional (+50 pts)"},
        {"blessing", MilestoneCardKind::Hidden, "??? (Hidden Secret)",
         "Explore the world to uncover this secret objective.", "Secret (+50 pts)"},
        {"count", MilestoneCardKind::Hidden, "??? (Hidden Secret)",
         "Explore the world to uncover this secret objective.", "Secret (+50 pts)"},
        {"found_key", MilestoneCardKind::Accomplished, "Found Key", "Milestone accomplished.", "Completed (+50 pts)"},
        {"lost_key", MilestoneCardKind::PendingRequired, "Lost Key", "Pending discovery.", "Required (+50 pts)"},
    };
    // The array is taken by reference so that std::size still knows its length. A size mismatch
    // leaves only this lambda, before any index can run past the end, and the rest of the test
    // goes on.
    const auto check = [](const QList<MilestoneCard>& cards, const auto& expected) {
        ASSERT_EQ(cards.size(), qsizetype(std::size(expected)));
        for (qsizetype i = 0; i < cards.size(); ++i) {
            SCOPED_TRACE(expected[i].key);
            EXPECT_EQ(cards[i].key, QString::fromUtf8(expected[i].key));
            EXPECT_EQ(cards[i].kind, expected[i].kind);
            EXPECT_EQ(cards[i].title, QString::fromUtf8(expected[i].title));
            EXPECT_EQ(cards[i].text, QString::fromUtf8(expected[i].text));
            EXPECT_EQ(cards[i].badge, QString::fromUtf8(expected[i].badge));
        }
    };
    check(milestoneCards(s), hidden);

    // Standing on the shrine reveals the blessing, and the keeper's flag reveals the count;
    // moving on hides the blessing again.
    s.currentNodeId = QStringLiteral("shrine");
    // The player in the state is const, so the flag is added to a copy, which then replaces the
    // old one.
    PlayerState met = *s.playerState;
    met.flags.insert("met_keeper", true);
    s.playerState = std::make_shared<const PlayerState>(std::move(met));
    const QList<MilestoneCard> revealed = milestoneCards(s);
    // Blessing and Count were inserted fourth and fifth, hence the indexes 3 and 4. Once revealed,
    // their badges follow isRequired: Optional for the first, Required for the second.
    EXPECT_EQ(revealed[3].title, QStringLiteral("Blessing"));
    EXPECT_EQ(revealed[3].badge, QStringLiteral("Optional (+50 pts)"));
    // The card stays marked as secret after it is revealed, so the mark alone does not mean that
    // the card is hidden.
    EXPECT_TRUE(revealed[3].secret);
    EXPECT_EQ(revealed[4].title, QStringLiteral("Count"));
    EXPECT_EQ(revealed[4].badge, QStringLiteral("Required (+50 pts)"));
    // A reveal by node lasts while the reader stands there. The reveal by flag stays, because
    // met_keeper is still set.
    s.currentNodeId = QStringLiteral("hall");
    EXPECT_EQ(milestoneCards(s)[3].kind, MilestoneCardKind::Hidden);
    EXPECT_EQ(milestoneCards(s)[4].title, QStringLiteral("Count"));
}

} // namespace
