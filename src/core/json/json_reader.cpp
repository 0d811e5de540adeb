/*
 * Decodes UTF-8 JSON into a Json tree and reads typed values out of it, turning syntax, nesting
 * and type faults into FormatError. parse feeds the library's events to TreeBuilder, which grows
 * the tree in place and stops when nesting goes too deep. ObjectReader then wraps one object of a
 * tree together with its path: its getters go through get, which treats a null member as missing,
 * and a value of the wrong type ends in fail, which words the message. The tree is shared, not
 * copied, so it must outlive the readers and the pointers they hand out.
 */
#include "core/json/json_reader.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace talevar {

FormatError::FormatError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace json {

QString describe(const Json& value) {
    switch (value.type()) {
    case Json::value_t::object:
        return QStringLiteral("an object");
    case Json::value_t::array:
        return QStringLiteral("a list");
    case Json::value_t::string: {
        QString s = qstr(value.get<std::string>());
        // Over 40 characters, 37 are kept and the three dots bring the result to 40.
        if (s.size() > 40)
            s = s.left(37) + QStringLiteral("...");
        return QStringLiteral("the text \"%1\"").arg(s);
    }
    // Numbers, booleans and null appear as JSON writes them, which keeps 15.0 distinct from 15.
    default:
        return qstr(value.dump());
    }
}

QString textForm(const Json& value) {
    if (value.is_string())
        return qstr(value.get<std::string>());
    return qstr(value.dump());
}

QString childPath(const QString& parent, const QString& key) {
    return parent.isEmpty() ? key : parent + QLatin1Char('.') + key;
}

QString indexPath(const QString& parent, std::size_t index) {
    return parent + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

namespace {

[[noreturn]] void failSyntax(const std::exception& e) {
    throw FormatError(QStringLiteral("invalid JSON: %1").arg(QString::fromUtf8(e.what())));
}

// Builds the tree from the parser's events, refusing nesting past kMaxNesting. The stack holds
// the open containers; each is the last member of the one below it, so none of them moves
// while it is open.
class TreeBuilder {
public:
    explicit TreeBuilder(Json& root) : m_root(root) {}

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool v) { return place(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return place(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return place(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return place(Json(v)); }
    bool string(std::string& v) { return place(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return place(Json(std::move(v))); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        // A repeated key keeps its first place and takes the later value.
        auto& members = m_open.back()->get_ref<Json::object_t&>();
        // This makes an empty slot; the value arrives with the next event and put writes it. A
        // repeated key gets its old slot back, and the earlier value is replaced whole, not
        // merged.
        m_member = &members.emplace(std::move(k), Json()).first->second;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) { failSyntax(e); }

private:
    // Stores the value where the parse stands and returns its address in the tree, which open
    // keeps on the stack. With nothing open the value is the root; in a list it is appended; in an
    // object it goes to the slot that key chose.
    Json* put(Json&& value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json& parent = *m_open.back();
        if (parent.is_array()) {
            auto& elements = parent.get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *m_member = std::move(value);
        return m_member;
    }

    bool place(Json&& value) {
        put(std::move(value));
        return true;
    }

    bool open(Json::value_t type) {
        // Checked before the container is stored: 64 may be open, and the 65th throws.
        if (m_open.size() >= kMaxNesting)
            throw FormatError(QStringLiteral("%1: nested deeper than %2 levels").arg(openPath()).arg(kMaxNesting));
        m_open.push_back(put(Json(type)));
        return true;
    }

    bool close() {
        m_open.pop_back();
        return true;
    }

    // The path of the container about to open, from the members that lead to it.
    QString openPath() const {
        QString path;
        for (std::size_t level = 0; level < m_open.size(); ++level) {
            const Json& container = *m_open[level];
            const Json* child = level + 1 < m_open.size() ? m_open[level + 1] : nullptr;
            if (container.is_array()) {
                const std::size_t size = container.size();
                // An open child is the last element, at size - 1. In the innermost list the
                // refused container is not stored yet and would get index size: after 3 elements
                // that is [3].
                path = indexPath(path, child ? size - 1 : size);
                continue;
            }
            const Json* wanted = child ? child : m_member;
            for (auto it = container.begin(); it != container.end(); ++it) {
                // Members are told apart by address, as the stack holds pointers and no keys.
                if (&it.value() == wanted) {
                    path = childPath(path, qstr(it.key()));
                    break;
                }
            }
        }
        return path;
    }

    Json& m_root;
    std::vector<Json*> m_open;
    Json* m_member = nullptr; // the value slot of the last key read
};

} // namespace

Json parse(const QByteArray& utf8) {
    Json root;
    TreeBuilder builder(root);
    try {
        // A FormatError thrown by the builder is not one of the library's exceptions, so the
        // nesting message passes the catch below unchanged.
        Json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder);
    } catch (const nlohmann::json::exception& e) {
        // Whatever else the library throws (a number out of range, say) is a syntax fault too.
        failSyntax(e);
    }
    return root;
}

QByteArray dump(const Json& value) {
    // -1 puts everything on one line, and replace swaps invalid UTF-8 for U+FFFD where the default
    // handler would throw.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void fail(const QString& path, const char* expected, const Json& found) {
    const QString where = path.isEmpty() ? QStringLiteral("(document)") : path;
    throw FormatError(QStringLiteral("%1: expected %2, found %3")
                          .arg(where, QString::fromUtf8(expected), describe(found)));
}

namespace {
// lo and hi are inclusive. The unsigned branch tests hi alone, which relies on lo being at or
// below zero and hi not being negative.
qint64 readWhole(const Json& v, const QString& path, qint64 lo, qint64 hi) {
    if (v.is_number_unsigned()) {
        // The library stores non-negative integers from a text as unsigned. Comparing before the
        // cast matters: 9223372036854775808 would turn negative as a qint64 and could then pass as
        // in range.
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi))
            fail(path, "a whole number in range", v);
        return static_cast<qint64>(u);
    }
    if (!v.is_number_integer())
        fail(path, "a whole number", v);
    const auto i = v.get<std::int64_t>();
    if (i < lo || i > hi)
        fail(path, "a whole number in range", v);
    return i;
}
} // namespace

int wholeValue(const Json& value, const QString& path) {
    return static_cast<int>(readWhole(value, path, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
}

ObjectReader::ObjectReader(const Json& value, QString path) : m_value(&value), m_path(std::move(path)) {
    if (!value.is_object())
        fail(m_path, "an object", value);
}

const Json* ObjectReader::get(const char* key) const {
    auto it = m_value->find(key);
    if (it == m_value->end() || it->is_null())
        return nullptr;
    return &*it;
}

QString ObjectReader::string(const char* key, const QString& fallback) const {
    const Json* v = get(key);
    if (!v)
        return fallback;
    if (!v->is_string())
        fail(pathOf(key), "text", *v);
    return qstr(v->get<std::string>());
}

std::optional<QString> ObjectReader::optionalString(const char* key) const {
    const Json* v = get(key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        fail(pathOf(key), "text", *v);
    return qstr(v->get<std::string>());
}

int ObjectReader::whole(const char* key, int fallback) const {
    const Json* v = get(key);
    if (!v)
        return fallback;
    return wholeValue(*v, pathOf(key));
}

qint64 ObjectReader::whole64(const char* key, qint64 fallback) const {
    const Json* v = get(key);
    if (!v)
        return fallback;
    return readWhole(*v, pathOf(key), std::numeric_limits<qint64>::min(),
                     std::numeric_limits<qint64>::max());
}

double ObjectReader::number(const char* key, double fallback) const {
    const Json* v = get(key);
    if (!v)
        return fallback;
    if (!v->is_number())
        fail(pathOf(key), "a number", *v);
    return v->get<double>();
}

qint64 ObjectReader::truncated(const char* key, qint64 fallback) const {
    const Json* v = get(key);
    if (!v)
        return fallback;
    // Integers are range checked as integers. Both branches hold the result to the range of int,
    // though it is returned as qint64.
    if (v->is_number_integer())
        return readWhole(*v, pathOf(key), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!v->is_number())
        fail(pathOf(key), "a number", *v);
    // Truncating before the range test lets 2147483647.9 through as 2147483647; -2.7 becomes -2.
    // The test must come before the cast, which is undefined for a double that does not fit.
    const double d = std::trunc(v->get<double>());
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        fail(pathOf(key), "a number in range", *v);
    return static_cast<qint64>(d);
}

bool ObjectReader::boolean(const char* key, bool fallback) const {
    const Json* v = get(key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        fail(pathOf(key), "true or false", *v);
    return v->get<bool>();
}

const Json* ObjectReader::object(const char* key) const {
    const Json* v = get(key);
    // A missing member passes the check, so callers must expect nullptr; an empty object gives a
    // valid pointer.
    if (v && !v->is_object())
        fail(pathOf(key), "an object", *v);
    return v;
}

const Json* ObjectReader::array(const char* key) const {
    const Json* v = get(key);
    if (v && !v->is_array())
        fail(pathOf(key), "a list", *v);
    return v;
}

} // namespace json
} // namespace talevar
