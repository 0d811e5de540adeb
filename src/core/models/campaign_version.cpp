#include "core/models/campaign_version.h"

#include <QStringList>

namespace talevar {

namespace {

// The groups of a dotted number, or nothing when the text is not one.
std::optional<QStringList> dottedGroups(const QString& text) {
    const QStringList groups = text.split(QLatin1Char('.'));
    for (const QString& group : groups) {
        if (group.isEmpty())
            return std::nullopt;
        for (const QChar c : group)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
    }
    return groups;
}

// Two groups of digits as numbers, however long: without leading zeros the longer is larger,
// and equal lengths compare digit by digit.
std::strong_ordering compareNumbers(QStringView a, QStringView b) {
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() <=> b.size();
    return a.compare(b, Qt::CaseSensitive) <=> 0; // digits order as their code points
}

} // namespace

std::strong_ordering compareVersions(const QString& a, const QString& b) {
    const QString left = a.trimmed();
    const QString right = b.trimmed();
    const std::optional<QStringList> l = dottedGroups(left);
    const std::optional<QStringList> r = dottedGroups(right);
    if (!l || !r)
        return QString::compare(left, right, Qt::CaseSensitive) <=> 0;
    const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < std::max(l->size(), r->size()); ++i) {
        const QString& x = i < l->size() ? l->at(i) : zero;
        const QString& y = i < r->size() ? r->at(i) : zero;
        if (const std::strong_ordering order = compareNumbers(x, y); order != 0)
            return order;
    }
    return std::strong_ordering::equal;
}

bool isNewerVersion(const std::optional<QString>& offered, const std::optional<QString>& installed) {
    if (!offered || !installed || offered->trimmed().isEmpty() || installed->trimmed().isEmpty())
        return false;
    return compareVersions(*offered, *installed) == std::strong_ordering::greater;
}

QString versionLabel(const std::optional<QString>& version) {
    if (!version)
        return {};
    const QString text = version->trimmed();
    if (!text.isEmpty() && text.front().isDigit())
        return QLatin1Char('v') + text;
    return text;
}

} // namespace talevar
