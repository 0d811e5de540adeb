/*
 * Gives the engine's condition language and dice formulas a command each, without loading a
 * campaign. Both commands answer --help first, then insist on exactly one positional argument,
 * turn the options into the engine's inputs and print the single result. Neither uses the context
 * it is given.
 */
#include "cli/cli_rules.h"

#include "core/engine/dice_formula.h"
#include "core/engine/engine_errors.h"
#include "core/engine/ultimate_game_engine.h"

namespace talevar::cli {

namespace {

const QString kEvalUsage = QStringLiteral(
    "usage: talevar-cli eval CONDITION [--flag NAME=true|false]... [--item ID]...\n"
    "\n"
    "Prints true or false: the condition as the engine evaluates it, with the flags and\n"
    "the inventory item ids given (in the order given; a later --flag replaces an earlier one).\n"
    "Example: talevar-cli eval \"flags.door_open && inventory.items.includes('key')\" --flag door_open=true");

const QString kRollUsage =
    QStringLiteral("usage: talevar-cli roll FORMULA [--seed N]\n"
                   "\n"
                   "Prints the value of a dice formula (2d6+1, d8, 3d1-1; other text counts as a whole\n"
                   "number, or 0) as the engine rolls it. --seed makes the dice reproducible. A formula that\n"
                   "can never be rolled (a die with 0 sides, more than 10000 dice) exits with status 2.");

} // namespace

int runEval(const CliContext&, const QStringList& args) {
    const Arguments a(args, {QStringLiteral("--flag"), QStringLiteral("--item")});
    if (a.helpRequested()) {
        printLine(kEvalUsage);
        return kExitOk;
    }
    a.expectPositionals(1, QStringLiteral("eval CONDITION"));

    OrderedMap<QString, bool> flags;
    // Flags are inserted in the order given, so the last value for a name wins.
    for (const QString& flag : a.values(QStringLiteral("--flag"))) {
        // Split at the last equals sign, so a name may contain one: "a=b=true" sets the flag "a=b"
        // to true.
        const qsizetype equals = flag.lastIndexOf(QLatin1Char('='));
        const QString value = equals < 0 ? QString() : flag.mid(equals + 1);
        // Only the exact lower-case words pass; "True" or "1" is refused rather than read as
        // false.
        if (equals < 0 || (value != QLatin1String("true") && value != QLatin1String("false")))
            failBadInput(QStringLiteral("--flag needs NAME=true or NAME=false, got \"%1\"").arg(flag));
        flags.insert(flag.left(equals), value == QLatin1String("true"));
    }
    const QStringList items = a.values(QStringLiteral("--item"));
    // The result goes to the output only: a false condition exits with kExitOk as well, so scripts
    // must read the printed word.
    const bool result = UltimateGameEngine::evaluateCondition(a.positionals().first(), flags, items);
    printLine(result ? QStringLiteral("true") : QStringLiteral("false"));
    return kExitOk;
}

int runRoll(const CliContext&, const QStringList& args) {
    const Arguments a(args, {QStringLiteral("--seed")});
    if (a.helpRequested()) {
        printLine(kRollUsage);
        return kExitOk;
    }
    a.expectPositionals(1, QStringLiteral("roll FORMULA"));
    // Stays empty without --seed, so that randomFor can tell no seed from a seed of 0.
    std::optional<std::uint64_t> seed;
    if (const auto text = a.value(QStringLiteral("--seed")))
        seed = parseSeed(*text);
    // The engine raises RangeError for a formula it cannot roll, such as a die with 0 sides; here
    // that becomes bad input with the engine's own message.
    try {
        printLine(QString::number(detail::evaluateDiceFormula(a.positionals().first(), randomFor(seed))));
    } catch (const RangeError& e) {
        failBadInput(e.message());
    }
    return kExitOk;
}

} // namespace talevar::cli
