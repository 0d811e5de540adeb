/*
 * Feeds JSON text to json::parse, and in one case to StoryCampaign::fromText, and checks both the
 * values read and the wording of the errors. Helpers build the deep or wide inputs, and parseError
 * turns a thrown FormatError into a string, so refusals can be compared as plain text. The
 * remaining tests cover key order, lookups in a Json object that grows and shrinks, and how parse
 * time grows with the number of keys.
 */
#include "core/json/json_reader.h"
#include "core/models/story_models.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace talevar;

namespace {

// Wraps inner in depth copies of open and close: nested("{\"a\":", "}", 2) gives {"a":{"a":1}}.
// The default inner is a number, so a walk down the levels ends at a value that is no container.
QByteArray nested(const char* open, const char* close, int depth, const QByteArray& inner = "1") {
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// Gives a fixed marker when the text parses, so a missing refusal shows up as a failed comparison.
// An exception other than FormatError passes through and fails the test.
QString parseError(const QByteArray& text) {
    try {
        json::parse(text);
    } catch (const FormatError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

TEST(JsonParse, NestingUpToTheLimitParses) {
    const Json list = json::parse(nested("[", "]", 64));
    const Json* v = &list;
    int depth = 0;
    while (v->is_array()) {
        v = &(*v)[0];
        ++depth;
    }
    EXPECT_EQ(depth, 64);
    EXPECT_NO_THROW(json::parse(nested("{\"a\":", "}", 64)));
}

// A value nested 100 000 deep used to parse, and copying or dumping it then overflowed the
// stack. It is refused while parsing, with the path where the limit was passed.
TEST(JsonParse, DeeperNestingIsRefusedWithThePath) {
    struct Case {
        QByteArray text;
        QString expected;
    };
    QString lists;
    for (int i = 0; i < 64; ++i)
        lists += QStringLiteral("[0]");
    // Starts with a bare "a" and adds 63 times ".a", because the first key in a path has no dot.
    // Both paths thus have 64 steps and name the 65th container, the first one past the limit.
    QString members = QStringLiteral("a");
    for (int i = 1; i < 64; ++i)
        members += QStringLiteral(".a");
    // In the third case the outer list is itself a level, so the limit falls one step earlier
    // inside the nested part: "[2]" followed by 63 times "[0]", which is lists without its last
    // three characters.
    const Case cases[] = {
        {nested("[", "]", 100'000), lists + QStringLiteral(": nested deeper than 64 levels")},
        {nested("{\"a\":", "}", 100'000), members + QStringLiteral(": nested deeper than 64 levels")},
        {"[1,2," + nested("[", "]", 65) + "]",
         QStringLiteral("[2]") + lists.left(lists.size() - 3) + QStringLiteral(": nested deeper than 64 levels")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        EXPECT_EQ(parseError(c.text), c.expected);
    }
}

TEST(JsonParse, DeepActionValueInAChapterFailsTheChapterWithItsPath) {
    // The value sits inside seven containers of the chapter, and these count towards the same 64
    // levels. Checking the start and the end of the message avoids spelling out the long run of
    // ".x" between them.
    const QByteArray story = R"({"nodes":{"hall":{"choices":[{"actions":[{"type":"SET_FLAG","value":)" +
                             nested("{\"x\":", "}", 5'000) + "}]}]}}}";
    try {
        StoryCampaign::fromText(story);
        FAIL() << "expected a FormatError";
    } catch (const FormatError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("nodes.hall.choices[0].actions[0].value.x.x")))
            << e.message().left(120).toStdString();
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(": nested deeper than 64 levels")));
    }
}

TEST(JsonParse, NumbersOutOfRangeAreFormatErrors) {
    // The exponents lie beyond the largest double, about 1.8e308. The cases put such a number in
    // an object, in a list and at the top level.
    for (const char* text : {R"({"dc": 1e400})", "[-1e400]", "1E999999"}) {
        SCOPED_TRACE(text);
        const QString error = parseError(text);
        EXPECT_TRUE(error.startsWith(QStringLiteral("invalid JSON: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("number overflow"))) << error.toStdString();
    }
    // Large integers that fit still read as numbers.
    EXPECT_EQ(json::parse("18446744073709551615").get<std::uint64_t>(), 18446744073709551615u);
}

TEST(JsonParse, ObjectsKeepFileOrderAndARepeatedKeyTakesTheLaterValueInItsFirstPlace) {
    // Keys run from k39 down to k0 with values 0 to 39, so neither sorting by name nor by number
    // would give this order. k20 is written at i = 19 and must read back as 19.
    QByteArray text = "{";
    for (int i = 0; i < 40; ++i)
        text += "\"k" + QByteArray::number(39 - i) + "\":" + QByteArray::number(i) + ",";
    text += "\"k39\":\"again\",\"k0\":null}";
    const Json j = json::parse(text);
    ASSERT_EQ(j.size(), 40u);
    EXPECT_EQ(j.begin().key(), "k39");
    EXPECT_EQ(j["k39"], "again");
    EXPECT_TRUE(j["k0"].is_null());
    EXPECT_EQ(j["k20"], 19);
    EXPECT_EQ(json::dump(json::parse(R"({"b":1,"a":[true,{"z":null,"y":2.5}]})")),
              QByteArray(R"({"b":1,"a":[true,{"z":null,"y":2.5}]})"));
}

TEST(JsonObjectMap, LookupsStayRightAcrossGrowthAndRemoval) {
    Json j = Json::object();
    for (int i = 0; i < 1000; ++i)
        j["key" + std::to_string(i)] = i;
    // Removes 0, 3, ... 999, which is 334 of the 1000 keys and includes the first and the last.
    // The entries behind each gap must still be found under their own keys.
    for (int i = 0; i < 1000; i += 3)
        j.erase("key" + std::to_string(i));
    for (int i = 0; i < 1000; ++i) {
        const auto it = j.find("key" + std::to_string(i));
        if (i % 3 == 0)
            EXPECT_EQ(it, j.end()) << i;
        else
            ASSERT_NE(it, j.end()) << i;
    }
    EXPECT_EQ(j["key998"], 998);
    EXPECT_EQ(j.begin().key(), "key1");
    const Json copy = j;
    EXPECT_EQ(copy, j);
    EXPECT_EQ(copy.at("key500"), 500);
    // Erasing at the front shifts what begin() refers to each time. The last three keys not
    // divisible by 3 are 995, 997 and 998, so key995 ends up first.
    while (j.size() > 3)
        j.erase(j.begin());
    EXPECT_EQ(j.begin().key(), "key995");
    EXPECT_TRUE(j.contains("key998"));
}

QByteArray objectOfKeys(int count) {
    QByteArray text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\"node_" : "\"node_") + QByteArray::number(i) + "\":{\"id\":\"n\"}";
    return text + "}";
}

// Each key used to be searched among all the keys before it: 80 000 keys took 8 s. Linear
// parsing takes about eight times as long for eight times the keys; quadratic took 64 times.
TEST(JsonParse, ObjectsWithManyKeysParseInLinearTime) {
    const QByteArray small = objectOfKeys(10'000);
    const QByteArray large = objectOfKeys(80'000);
    const double tSmall = test::leastCpuSeconds([&] { EXPECT_EQ(json::parse(small).size(), 10'000u); });
    const double tLarge = test::leastCpuSeconds([&] { EXPECT_EQ(json::parse(large).size(), 80'000u); });
    // Comparing a ratio leaves out the speed of the machine. 24 is three times the linear 8 and
    // well under the quadratic 64, which leaves room for noise on both sides.
    EXPECT_LT(tLarge / tSmall, 24.0) << tSmall << " s for 10 000 keys, " << tLarge << " s for 80 000";
}

} // namespace
