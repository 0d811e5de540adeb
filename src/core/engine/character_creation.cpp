/*
 * Makes new characters and judges the choices that go into them. Scores come from dice or from
 * point buy, and hit points, energy and armour class are worked out from them. The refusal
 * functions return a sentence to show the reader, or an empty string when nothing is wrong.
 * characterFromDraft does not call them, so a caller that wants the rules kept has to ask them
 * before building the character.
 */
#include "core/engine/character_creation.h"

#include <algorithm>
#include <iterator>

namespace talevar {

namespace {

// A default-made record that supplies the fallback class, gender and portrait, so a default
// changed in Protagonist carries over to new characters. It is set up during static
// initialisation, so characterFromDraft must not run from another source file's static
// initialiser.
const Protagonist kRecordDefaults;

int atLeastOne(int value) {
    return std::max(value, 1);
}

} // namespace

const std::array<QString, kAbilityCount>& abilityLabels() {
    static const std::array<QString, kAbilityCount> labels = {
        QStringLiteral("STR"), QStringLiteral("DEX"), QStringLiteral("CON"),
        QStringLiteral("INT"), QStringLiteral("WIS"), QStringLiteral("CHA")};
    return labels;
}

// Filled by position, so Attributes must declare its fields in the order that scoresOf lists by
// name. Swapping two fields there would swap the scores without an error.
Attributes attributesFrom(const AbilityScores& s) {
    return Attributes{s[0], s[1], s[2], s[3], s[4], s[5]};
}

AbilityScores scoresOf(const Attributes& a) {
    return {a.strength, a.dexterity, a.constitution, a.intelligence, a.wisdom, a.charisma};
}

// Skips by index, not by value, so that only one of several equal dice is left out: 3, 3, 5, 6
// with dropped 0 gives 14.
int AbilityRoll::score() const {
    int sum = 0;
    for (int i = 0; i < 4; ++i)
        if (i != dropped)
            sum += dice[static_cast<std::size_t>(i)];
    return sum;
}

AbilityRoll rollAbility(RandomSource& source) {
    AbilityRoll roll;
    for (int& die : roll.dice)
        die = static_cast<int>(source.uniform(1, 6));
    // min_element returns the first of equal lowest dice, so 4, 2, 6, 2 drops index 1 and scores
    // 12.
    roll.dropped = static_cast<int>(std::min_element(roll.dice.begin(), roll.dice.end()) - roll.dice.begin());
    return roll;
}

std::array<AbilityRoll, kAbilityCount> rollAbilities(const RandomSourceFactory& random) {
    std::array<AbilityRoll, kAbilityCount> rolls;
    // The generator is a temporary that lives until the end of the statement, long enough for its
    // four dice.
    for (AbilityRoll& roll : rolls)
        roll = rollAbility(*random());
    return rolls;
}

std::optional<int> pointBuyCost(int score) {
    if (score < kPointBuyMin || score > kPointBuyMax)
        return std::nullopt;
    // A 13 is 5 steps and costs 5, a 14 costs 5 + 2 = 7 and a 15 costs 9.
    const int steps = score - kPointBuyMin;
    // The last two steps, to 14 and to 15, cost two points each.
    return steps <= 5 ? steps : 5 + 2 * (steps - 5);
}

std::optional<int> pointBuySpent(const AbilityScores& scores) {
    int spent = 0;
    for (const int score : scores) {
        const std::optional<int> cost = pointBuyCost(score);
        if (!cost)
            return std::nullopt;
        spent += *cost;
    }
    return spent;
}

QString pointBuyRefusal(const AbilityScores& scores) {
    for (int i = 0; i < kAbilityCount; ++i) {
        const int score = scores[static_cast<std::size_t>(i)];
        if (!pointBuyCost(score))
            return QStringLiteral("%1 %2 cannot be bought: scores run from %3 to %4.")
                .arg(abilityLabels()[static_cast<std::size_t>(i)])
                .arg(score)
                .arg(kPointBuyMin)
                .arg(kPointBuyMax);
    }
    // The loop has already returned for a score out of range, so the optional holds a value here.
    // 15, 15, 15, 8, 8, 8 costs exactly 27 and passes; raising an 8 to 9 makes 28 and is refused.
    const int spent = *pointBuySpent(scores);
    if (spent > kPointBuyBudget)
        return QStringLiteral("These scores cost %1 points; the budget is %2.").arg(spent).arg(kPointBuyBudget);
    return {};
}

int* namedSkillRank(Skills& skills, const QString& key) {
    // Must stay in the order and number of namedSkillKeys(), since the position of the key picks
    // the pointer. The result points into the caller's skills and lives no longer than they do.
    int* ranks[] = {&skills.sleightOfHand, &skills.stealth, &skills.perception, &skills.athletics};
    static_assert(std::size(ranks) == 4);
    for (qsizetype i = 0; i < namedSkillKeys().size(); ++i)
        if (key == namedSkillKeys()[i])
            return ranks[i];
    return nullptr;
}

QString skillRefusal(const Skills& skills) {
    // An entry here is refused whatever its rank, even 0, and only the first is named.
    if (!skills.otherSkills.isEmpty())
        return QStringLiteral("Only sleight_of_hand, stealth, perception and athletics can be trained; \"%1\" cannot.")
            .arg(skills.otherSkills.at(0).first);
    const int ranks[] = {skills.sleightOfHand, skills.stealth, skills.perception, skills.athletics};
    int total = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Negative ranks are refused before they reach the total; otherwise 2, 2, 2, -2 would add
        // up to 4 and fit the pool.
        if (ranks[i] < 0)
            return QStringLiteral("%1 cannot have a negative rank.").arg(namedSkillKeys()[i]);
        if (ranks[i] > kSkillMaxRank)
            return QStringLiteral("%1 has %2 ranks; at most %3 go to one skill.")
                .arg(namedSkillKeys()[i])
                .arg(ranks[i])
                .arg(kSkillMaxRank);
        total += ranks[i];
    }
    if (total > kSkillPool)
        return QStringLiteral("%1 skill ranks given; the pool holds %2.").arg(total).arg(kSkillPool);
    return {};
}

