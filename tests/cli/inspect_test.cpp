/*
 * Runs `talevar-cli inspect` on fixtures and on broken files written on the spot, and compares
 * what it prints. Good input must give exactly its golden file, exit code 0 and a silent standard
 * error. Unreadable input must give exit code 2, one error line and nothing on standard output, so
 * a script never takes half a record for a result.
 */
#include "cli/cli_runner.h"

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// `input` and `golden` are relative to the cli/inspect fixtures. `kind` is both the command's
// argument and the suffix of the test's name, so it must be unique and hold only characters
// GoogleTest allows there.
struct GoldenCase {
    const char* kind;
    const char* input;
    const char* golden;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GoldenCase. Without it, messages would show the raw bytes of the struct, which are pointers that
// can change from run to run.
void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.kind;
}

class InspectGolden : public ::testing::TestWithParam<GoldenCase> {};

// Each input exercises the defaults and lenient spots of its format; the golden file is what
// the application's readers make of it.
TEST_P(InspectGolden, PrintsTheRecordWithEveryDefaultApplied) {
    const GoldenCase& c = GetParam();
    TempDocuments documents;
    const CliRun run = runCli({QStringLiteral("inspect"), QString::fromUtf8(c.kind), QString::fromUtf8(c.input)},
                              documents, cliFixture(QStringLiteral("inspect")));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(),
              readFile(cliFixture(QStringLiteral("inspect/") + QString::fromUtf8(c.golden))).toStdString());
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, InspectGolden,
                         ::testing::Values(GoldenCase{"story", "story.json", "story.expected.json"},
                                           GoldenCase{"character", "character.json", "character.expected.json"},
                                           GoldenCase{"campaign", "campaign", "campaign.expected.json"}),
                         [](const auto& info) { return std::string(info.param.kind); });

// `args` leaves out the word "inspect", which the loop puts in front.
struct BrokenCase {
    const char* name;
    QStringList args;
    const char* expectedError; // the whole standard error
};

TEST(InspectErrors, UnreadableInputExitsTwoWithTheFileAndTheJsonPath) {
    TempDocuments documents;
    // The CLI runs inside this folder, so the expected messages can name bare relative paths
    // instead of a temporary folder that differs each time.
    const QString folder = documents.path() + QStringLiteral("/content");
    // Two empty choices come first, so the bad one has index 2 and the path must read choices[2].
    // The value 15.0 is whole in size but written as a fraction; it must be refused and quoted as
    // written, not as 15.
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/bad_dc.json"),
                          R"({"nodes": {"hall": {"choices": [{}, {}, {"roll_details": {"dc": 15.0}}]}}})"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/level.json"), R"({"protagonist": {"level": "3"}})"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/not_json.json"), "{\"nodes\": "));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/camp/campaign.json"), R"({"title": 5})"));

    const BrokenCase cases[] = {
        {"wrong type",
         {QStringLiteral("story"), QStringLiteral("bad_dc.json")},
         "error: bad_dc.json: nodes.hall.choices[2].roll_details.dc: expected a whole number, found 15.0\n"},
        {"wrapped character",
         {QStringLiteral("character"), QStringLiteral("level.json")},
         "error: level.json: protagonist.level: expected a whole number, found the text \"3\"\n"},
        {"missing file",
         {QStringLiteral("story"), QStringLiteral("absent.json")},
         "error: absent.json: no such file\n"},
        {"campaign type error",
         {QStringLiteral("campaign"), QStringLiteral("camp")},
         "error: camp/campaign.json: title: expected text, found 5\n"},
        {"folder without campaign",
         {QStringLiteral("campaign"), QStringLiteral("missing_folder")},
         "error: missing_folder: not a campaign folder\n"},
        {"unknown kind",
         {QStringLiteral("spell"), QStringLiteral("x")},
         "error: inspect needs story, character, campaign or catalogue, not \"spell\"\n"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = runCli(QStringList{QStringLiteral("inspect")} + c.args, documents, folder);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.toStdString(), c.expectedError);
        EXPECT_TRUE(run.out.isEmpty());
    }

    // Kept out of the table because only the start of this message is fixed; the rest, the
    // parser's detail, is left open. Counting one newline still holds it to a single line.
    const CliRun notJson = runCli({QStringLiteral("inspect"), QStringLiteral("story"), QStringLiteral("not_json.json")},
                                  documents, folder);
    EXPECT_EQ(notJson.exitCode, 2);
    EXPECT_TRUE(notJson.err.startsWith(QStringLiteral("error: not_json.json: invalid JSON: ")))
        << notJson.err.toStdString();
    EXPECT_EQ(notJson.err.count(QLatin1Char('\n')), 1);
}

} // namespace
} // namespace talevar::test
