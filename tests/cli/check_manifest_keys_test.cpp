/*
 * Writes a small one-chapter campaign for each case, with the keys under test spliced into the
 * manifest, the node or both, then runs check on the folder and compares the exit code and the
 * place named in the output.
 */
#include "cli/cli_runner.h"

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// "no_return" on a node, "rewind" and "version" in a manifest are read by the same readers check
// uses: a value of the right type passes, another value is an error naming where it is.
TEST(CheckCommand, KnowsTheRewindAndVersionKeys) {
    struct Case {
        const char* name;
        const char* manifest;
        const char* node;
        int exitCode;
        const char* finding;
    };
    const Case cases[] = {
        {"both keys set", R"("rewind": false)", R"("no_return": true)", 0, ""},
        {"neither key", "", "", 0, ""},
        {"a node's no_return is not true or false", "", R"("no_return": "yes")", 1, "nodes.a.no_return"},
        {"the manifest's rewind is not true or false", R"("rewind": 1)", "", 1, "rewind"},
        {"a version as text", R"("version": "1.2.0")", "", 0, ""},
        {"a version that is not text", R"("version": 1.2)", "", 1, "version: expected text, found 1.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDocuments documents;
        const QString folder = documents.path() + QStringLiteral("/keys");
        // The comma is added only together with a key. A comma on its own would break the JSON,
        // and check would then fail for a reason that has nothing to do with the key.
        const QString manifest = QStringLiteral(R"({"id": "keys", "slug": "keys", "title": "Keys", %1
            "chapters": [{"id": "c1", "number": 1, "title": "One", "path": "c1"}]})")
                                     .arg(*c.manifest ? QString::fromUtf8(c.manifest) + QLatin1Char(',') : QString());
        // The only choice leads back to its own node, so its target exists and adds no finding of
        // its own.
        const QString story = QStringLiteral(R"({"starting_node": "a", "nodes": {
            "a": {"text": "A.", %1 "choices": [{"id": "go", "text": "Go", "target_node": "a"}]}}})")
                                  .arg(*c.node ? QString::fromUtf8(c.node) + QLatin1Char(',') : QString());
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/campaign.json"), manifest.toUtf8()));
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/c1/story.json"), story.toUtf8()));
        const CliRun run = runCli({QStringLiteral("check"), folder}, documents);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out.toStdString() << run.err.toStdString();
        // Both streams are searched together, so the test does not fix which of them carries the
        // finding.
        EXPECT_TRUE((run.out + run.err).contains(QLatin1String(c.finding))) << run.out.toStdString();
    }
}

} // namespace
} // namespace talevar::test
