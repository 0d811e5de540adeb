/*
 * Examines a condition the way the engine reads it and reports where that reading may surprise its
 * author. readConditionForCheck hands the text to ConditionReader, which splits it into terms and
 * treats each according to its kind. Well-formed flag tests and all item tests are recorded for
 * the caller, while doubtful or meaningless wording adds a warning, often with a corrected term.
 * Splitting and recognising are left to splitCondition and readConditionTerm, so the code here
 * explains their results and does not parse by rules of its own.
 */
#include "core/check/condition_check.h"

#include "core/check/name_suggestions.h"
#include "core/engine/condition_language.h"

#include <QRegularExpression>

#include <optional>

namespace talevar {

namespace {

const QString kKnownForms = QStringLiteral(
    "the engine knows only always, flags.NAME and inventory.items.includes('ID'), each with an optional \"!\"");

// Vets a proposed correction, so that a suggestion is not itself a term the engine fails to
// recognise.
bool isFlagOrItemTest(QStringView text) {
    const ConditionTermKind kind = readConditionTerm(text).kind;
    return kind == ConditionTermKind::Flag || kind == ConditionTermKind::Item;
}

QString withNegation(bool negated, const QString& term) {
    return negated ? QLatin1Char('!') + term : term;
}

QString suggestion(const std::optional<QString>& term) {
    return term ? QStringLiteral("; did you mean \"%1\"?").arg(*term) : QString();
}

class ConditionReader {
public:
    ConditionReader(const QStringList& knownFlags, ConditionReading& out) : m_knownFlags(knownFlags), m_out(out) {}

    // Recurses until a part no longer splits. joinedBy is the join that produced the part; whole
    // stays true only for a condition without any join. With "&&" split first, "flags.a && flags.b
    // || always" yields flags.a, then flags.b and always from a second split.
    void visit(QStringView text, ConditionJoin joinedBy, bool whole) {
        const ConditionParts split = splitCondition(text);
        if (split.join == ConditionJoin::None) {
            term(text, joinedBy, whole);
            return;
        }
        for (QStringView part : split.parts)
            visit(part, split.join, false);
    }

private:
    void term(QStringView text, ConditionJoin joinedBy, bool whole) {
        const ConditionTerm read = readConditionTerm(text);
        switch (read.kind) {
        case ConditionTermKind::Always:
            // Empty text is always true. As a whole condition it passes without a warning; as a
            // part it points to a stray sign.
            if (text.isEmpty() && !whole)
                emptyPart(joinedBy);
            return;
        case ConditionTermKind::Flag:
            flagTest(read, text.toString());
            return;
        case ConditionTermKind::Item:
            itemTest(read, text.toString());
            return;
        case ConditionTermKind::Unrecognised:
            unrecognised(read, text, whole);
            return;
        }
    }

    void emptyPart(ConditionJoin joinedBy) {
        if (joinedBy == ConditionJoin::Or)
            warn(QStringLiteral("an empty part (between \"||\" signs or at an end) is always true, so the \"||\" "
                                "group it stands in is always true"));
        else
            warn(QStringLiteral("an empty part (between \"&&\" signs or at an end) is always true"));
    }

    void flagTest(const ConditionTerm& read, const QString& shown) {
        const QString& name = read.name;
        static const QRegularExpression odd(QStringLiteral("[\\s=()!&|'\"]"));
        // A known flag passes even with odd characters in its name. An unknown but well-formed
        // name is recorded too, without a warning here.
        if (m_knownFlags.contains(name) || (!name.isEmpty() && !name.contains(odd))) {
            m_out.testedFlags.append(name); // whether some action sets it is the checker's business
            return;
        }
        // The first matching reason wins, so a name with both a trailing space and an "=" is
        // explained by the space alone.
        QString why;
        if (name.isEmpty())
            why = QStringLiteral("\"flags.\" needs a flag name after the dot");
        else if (name != name.trimmed())
            why = QStringLiteral("the space is part of the name (a condition without \"&&\" or \"||\" is not trimmed)");
        else if (name.contains(QLatin1Char('=')))
            why = QStringLiteral("comparisons (= or ==) do not exist: write flags.NAME for true and !flags.NAME for "
                                 "false");
        else if (name.contains(QLatin1Char('(')) || name.contains(QLatin1Char(')')))
            why = QStringLiteral("parentheses have no meaning in conditions (\"&&\" is split first, then \"||\")");
        else
            why = QStringLiteral("a flag name holds no spaces, quotes, \"!\", \"&\" or \"|\"");
        // Cuts the name at the first odd character: "met == true" gives "met". A known flag of
        // exactly that name is preferred to a similar one; without either, no correction is
        // offered.
        const QString meant = name.trimmed().section(odd, 0, 0);
        std::optional<QString> better;
        if (m_knownFlags.contains(meant))
            better = withNegation(read.negated, QStringLiteral("flags.") + meant);
        else if (const std::optional<QString> close = closestName(meant, m_knownFlags))
            better = withNegation(read.negated, QStringLiteral("flags.") + *close);
        warn(QStringLiteral("term \"%1\" tests the flag named \"%2\", which no action sets, so it is always %3: %4%5")
                 .arg(shown, name, read.negated ? QStringLiteral("true") : QStringLiteral("false"), why,
                      suggestion(better)));
    }

