#pragma once

#include "core/models/game_models.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace talevar {

// What the characters that may play a campaign bring to a skill check. Tells attribute and
// skill names that no character has (they add 0) and difficulty classes that no roll of any of
// these characters can make or miss.
class SkillCheckBounds {
public:
    explicit SkillCheckBounds(QList<Protagonist> characters);

    struct Problem {
        QString key;  // "attribute", "skill" or "dc" of the roll details
        QString what;
    };
    QList<Problem> problems(const RollDetails& roll) const;

private:
    QList<Protagonist> m_characters;
    QStringList m_skillKeys; // the named skills, then every other skill some character has
};

} // namespace talevar
