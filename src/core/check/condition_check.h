#pragma once

#include <QString>
#include <QStringList>

namespace talevar {

// A condition as the engine reads it, with a warning for every term that does not do what it
// seems to (always true, always false, or only part of it read). Each warning says what the
// engine will do.
struct ConditionReading {
    QStringList warnings;
    QStringList testedFlags; // names of the well-formed flag tests, in order
    QStringList testedItems; // ids of the item tests, in order
};

// `knownFlags` are the flags some action sets: a flag test whose odd name (a space, "==", a
// parenthesis) one of them really has is taken as meant, and bare words are matched to them.
ConditionReading readConditionForCheck(const QString& condition, const QStringList& knownFlags);

} // namespace talevar
