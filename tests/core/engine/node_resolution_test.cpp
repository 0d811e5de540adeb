/*
 * Checks how the engine finds its current node and what it then reads from it: the description
 * text, the full choice list and the choices open to the player. A typical test builds a story
 * from JSON, gives it to an engine together with a player state and queries that engine. Ids are
 * looked up when a node is read, so a bad id passes construction and shows at the first query.
 * Conditions look at the player's flags and inventory, so the actions of one executed choice can
 * change the next list of available choices.
 */
#include "core/engine/engine_errors.h"
#include "engine_test_support.h"

namespace talevar::test {
namespace {

// Items get an id and nothing else, which is enough because the inventory conditions in these
// tests only ask whether an id is held. The flags come in by value so that they can be moved into
// the player; a table row passes a copy and keeps its own.
PlayerState playerWith(OrderedMap<QString, bool> flags, const QStringList& itemIds = {}) {
    PlayerState player;
    player.flags = std::move(flags);
    for (const QString& id : itemIds) {
        InventoryItem item;
        item.id = id;
        player.inventory.append(item);
    }
    return player;
}

TEST(NodeResolution, StartsAtTheStartingNodeWhichIsTheOnlyVisitedNode) {
    // The starting node stands second and its own id differs from its key, so an engine that took
    // the first node, or reported the node's own id as current, would fail.
    UltimateGameEngine engine(PlayerState(), storyFromJson(R"({
        "starting_node": "hall",
        "nodes": {"cellar": {"text": "Damp."}, "hall": {"id": "entrance", "text": "A hall."}}})"));
    EXPECT_EQ(engine.currentNodeId(), QStringLiteral("hall"));
    EXPECT_EQ(engine.visitedNodeIds(), QStringList{QStringLiteral("hall")});
    // Found under its key; its own id only matters for the room name.
    EXPECT_EQ(engine.getCurrentNode().id, QStringLiteral("entrance"));
    EXPECT_EQ(engine.getResolvedDescription(), QStringLiteral("A hall."));
}

TEST(NodeResolution, MissingNodeRaisesTheStateErrorEverywhere) {
    const struct {
        const char* name;
        const char* story;
        QString resumeAt; // empty: stay at the starting node
        // The id goes into the message as it stands, so an empty id leaves two spaces after
        // "StoryNode".
        const char* message;
    } cases[] = {
        {"empty starting node", R"({"nodes": {"hall": {}}})", {}, "StoryNode  not found inside story campaign."},
        {"starting node names no node", R"({"starting_node": "gate", "nodes": {"hall": {}}})", {},
         "StoryNode gate not found inside story campaign."},
        {"no nodes at all", R"({"starting_node": "hall"})", {}, "StoryNode hall not found inside story campaign."},
        {"resumed at a removed node", R"({"starting_node": "hall", "nodes": {"hall": {}}})",
         QStringLiteral("old_crypt"), "StoryNode old_crypt not found inside story campaign."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Construction and the resume below stand outside the try block: neither may throw for an
        // id that names no node, or the test fails before the first query.
        UltimateGameEngine engine(PlayerState(), storyFromJson(c.story));
        if (!c.resumeAt.isEmpty())
            engine.setCurrentNodeId(c.resumeAt);
        const QString expected = QString::fromUtf8(c.message);
        // The three calls run in turn on one engine, so a failed lookup must not change what the
        // next call reports.
        for (const auto& [operation, call] : std::vector<std::pair<const char*, std::function<void()>>>{
                 {"getCurrentNode", [&] { engine.getCurrentNode(); }},
                 {"getResolvedDescription", [&] { engine.getResolvedDescription(); }},
                 {"getAvailableChoices", [&] { engine.getAvailableChoices(); }},
             }) {
            SCOPED_TRACE(operation);
            try {
                call();
                // Reached only if the call returns normally. An exception of another type is not
                // caught here and fails the test through the framework.
                ADD_FAILURE() << "no StateError";
            } catch (const StateError& e) {
                EXPECT_EQ(e.message(), expected);
            }
        }
    }
}

// Both constructors must refuse a null story at once, not at the first node lookup.
TEST(NodeResolution, NullStoryIsRejected) {
    EXPECT_THROW(UltimateGameEngine(PlayerState(), nullptr), std::invalid_argument);
    EXPECT_THROW(UltimateGameEngine(RunState(), nullptr), std::invalid_argument);
}

TEST(NodeResolution, ResumingReplacesVisitedNodesKeepingFirstPositions) {
    UltimateGameEngine engine(PlayerState(), storyFromJson(R"({
        "starting_node": "a",
        "nodes": {"a": {}, "b": {"choices": [{"id": "to_a", "target_node": "a"},
                                             {"id": "to_d", "target_node": "d"}]}, "c": {}, "d": {}}})"));
    // The given list replaces the initial entry "a" instead of extending it, and a repeated id
    // keeps its first place: c, a, c, b becomes c, a, b. Had the old entry stayed, "a" would come
    // first.
    engine.setVisitedNodeIds({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")});
    engine.setCurrentNodeId(QStringLiteral("b"));
    EXPECT_EQ(engine.visitedNodeIds(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    // Feeding the engine its own list must give the same list back, with nothing lost or
    // reordered.
    engine.setVisitedNodeIds(engine.visitedNodeIds());
    EXPECT_EQ(engine.visitedNodeIds(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));

    // A copy of the choices of "b", because after the first executeChoice the current node is "a",
    // which has no choices to index.
    const QList<Choice> choices = engine.getCurrentNode().choices;
    EXPECT_EQ(engine.executeChoice(choices[0]), QStringLiteral("a"));
    EXPECT_EQ(engine.visitedNodeIds(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
    // Back to "b", where the copied choices belong. The second one leads to "d", which has not
    // been visited and so is added at the end, while the return to "a" above added nothing.
    engine.setCurrentNodeId(QStringLiteral("b"));
    engine.executeChoice(choices[1]);
    EXPECT_EQ(engine.visitedNodeIds(),
              (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
}

// In the last row "open" is unset, "lit" is true and only the lamp is held. Segment 1 passes
// through the negation, 2 through the lamp, 3 fails for want of a map and 4 passes through lit and
// lamp, so the text is "124".
TEST(ResolvedDescription, Table) {
    const struct {
        const char* name;
        // JSON of one node only; the loop wraps it into a whole story.
        const char* node;
        OrderedMap<QString, bool> flags;
        QStringList items;
        const char* expected;
    } cases[] = {
        {"no segments gives the plain text", R"({"text": "A bare room."})", {}, {}, "A bare room."},
        {"all segments failing give the empty text, not the plain text",
         R"({"text": "Plain.", "description_segments": [{"text": "Lit.", "condition": "flags.lit"}]})", {}, {}, ""},
        {"second segment hidden while its flag is false",
         R"({"description_segments": [{"text": "A door. "}, {"text": "It stands open.", "condition": "flags.open"}]})",
         {{QStringLiteral("open"), false}}, {}, "A door. "},
        {"texts joined with nothing between them",
         R"({"description_segments": [{"text": "A door.", "condition": "always"},
                                      {"text": "It stands open.", "condition": "flags.open"}]})",
         {{QStringLiteral("open"), true}}, {}, "A door.It stands open."},
        {"segment order, item and negated conditions",
         R"json({"description_segments": [{"text": "1", "condition": "!flags.open"},
                                      {"text": "2", "condition": "inventory.items.includes('lamp')"},
                                      {"text": "3", "condition": "inventory.items.includes('map')"},
                                      {"text": "4", "condition": "flags.open || flags.lit && inventory.items.includes('lamp')"}]})json",
         {{QStringLiteral("lit"), true}}, {QStringLiteral("lamp")}, "124"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The closing braces end the "nodes" object and the story itself, so a row's fragment must
        // be a complete object.
        const std::string story = std::string(R"({"starting_node": "n", "nodes": {"n": )") + c.node + "}}";
        UltimateGameEngine engine(playerWith(c.flags, c.items), storyFromJson(story.c_str()));
        EXPECT_EQ(engine.getResolvedDescription(), QString::fromUtf8(c.expected));
    }
}

// A choice is open only if all its conditions hold, and an empty list holds. The last row
// therefore shows that the number 7, read as text, counts as true.
TEST(ChoiceAvailability, Table) {
    const struct {
        const char* name;
        const char* choice;
        bool expected;
    } cases[] = {
        {"no conditions", R"({"id": "x"})", true},
        {"flag set", R"({"id": "x", "conditions": ["flags.lit"]})", true},
        {"flag unset", R"({"id": "x", "conditions": ["flags.dark"]})", false},
        {"every condition must hold", R"({"id": "x", "conditions": ["flags.lit", "flags.dark"]})", false},
        {"all holding", R"json({"id": "x", "conditions": ["flags.lit", "inventory.items.includes('lamp')"]})json",
         true},
        {"non-text condition read as text", R"({"id": "x", "conditions": [7, "flags.lit"]})", true},
    };
    // One engine serves all rows, since asking about a choice must not alter the player. The
    // choices are passed in and need not belong to the current node.
    UltimateGameEngine engine(playerWith({{QStringLiteral("lit"), true}}, {QStringLiteral("lamp")}), singleNodeStory());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine.isChoiceAvailable(choiceFromJson(c.choice)), c.expected);
    }
}

QStringList ids(const QList<Choice>& choices) {
    QStringList out;
    for (const Choice& choice : choices)
        out.append(choice.id);
    return out;
}

TEST(ChoiceAvailability, FollowsActionsOfTheSameStep) {
    // The raw strings with inventory conditions use the delimiter "json" because includes('key')"
    // contains a parenthesis followed by a quote, which would end a plain raw string early.
    const auto story = storyFromJson(R"json({
        "starting_node": "cell",
        "nodes": {
          "cell": {"choices": [
            {"id": "strike_match", "target_node": "cell", "actions": [{"type": "SET_FLAG", "key": "lit", "value": true}]},
            {"id": "read_wall", "conditions": ["flags.lit"], "target_node": "cell"},
            {"id": "grope", "conditions": ["!flags.lit"], "target_node": "cell"},
            {"id": "take_key", "target_node": "door", "actions": [{"type": "ADD_INVENTORY", "key": "key"}]}]},
          "door": {"choices": [
            {"id": "unlock", "conditions": ["inventory.items.includes('key')"], "target_node": "out"},
            {"id": "knock", "target_node": "door"}]},
          "out": {}}})json");
    UltimateGameEngine engine(PlayerState(), story);
    EXPECT_EQ(ids(engine.getAvailableChoices()),
              (QStringList{QStringLiteral("strike_match"), QStringLiteral("grope"), QStringLiteral("take_key")}));

    // Striking the match leads back to the same cell with "lit" now true, so "read_wall" appears
    // and "grope" drops out.
    engine.executeChoice(engine.getCurrentNode().choices[0]);
    EXPECT_EQ(ids(engine.getAvailableChoices()),
              (QStringList{QStringLiteral("strike_match"), QStringLiteral("read_wall"), QStringLiteral("take_key")}));

    // The index counts in the node's full list, where "take_key" is 3; in the list of available
    // choices it would be 2. Its action adds the key that "unlock" asks for on arrival at the
    // door.
    engine.executeChoice(engine.getCurrentNode().choices[3]);
    EXPECT_EQ(ids(engine.getAvailableChoices()), (QStringList{QStringLiteral("unlock"), QStringLiteral("knock")}));
    // The full list stays on the node; only availability changes.
    EXPECT_EQ(engine.getCurrentNode().choices.size(), 2);
}

} // namespace
} // namespace talevar::test
