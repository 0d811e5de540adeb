#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace talevar::json {

// Where a text stops being JSON, and why, in words an author who does not know the parser
// understands ("a comma before a closing brace"). Line and column count from 1; the column
// counts characters, not bytes.
struct JsonSyntaxFault {
    int line = 1;
    int column = 1;
    QString what;

    // "line 3, column 7: <what>"
    QString text() const;
};

// The first syntax fault of the UTF-8 text, or nothing when it is well-formed JSON.
std::optional<JsonSyntaxFault> findJsonSyntaxFault(const QByteArray& utf8);

} // namespace talevar::json
