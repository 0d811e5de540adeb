#pragma once

#include "core/engine/random_source.h"
#include "core/models/character_models.h"
#include "core/models/format_keys.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The rules a new character is made by: rolled or bought ability scores, a small pool of skill
// ranks, and the hit points, energy and armour class that follow from the scores.
namespace talevar {

// Six scores in the record's order: strength, dexterity, constitution, intelligence, wisdom, charisma.
using AbilityScores = std::array<int, 6>;
inline constexpr int kAbilityCount = 6;
// "STR", "DEX", ...: the labels the sheet shows, in the same order.
const std::array<QString, kAbilityCount>& abilityLabels();

Attributes attributesFrom(const AbilityScores& scores);
AbilityScores scoresOf(const Attributes& attributes);

// One ability rolled as 4d6 keeping the highest three.
struct AbilityRoll {
    std::array<int, 4> dice{};
    int dropped = 0; // index of the die left out: the first of the lowest
    int score() const;
    bool operator==(const AbilityRoll&) const = default;
};
// Four six-sided dice from `source`, in the order drawn.
AbilityRoll rollAbility(RandomSource& source);
// The six abilities in order, each from a generator of its own made by `random`, as every
// skill check makes one: a seeded factory gives the same six rolls every time.
std::array<AbilityRoll, kAbilityCount> rollAbilities(const RandomSourceFactory& random);

// Point buy: every score starts at 8 and costs 1 point a step up to 13, then 2 a step to 15,
// out of a budget of 27.
inline constexpr int kPointBuyBudget = 27;
inline constexpr int kPointBuyMin = 8;
inline constexpr int kPointBuyMax = 15;
// The cost of one score, nothing outside 8..15.
std::optional<int> pointBuyCost(int score);
// The points the scores cost together; nothing when any score is outside 8..15.
std::optional<int> pointBuySpent(const AbilityScores& scores);
// Why the scores cannot be bought (a score outside 8..15, more than 27 points), or empty.
QString pointBuyRefusal(const AbilityScores& scores);

// Skills: a pool of 4 ranks over the four named skills, at most 2 in any one.
inline constexpr int kSkillPool = 4;
inline constexpr int kSkillMaxRank = 2;
// Why the ranks are not a valid distribution (a negative rank, more than 2 in one skill, more
// than 4 in all, any skill beyond the four named ones), or empty.
QString skillRefusal(const Skills& skills);
// The named skills' keys come from namedSkillKeys() (core/models/format_keys.h), in record order.
// The rank of a named skill key; nothing for any other key.
int* namedSkillRank(Skills& skills, const QString& key);

// Derived values, one rule for every new character (modifiers as the record defines them):
// hit points 10 + 2 x CON modifier, energy 10 + CON modifier, each at least 1;
// armour class 10 + DEX modifier.
int derivedMaxHitPoints(const Attributes& attributes);
int derivedMaxEnergy(const Attributes& attributes);
int derivedArmorClass(const Attributes& attributes);

// Why `name` cannot name a character beside `existing`: empty after trimming, or taken by a
// character with the same identity (lower-cased and trimmed). `exceptKey` is the identity of a
// character being renamed, which may keep its own name. Empty when the name is free.
QString nameRefusal(const QString& name, const QList<Protagonist>& existing, const QString& exceptKey = {});

// What the reader chose for a new character.
struct CharacterDraft {
    QString name;
    QString characterClass;
    QString gender;
    AbilityScores scores{10, 10, 10, 10, 10, 10};
    Skills skills;
    QString portrait; // an asset reference or a file path; empty for the default portrait
};

// The character the draft makes: name trimmed, empty class and gender as the record's
// defaults, level 1, full hit points and energy by the derived rule, no progress.
Protagonist characterFromDraft(const CharacterDraft& draft);

} // namespace talevar
