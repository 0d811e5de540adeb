/*
 * Checks how chapter files are read: what is refused, what is tolerated and which defaults fill
 * the gaps. JSON text is parsed first and then handed to the fromJson functions, so the errors
 * tested here concern the meaning of well-formed documents. The remaining tests cover the order of
 * nodes, the choice of a room's display name, and the exact text written for milestones and
 * characters.
 */
#include "core/models/story_models.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace talevar;

namespace {

// The name labels the row in a failure's trace, and the message is the complete expected text.
struct FailureCase {
    const char* name;
    const char* json;
    const char* message;
};

// One wrong value anywhere fails the whole read, with the path to it. In the first row two empty
// choices come before the bad one, so the path must say choices[2]. The value is quoted as
// written: 15.0 is refused and reported as 15.0, not 15.
TEST(StoryCampaignReading, WrongTypesFailTheWholeFileWithPathAndValue) {
    const FailureCase cases[] = {
        {"fraction dc",
         R"({"nodes":{"hall":{"choices":[{},{},{"type":"roll","roll_details":{"dc":15.0}}]}}})",
         "nodes.hall.choices[2].roll_details.dc: expected a whole number, found 15.0"},
        {"text dc", R"({"nodes":{"hall":{"choices":[{"roll_details":{"dc":"3"}}]}}})",
         "nodes.hall.choices[0].roll_details.dc: expected a whole number, found the text \"3\""},
        {"node not an object", R"({"nodes":{"hall":7}})", "nodes.hall: expected an object, found 7"},
        {"asset not text", R"({"nodes":{"hall":{"assets":{"location":3}}}})",
         "nodes.hall.assets.location: expected text, found 3"},
        {"choices not a list", R"({"nodes":{"a":{"choices":{}}}})",
         "nodes.a.choices: expected a list, found an object"},
        {"action type not text", R"({"nodes":{"a":{"choices":[{"actions":[{"type":1}]}]}}})",
         "nodes.a.choices[0].actions[0].type: expected text, found 1"},
        {"milestone flag not boolean", R"({"milestones":{"m":{"is_required":"yes"}}})",
         "milestones.m.is_required: expected true or false, found the text \"yes\""},
        {"root not an object", R"([1,2])", "(document): expected an object, found a list"},
        {"npc field wrong", R"({"npcs":{"guard":{"title":false}}})", "npcs.guard.title: expected text, found false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            StoryCampaign::fromJson(test::parse(c.json));
            ADD_FAILURE() << "expected a FormatError";
        } catch (const FormatError& e) {
            // The whole message is compared, so a change in its wording breaks these rows too.
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(StoryCampaignReading, DefaultsAndLenientPlaces) {
    // Mixes absent, null and odd values that must not raise an error. Milestones that are not
    // objects are skipped, and a character given as 5 is tolerated, although a node given as 7 is
    // an error.
    const StoryCampaign s = StoryCampaign::fromJson(test::parse(R"({
        "chapter_title": null, "campaign_title": "Crypt",
        "nodes": {
          "hall": {"id": "entrance", "name": "Old Hall",
                   "choices": [
                     {"conditions": ["flags.a", 7, null]},
                     {"type": "roll", "locked_text": "Barred."},
                     {"lock_reason": "Mine.", "locked_text": "Not mine."}
                   ],
                   "description_segments": [{"text": "x"}]}
        },
        "milestones": {"skipped": "text", "count": 3, "m": {}},
        "npcs": {"odd": 5, "guard": {}}
    })"));
    // A null chapter_title counts as absent, so campaign_title supplies the title.
    EXPECT_EQ(s.title, "Crypt");
    EXPECT_EQ(s.startingNode, "");
    ASSERT_EQ(s.nodes.size(), 1u);
    // Lookup goes by the key in the file, "hall", even though the node's own id says "entrance".
    const StoryNode* hall = s.nodes.find("hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->id, "entrance");
    // The node has no title, so its name is used.
    EXPECT_EQ(hall->title.value_or("-"), "Old Hall");

    const Choice& first = hall->choices[0];
    EXPECT_EQ(first.type, "navigate");
    // Entries that are not text are kept as their JSON text, so 7 becomes "7" and null becomes
    // "null".
    EXPECT_EQ(first.conditions, QStringList({"flags.a", "7", "null"}));
    EXPECT_FALSE(first.targetNode.has_value());
    EXPECT_FALSE(first.lockReason.has_value());
    // A choice of type roll without roll_details gets no details at all, not a set of defaults.
    EXPECT_FALSE(hall->choices[1].rollDetails.has_value());
    // locked_text stands in when lock_reason is missing; when both are given, as in the third
    // choice, lock_reason wins.
    EXPECT_EQ(hall->choices[1].lockReason.value_or("-"), "Barred.");
    EXPECT_EQ(hall->choices[2].lockReason.value_or("-"), "Mine.");
    EXPECT_EQ(hall->descriptionSegments[0].condition, "always");

    ASSERT_EQ(s.milestones.size(), 1u);
    const MilestoneMetadata* m = s.milestones.find("m");
    ASSERT_NE(m, nullptr);
    // A milestone without a title takes its key as the title.
    EXPECT_EQ(m->title, "m");
}

TEST(StoryCampaignReading, MissingKeysGiveEmptyChapterAndRollDefaults) {
    const StoryCampaign empty = StoryCampaign::fromJson(test::parse("{}"));
    EXPECT_EQ(empty.title, "");
    EXPECT_TRUE(empty.nodes.isEmpty());

    const StoryCampaign s = StoryCampaign::fromJson(test::parse(R"({"nodes":{"a":{"choices":[
        {"type":"roll","roll_details":{},"actions":[{}]}]}}})"));
    const Choice& c = s.nodes.find("a")->choices[0];
    // An empty roll_details object is enough to create the details, which then fill in dexterity
    // and 10.
    ASSERT_TRUE(c.rollDetails.has_value());
    EXPECT_EQ(c.rollDetails->attribute, "dexterity");
    EXPECT_EQ(c.rollDetails->dc, 10);
    EXPECT_FALSE(c.rollDetails->skill.has_value());
    EXPECT_EQ(c.actions[0].type, "NONE");
    EXPECT_TRUE(c.actions[0].value.is_null());
}

TEST(StoryCampaignReading, NodesKeepFileOrderAndActionValuesStayAsDecoded) {
    const StoryCampaign s = StoryCampaign::fromJson(test::parse(R"({"nodes":{
        "z":{}, "a":{}, "m":{"choices":[{"actions":[{"type":"ADD_WEALTH","value":2.5},{"value":"12"},{"value":true}]}]}}})"));
    std::vector<QString> keys = s.nodes.keys();
    // The order of the file, not the alphabetical a, m, z.
    EXPECT_EQ(keys, (std::vector<QString>{"z", "a", "m"}));
    const auto& actions = s.nodes.find("m")->choices[0].actions;
    // A fraction is accepted here, unlike for dc, because an action's value is kept in its decoded
    // type and not converted on reading.
    EXPECT_TRUE(actions[0].value.is_number_float());
    EXPECT_TRUE(actions[1].value.is_string());
    EXPECT_TRUE(actions[2].value.is_boolean());
}

// The order is the location asset, the name asset, the title, then the id; an empty text counts as
// missing. An id has its underscores turned into spaces and each word's first letter raised:
// dark_cellar gives "Dark Cellar". Nothing is trimmed, so a__b_ keeps two inner spaces and one at
// the end.
TEST(StoryNodeRoomName, FirstRuleThatAppliesWins) {
    struct Case {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"id":"x","title":"T","assets":{"location":"Vault","name":"N"}})", "Vault"},
        {R"({"id":"x","title":"T","assets":{"location":"","name":"Great Hall"}})", "Great Hall"},
        {R"({"id":"x","title":"T","assets":{"name":""}})", "T"},
        {R"({"id":"dark_cellar","title":""})", "Dark Cellar"},
        {R"({"id":"vault_B2"})", "Vault B2"},
        {R"({"id":"a__b_"})", "A  B "},
        {R"({})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(StoryNode::fromJson(test::parse(c.json)).roomName(), QString::fromUtf8(c.expected));
    }
}

TEST(MilestoneAndNpcOutput, KeyOrderAndOptionalKeys) {
    const MilestoneMetadata bare = MilestoneMetadata::fromJson("found_map", test::parse("{}"));
    // Keys without a value, discovered_node and discovered_flag, are left out, while the two
    // booleans are written even when false.
    EXPECT_EQ(json::dump(bare.toJson()),
              R"({"title":"found_map","description":"","is_required":false,"is_secret":false})");
    // The input lists its keys in another order, which shows that the output order is fixed and
    // not taken from the source.
    const MilestoneMetadata full = MilestoneMetadata::fromJson(
        "k", test::parse(R"({"discovered_flag":"f","discovered_node":"n","is_secret":true,"title":"T"})"));
    EXPECT_EQ(json::dump(full.toJson()),
              R"({"title":"T","description":"","is_required":false,"is_secret":true,"discovered_node":"n","discovered_flag":"f"})");

    const NpcRecord npc = NpcRecord::fromJson("warden", test::parse(R"({"asset":"w.jpg"})"));
    EXPECT_EQ(json::dump(npc.toJson()),
              R"({"name":"warden","title":"","appearance":"","disposition":"neutral","location_room_id":"","asset":"w.jpg"})");
}

} // namespace
