#include "core/models/game_models.h"
#include "core/state/choice_text.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

// Best of three, in seconds.
double secondsFor(const std::function<void()>& work) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

Choice lockedBy(int conditions) {
    Choice c;
    c.id = "door";
    for (int i = 0; i < conditions; ++i)
        c.conditions.append(QStringLiteral("flags.seal_%1").arg(i));
    return c;
}

// Each reason used to be compared with every reason before it, on every rebuild of the story
// screen. Four times the conditions now take about four times as long, not sixteen.
TEST(ChoiceText, LockReasonsGrowLinearlyWithTheConditions) {
    const Choice small = lockedBy(4'000);
    const Choice large = lockedBy(16'000);
    const double tSmall = secondsFor([&] { EXPECT_FALSE(lockReasonText(small, nullptr, nullptr).isEmpty()); });
    const double tLarge = secondsFor([&] { EXPECT_FALSE(lockReasonText(large, nullptr, nullptr).isEmpty()); });
    EXPECT_LT(tLarge / tSmall, 8.0) << tSmall << " s for 4 000 conditions, " << tLarge << " s for 16 000";
    EXPECT_EQ(lockReasonText(lockedBy(2), nullptr, nullptr), QString("Requires: Seal 0 \u2022 Requires: Seal 1"));
}

} // namespace
