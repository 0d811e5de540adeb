/*
 * Checks how Protagonist and the records inside it (skills, attributes, campaign progress,
 * inventory items) are read from JSON, given defaults, queried, copied and written back. Missing
 * or null members take defaults, while a wrong type usually rejects the record with a FormatError
 * that names the full path to the member. Output is compared as text, often byte for byte, so key
 * order and the omission of unset optional keys are fixed here. Several tests read a record, dump
 * it and compare it with the input, which makes reader and writer depend on each other: a key
 * changed in one must change in the other. Each test builds its own values, so order does not
 * matter.
 */
#include "core/models/character_models.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace talevar;

namespace {

TEST(ProtagonistReading, EmptyObjectGivesDocumentedDefaults) {
    const Protagonist p = Protagonist::fromJson(test::parse("{}"));
    EXPECT_EQ(p.name, "Adventurer");
    EXPECT_EQ(p.characterClass, "Hero");
    EXPECT_EQ(p.gender, "Unknown");
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.baseArmorClass, 10);
    EXPECT_EQ(p.health, (Health{10, 10}));
    EXPECT_EQ(p.energy, (EnergyMeter{0, 0}));
    EXPECT_EQ(p.attributes, Attributes{});
    EXPECT_EQ(p.skills, Skills{});
    EXPECT_EQ(p.portraitAsset, "character.jpg");
    EXPECT_TRUE(p.campaignProgress.isEmpty());
    // null behaves like missing
    EXPECT_EQ(Protagonist::fromJson(test::parse(R"({"level":null,"health":null})")).level, 1);
}

