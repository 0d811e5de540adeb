// The format reference and the key lists check uses must name the same keys: a key added to
// one and not the other is either undocumented or reported as unknown.
#include "core/models/format_keys.h"
#include "support/test_support.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <set>

namespace talevar::test {
namespace {

// The first-column keys of every "| Key |" table of the reference, table by table.
QList<QStringList> keyTables(const QString& text) {
    QList<QStringList> tables;
    static const QRegularExpression firstCell(QStringLiteral("^\\| `([a-z_]+)` \\|"));
    bool inKeyTable = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1Char('|'))) {
            inKeyTable = false;
            continue;
        }
        if (line.startsWith(QLatin1String("| Key |"))) {
            inKeyTable = true;
            tables.append(QStringList());
            continue;
        }
        const QRegularExpressionMatch match = firstCell.match(line);
        if (inKeyTable && match.hasMatch())
            tables.last().append(match.captured(1));
    }
    return tables;
}

std::set<QString> asSet(const QStringList& keys) {
    return std::set<QString>(keys.begin(), keys.end());
}

TEST(FormatReference, EveryTableListsTheKeysTheReadersKnow) {
    const QList<QStringList> tables =
        keyTables(QString::fromUtf8(readFile(QStringLiteral(TALEVAR_SOURCE_DIR "/docs/format.md"))));
    struct Expected {
        const char* name;
        FormatObject object;
    };
    // In the order the reference gives its tables.
    const Expected expected[] = {
        {"campaign.json", FormatObject::Campaign}, {"chapter object", FormatObject::CampaignChapter},
        {"item object", FormatObject::CampaignItem}, {"story file", FormatObject::Chapter},
        {"node", FormatObject::Node},               {"segment", FormatObject::Segment},
        {"milestone", FormatObject::Milestone},     {"npc", FormatObject::Npc},
        {"choice", FormatObject::Choice},           {"action", FormatObject::Action},
        {"roll details", FormatObject::RollDetails}, {"character", FormatObject::Character},
    };
    ASSERT_EQ(tables.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(asSet(tables.at(i)), asSet(knownKeys(expected[i].object)));
    }
}

} // namespace
} // namespace talevar::test
