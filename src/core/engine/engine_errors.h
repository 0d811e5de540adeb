#pragma once

#include <QString>

#include <stdexcept>

namespace talevar {

// Errors raised by the rules engine. Each carries a message a campaign author can act on;
// the controller decides whether to show it or end the run.

// The engine points at a node the chapter does not have (empty or wrong starting node,
// a choice leading nowhere, a saved run resuming at a removed node).
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A choice the engine cannot carry out as written (a navigate choice without a target,
// a skill check without its details).
class ContentError : public std::runtime_error {
public:
    explicit ContentError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

// A number outside what the rules accept, such as a die with 0 sides or a dice count
// above 10000. The message names the argument: "Invalid argument (max): ...".
class RangeError : public std::runtime_error {
public:
    RangeError(const QString& argumentName, const QString& rule, const QString& offendingValue);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace talevar