    void itemTest(const ConditionTerm& read, const QString& shown) {
        // Recorded before the spelling is looked at, because the engine tests this item however
        // the term is written.
        m_out.testedItems.append(read.name);
        const QString exact = kItemTermPrefix.toString() + QLatin1Char('\'') + read.name + QStringLiteral("')");
        const QStringView body = read.body;
        if (body == exact)
            return;
        const QString better = withNegation(read.negated, exact);
        // exact without its last character: just the closing parenthesis is missing.
        if (body == exact.chopped(1)) {
            warn(QStringLiteral("term \"%1\" has no closing \")\"; the engine still tests whether the item \"%2\" is "
                                "held; did you mean \"%3\"?")
                     .arg(shown, read.name, better));
        } else if (body.startsWith(exact)) {
            warn(QStringLiteral("in term \"%1\" only %2 is read: \"%3\" after it is ignored, so the term tests "
                                "whether the item \"%4\" is %5")
                     .arg(shown, exact, body.mid(exact.size()).trimmed().toString(), read.name,
                          read.negated ? QStringLiteral("missing") : QStringLiteral("held")));
        } else {
            warn(QStringLiteral("term \"%1\" is not written %2; the engine tests whether the item \"%3\" is %4")
                     .arg(shown, better, read.name,
                          read.negated ? QStringLiteral("missing") : QStringLiteral("held")));
        }
    }

    // The checks go from particular to general and each returns, so a term gets at most one
    // warning.
    void unrecognised(const ConditionTerm& read, QStringView text, bool whole) {
        const QString shown = text.toString();
        const QString body = read.body.toString();
        if (text.trimmed() == u"always")
            return; // "always " is not the keyword, but it is true all the same
        // Parts of a joined condition do not have this problem, hence the test of whole. The check
        // for empty text must come before front(), which needs at least one character.
        if (whole && !text.isEmpty() && text.front().isSpace()) {
            const QStringView trimmed = text.trimmed();
            warn(QStringLiteral("the condition \"%1\" starts with a space; a condition without \"&&\" or \"||\" is "
                                "not trimmed, so it is always true%2")
                     .arg(shown, isFlagOrItemTest(trimmed) ? suggestion(trimmed.toString()) : QString()));
            return;
        }
        // For "!!flags.met" the body is "!flags.met" and rest is "flags.met". Two negations cancel
        // out, so rest is suggested without a sign.
        if (read.negated && body.startsWith(QLatin1Char('!'))) {
            const QString rest = body.mid(1);
            warn(QStringLiteral("term \"%1\" is always true: only one \"!\" is read, and \"%2\" is no test the "
                                "engine knows%3")
                     .arg(shown, body, suggestion(isFlagOrItemTest(rest) ? std::optional(rest) : std::nullopt)));
            return;
        }
        // "(flags.a || flags.b)" is split regardless of its parentheses, so the first half arrives
        // here as "(flags.a" and flags.a is suggested. The other half, "flags.b)", reads as a flag
        // test and is explained in flagTest.
        if (body.startsWith(QLatin1Char('('))) {
            QString bare = body;
            bare.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
            bare = withNegation(read.negated, bare.trimmed());
            warn(QStringLiteral("term \"%1\" is always true: parentheses have no meaning in conditions (\"&&\" is "
                                "split first, then \"||\")%2")
                     .arg(shown, suggestion(isFlagOrItemTest(bare) ? std::optional(bare) : std::nullopt)));
            return;
        }
        if (body.startsWith(kItemTermPrefix)) {
            warn(QStringLiteral("term \"%1\" is always true, even with \"!\": the item id must stand in single "
                                "quotes, as in inventory.items.includes('rusty_key')%2")
                     .arg(shown, body.contains(QLatin1Char('"')) ? QStringLiteral(" (double quotes do not count)")
                                                                  : QString()));
            return;
        }
        QString why = kKnownForms;
        if (body.contains(QLatin1Char('=')))
            why += QStringLiteral(", and comparisons (= or ==) do not exist");
        // The body has lost its "!", so the negation is put back on whatever meantTerm finds.
        const std::optional<QString> meant = meantTerm(body);
        warn(QStringLiteral("term \"%1\" is always true: %2%3")
                 .arg(shown, why, suggestion(meant ? std::optional(withNegation(read.negated, *meant)) : meant)));
    }

    // The test a misspelt term most likely means.
    std::optional<QString> meantTerm(const QString& body) const {
        // "items.has('key')" becomes "inventory.items.includes('key')": the head is replaced and
        // the text after the parenthesis is kept as written. A position of -1 (absent) or 0
        // (nothing in front) rules a guess out.
        const qsizetype paren = body.indexOf(QLatin1Char('('));
        const qsizetype dot = body.indexOf(QLatin1Char('.'));
        if (paren > 0) {
            const QString head = body.left(paren);
            if (head.startsWith(QLatin1String("inventory"), Qt::CaseInsensitive) ||
                head.startsWith(QLatin1String("items"), Qt::CaseInsensitive) ||
                closestName(head, {QStringLiteral("inventory.items.includes")}))
                return kItemTermPrefix.toString() + body.mid(paren + 1);
        }
        if (dot > 0 && closestName(body.left(dot), {QStringLiteral("flags")}))
            return QStringLiteral("flags.") + body.mid(dot + 1);
        // Guesses about the whole word come after those about its head. A word close to "always"
        // wins over a flag with a similar name.
        if (closestName(body, {QStringLiteral("always")}))
            return QStringLiteral("always");
        if (m_knownFlags.contains(body))
            return QStringLiteral("flags.") + body;
        if (const std::optional<QString> flag = closestName(body, m_knownFlags))
            return QStringLiteral("flags.") + *flag;
        return std::nullopt;
    }

    void warn(const QString& message) { m_out.warnings.append(message); }

    const QStringList& m_knownFlags;
    ConditionReading& m_out;
};

} // namespace

ConditionReading readConditionForCheck(const QString& condition, const QStringList& knownFlags) {
    ConditionReading reading;
    // The reader keeps references to knownFlags and reading; as a temporary it is gone before
    // either of them.
    ConditionReader(knownFlags, reading).visit(condition, ConditionJoin::None, true);
    return reading;
}

} // namespace talevar
