// talevar-cli character new: the same rules, refusals and file as the creation sheet.
#include "cli/cli_runner.h"

#include "core/json/json_reader.h"
#include "core/models/character_models.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Sorted, so that it can be compared with a fixed list. A folder that does not exist gives an
// empty list as well, which suits the refusals below.
QStringList characterFiles(const TempDocuments& documents) {
    return QDir(documents.charactersDir()).entryList(QDir::Files, QDir::Name);
}

// The stem is the file name the command makes from the character's name: "Sera Quill" is stored as
// sera_quill.json.
Protagonist savedCharacter(const TempDocuments& documents, const QString& stem) {
    return Protagonist::fromJson(talevar::json::parse(readFile(documents.charactersDir() + "/" + stem + ".json")));
}

TEST(CharacterNewCommand, RolledWithASeedWritesTheSameCharacterEveryTime) {
    const QStringList args{"character", "new", "--name", "Sera Quill", "--class", "Scout", "--roll", "1",
                           "--skills", "stealth=2,perception=1"};
    TempDocuments first;
    const CliRun run = runCli(args, first);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Skips the first line and takes the next two. The die in brackets is the one left out: 6 + 6
    // + 6 = 18 without the 3, and 2 + 2 + 4 = 8 without one of the 2s.
    EXPECT_EQ(run.outLines().mid(1, 2),
              (QStringList{"STR 18 (+4)  rolled 6 [3] 6 6", "DEX  8 (-1)  rolled [2] 2 2 4"}));
    const Protagonist sera = savedCharacter(first, "sera_quill");
    EXPECT_EQ(sera.attributes, (Attributes{18, 8, 12, 14, 9, 18}));
    EXPECT_EQ(sera.health, (Health{12, 12}));
    // The same as 10 plus the -1 that the rolled DEX of 8 gives.
    EXPECT_EQ(sera.baseArmorClass, 9);
    EXPECT_EQ(sera.skills.stealth, 2);
    EXPECT_EQ(sera.level, 1);
    EXPECT_TRUE(sera.campaignProgress.isEmpty());

    TempDocuments second;
    ASSERT_EQ(runCli(args, second).exitCode, 0);
    Protagonist again = savedCharacter(second, "sera_quill");
    // The id is the one field allowed to differ between the two runs, so it is copied over before
    // the rest is compared.
    again.id = sera.id;
    EXPECT_EQ(again, sera);
}

TEST(CharacterNewCommand, PointBuyAndAPictureOfOnesOwn) {
    TempDocuments documents;
    // Twice as wide as high and larger than the stored size: the long side shrinks from 1600 to
    // 1024 and the short one in proportion, 800 * 1024 / 1600 = 512.
    QImage picture(1600, 800, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    const QString file = documents.path() + "/me.png";
    ASSERT_TRUE(picture.save(file));
    // At the usual point-buy prices these scores cost 0 + 9 + 7 + 4 + 2 + 5 = 27, exactly the
    // budget, so this is also the upper edge of what is accepted.
    const CliRun run = runCli({"character", "new", "--name", "Ash", "--point-buy", "8,15,14,12,10,13", "--portrait", file},
                              documents);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(characterFiles(documents), (QStringList{"ash.jpg", "ash.json"}));
    const Protagonist ash = savedCharacter(documents, "ash");
    EXPECT_EQ(ash.attributes, (Attributes{8, 15, 14, 12, 10, 13}));
    // The character points at the JPEG stored beside its own file, not at the PNG that was passed
    // in, so the user may move or delete the source picture.
    EXPECT_EQ(ash.portraitAsset, documents.charactersDir() + "/ash.jpg");
    EXPECT_EQ(QImage(ash.portraitAsset).size(), QSize(1024, 512));
}

TEST(CharacterNewCommand, RefusalsWriteNothing) {
    struct Case {
        QStringList args;
        const char* error;
    };
    // Each row is meant to meet one rule. Scores 15,15,15,9,8,8 cost 9 + 9 + 9 + 1 = 28, one over
    // the budget, with no score out of range. Ranks 2 + 2 + 1 = 5 exceed the pool of 4 while no
    // skill has more than 2. The taken name differs in case and outer spaces, and the message
    // shows it trimmed.
    const Case cases[] = {
        {{"--name", "   "}, "A character needs a name."},
        {{"--name", " brannoc VALE "}, "The name \"brannoc VALE\" is taken by Brannoc Vale; choose another."},
        {{"--name", "Ash", "--point-buy", "15,15,15,9,8,8"}, "These scores cost 28 points; the budget is 27."},
        {{"--name", "Ash", "--point-buy", "16,8,8,8,8,8"}, "STR 16 cannot be bought: scores run from 8 to 15."},
        {{"--name", "Ash", "--point-buy", "8,8,8"}, "--point-buy needs six scores, STR,DEX,CON,INT,WIS,CHA; got \"8,8,8\""},
        {{"--name", "Ash", "--skills", "stealth=3"}, "stealth has 3 ranks; at most 2 go to one skill."},
        {{"--name", "Ash", "--skills", "stealth=2,athletics=2,perception=1"}, "5 skill ranks given; the pool holds 4."},
        {{"--name", "Ash", "--roll", "1", "--point-buy", "8,8,8,8,8,8"}, "give either --roll or --point-buy, not both"},
        {{"--name", "Ash", "--portrait", cliFixture("../characters/not_a_picture.png")},
         "The portrait \"not_a_picture.png\" is not a picture (PNG, JPEG, WebP, GIF or BMP)."},
        {{"--name", "Ash", "--portrait", cliFixture("../characters/huge_dimensions.png")},
         "The portrait \"huge_dimensions.png\" is too large to read (40000 x 40000 pixels; at most 50 million)."},
        {{"--name", "Ash", "--portrait", "assets/characters/nobody.jpg"},
         "the portrait assets/characters/nobody.jpg is not in the asset bundle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TempDocuments documents;
        const CliRun run = runCli(QStringList{"character", "new"} + c.args, documents);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.toStdString(), std::string("error: ") + c.error + "\n");
        // Checked for each refusal in its own folder: neither a character nor a copied portrait
        // may remain.
        EXPECT_EQ(characterFiles(documents), QStringList());
    }
}

} // namespace
} // namespace talevar::test
