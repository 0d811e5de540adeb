/*
 * Runs randomtest on one small campaign with fixed seeds and checks the HTML and JSON reports
 * against figures worked out from its rules. runWithReports makes a run and loads both reports
 * into memory, and strings and findRow pick values out of the parsed JSON. A seed settles a whole
 * run, so two runs can be compared byte for byte. Where the dice decide a figure, the tests check
 * sums that must hold for any split, or allow a tolerance around the computed chance.
 */
#include "cli/cli_runner.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace talevar::test {
namespace {

// Two chapters with known figures: the ledge chapter's only way on is a dexterity + athletics
// check (DC 13) that passes to next_chapter and fails to restart_chapter; its vault is behind
// a choice locked on a flag only the vault sets; the hall chapter always ends at a node
// without choices.
const QString kCoverage = QStringLiteral("randomtest/coverage");

// A file that cannot be opened gives empty bytes, so a missing report shows up in the caller's
// checks and does not stop here.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Reported {
    CliRun run;
    QByteArray html;
    QByteArray json;
};

// The reports go into the caller's folder because documents lasts only for this call. The tag
// keeps the file names of several runs in one folder apart.
Reported runWithReports(const QString& seed, const QString& runs, const QTemporaryDir& out, const QString& tag) {
    TempDocuments documents;
    const QString html = out.filePath(tag + QStringLiteral(".html"));
    const QString json = out.filePath(tag + QStringLiteral(".json"));
    Reported r;
    // One report option takes its path as a separate argument and the other after "=", so both
    // ways of writing an option are used.
    r.run = runCli({QStringLiteral("randomtest"), kCoverage, QStringLiteral("--runs"), runs, QStringLiteral("--seed"),
                    seed, QStringLiteral("--report"), html, QStringLiteral("--report-json=") + json},
                   documents);
    r.html = readAll(html);
    r.json = readAll(json);
    return r;
}

// A value that is not an array gives an empty list, and an element that is not a string gives an
// empty string.
QStringList strings(const QJsonValue& value) {
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out.append(v.toString());
    return out;
}

// Returns the first row whose key holds the value. With no such row the object is empty and its
// numbers read as 0, so comparisons with real counts fail without a crash.
QJsonObject findRow(const QJsonValue& rows, const QString& key, const QString& value) {
    for (const QJsonValue& row : rows.toArray())
        if (row.toObject().value(key).toString() == value)
            return row.toObject();
    return {};
}

