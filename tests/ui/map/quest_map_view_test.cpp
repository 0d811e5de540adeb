/*
 * Drives a quest map view over a story fixture and reads its labels back, first with no run loaded
 * and then while a run advances. Widgets are found by object name, so the tests depend on those
 * names and not on the layout. The second test makes its choices through the controller and reads
 * the same view straight afterwards, so the view has to refresh as part of the state change and
 * not at some later turn of the event loop.
 */
#include "ui/views/quest_map_view.h"
#include "ui/views/story_fixture.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace talevar;

namespace {

// A missing label yields a marker text instead of a null dereference, so a renamed widget fails
// the comparison with a readable value.
QString labelText(const QWidget* root, const char* name) {
    const QLabel* label = root->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

// A card is a widget whose name starts with "milestone_"; the underscore keeps out inner parts
// such as milestoneTitle. The texts keep the order of findChildren, and callers compare them as
// ordered lists.
QStringList cardTexts(const QWidget& view, const char* part) {
    QStringList texts;
    for (const QWidget* card : view.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^milestone_"))))
        texts << labelText(card, part);
    return texts;
}

TEST(QuestMapView, NothingLoadedShowsTheDefaultHeaderAndNoCards) {
    test::StoryFixture fixture;
    QuestMapView view(fixture.ctx);
    view.resize(720, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(labelText(&view, "questCampaignTitle"), QStringLiteral("THE SUNKEN VAULT"));
    EXPECT_EQ(labelText(&view, "questChapterCount"), QStringLiteral("Chapter 1 of 12"));
    EXPECT_EQ(labelText(&view, "questChapterLine"), QStringLiteral("The Warded Threshold"));
    // With no milestones the total is zero, and the share must still read 0% instead of coming
    // from a division by zero.
    EXPECT_EQ(labelText(&view, "questRequiredText"), QStringLiteral("0 / 0 Required (0%)"));
    EXPECT_TRUE(cardTexts(view, "milestoneTitle").isEmpty());
}

TEST(QuestMapView, FollowsTheRunAndRevealsTheSecretWhereItIsFound) {
    test::StoryFixture fixture;
    ASSERT_TRUE(fixture.start(QStringLiteral("cellar")));
    QuestMapView view(fixture.ctx);
    view.resize(720, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(labelText(&view, "questCampaignTitle"), QStringLiteral("THE OLD CELLAR"));
    EXPECT_EQ(labelText(&view, "questChapterCount"), QStringLiteral("Chapter 3 of 12"));
    EXPECT_EQ(labelText(&view, "questChapterLine"), QStringLiteral("Below the Yard"));
    EXPECT_EQ(labelText(&view, "questRequiredText"), QStringLiteral("0 / 2 Required (0%)"));
    EXPECT_EQ(cardTexts(view, "milestoneTitle"),
              QStringList({"Open the Cellar", "Climb the Tower", "??? (Hidden Secret)"}));

    // One of two required milestones is 50%. The secret has a card of its own but is not counted
    // in the two.
    fixture.controller().makeChoice(fixture.choice(QStringLiteral("down")));
    EXPECT_EQ(labelText(&view, "questRequiredText"), QStringLiteral("1 / 2 Required (50%)"));
    EXPECT_EQ(cardTexts(view, "milestoneBadge"),
              QStringList({"Completed (+50 pts)", "Required (+50 pts)", "Secret (+50 pts)"}));

    fixture.controller().makeChoice(fixture.choice(QStringLiteral("out")));
    fixture.controller().makeChoice(fixture.choice(QStringLiteral("up")));
    // Standing in the tower reveals the crypt: real title, in italics, still not accomplished.
    const QWidget* crypt = view.findChild<QWidget*>(QStringLiteral("milestone_crypt_secret"));
    ASSERT_NE(crypt, nullptr);
    const QLabel* title = crypt->findChild<QLabel*>(QStringLiteral("milestoneTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("The Sealed Crypt"));
    EXPECT_TRUE(title->font().italic());
    EXPECT_EQ(labelText(crypt, "milestoneBadge"), QStringLiteral("Optional (+50 pts)"));
    EXPECT_EQ(crypt->findChild<QLabel*>(QStringLiteral("milestoneIcon"))->property("iconName").toString(),
              QStringLiteral("lock_outline"));
    // The accomplished card's title is not in italics and carries the check mark.
    const QWidget* cellar = view.findChild<QWidget*>(QStringLiteral("milestone_opened_cellar"));
    EXPECT_FALSE(cellar->findChild<QLabel*>(QStringLiteral("milestoneTitle"))->font().italic());
    EXPECT_EQ(cellar->findChild<QLabel*>(QStringLiteral("milestoneIcon"))->property("iconName").toString(),
              QStringLiteral("check_circle"));
}

} // namespace
