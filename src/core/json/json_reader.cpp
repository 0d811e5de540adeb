#include "core/json/json_reader.h"

#include <cmath>
#include <limits>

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
        if (s.size() > 40)
            s = s.left(37) + QStringLiteral("...");
        return QStringLiteral("the text \"%1\"").arg(s);
    }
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

Json parse(const QByteArray& utf8) {
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const nlohmann::json::parse_error& e) {
        throw FormatError(QStringLiteral("invalid JSON: %1").arg(QString::fromUtf8(e.what())));
    }
}

QByteArray dump(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void fail(const QString& path, const char* expected, const Json& found) {
    const QString where = path.isEmpty() ? QStringLiteral("(document)") : path;
    throw FormatError(QStringLiteral("%1: expected %2, found %3")
                          .arg(where, QString::fromUtf8(expected), describe(found)));
}

namespace {
qint64 readWhole(const Json& v, const QString& path, qint64 lo, qint64 hi) {
    if (v.is_number_unsigned()) {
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
    if (v->is_number_integer())
        return readWhole(*v, pathOf(key), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (!v->is_number())
        fail(pathOf(key), "a number", *v);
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