TEST(ProtagonistReading, WrongTypesMakeTheRecordUnreadable) {
    // Whole numbers are judged by how they are written, not by value: 3.0 and 1e2 are refused
    // although neither has a fraction. 99999999999 is whole but exceeds the 32-bit maximum of
    // 2147483647, so it gets the separate "in range" message. Errors deep inside campaign_progress
    // still reject the whole protagonist.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"level":"3"})", "level: expected a whole number, found the text \"3\""},
        {R"({"level":3.0})", "level: expected a whole number, found 3.0"},
        {R"({"level":1e2})", "level: expected a whole number, found 100.0"},
        {R"({"health":{"current":2.5}})", "health.current: expected a whole number, found 2.5"},
        {R"({"attributes":[]})", "attributes: expected an object, found a list"},
        {R"({"name":5})", "name: expected text, found 5"},
        {R"({"campaign_progress":{"crypt":[]}})", "campaign_progress.crypt: expected an object, found a list"},
        {R"({"campaign_progress":{"crypt":{"inventory":[{"qty":"2"}]}}})",
         "campaign_progress.crypt.inventory[0].qty: expected a whole number, found the text \"2\""},
        {R"({"level":99999999999})", "level: expected a whole number in range, found 99999999999"},
        {R"({"campaign_progress":{"crypt":{"chapter_start":[]}}})",
         "campaign_progress.crypt.chapter_start: expected an object, found a list"},
        {R"({"campaign_progress":{"crypt":{"chapter_start":{"current_energy":1.5}}}})",
         "campaign_progress.crypt.chapter_start.current_energy: expected a whole number, found 1.5"},
        {R"({"campaign_progress":{"crypt":{"chapter_start":{"inventory":[{"id":3}]}}}})",
         "campaign_progress.crypt.chapter_start.inventory[0].id: expected text, found 3"},
        {R"({"id":7})", "id: expected text, found 7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // The result is dropped on purpose; only the exception matters here.
            Protagonist::fromJson(test::parse(c.json));
            ADD_FAILURE() << "expected a FormatError";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(Skills, OtherSkillsBonusesAndDisplayMap) {
    // Keys match the named skills by exact case, so "stealth" fills the field while "Stealth"
    // lands among the others. Text ("lore") and fractions ("weird") are skipped without an error,
    // unlike a wrong type elsewhere in the protagonist.
    const Skills s = Skills::fromJson(
        test::parse(R"({"stealth":2,"arcana":3,"lore":"much","Animal_handling":1,"Stealth":4,"weird":1.5})"));
    EXPECT_EQ(s.stealth, 2);
    // The other skills keep the order of the JSON, and their keys keep their original spelling.
    EXPECT_EQ(s.otherSkills.keys(), (std::vector<QString>{"arcana", "Animal_handling", "Stealth"}));
    // A named skill is found in any case and wins over the other skill spelled "Stealth", which
    // holds 4. Other skills need the exact case, so "Arcana" finds nothing and gives 0.
    EXPECT_EQ(s.getBonus("STEALTH"), 2);
    EXPECT_EQ(s.getBonus("arcana"), 3);
    EXPECT_EQ(s.getBonus("Arcana"), 0);
    const auto map = s.toMap();
    // Stealth (named, 2) comes first; the other "Stealth" label replaces it in place.
    std::vector<std::pair<QString, int>> entries(map.begin(), map.end());
    // Labels are built from the keys, so Animal_handling becomes "Animal Handling". Named skills
    // with a bonus of 0 do not appear in the map.
    EXPECT_EQ(entries, (std::vector<std::pair<QString, int>>{{"Stealth", 4}, {"Arcana", 3}, {"Animal Handling", 1}}));
    // Unlike the map, the JSON keeps named skills that are 0, and both stealth spellings survive
    // because their keys differ.
    EXPECT_EQ(json::dump(s.toJson()),
              R"({"sleight_of_hand":0,"stealth":2,"perception":0,"athletics":0,"arcana":3,"Animal_handling":1,"Stealth":4})");
}

TEST(Attributes, ModifiersFloorTowardsNegativeInfinityAndAcceptAliases) {
    Attributes a;
    // The modifier is (score - 10) / 2 rounded down. Score 7 gives -1.5 and so -2; plain integer
    // division in C++ would cut it to -1. Odd scores below 10 are the rows that catch this.
    const struct {
        int score;
        int modifier;
    } table[] = {{1, -5}, {7, -2}, {8, -1}, {9, -1}, {10, 0}, {11, 0}, {12, 1}, {13, 1}, {20, 5}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.score);
        a.dexterity = row.score;
        EXPECT_EQ(a.getModifier("Dex"), row.modifier);
        EXPECT_EQ(a.getModifier("DEXTERITY"), row.modifier);
    }
    a.strength = 18;
    EXPECT_EQ(a.getModifier("str"), 4);
    // An unknown attribute name gives 0 rather than an error.
    EXPECT_EQ(a.getModifier("luck"), 0);
    const auto map = a.toMap();
    EXPECT_EQ(map.keys(), (std::vector<QString>{"STR", "DEX", "CON", "INT", "WIS", "CHA"}));
}

TEST(ProgressRecord, CompletionFallbackFlagsAndOutput) {
    // Without is_completed, the escaped_vault flag decides, and only JSON true counts, not the
    // text "true". An explicit is_completed wins, so false stays false even when the flag is set.
    const struct {
        const char* json;
        bool completed;
    } table[] = {
        {R"({"flags":{"escaped_vault":true}})", true},
        {R"({"flags":{"escaped_vault":"true"}})", false},
        {R"({"flags":{"escaped_vault":true},"is_completed":false})", false},
        {R"({"is_completed":true})", true},
        {R"({})", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(CampaignProgressRecord::fromJson(test::parse(row.json)).isCompleted, row.completed);
    }
    const auto r = CampaignProgressRecord::fromJson(
        test::parse(R"({"flags":{"escaped_vault":"true","lit":true,"n":1},"visited_node_ids":["a",3]})"));
    // The fallback passed here is true, so a false result proves the flag is stored as false and
    // not merely missing.
    EXPECT_FALSE(r.flags.value("escaped_vault", true));
    EXPECT_TRUE(r.flags.value("lit"));
    EXPECT_FALSE(r.flags.value("n", true));
    // Node ids are taken in text form, so the number 3 becomes "3" instead of an error.
    EXPECT_EQ(r.visitedNodeIds, QStringList({"a", "3"}));
    // The flags that were not JSON true are written as false, so the original "true" and 1 are not
    // kept. There is no last_played key because none was read.
    EXPECT_EQ(json::dump(r.toJson()),
              R"({"current_chapter":"","current_node_id":"","visited_node_ids":["a","3"],"wealth":0,"current_hp":0,)"
              R"("moves":0,"score":0,"inventory":[],"flags":{"escaped_vault":false,"lit":true,"n":false},"is_completed":false})");
}

TEST(ProgressRecord, ChapterStartIsOptionalAndRoundTripsExactly) {
    for (const char* absent : {R"({})", R"({"chapter_start":null})"}) {
        SCOPED_TRACE(absent);
        const auto r = CampaignProgressRecord::fromJson(test::parse(absent));
        EXPECT_FALSE(r.chapterStart.has_value());
        EXPECT_FALSE(json::dump(r.toJson()).contains("chapter_start"));
    }
    // Written last, after last_played, in the order of the record's own keys.
    const QByteArray written =
        R"({"current_chapter":"chapter_02","current_node_id":"ford","visited_node_ids":["ford"],"wealth":19,)"
        R"("current_hp":9,"moves":2,"score":100,"inventory":[],"flags":{"lamp_lit":true},"is_completed":false,)"
        R"("last_played":"2026-03-04T05:06:07.089","chapter_start":{"wealth":19,"current_hp":9,"current_energy":3,)"
        R"("inventory":[{"id":"rope","name":"Rope","qty":2,"description":"Hemp.","asset":"rope.png"}],)"
        R"("flags":{"lamp_lit":true,"soaked":false}}})";
    // The input is already a QByteArray, so it goes to json::parse directly; the same bytes serve
    // as the expected output below.
    const auto r = CampaignProgressRecord::fromJson(json::parse(written));
    ASSERT_TRUE(r.chapterStart.has_value());
    EXPECT_EQ(r.chapterStart->wealth, 19);
    EXPECT_EQ(r.chapterStart->currentHp, 9);
    EXPECT_EQ(r.chapterStart->currentEnergy, 3);
    // An assertion, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(r.chapterStart->inventory.size(), 1);
    EXPECT_EQ(r.chapterStart->inventory[0].qty, 2);
    EXPECT_EQ(r.chapterStart->flags.keys(), (std::vector<QString>{"lamp_lit", "soaked"}));
    // An exact match means that a changed key order, number format or default in either direction
    // fails here.
    EXPECT_EQ(json::dump(r.toJson()), written);

    // Missing members take the record's defaults; a flag is set only by JSON true.
    const auto sparse =
        CampaignProgressRecord::fromJson(test::parse(R"({"chapter_start":{"flags":{"a":"yes","b":true}}})"));
    ASSERT_TRUE(sparse.chapterStart.has_value());
    EXPECT_EQ(json::dump(sparse.chapterStart->toJson()),
              R"({"wealth":0,"current_hp":0,"current_energy":0,"inventory":[],"flags":{"a":false,"b":true}})");
}

TEST(ProgressRecord, DicePositionIsOptionalAndKeepsAll64BitsOfTheSeed) {
    // Absent: records written before the dice were kept; run_draws alone names no position.
    for (const char* absent : {R"({})", R"({"run_seed":null})", R"({"run_draws":4})"}) {
        SCOPED_TRACE(absent);
        const auto r = CampaignProgressRecord::fromJson(test::parse(absent));
        EXPECT_FALSE(r.dice.has_value());
        // The prefix run_ covers both keys, so a run_draws read without a seed is also not written
        // back.
        EXPECT_FALSE(json::dump(r.toJson()).contains("run_"));
    }
    // Written last, the seed as text: 18446744073709551557 is not a double.
    const QByteArray written =
        R"({"current_chapter":"c","current_node_id":"a","visited_node_ids":["a"],"wealth":0,"current_hp":3,)"
        R"("moves":0,"score":0,"inventory":[],"flags":{},"is_completed":false,"last_played":"2026-03-04T05:06:07.089",)"
        R"("chapter_start":{"wealth":0,"current_hp":3,"current_energy":0,"inventory":[],"flags":{}},)"
        R"("run_seed":"18446744073709551557","run_draws":12})";
    const auto r = CampaignProgressRecord::fromJson(json::parse(written));
    ASSERT_TRUE(r.dice.has_value());
    // This seed is above the signed 64-bit maximum, so it must be held unsigned.
    EXPECT_EQ(r.dice->seed, 18446744073709551557ULL);
    EXPECT_EQ(r.dice->draws, 12u);
    EXPECT_EQ(json::dump(r.toJson()), written);
    // A seed of 0 is a real position, distinct from having no dice, and missing draws count from
    // 0.
    const auto noDraws = CampaignProgressRecord::fromJson(test::parse(R"({"run_seed":"0"})"));
    ASSERT_TRUE(noDraws.dice.has_value());
    EXPECT_EQ(*noDraws.dice, (DicePosition{0, 0}));

    // The seed must be text made of digits alone: a space, a sign, an exponent or an empty string
    // is refused. 18446744073709551616 is one more than 64 bits can hold. The draws are the
    // reverse, a JSON whole number that may be neither negative nor text.
    const struct {
        const char* json;
        const char* message;
    } wrong[] = {
        {R"({"run_seed":7})", "run_seed: expected a whole number from 0 to 18446744073709551615 written as text, found 7"},
        {R"({"run_seed":""})", "run_seed: expected a whole number"},
        {R"({"run_seed":" 7"})", "run_seed: expected a whole number"},
        {R"({"run_seed":"+7"})", "run_seed: expected a whole number"},
        {R"({"run_seed":"-1"})", "run_seed: expected a whole number"},
        {R"({"run_seed":"7e3"})", "run_seed: expected a whole number"},
        {R"({"run_seed":"18446744073709551616"})", "run_seed: expected a whole number"},
        {R"({"run_seed":"1","run_draws":-1})", "run_draws: expected a whole number from 0, found -1"},
        {R"({"run_seed":"1","run_draws":2.0})", "run_draws: expected a whole number"},
        {R"({"run_seed":"1","run_draws":"2"})", "run_draws: expected a whole number"},
    };
    for (const auto& row : wrong) {
        SCOPED_TRACE(row.json);
        try {
            CampaignProgressRecord::fromJson(test::parse(row.json));
            ADD_FAILURE() << "read without an error";
        } catch (const FormatError& e) {
            // Most rows give only the start of the message, so the comparison is by prefix, and
            // the full text is printed on failure.
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(row.message))) << e.what();
        }
    }
}

