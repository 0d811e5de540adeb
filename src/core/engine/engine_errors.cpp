/*
 * Builds the messages of the engine's exceptions, storing them as UTF-8 in std::runtime_error,
 * from where message() reads them back.
 */
#include "core/engine/engine_errors.h"

namespace talevar {

StateError::StateError(const QString& message) : std::runtime_error(message.toStdString()) {}

ContentError::ContentError(const QString& message) : std::runtime_error(message.toStdString()) {}

// Filling all three places in one call keeps a "%1" inside a value from being replaced.
RangeError::RangeError(const QString& argumentName, const QString& rule, const QString& offendingValue)
    : std::runtime_error(QStringLiteral("Invalid argument (%1): %2: %3")
                             .arg(argumentName, rule, offendingValue)
                             .toStdString()) {}

} // namespace talevar