// A CON modifier of -5 would give 0 hit points, which the floor lifts to 1.
int derivedMaxHitPoints(const Attributes& attributes) {
    return atLeastOne(10 + 2 * attributes.getModifier(QStringLiteral("con")));
}

int derivedMaxEnergy(const Attributes& attributes) {
    return atLeastOne(10 + attributes.getModifier(QStringLiteral("con")));
}

int derivedArmorClass(const Attributes& attributes) {
    return 10 + attributes.getModifier(QStringLiteral("dex"));
}

QString nameRefusal(const QString& name, const QList<Protagonist>& existing, const QString& exceptKey) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("A character needs a name.");
    const QString key = trimmed.toLower();
    // exceptKey is compared as given, so it must already be trimmed and lower-cased. The empty
    // default matches nothing, because an empty key was refused above.
    if (key == exceptKey)
        return {};
    for (const Protagonist& p : existing)
        if (p.mergeKey() == key)
            return QStringLiteral("The name \"%1\" is taken by %2; choose another.").arg(trimmed, p.name.trimmed());
    return {};
}

Protagonist characterFromDraft(const CharacterDraft& draft) {
    Protagonist p;
    p.name = draft.name.trimmed();
    const QString characterClass = draft.characterClass.trimmed();
    const QString gender = draft.gender.trimmed();
    p.characterClass = characterClass.isEmpty() ? kRecordDefaults.characterClass : characterClass;
    p.gender = gender.isEmpty() ? kRecordDefaults.gender : gender;
    p.level = 1;
    // The attributes must be set before the derived values below, which are computed from them.
    p.attributes = attributesFrom(draft.scores);
    p.skills = draft.skills;
    const int hp = derivedMaxHitPoints(p.attributes);
    const int energy = derivedMaxEnergy(p.attributes);
    p.health = Health{hp, hp};
    p.energy = EnergyMeter{energy, energy};
    p.baseArmorClass = derivedArmorClass(p.attributes);
    p.portraitAsset = draft.portrait.isEmpty() ? kRecordDefaults.portraitAsset : draft.portrait;
    return p;
}

} // namespace talevar
