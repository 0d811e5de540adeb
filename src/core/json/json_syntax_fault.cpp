/*
 * Finds the first syntax error in a JSON text and states it in plain words with line and column.
 * findJsonSyntaxFault runs the library's parser with FaultFinder, which builds no tree and keeps
 * the error's byte count and message. explain then matches phrases in that message and looks at
 * the bytes around the stop to pick a reason and a place, and at turns the byte position into line
 * and column. The code thus depends on the wording of the library's messages: one that matches no
 * phrase is passed on in the parser's own words. Nesting depth is not checked here.
 */
#include "core/json/json_syntax_fault.h"

#include <nlohmann/json.hpp>

#include <string>

namespace talevar::json {

namespace {

// Takes every event and stops at the first syntax error, keeping where and what it was.
class FaultFinder : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }

    // Returning false ends the parse, so the first error is the one kept.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
        found = true;
        charsRead = position;
        message = QString::fromUtf8(e.what());
        return false;
    }

    bool found = false;
    std::size_t charsRead = 0;
    QString message;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '$';
}

// A byte position as line and column; columns count characters (UTF-8 lead bytes).
JsonSyntaxFault at(const QByteArray& text, qsizetype position, const QString& what) {
    JsonSyntaxFault fault;
    fault.what = what;
    qsizetype lineStart = 0;
    // position may equal the text's size or lie past it; the second test keeps the reads inside.
    // Newlines before position are counted, so a fault on a newline belongs to the line it ends.
    for (qsizetype i = 0; i < position && i < text.size(); ++i) {
        if (text.at(i) == '\n') {
            ++fault.line;
            lineStart = i + 1;
        }
    }
    int column = 1;
    // Continuation bytes (10xxxxxx) are skipped: just after a leading "é", which takes two bytes,
    // the column is 2, not 3.
    for (qsizetype i = lineStart; i < position && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text.at(i)) & 0xC0) != 0x80)
            ++column;
    fault.column = column;
    return fault;
}

// The last byte before `position` that is not white space, or -1.
qsizetype previousSignificant(const QByteArray& text, qsizetype position) {
    qsizetype i = position - 1;
    while (i >= 0 && isSpace(text.at(i)))
        --i;
    return i;
}

// The opening double quote of the text that `position` lies in or ends at.
qsizetype openingQuote(const QByteArray& text, qsizetype position) {
    for (qsizetype i = position - 1; i >= 0; --i) {
        if (text.at(i) != '"')
            continue;
        qsizetype backslashes = 0;
        for (qsizetype j = i - 1; j >= 0 && text.at(j) == '\\'; --j)
            ++backslashes;
        // A quote after an odd number of backslashes is escaped and part of the text. After two,
        // the backslashes form an escape of their own and the quote counts.
        if (backslashes % 2 == 0)
            return i;
    }
    return position;
}

// Where the token that ends at `last` (the parser's last byte read) begins.
qsizetype tokenStart(const QByteArray& text, qsizetype last, const QString& message) {
    // An index outside the text comes back unchanged, and at accepts it: -1 gives the first
    // column.
    if (last < 0 || last >= text.size())
        return last;
    // In {"a":1 "b":2} the parser stops at the closing quote of "b", and the result is its opening
    // quote.
    if (message.contains(QLatin1String("unexpected string literal")))
        return openingQuote(text, last);
    qsizetype i = last;
    // The test on last keeps punctuation where it is: in 12} a fault at the brace does not slide
    // back to the 1, while one at the 2 does.
    while (i > 0 && isWordChar(text.at(i - 1)) && isWordChar(text.at(last)))
        --i;
    return i;
}

QString closerName(char c) {
    return c == '}' ? QStringLiteral("a closing brace \"}\"") : QStringLiteral("a closing bracket \"]\"");
}

// The parser's own reason, without its prefix, for faults that have no plainer wording.
QString parserReason(const QString& message) {
    const qsizetype dash = message.indexOf(QLatin1String(" - "));
    return dash < 0 ? message : message.mid(dash + 3);
}

