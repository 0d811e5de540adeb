/*
 * Judges a folder name by a chain of checks, where the first one that fails supplies the reason
 * text. Validity is simply the absence of a reason, so the two answers cannot disagree. The checks
 * look at the name alone, not at the disk, and the Windows rules apply on every platform.
 */
#include "core/services/campaign_folder_name.h"

#include <QStringList>

#include <algorithm>

namespace talevar {

namespace {

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// Windows opens the device, not a folder, for these names, whatever follows a dot.
bool isReservedDeviceName(const QString& name) {
    static const QStringList devices{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                     QStringLiteral("NUL")};
    // Only the part before the first dot counts, without regard to case or outer spaces:
    // "nul.tar.gz" and "con .txt" both match.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    if (devices.contains(stem))
        return true;
    // The size test comes first to keep at(3) in range; "COM1" matches, "COM0" and "COM10" do not.
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem.at(3) >= QLatin1Char('1') && stem.at(3) <= QLatin1Char('9');
}

} // namespace

std::optional<QString> campaignFolderNameProblem(const QString& name) {
    // Tested before the leading-dot rule, so "." and ".." get this message and not the one about
    // hidden names.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QStringLiteral("it must name a single folder.");
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral("a name starting with \".\" is hidden or reserved for the store's own folders.");
    if (std::any_of(name.begin(), name.end(), isControl))
        return QStringLiteral("it holds a control character.");
    static const QString forbidden = QStringLiteral("<>:\"|?*");
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); }))
        return QStringLiteral("folder names cannot hold any of < > : \" | ? *.");
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return QStringLiteral("a folder name cannot end with a dot or a space.");
    if (isReservedDeviceName(name))
        return QStringLiteral("it is a device name that Windows reserves.");
    return std::nullopt;
}

bool isValidCampaignFolderName(const QString& name) {
    return !campaignFolderNameProblem(name).has_value();
}

QString invalidSlugMessage(const QString& slug) {
    QString shown;
    for (const QChar c : slug) {
        if (isControl(c))
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    // Both texts go in through one arg call, so a "%2" inside the slug is not taken for the
    // placeholder.
    return QStringLiteral("Invalid campaign slug \"%1\": %2")
        .arg(shown, campaignFolderNameProblem(slug).value_or(QStringLiteral("it must name a single folder.")));
}

} // namespace talevar