TEST(RandomTestReport, ListsWhatTheRunsNeverReachedAndHowTheyEnded) {
    const QTemporaryDir out;
    const Reported r = runWithReports(QStringLiteral("11"), QStringLiteral("500"), out, QStringLiteral("report"));
    ASSERT_EQ(r.run.exitCode, 0) << r.run.out.toStdString() << r.run.err.toStdString();
    EXPECT_TRUE(r.run.out.contains(QStringLiteral("report: ") + out.filePath(QStringLiteral("report.html"))));
    const QJsonObject report = QJsonDocument::fromJson(r.json).object();
    // toString gives an empty string for a JSON number, so the seed must be stored as text.
    ASSERT_EQ(report.value(QStringLiteral("seed")).toString(), QStringLiteral("11")) << r.json.toStdString();
    EXPECT_EQ(report.value(QStringLiteral("character")).toString(), QStringLiteral("Ada Vance"));
    EXPECT_EQ(report.value(QStringLiteral("words")).toInt(), 43 + 9);
    const QJsonArray chapters = report.value(QStringLiteral("chapters")).toArray();
    // Fatal, because the chapters are taken by index from here on.
    ASSERT_EQ(chapters.size(), 2);

    const QJsonObject ledge = chapters.at(0).toObject();
    EXPECT_EQ(ledge.value(QStringLiteral("words")).toInt(), 43);
    EXPECT_EQ(strings(ledge.value(QStringLiteral("never_reached"))), QStringList{QStringLiteral("vault")});
    // Counts runs and not visits: a run may come back to the ledge and still adds 1, so 500 runs
    // give exactly 500.
    EXPECT_EQ(findRow(ledge.value(QStringLiteral("nodes")), QStringLiteral("id"), QStringLiteral("ledge"))
                  .value(QStringLiteral("runs"))
                  .toInt(),
              500);
    const QJsonArray locked = ledge.value(QStringLiteral("locked_choices_never_unlocked")).toArray();
    ASSERT_EQ(locked.size(), 1);
    EXPECT_EQ(locked.at(0).toObject().value(QStringLiteral("choice")).toString(), QStringLiteral("open_door"));
    // The door stayed locked although its node was reached, which differs from a choice that was
    // never seen at all.
    EXPECT_TRUE(locked.at(0).toObject().value(QStringLiteral("node_reached")).toBool());
    // The coin is taken on the way; the crown and the flag only in the vault.
    EXPECT_EQ(strings(ledge.value(QStringLiteral("items_never_obtained"))), QStringList{QStringLiteral("crown")});
    EXPECT_EQ(strings(ledge.value(QStringLiteral("flags_never_set"))), QStringList{QStringLiteral("has_key")});

    // Every run ends at the check: a pass is a chapter end, a failure a death.
    const QJsonObject ends = ledge.value(QStringLiteral("ends")).toObject();
    const int deaths = ends.value(QStringLiteral("death")).toInt();
    const int onwards = ends.value(QStringLiteral("chapter end")).toInt();
    // The split between the two depends on the dice, so only the sum is fixed. It also rules out
    // any other kind of end.
    EXPECT_EQ(deaths + onwards, 500);
    // Passing the check leads on to another chapter, so it does not count as completing the
    // campaign.
    EXPECT_EQ(ends.value(QStringLiteral("completion")).toInt(), 0);
    const QJsonObject fallen = findRow(ledge.value(QStringLiteral("endings")), QStringLiteral("node"), QStringLiteral("fallen"));
    EXPECT_EQ(fallen.value(QStringLiteral("kind")).toString(), QStringLiteral("death"));
    EXPECT_EQ(fallen.value(QStringLiteral("runs")).toInt(), deaths);
    // The share is rounded to four decimals. With 173 deaths it is 0.346, and the same rounding
    // here gives the same double.
    EXPECT_DOUBLE_EQ(fallen.value(QStringLiteral("share")).toDouble(), std::round(deaths / 500.0 * 10000) / 10000);
    const QJsonObject jump = findRow(ledge.value(QStringLiteral("checks")), QStringLiteral("choice"), QStringLiteral("jump"));
    // The jump is the only way on, so its passes must equal the runs that reached the chapter's
    // end.
    EXPECT_EQ(jump.value(QStringLiteral("passes")).toInt(), onwards);

    // Run lengths: the counts add up to the runs, the longest is the last length, the mean
    // is theirs; each run takes an even number of choices (looking and taking the coin in pairs,
    // then the jump and the way out of the chapter).
    const QJsonObject lengths = ledge.value(QStringLiteral("run_length")).toObject();
    int runs = 0;
    qint64 steps = 0;
    int longest = 0;
    // Each entry pairs a length with the number of runs of that length: [4, 100] adds 100 runs and
    // 400 steps.
    for (const QJsonValue& pair : lengths.value(QStringLiteral("counts")).toArray()) {
        const int length = pair.toArray().at(0).toInt();
        EXPECT_EQ(length % 2, 0) << length;
        runs += pair.toArray().at(1).toInt();
        steps += qint64(length) * pair.toArray().at(1).toInt();
        longest = std::max(longest, length);
    }
    EXPECT_EQ(runs, 500);
    EXPECT_EQ(lengths.value(QStringLiteral("max")).toInt(), longest);
    // The tolerance leaves room for a mean rounded to two decimals.
    EXPECT_NEAR(lengths.value(QStringLiteral("mean")).toDouble(), double(steps) / 500, 0.005);

    // The last chapter's ending without choices completes the campaign.
    const QJsonObject hall = chapters.at(1).toObject();
    EXPECT_EQ(hall.value(QStringLiteral("words")).toInt(), 9);
    // The hall has 500 runs of its own, whatever share of the ledge's runs ended in death.
    EXPECT_EQ(hall.value(QStringLiteral("ends")).toObject().value(QStringLiteral("completion")).toInt(), 500);
    EXPECT_TRUE(strings(hall.value(QStringLiteral("never_reached"))).isEmpty());

    // The page names the unreached node and needs nothing from outside.
    const QString page = QString::fromUtf8(r.html);
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Never reached:</p>\n<p class=\"warn\"><code>vault</code></p>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<code>crown</code>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<code>has_key</code>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    // The lookahead lets through only src and href values that begin with "data:", so even a
    // relative path to a neighbouring file would fail.
    EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("(src|href)=\"(?!data:)"))));
    EXPECT_EQ(page.count(QStringLiteral("<svg ")), 2); // a run-length chart per chapter
}