TEST(InventoryItem, NameDerivationDefaultsAndFiveKeyOutput) {
    // An empty name and the placeholder "Unknown Item" both count as no name. The name is then
    // built from the id, silver_dagger to "Silver Dagger", or is "Quest Item" when there is no id
    // either. A real name is kept whatever the id says.
    const struct {
        const char* json;
        const char* name;
    } table[] = {
        {R"({"id":"silver_dagger"})", "Silver Dagger"},
        {R"({"id":"rusty_key","name":""})", "Rusty Key"},
        {R"({"id":"rusty_key","name":"Unknown Item"})", "Rusty Key"},
        {R"({"name":"Unknown Item"})", "Quest Item"},
        {R"({"id":"x","name":"Lantern"})", "Lantern"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(InventoryItem::fromJson(test::parse(row.json)).name, QString::fromUtf8(row.name));
    }
    const InventoryItem item =
        InventoryItem::fromJson(test::parse(R"({"id":"silver_dagger","weight":2,"value":7,"category":"weapon"})"));
    EXPECT_EQ(item.qty, 1);
    EXPECT_DOUBLE_EQ(item.weight, 2.0);
    // Weight, value and category are read but not written, so the output has just these five keys.
    EXPECT_EQ(json::dump(item.toJson()),
              R"({"id":"silver_dagger","name":"Silver Dagger","qty":1,"description":"","asset":""})");
    // Reading the output again therefore loses the weight of 2, the value of 7 and the weapon
    // category, and the defaults take their place.
    const InventoryItem back = InventoryItem::fromJson(item.toJson());
    EXPECT_EQ(back.category, "quest");
    EXPECT_DOUBLE_EQ(back.weight, 1.0);
    EXPECT_EQ(back.value, 0);
}

TEST(ProtagonistOutput, KeyOrderRoundTripAndOptionalLastPlayed) {
    // The input order is deliberately unlike the output: fixed keys follow the record's own order,
    // while campaigns stay in the order read, "b" before "a".
    const Json in = test::parse(R"({"campaign_progress":{"b":{"last_played":"2026-01-01T10:00:00.000"},"a":{}},
        "portrait_asset":"p.jpg","name":"Kael","skills":{"zz":1}})");
    const Protagonist p = Protagonist::fromJson(in);
    const QByteArray out = json::dump(p.toJson());
    EXPECT_TRUE(out.startsWith(R"({"name":"Kael","class":"Hero","gender":"Unknown","level":1,"base_armor_class":10,)"
                               R"("health":{"current":10,"max":10},"energy":{"current":0,"max":0},)"
                               R"("attributes":{"strength":10,"dexterity":10,"constitution":10,"intelligence":10,"wisdom":10,"charisma":10},)"
                               R"("skills":{"sleight_of_hand":0,"stealth":0,"perception":0,"athletics":0,"zz":1},"portrait_asset":"p.jpg",)"
                               R"("campaign_progress":{"b":)"))
        << out.constData();
    EXPECT_TRUE(out.contains(R"("is_completed":false,"last_played":"2026-01-01T10:00:00.000"},"a":)"));
    // Campaign "a" is written last, so the text from its key to the end holds no other campaign,
    // and the last_played of "b" cannot disturb the check.
    EXPECT_FALSE(out.mid(out.indexOf(R"("a":)")).contains("last_played"));
    EXPECT_EQ(Protagonist::fromJson(p.toJson()), p);
}

