// The rules a new character is made by: point buy, 4d6 keep three, skill ranks, derived values
// and the name identity rule.
#include "core/engine/character_creation.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace talevar {
namespace {

// Hands out fixed draws, so a roll's dice are known.
class ScriptedSource final : public RandomSource {
public:
    // Takes the draws by value and uses up its own copy, so the case's dice are still complete
    // when the test compares them afterwards.
    explicit ScriptedSource(std::deque<int> draws) : m_draws(std::move(draws)) {}
    // Hands out one draw per call, in order, and checks it against the asked range with both ends
    // included. A script with too few draws or one outside the die fails the test, which also pins
    // how the roller asks. A negative draw becomes a huge unsigned value and fails the upper
    // check.
    std::uint64_t uniform(std::uint64_t low, std::uint64_t high) override {
        EXPECT_FALSE(m_draws.empty());
        const int value = m_draws.front();
        m_draws.pop_front();
        EXPECT_GE(std::uint64_t(value), low);
        EXPECT_LE(std::uint64_t(value), high);
        return std::uint64_t(value);
    }

private:
    std::deque<int> m_draws;
};

TEST(PointBuy, CostsAndBounds) {
    struct Case {
        int score;
        std::optional<int> cost;
    };
    // Each step up to 13 costs one point and the steps to 14 and 15 cost two, so 14 costs 5 + 2 =
    // 7 and 15 costs 9. The scores just outside, 7 and 16, have no price at all, which is
    // different from the price 0 of an 8.
    const Case cases[] = {{7, std::nullopt}, {8, 0}, {9, 1},  {10, 2},           {11, 3},
                          {12, 4},           {13, 5}, {14, 7}, {15, 9}, {16, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(pointBuyCost(c.score), c.cost);
    }
}

TEST(PointBuy, RefusesScoresOutsideTheRangeAndOverTheBudget) {
    struct Case {
        AbilityScores scores;
        std::optional<int> spent;
        const char* refusal; // empty: accepted
    };
    // Three 15s cost 27 and use up the budget; raising one 8 to 9 makes it 28. A total is still
    // given when it is over budget, but a single score without a price leaves no total, and the
    // refusal then names that ability instead of the points.
    const Case cases[] = {
        {{8, 8, 8, 8, 8, 8}, 0, ""},
        {{15, 15, 15, 8, 8, 8}, 27, ""},
        {{13, 13, 13, 12, 12, 12}, 27, ""},
        {{15, 14, 13, 12, 10, 8}, 27, ""},
        {{15, 15, 15, 9, 8, 8}, 28, "These scores cost 28 points; the budget is 27."},
        {{15, 15, 15, 15, 15, 15}, 54, "These scores cost 54 points; the budget is 27."},
        {{16, 8, 8, 8, 8, 8}, std::nullopt, "STR 16 cannot be bought: scores run from 8 to 15."},
        {{8, 8, 8, 8, 8, 7}, std::nullopt, "CHA 7 cannot be bought: scores run from 8 to 15."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        EXPECT_EQ(pointBuySpent(c.scores), c.spent);
        EXPECT_EQ(pointBuyRefusal(c.scores).toStdString(), std::string(c.refusal));
    }
}

TEST(AbilityRoll, KeepsTheHighestThreeOfFourDice) {
    struct Case {
        std::deque<int> dice;
        int dropped;
        int score;
    };
    // The second field is the index of the dropped die, not its value. {5, 4, 6, 2} drops index 3
    // and scores 17 - 2 = 15; {3, 1, 1, 5} drops index 1 and scores 10 - 1 = 9.
    const Case cases[] = {
        {{1, 2, 3, 4}, 0, 9},
        {{6, 6, 6, 6}, 0, 18},
        {{1, 1, 1, 1}, 0, 3},
        {{3, 1, 1, 5}, 1, 9}, // the first of two lowest dice is the one dropped
        {{5, 4, 6, 2}, 3, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        ScriptedSource source(c.dice);
        const AbilityRoll roll = rollAbility(source);
        // The dice stay in the order they were drawn, with the dropped one among them.
        EXPECT_EQ(roll.dice, (std::array<int, 4>{c.dice[0], c.dice[1], c.dice[2], c.dice[3]}));
        EXPECT_EQ(roll.dropped, c.dropped);
        EXPECT_EQ(roll.score(), c.score);
    }
}

TEST(AbilityRoll, AFixedSeedGivesTheSameSixRollsEachFromAGeneratorOfItsOwn) {
    const struct {
        std::uint64_t seed;
        std::array<int, 6> scores;
    } cases[] = {
        {1, {18, 8, 12, 14, 9, 18}},
        {2026, {10, 12, 16, 14, 14, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        const auto rolls = rollAbilities(seededRandomSourceFactory(c.seed));
        // A second factory from the same seed has to start over, not continue where the first one
        // stopped.
        const auto again = rollAbilities(seededRandomSourceFactory(c.seed));
        EXPECT_EQ(rolls, again);
        for (std::size_t i = 0; i < rolls.size(); ++i) {
            // The fixed scores pin the generator and the order of its draws. A change to either
            // alters what a known seed gives, even where both runs above still agree with each
            // other.
            EXPECT_EQ(rolls[i].score(), c.scores[i]) << "ability " << i;
            // The i-th ability is the i-th generator of the run's sequence, as the i-th check would be.
            EXPECT_EQ(rollAbility(*seededRandomSource(c.seed, i)), rolls[i]);
        }
    }
}

TEST(Skills, APoolOfFourRanksAtMostTwoInOne) {
    struct Case {
        int sleight, stealth, perception, athletics;
        const char* other; // an extra skill key, or nullptr
        const char* refusal;
    };
    // Each refusal breaks one rule only. Three ranks fit the pool but not one skill; 2 + 2 + 1
    // fits each skill but not the pool. Negative ranks need their own rule, since 2, 2, 1 and -1
    // would add up to 4 and slip through the pool check.
    const Case cases[] = {
        {0, 0, 0, 0, nullptr, ""},
        {2, 2, 0, 0, nullptr, ""},
        {1, 1, 1, 1, nullptr, ""},
        {1, 1, 1, 0, nullptr, ""}, // ranks may stay unspent
        {3, 0, 0, 0, nullptr, "sleight_of_hand has 3 ranks; at most 2 go to one skill."},
        {2, 2, 1, 0, nullptr, "5 skill ranks given; the pool holds 4."},
        {0, -1, 2, 0, nullptr, "stealth cannot have a negative rank."},
        {1, 0, 0, 0, "arcana", "Only sleight_of_hand, stealth, perception and athletics can be trained; \"arcana\" cannot."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        Skills skills;
        skills.sleightOfHand = c.sleight;
        skills.stealth = c.stealth;
        skills.perception = c.perception;
        skills.athletics = c.athletics;
        if (c.other)
            skills.otherSkills.insert(QString::fromUtf8(c.other), 1);
        EXPECT_EQ(skillRefusal(skills).toStdString(), std::string(c.refusal));
    }
}

TEST(DerivedValues, HitPointsEnergyAndArmourClassFollowConstitutionAndDexterity) {
    struct Case {
        int constitution;
        int dexterity;
        int hitPoints;
        int energy;
        int armorClass;
    };
    // The modifier is (score - 10) / 2 rounded down. Hit points are 10 plus twice the modifier,
    // energy and armour class 10 plus the modifier. A 15 gives +2, so 14, 12 and 12. A 3 gives -4,
    // so 2, 6 and 6; rounding towards zero would give -3 and wrong values. A 1 gives -5, so hit
    // points would be 0 and are raised to 1.
    const Case cases[] = {
        {10, 10, 10, 10, 10}, {11, 11, 10, 10, 10}, {12, 12, 12, 11, 11}, {15, 15, 14, 12, 12},
        {18, 18, 18, 14, 14}, {8, 8, 8, 9, 9},       {3, 3, 2, 6, 6},
        {1, 1, 1, 5, 5}, // hit points never fall below 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constitution);
        Attributes a;
        a.constitution = c.constitution;
        a.dexterity = c.dexterity;
        EXPECT_EQ(derivedMaxHitPoints(a), c.hitPoints);
        EXPECT_EQ(derivedMaxEnergy(a), c.energy);
        EXPECT_EQ(derivedArmorClass(a), c.armorClass);
    }
}

TEST(NameRule, RefusesEmptyAndTakenNamesByIdentity) {
    Protagonist kael;
    kael.name = QStringLiteral("Kael Dawn");
    Protagonist mira;
    // Stored with spaces on purpose: the existing names are trimmed for the comparison as well,
    // and the message shows "Mira" without them.
    mira.name = QStringLiteral(" Mira ");
    const QList<Protagonist> existing{kael, mira};
    struct Case {
        const char* name;
        const char* exceptKey;
        const char* refusal;
    };
    // Names are compared by a key, trimmed and in lower case: "  kAEL dawn " becomes "kael dawn".
    // exceptKey is given in that form and exempts only the character with that key, so in the last
    // case Kael still may not become Mira.
    const Case cases[] = {
        {"", "", "A character needs a name."},
        {" \t ", "", "A character needs a name."},
        {"Kael Dawn", "", "The name \"Kael Dawn\" is taken by Kael Dawn; choose another."},
        {"  kAEL dawn ", "", "The name \"kAEL dawn\" is taken by Kael Dawn; choose another."},
        {"mira", "", "The name \"mira\" is taken by Mira; choose another."},
        {"Kael  Dawn", "", ""}, // inner spacing is part of the name
        {"Sera", "", ""},
        {"KAEL DAWN", "kael dawn", ""}, // a character may keep its own name in another case
        {"Mira", "kael dawn", "The name \"Mira\" is taken by Mira; choose another."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameRefusal(QString::fromUtf8(c.name), existing, QString::fromUtf8(c.exceptKey)).toStdString(),
                  std::string(c.refusal));
    }
}

TEST(CharacterFromDraft, ALevelOneCharacterWithoutProgress) {
    CharacterDraft draft;
    draft.name = QStringLiteral("  Sera Quill ");
    draft.characterClass = QStringLiteral(" Scout ");
    // In the order of the attributes: strength, dexterity, constitution, intelligence, wisdom,
    // charisma.
    draft.scores = {8, 15, 14, 12, 10, 13};
    draft.skills.stealth = 2;
    draft.portrait = QStringLiteral("assets/characters/aria.jpg");
    const Protagonist p = characterFromDraft(draft);
    EXPECT_EQ(p.name, QStringLiteral("Sera Quill"));
    EXPECT_EQ(p.characterClass, QStringLiteral("Scout"));
    // The draft sets no gender, so this is the default.
    EXPECT_EQ(p.gender, QStringLiteral("Unknown"));
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.attributes, (Attributes{8, 15, 14, 12, 10, 13}));
    // A new character starts at full strength, so both numbers are the same: constitution 14 gives
    // +2, hence 10 + 2 * 2 hit points and 10 + 2 energy.
    EXPECT_EQ(p.health, (Health{14, 14}));
    EXPECT_EQ(p.energy, (EnergyMeter{12, 12}));
    EXPECT_EQ(p.baseArmorClass, 12);
    EXPECT_EQ(p.skills.stealth, 2);
    EXPECT_TRUE(p.campaignProgress.isEmpty());
    EXPECT_EQ(p.portraitAsset, draft.portrait);
    // An empty draft still becomes a character, with the default portrait filled in.
    // characterFromDraft does not refuse anything; callers have to check the name, scores and
    // skills themselves.
    EXPECT_EQ(characterFromDraft(CharacterDraft{}).portraitAsset, QStringLiteral("character.jpg"));
}

} // namespace
} // namespace talevar
