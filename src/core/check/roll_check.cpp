/*
 * Compares a roll's attribute, skill and difficulty class with what a given set of characters can
 * bring, and returns the mismatches as texts. The constructor gathers the skill names used for
 * suggestions once, and problems() can then be asked about one roll after another, as it changes
 * nothing. Names are tried on probe objects through getModifier() and getBonus(), so no second
 * list decides which ones count.
 */
#include "core/check/roll_check.h"

#include "core/check/name_suggestions.h"
#include "core/models/format_keys.h"

#include <algorithm>

namespace talevar {

namespace {

// Asked through the same lookups the engine rolls with: a name they do not know gives 0,
// and no score or rank here gives 0 otherwise.
bool isAttributeName(const QString& name) {
    // A score with a modifier of 0 would make its valid name look unknown, so keep such scores out
    // of the probe.
    const Attributes probe{12, 14, 16, 18, 20, 22};
    return probe.getModifier(name) != 0;
}

bool isNamedSkill(const QString& name) {
    Skills probe;
    probe.sleightOfHand = probe.stealth = probe.perception = probe.athletics = 1;
    return probe.getBonus(name) != 0;
}

// Writes the sign apart from the number so that the messages read as a sum: -2 gives "20 - 2 =
// 18", and 0 gives "+ 0".
QString signedNumber(int n) {
    return n < 0 ? QStringLiteral("- %1").arg(-n) : QStringLiteral("+ %1").arg(n);
}

} // namespace

SkillCheckBounds::SkillCheckBounds(QList<Protagonist> characters)
    : m_characters(std::move(characters)), m_skillKeys(namedSkillKeys()) {
    // Reads the member, because the parameter has been moved from by now.
    for (const Protagonist& hero : m_characters)
        for (const auto& [key, rank] : hero.skills.otherSkills)
            if (!m_skillKeys.contains(key))
                m_skillKeys.append(key);
}

QList<SkillCheckBounds::Problem> SkillCheckBounds::problems(const RollDetails& roll) const {
    QList<Problem> found;
    if (!isAttributeName(roll.attribute)) {
        static const QStringList attributes{QStringLiteral("strength"),     QStringLiteral("dexterity"),
                                            QStringLiteral("constitution"), QStringLiteral("intelligence"),
                                            QStringLiteral("wisdom"),       QStringLiteral("charisma")};
        found.append({QStringLiteral("attribute"),
                      QStringLiteral("\"%1\" is no attribute, so every character adds 0 for it (attributes: %2, or "
                                     "their first three letters)%3")
                          .arg(roll.attribute, attributes.join(QStringLiteral(", ")),
                               didYouMean(roll.attribute, attributes))});
    }
    if (roll.skill && !isNamedSkill(*roll.skill)) {
        // Having the key is enough, whatever its rank. With no characters this is false, so a
        // skill outside the named ones is then reported.
        const bool someoneHasIt = std::any_of(m_characters.begin(), m_characters.end(), [&](const Protagonist& hero) {
            return hero.skills.otherSkills.contains(*roll.skill);
        });
        if (!someoneHasIt)
            found.append({QStringLiteral("skill"),
                          QStringLiteral("no character has the skill \"%1\", so every character adds 0 for it%2")
                              .arg(*roll.skill, didYouMean(*roll.skill, m_skillKeys))});
    }
    // Without characters there is no range of totals, and the zeros below would pass for real
    // modifiers.
    if (m_characters.isEmpty())
        return found;
    int lowest = 0;
    int highest = 0;
    for (qsizetype i = 0; i < m_characters.size(); ++i) {
        const Protagonist& hero = m_characters.at(i);
        const int modifier = hero.attributes.getModifier(roll.attribute) + (roll.skill ? hero.skills.getBonus(*roll.skill) : 0);
        // The first character sets both bounds. Starting from 0 would give a lowest of 0 for a
        // party whose modifiers are +3 and +5.
        lowest = i == 0 ? modifier : std::min(lowest, modifier);
        highest = i == 0 ? modifier : std::max(highest, modifier);
    }
    // A roll passes when natural plus modifier reaches the DC, with no special rule for a natural
    // 1 or 20. With a highest modifier of +5, DC 25 needs a 20 and DC 26 is out of reach; with a
    // lowest of -1, DC 0 cannot be missed but DC 1 can.
    if (roll.dc > 20 + highest)
        found.append({QStringLiteral("dc"),
                      QStringLiteral("DC %1 can never be made: the best total of any character is 20 %2 = %3, so the "
                                     "check always fails")
                          .arg(roll.dc)
                          .arg(signedNumber(highest))
                          .arg(20 + highest)});
    else if (roll.dc <= 1 + lowest)
        found.append({QStringLiteral("dc"),
                      QStringLiteral("DC %1 can never be missed: the lowest total of any character is 1 %2 = %3, so "
                                     "the check always succeeds")
                          .arg(roll.dc)
                          .arg(signedNumber(lowest))
                          .arg(1 + lowest)});
    return found;
}

} // namespace talevar
