/*
 * Runs `talevar-cli map` on the crypt campaign and checks both of its outputs. The JSON tests pin
 * names, links and coordinates exactly, while the picture tests read the PNG header, one
 * background pixel or the whole file. The last test goes through argument mixes that must be
 * refused with exit code 2.
 */
#include "cli/cli_runner.h"
#include "ui/kit/palette.h"

#include <QHash>
#include <QImage>

#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Relative to the CLI fixtures folder, where runCli works when no other folder is given.
const QString kCrypt = QStringLiteral("play/crypt");

// Without --visited every room counts as visited and the current room is the first one. Columns
// lie 170 apart (90, 260, 430); Ledge and Pit are both one step from the hall, so they share x =
// 430 and differ only in y. Rooms and links are arrays, so their order is part of the expectation.
TEST(MapCommand, JsonListsRoomsLinksAndPositionsOfEveryVisitedRoom) {
    TempDocuments documents;
    const CliRun run = runCli({QStringLiteral("map"), kCrypt, QStringLiteral("--json")}, documents);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Json map = Json::parse(run.out.toStdString());
    EXPECT_EQ(map["title"], "The Descent");
    EXPECT_EQ(map["width"], 680.0);
    EXPECT_EQ(map["height"], 420.0);
    EXPECT_EQ(map["current_room"], "Iron Gate");
    EXPECT_EQ(map["rooms"], Json::parse(R"([
        {"name": "Iron Gate", "nodes": ["gate"], "visited": true, "position": [90.0, 210.0]},
        {"name": "Hall of Urns", "nodes": ["hall"], "visited": true, "position": [260.0, 210.0]},
        {"name": "Ledge", "nodes": ["ledge"], "visited": true, "position": [430.0, 210.0]},
        {"name": "Pit", "nodes": ["pit"], "visited": true, "position": [430.0, 100.0]}])"));
    EXPECT_EQ(map["links"], Json::parse(R"([{"from": "Iron Gate", "to": "Hall of Urns"},
        {"from": "Hall of Urns", "to": "Ledge"}, {"from": "Hall of Urns", "to": "Pit"}])"));
    EXPECT_EQ(map["passages"].size(), 3u);
    EXPECT_EQ(map["passages"][0], Json::parse(R"({"from": "Iron Gate", "to": "Hall of Urns", "two_way": false})"));
}

// "hall" comes last in the list and its room becomes the current one, where the test above has
// Iron Gate. Ledge, at index 2, stays in the JSON, but unvisited and with a null position.
TEST(MapCommand, VisitedListKeepsUnseenRoomsOffTheMap) {
    TempDocuments documents;
    const CliRun run = runCli({QStringLiteral("map"), kCrypt, QStringLiteral("--visited"), QStringLiteral("gate,hall"),
                               QStringLiteral("--json")},
                              documents);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const Json map = Json::parse(run.out.toStdString());
    EXPECT_EQ(map["current_room"], "Hall of Urns");
    EXPECT_EQ(map["rooms"][2]["visited"], false);
    EXPECT_TRUE(map["rooms"][2]["position"].is_null());
    // Rooms reachable but unseen still size the canvas.
    EXPECT_EQ(map["width"], 680.0);
}

TEST(MapCommand, PngIsDrawnWithoutAWindow) {
    TempDocuments documents;
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("crypt.png"));
    const CliRun run = runCli({QStringLiteral("map"), kCrypt, QStringLiteral("--png"), file}, documents);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray png = readFile(file);
    // The reads below take four bytes at offsets 16 and 20, so they need the first 24 bytes to be
    // there. A PNG opens with an 8-byte signature, then the length and type of the IHDR chunk at 4
    // bytes each, then width and height, both big-endian.
    ASSERT_GT(png.size(), 24);
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    // The picture takes in the whole 680 x 420 canvas.
    EXPECT_GE(qFromBigEndian<quint32>(png.constData() + 16), 680u);
    EXPECT_GE(qFromBigEndian<quint32>(png.constData() + 20), 420u);
}

// Goes over the palette's own list of names, so a theme added there is covered without a change
// here.
TEST(MapCommand, ThemeColoursThePicture) {
    TempDocuments documents;
    QTemporaryDir out;
    QHash<QString, QRgb> backgrounds;
    for (const QString& theme : Palette::names()) {
        SCOPED_TRACE(theme.toStdString());
        const QString file = out.filePath(theme + QStringLiteral(".png"));
        const CliRun run = runCli({QStringLiteral("map"), kCrypt, QStringLiteral("--png"), file, QStringLiteral("--theme"), theme},
                                  documents);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QImage image(file);
        ASSERT_FALSE(image.isNull());
        // Between the grid lines (every 40 pixels) of the top left corner, far from any room.
        const QRgb background = image.pixel(20, 20);
        // rgb() yields a fully opaque colour, so a transparent background in the picture would
        // fail as well.
        EXPECT_EQ(background, Palette::named(theme)->color(ColorRole::MapBackground).rgb());
        backgrounds.insert(theme, background);
    }
    // The loop would still pass if two themes had the same background; this makes sure the option
    // changes something. Were both names gone from the palette, the two lookups would return the
    // same default and fail here.
    EXPECT_NE(backgrounds.value(QStringLiteral("light")), backgrounds.value(QStringLiteral("dark")));
}

TEST(MapCommand, DarkIsTheDefaultTheme) {
    TempDocuments documents;
    QTemporaryDir out;
    const QString plain = out.filePath(QStringLiteral("plain.png"));
    const QString dark = out.filePath(QStringLiteral("dark.png"));
    ASSERT_EQ(runCli({QStringLiteral("map"), kCrypt, QStringLiteral("--png"), plain}, documents).exitCode, 0);
    ASSERT_EQ(runCli({QStringLiteral("map"), kCrypt, QStringLiteral("--png"), dark, QStringLiteral("--theme"),
                      QStringLiteral("dark")},
                     documents)
                  .exitCode,
              0);
    // Two empty reads would compare equal, so emptiness is ruled out before the files are compared
    // byte for byte.
    const QByteArray bytes = readFile(plain);
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, readFile(dark));
}

// The solarized case spells out the whole list of themes in order, so adding or renaming one means
// changing its message here. Were a case with the relative x.png let through, the picture would
// land in the fixtures folder.
TEST(MapCommand, WrongArgumentsAreRefused) {
    TempDocuments documents;
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{QStringLiteral("map"), kCrypt}, "give either --png FILE or --json"},
        {{QStringLiteral("map"), kCrypt, QStringLiteral("--json"), QStringLiteral("--png"), QStringLiteral("x.png")},
         "give either --png FILE or --json"},
        {{QStringLiteral("map"), kCrypt, QStringLiteral("--json"), QStringLiteral("--visited"), QStringLiteral("gate,nowhere")},
         "has no node \"nowhere\""},
        {{QStringLiteral("map"), QStringLiteral("no-such-campaign"), QStringLiteral("--json")}, "no campaign folder"},
        {{QStringLiteral("map"), kCrypt, QStringLiteral("--png"), QStringLiteral("x.png"), QStringLiteral("--theme"),
          QStringLiteral("solarized")},
         "--theme: no theme \"solarized\"; the themes are dark, light, sepia, high-contrast"},
        {{QStringLiteral("map"), kCrypt, QStringLiteral("--json"), QStringLiteral("--theme"), QStringLiteral("light")},
         "--json has no colours"},
    };
    // Only part of each message is compared, so the text around it may change freely; the exit
    // code must be 2 in each case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = runCli(c.args, documents);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
}

} // namespace
} // namespace talevar::test