TEST(RandomTestReport, HeatMapColoursTheBusiestRoomHotAndTheUnreachedOneGrey) {
    const QTemporaryDir out;
    const Reported r = runWithReports(QStringLiteral("3"), QStringLiteral("200"), out, QStringLiteral("map"));
    ASSERT_EQ(r.run.exitCode, 0) << r.run.err.toStdString();
    // Captures the base64 text of an embedded PNG. Only the first match is used, which is the map
    // of the ledge's chapter.
    static const QRegularExpression png(QStringLiteral("src=\"data:image/png;base64,([A-Za-z0-9+/=]+)\""));
    const QRegularExpressionMatch first = png.match(QString::fromUtf8(r.html));
    ASSERT_TRUE(first.hasMatch());
    const QImage map = QImage::fromData(QByteArray::fromBase64(first.captured(1).toLatin1()), "PNG");
    ASSERT_FALSE(map.isNull());
    bool hot = false;
    bool grey = false;
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) {
            // The top 8 bits of a QRgb are alpha; masking them leaves red, green and blue. PNG
            // keeps colours exactly, so they can be compared for equality.
            const QRgb pixel = map.pixel(x, y) & 0xffffff;
            hot = hot || pixel == 0xc0392b;  // the ledge: every run stands there
            grey = grey || pixel == 0x4a4a4a; // the vault: never entered
        }
    EXPECT_TRUE(hot);
    EXPECT_TRUE(grey);
}

TEST(RandomTestReport, CheckPassRateMatchesTheChanceOfTheDice) {
    const QTemporaryDir out;
    const Reported r = runWithReports(QStringLiteral("7"), QStringLiteral("2000"), out, QStringLiteral("check"));
    ASSERT_EQ(r.run.exitCode, 0) << r.run.err.toStdString();
    const QJsonObject ledge =
        QJsonDocument::fromJson(r.json).object().value(QStringLiteral("chapters")).toArray().at(0).toObject();
    const QJsonObject jump = findRow(ledge.value(QStringLiteral("checks")), QStringLiteral("choice"), QStringLiteral("jump"));
    // Dexterity 14 gives +2 and athletics 3 more; a d20 of 8 or more reaches DC 13.
    const int bonus = (14 - 10) / 2 + 3;
    // With a bonus of 5 the die must show at least 13 - 5 = 8. The faces 8 to 20 are 21 - 8 = 13
    // of 20, a chance of 0.65.
    const double chance = (21 - (13 - bonus)) / 20.0;
    EXPECT_EQ(jump.value(QStringLiteral("dc")).toInt(), 13);
    EXPECT_EQ(jump.value(QStringLiteral("bonus")).toInt(), bonus);
    // The reported chance is computed from the rule and so must match exactly; the measured pass
    // rate below varies with the rolls.
    EXPECT_DOUBLE_EQ(jump.value(QStringLiteral("chance")).toDouble(), chance);
    EXPECT_EQ(jump.value(QStringLiteral("attempts")).toInt(), 2000); // one jump ends every run
    // Four standard deviations of 2000 rolls at 0.65 is 0.043.
    EXPECT_NEAR(jump.value(QStringLiteral("pass_rate")).toDouble(), chance, 0.045);
    // The page shows DC, signed bonus and chance in neighbouring cells, the chance with one
    // decimal.
    EXPECT_TRUE(r.html.contains("<td class=\"n\">13</td><td class=\"n\">+5</td><td class=\"n\">65.0%</td>"));
}

TEST(RandomTestReport, SameSeedGivesTheSameBytesAndAnotherSeedOtherCounts) {
    const QTemporaryDir out;
    const Reported a = runWithReports(QStringLiteral("42"), QStringLiteral("300"), out, QStringLiteral("a"));
    // The second run differs from the first only in its file names, so equal bytes also mean that
    // neither report holds its own path or the time of the run.
    const Reported b = runWithReports(QStringLiteral("42"), QStringLiteral("300"), out, QStringLiteral("b"));
    const Reported c = runWithReports(QStringLiteral("43"), QStringLiteral("300"), out, QStringLiteral("c"));
    // Two failed runs would both give empty bytes and count as equal, so the comparison needs
    // reports that exist.
    ASSERT_FALSE(a.html.isEmpty());
    ASSERT_FALSE(a.json.isEmpty());
    // Compared as a bool, so a failure does not print two whole reports.
    EXPECT_TRUE(a.html == b.html);
    EXPECT_TRUE(a.json == b.json);
    EXPECT_FALSE(a.json == c.json);
}

TEST(RandomTestReport, UnwritableReportFailsAndWritesNothing) {
    const QTemporaryDir out;
    TempDocuments documents;
    // Each option is given alone, so either must report the failure by itself.
    for (const QString& option : {QStringLiteral("--report"), QStringLiteral("--report-json")}) {
        SCOPED_TRACE(option.toStdString());
        // The folder "missing" is not created, so the file cannot be opened for writing.
        const QString file = out.filePath(QStringLiteral("missing/report"));
        const CliRun run = runCli({QStringLiteral("randomtest"), kCoverage, QStringLiteral("--runs"),
                                   QStringLiteral("5"), QStringLiteral("--seed"), QStringLiteral("1"), option, file},
                                  documents);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(QStringLiteral("cannot write ") + file)) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(file));
    }
}

} // namespace
} // namespace talevar::test