TEST(ProtagonistOutput, IdIsReadAndWrittenLastOnlyWhenSet) {
    // A missing, null or empty id all read as empty, and none of them is written. The expected
    // endings include the closing brace, which proves that nothing follows campaign_progress in
    // those rows and that a set id is the last key.
    const struct {
        const char* json;
        const char* id;
        const char* written; // the end of the written record
    } cases[] = {
        {R"({"name":"Kael"})", "", R"("campaign_progress":{}})"},
        {R"({"name":"Kael","id":null})", "", R"("campaign_progress":{}})"},
        {R"({"name":"Kael","id":""})", "", R"("campaign_progress":{}})"},
        {R"({"id":"3f2b9c1e-0d4a-4c1b-9a51-7d2e8f6a0b13","name":"Kael"})", "3f2b9c1e-0d4a-4c1b-9a51-7d2e8f6a0b13",
         R"("campaign_progress":{},"id":"3f2b9c1e-0d4a-4c1b-9a51-7d2e8f6a0b13"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Protagonist p = Protagonist::fromJson(test::parse(c.json));
        EXPECT_EQ(p.id, QString::fromUtf8(c.id));
        const QByteArray out = json::dump(p.toJson());
        // The name comes first even in the row whose input starts with the id.
        EXPECT_TRUE(out.startsWith(R"({"name":"Kael",)")) << out.constData();
        EXPECT_TRUE(out.endsWith(c.written)) << out.constData();
        EXPECT_EQ(Protagonist::fromJson(p.toJson()), p);
        // copyWith keeps the identity.
        EXPECT_EQ(p.copyWith(Health{1, 2}).id, p.id);
    }
}

TEST(ProtagonistReading, StoredFormAcceptsWrappedPlayerState) {
    // A stored record may wrap the protagonist in a larger object; the inner object is read and
    // its sibling wealth is ignored.
    EXPECT_EQ(Protagonist::fromStoredJson(test::parse(R"({"protagonist":{"name":"Wren"},"wealth":5})")).name, "Wren");
    // A null wrapper counts as no wrapper, so the outer object itself is read as the protagonist.
    EXPECT_EQ(Protagonist::fromStoredJson(test::parse(R"({"protagonist":null,"name":"Bare"})")).name, "Bare");
}

TEST(ProtagonistCopy, CopyWithReplacesOnlyNamedFields) {
    Protagonist p;
    p.name = "Ila";
    p.level = 4;
    // The arguments are positional, and std::nullopt in second place skips that field to reach the
    // portrait.
    const Protagonist q = p.copyWith(Health{3, 12}, std::nullopt, QStringLiteral("x.jpg"));
    EXPECT_EQ(q.name, "Ila");
    EXPECT_EQ(q.level, 4);
    EXPECT_EQ(q.health, (Health{3, 12}));
    EXPECT_EQ(q.portraitAsset, "x.jpg");
    // The source object keeps its default health, so copyWith works on a copy.
    EXPECT_EQ(p.health, (Health{10, 10}));
    // Health has the same kind of copy: current becomes 4 and the maximum stays 10.
    EXPECT_EQ(p.health.copyWith(4), (Health{4, 10}));
}

TEST(ProtagonistPortrait, EffectivePortraitPathRules) {
    // A bare file name gets the assets/characters/ folder, and an empty one also gets the default
    // picture. Any reference with a forward slash is kept as written. A backslash alone does not
    // count as a folder, so back\slash.jpg is prefixed, while C:\Users\p.jpg is kept because of
    // its drive letter.
    const struct {
        const char* portrait;
        const char* expected;
    } table[] = {
        {"", "assets/characters/character.jpg"},
        {"kael.jpg", "assets/characters/kael.jpg"},
        {"assets/x/p.jpg", "assets/x/p.jpg"},
        {"https://host/p.jpg", "https://host/p.jpg"},
        {"/home/u/p.jpg", "/home/u/p.jpg"},
        {"C:\\Users\\p.jpg", "C:\\Users\\p.jpg"},
        {"C:/Users/p.jpg", "C:/Users/p.jpg"},
        {"portraits/p.jpg", "portraits/p.jpg"},
        {"back\\slash.jpg", "assets/characters/back\\slash.jpg"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.portrait);
        Protagonist p;
        p.portraitAsset = QString::fromUtf8(row.portrait);
        EXPECT_EQ(p.effectivePortraitPath(), QString::fromUtf8(row.expected));
    }
}

} // namespace
