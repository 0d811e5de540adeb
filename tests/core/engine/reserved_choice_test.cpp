/*
 * Parses small JSON choices with choiceFromJson and checks how reservedChoiceOf sorts them into a
 * chapter restart, a move to the next chapter, or None for a choice that is played as usual. Both
 * the id and the type can decide the result.
 */
#include "core/engine/reserved_choice.h"
#include "engine_test_support.h"

namespace talevar::test {
namespace {

TEST(ReservedChoice, IdsAndTypesTheControllerCarriesOutItself) {
    const struct {
        const char* choice;
        ReservedChoice expected;
    } cases[] = {
        {R"({"id": "restart_chapter", "target_node": "a"})", ReservedChoice::RestartChapter},
        {R"({"id": "again", "type": "restart"})", ReservedChoice::RestartChapter},
        {R"({"id": "next_chapter"})", ReservedChoice::NextChapter},
        {R"({"id": "next_chapter", "type": "roll"})", ReservedChoice::NextChapter},
        // Looking like both, it restarts.
        {R"({"id": "next_chapter", "type": "restart"})", ReservedChoice::RestartChapter},
        // Ids and types are matched exactly.
        {R"({"id": "Restart_Chapter"})", ReservedChoice::None},
        {R"({"id": "again", "type": "Restart"})", ReservedChoice::None},
        {R"({"id": "next_chapter "})", ReservedChoice::None},
        {R"({"id": "walk", "target_node": "a"})", ReservedChoice::None},
        {R"({"id": "", "type": "roll"})", ReservedChoice::None},
    };
    for (const auto& c : cases) {
        // The rows share one expectation, so the JSON text goes into the trace to tell which row
        // failed.
        SCOPED_TRACE(c.choice);
        EXPECT_EQ(reservedChoiceOf(choiceFromJson(c.choice)), c.expected);
    }
}

} // namespace
} // namespace talevar::test