// The order of the tests matters. Messages about broken strings, words and numbers can end in an
// "expected" part too, so they are handled before the tests for a token in the wrong place.
JsonSyntaxFault explain(const QByteArray& text, qsizetype charsRead, const QString& m) {
    const qsizetype last = charsRead - 1; // the byte the parser stopped at
    // A zero byte stands for "no byte there" and matches none of the characters compared below.
    const char c = last >= 0 && last < text.size() ? text.at(last) : '\0';

    if (m.contains(QLatin1String("invalid string"))) {
        // The library reports a raw line break as a control character, U+000A or U+000D, so it
        // must be caught before the general test below. The place moves back to the opening quote,
        // since the stop is merely where the line ended.
        if (m.contains(QLatin1String("missing closing quote")) || m.contains(QLatin1String("U+000A")) ||
            m.contains(QLatin1String("U+000D")))
            return at(text, openingQuote(text, last),
                      QStringLiteral("a text that is never closed: the closing double quote is missing "
                                     "(a line break inside a text is written \\n)"));
        if (m.contains(QLatin1String("control character")))
            return at(text, last,
                      QStringLiteral("a control character (such as a tab) inside a text: write it as \\t or "
                                     "another escape"));
        if (m.contains(QLatin1String("UTF-8")))
            return at(text, last, QStringLiteral("bytes that are not UTF-8 text: save the file as UTF-8"));
        return at(text, last,
                  QStringLiteral("a backslash that starts no escape JSON knows: write \\\\ for a backslash"));
    }

    if (m.contains(QLatin1String("invalid literal"))) {
        // The parser reads a bare word up to the character that cannot continue it.
        qsizetype end = isWordChar(c) ? last + 1 : last;
        qsizetype start = end;
        while (start > 0 && isWordChar(text.at(start - 1)))
            --start;
        if (start < end) {
            const QString word = QString::fromUtf8(text.mid(start, end - start));
            const QString lower = word.toLower();
            if (m.contains(QLatin1String("object key")))
                return at(text, start,
                          QStringLiteral("a key without double quotes: write \"%1\"").arg(word));
            if (lower == QLatin1String("true") || lower == QLatin1String("false") || lower == QLatin1String("null"))
                return at(text, start,
                          QStringLiteral("\"%1\" is written in lower case in JSON: %2").arg(word, lower));
            return at(text, start,
                      QStringLiteral("a text without double quotes: write \"%1\" (JSON words are only true, false "
                                     "and null)")
                          .arg(word));
        }
        if (c == '\'')
            return at(text, last,
                      QStringLiteral("a single quote: texts and keys in JSON need double quotes"));
        if (c == '/' || c == '#')
            return at(text, last, QStringLiteral("a comment: JSON has no comments, remove it"));
        return at(text, last,
                  QStringLiteral("the character \"%1\" cannot start a value").arg(QString::fromUtf8(&c, 1)));
    }

    // In [1e999] the parser stops at the last 9 and tokenStart walks back to the 1.
    if (m.contains(QLatin1String("number overflow")))
        return at(text, tokenStart(text, last, m), QStringLiteral("a number too large to be read"));

    if (m.contains(QLatin1String("invalid number")))
        return at(text, tokenStart(text, last, m),
                  QStringLiteral("a number written in a way JSON does not allow (write 0.5, not .5; 1, not 01 "
                                 "or +1)"));

    // Must come before the test for "expected end of input", a phrase that is also found inside
    // "unexpected end of input".
    if (m.contains(QLatin1String("unexpected end of input"))) {
        if (previousSignificant(text, text.size()) < 0)
            return at(text, text.size(), QStringLiteral("the file holds no JSON at all"));
        return at(text, text.size(),
                  QStringLiteral("the file ends too early: a closing \"}\" or \"]\" is missing"));
    }

    // From here on the token itself is well formed but stands in the wrong place, and the last
    // byte before it helps to tell the cases apart.
    const qsizetype start = tokenStart(text, last, m);
    const qsizetype before = previousSignificant(text, start);
    const char previous = before >= 0 ? text.at(before) : '\0';

    // A closer too many, as in {}}, is also an unexpected '}', so this test must precede the next.
    if (m.contains(QLatin1String("expected end of input")))
        return at(text, start,
                  QStringLiteral("more text after the end of the document (is there one \"}\" or \"]\" too many?)"));

    if (m.contains(QLatin1String("unexpected '}'")) || m.contains(QLatin1String("unexpected ']'"))) {
        // For [1,] the place reported is the comma, which is what has to go, not the bracket.
        if (previous == ',')
            return at(text, before,
                      QStringLiteral("a comma before %1: remove the comma after the last entry").arg(closerName(c)));
        if (previous == ':')
            return at(text, before, QStringLiteral("a key without a value after its colon"));
        if (m.contains(QLatin1String("expected ']'")))
            return at(text, start, QStringLiteral("a list opened with \"[\" is closed with \"}\""));
        if (m.contains(QLatin1String("expected '}'")))
            return at(text, start, QStringLiteral("an object opened with \"{\" is closed with \"]\""));
    }

    if (m.contains(QLatin1String("unexpected ','"))) {
        if (previous == ',')
            return at(text, start, QStringLiteral("two commas in a row"));
        if (previous == ':')
            return at(text, before, QStringLiteral("a key without a value after its colon"));
        return at(text, start, QStringLiteral("a comma with no entry before it"));
    }

    // A value stands where a comma or closer was due: in [1 2] the fault is put on the 2.
    if (m.contains(QLatin1String("expected '}'")) || m.contains(QLatin1String("expected ']'")))
        return at(text, start,
                  m.contains(QLatin1String("expected '}'"))
                      ? QStringLiteral("a comma is missing between two entries, before this one")
                      : QStringLiteral("a comma is missing between two elements of a list, before this one"));

    // "unexpected string literal" contains the phrase tested next, so {"a" "b"} must be caught
    // here first.
    if (m.contains(QLatin1String("expected ':'")))
        return at(text, start, QStringLiteral("a colon \":\" is missing after the key"));

    if (m.contains(QLatin1String("expected string literal")))
        return at(text, start, QStringLiteral("a key must be a text in double quotes"));

    return at(text, start, parserReason(m));
}

} // namespace

QString JsonSyntaxFault::text() const {
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(what);
}

std::optional<JsonSyntaxFault> findJsonSyntaxFault(const QByteArray& utf8) {
    FaultFinder finder;
    // An error thrown past parse_error brings no byte count, so the end of the text is given as
    // its place.
    try {
        nlohmann::json::sax_parse(utf8.constBegin(), utf8.constEnd(), &finder);
    } catch (const nlohmann::json::exception& e) {
        // Faults the parser throws rather than reports (a number out of range, say).
        return at(utf8, utf8.size(), parserReason(QString::fromUtf8(e.what())));
    }
    // No fault means the text parsed to its end, with nothing but white space after the document.
    if (!finder.found)
        return std::nullopt;
    return explain(utf8, static_cast<qsizetype>(finder.charsRead), finder.message);
}

} // namespace talevar::json
