#pragma once

#include "core/json/json_object_map.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace talevar {

// Decoded JSON that keeps the file's key order, with hashed member lookup.
using Json = nlohmann::basic_json<json::JsonObjectMap>;

// A content file that breaks the reading rules. The message names the JSON path and
// what was found, e.g. "nodes.hall.choices[2].roll_details.dc: expected a whole number, found 15.0".
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

namespace json {

// Short description of a value for error messages (15.0, "3", an object, a list, true, null).
QString describe(const Json& value);
// Lenient text form: a string unchanged, anything else its compact JSON text (3, null, true).
QString textForm(const Json& value);
// "a.b" / "a[2]" path building; an empty parent gives just the child.
QString childPath(const QString& parent, const QString& key);
QString indexPath(const QString& parent, std::size_t index);

// Containers nested deeper than this are refused while decoding: every later copy, dump or
// destruction of a value walks it recursively.
inline constexpr std::size_t kMaxNesting = 64;

// Decodes UTF-8 JSON text in linear time. Throws FormatError "invalid JSON: ..." on a syntax
// error or a number out of range, and "<path>: nested deeper than 64 levels" past kMaxNesting.
Json parse(const QByteArray& utf8);
// Compact UTF-8 output.
QByteArray dump(const Json& value);
// Qt text into a JSON string value and back.
inline Json str(const QString& s) { return Json(s.toStdString()); }
inline QString qstr(const std::string& s) { return QString::fromStdString(s); }

[[noreturn]] void fail(const QString& path, const char* expected, const Json& found);

// Typed access to one JSON object. Missing or null keys give the caller's default;
// a present value of the wrong type throws FormatError naming path and value.
class ObjectReader {
public:
    // Throws FormatError when value is not an object.
    ObjectReader(const Json& value, QString path);

    // The member, or nullptr when it is missing or null.
    const Json* get(const char* key) const;
    bool has(const char* key) const { return get(key) != nullptr; }
    QString pathOf(const char* key) const { return childPath(m_path, QString::fromUtf8(key)); }
    const QString& path() const { return m_path; }
    const Json& raw() const { return *m_value; }

    QString string(const char* key, const QString& fallback) const;
    std::optional<QString> optionalString(const char* key) const;
    // JSON integers only (3.0 and "3" are errors); must fit the result type.
    int whole(const char* key, int fallback) const;
    qint64 whole64(const char* key, qint64 fallback) const;
    // Any JSON number.
    double number(const char* key, double fallback) const;
    // Any JSON number, fractions truncated toward zero.
    qint64 truncated(const char* key, qint64 fallback) const;
    bool boolean(const char* key, bool fallback) const;
    // nullptr when missing or null; throws when present with another type.
    const Json* object(const char* key) const;
    const Json* array(const char* key) const;

private:
    const Json* m_value;
    QString m_path;
};

// Reads a whole number from a standalone value (list elements and the like).
int wholeValue(const Json& value, const QString& path);

} // namespace json
} // namespace talevar
