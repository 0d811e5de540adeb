/*
 * Runs a table of broken JSON texts through findJsonSyntaxFault and compares the whole sentence
 * from text() with the expected one, position included. A row with no expected sentence demands
 * that no fault is found. Any change to the wording of a message therefore has to be made here
 * too.
 */
#include "core/json/json_syntax_fault.h"

#include <gtest/gtest.h>

using namespace talevar;

namespace {

struct FaultCase {
    const char* name;
    const char* text;
    const char* expected; // JsonSyntaxFault::text(), or "" for well-formed JSON
};

TEST(JsonSyntaxFault, CommonMistakesInPlainWordsWithLineAndColumn) {
    const FaultCase cases[] = {
        {"well-formed", "{\"a\": [1, 2]}", ""},
        {"trailing comma in a list", "{\"a\": [1, 2,]}",
         "line 1, column 12: a comma before a closing bracket \"]\": remove the comma after the last entry"},
        // The fault is shown at the comma, not at the closer that revealed it.
        {"trailing comma in an object, closer on the next line", "{\"a\": 1,\n}",
         "line 1, column 8: a comma before a closing brace \"}\": remove the comma after the last entry"},
        {"missing comma", "{\"a\": 1\n \"b\": 2}", "line 2, column 2: a comma is missing between two entries, before this one"},
        {"unquoted key", "{a: 1}", "line 1, column 2: a key without double quotes: write \"a\""},
        {"single quotes", "{'a': 1}", "line 1, column 2: a single quote: texts and keys in JSON need double quotes"},
        {"comment", "{\"a\": 1 // note\n}", "line 1, column 9: a comment: JSON has no comments, remove it"},
        {"unterminated text", "{\"a\": \"abc\n}",
         "line 1, column 7: a text that is never closed: the closing double quote is missing (a line break inside a "
         "text is written \\n)"},
        // Columns count characters: the two-byte é is one column.
        {"column after a non-ASCII letter", "{\"é\": 1,}",
         "line 1, column 8: a comma before a closing brace \"}\": remove the comma after the last entry"},
        {"missing closer", "{\"a\": [1, 2}",
         "line 1, column 12: a list opened with \"[\" is closed with \"}\""},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<json::JsonSyntaxFault> fault = json::findJsonSyntaxFault(QByteArray(c.text));
        if (!*c.expected) {
            EXPECT_FALSE(fault.has_value());
            continue;
        }
        // Must stop here when nothing was found, since the next line reads through the optional.
        // This ends the whole test, so later rows do not run.
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->text().toStdString(), c.expected);
    }
}

} // namespace
