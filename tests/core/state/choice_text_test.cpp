#include "core/models/game_models.h"
#include "core/state/choice_text.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace talevar;

namespace {

Choice choiceWithId(const QString& id) {
    Choice c;
    c.id = id;
    return c;
}

TEST(ChoiceText, AvailableIdsHoldEveryAvailableChoiceOnce) {
    const QSet<QString> ids =
        availableChoiceIds({choiceWithId("walk"), choiceWithId("sneak"), choiceWithId("walk")});
    EXPECT_EQ(ids, QSet<QString>({"walk", "sneak"}));
    EXPECT_TRUE(availableChoiceIds({}).isEmpty());
}

Choice lockedBy(int conditions) {
    Choice c;
    c.id = "door";
    for (int i = 0; i < conditions; ++i)
        c.conditions.append(QStringLiteral("flags.seal_%1").arg(i));
    return c;
}

// Each reason used to be compared with every reason before it, on every rebuild of the story
// screen. Eight times the conditions now take about eight times as long, not 64.
TEST(ChoiceText, LockReasonsGrowLinearlyWithTheConditions) {
    const Choice small = lockedBy(2'000);
    const Choice large = lockedBy(16'000);
    const double tSmall = test::leastCpuSeconds([&] { EXPECT_FALSE(lockReasonText(small, nullptr, nullptr).isEmpty()); });
    const double tLarge = test::leastCpuSeconds([&] { EXPECT_FALSE(lockReasonText(large, nullptr, nullptr).isEmpty()); });
    EXPECT_LT(tLarge / tSmall, 24.0) << tSmall << " s for 2 000 conditions, " << tLarge << " s for 16 000";
    EXPECT_EQ(lockReasonText(lockedBy(2), nullptr, nullptr), QString("Requires: Seal 0 \u2022 Requires: Seal 1"));
}

} // namespace
