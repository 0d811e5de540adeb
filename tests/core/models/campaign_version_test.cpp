/*
 * Checks how campaign versions are compared, how an update is recognised, how a version is
 * labelled, and how the optional version key passes through CampaignManifest. The comparison and
 * update rules run from tables, one trace per row, so a failure names the pair at fault. The
 * manifest part reads JSON and dumps it again to show when the key appears.
 */
#include "core/models/campaign_models.h"
#include "core/models/campaign_version.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

TEST(CampaignVersion, ComparesDottedNumbersAsNumbersAndTheRestAsText) {
    struct Case {
        const char* a;
        const char* b;
        int expected; // the sign of a against b
    };
    // Dotted numbers compare part by part, with missing parts as zero: 1.10.0 beats 1.9.2 at 10
    // against 9, and 1.2 equals 1.2.0. As text the first differing character decides, so 1.10a is
    // below 1.9a because '1' sorts before '9'.
    const Case cases[] = {
        {"1.10.0", "1.9.2", 1},
        {"1.2", "1.2.0", 0},
        {"1.2.0.0", "1.2", 0},
        {"2", "10", -1},
        {"1.02", "1.2", 0},
        {"0.9", "0.10", -1},
        {"1.2.1", "1.2", 1},
        {"12345678901234567890.1", "12345678901234567890.0", 1}, // beyond any integer type
        {"99999999999999999999", "100000000000000000000", -1},
        {" 1.3 ", "1.3", 0},
        // As text whenever either side is not a dotted number.
        {"1.2.0-beta", "1.2.0", 1},
        {"1.10a", "1.9a", -1},
        {"beta", "alpha", 1},
        {"Beta", "beta", -1},
        {"1..2", "1.2", -1},
        {"1.", "1", 1},
        {"", "1", -1},
    };
    for (const Case& c : cases) {
        // The std::string is needed because two C string pointers cannot be joined with +.
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const std::strong_ordering order = compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ(order, c.expected > 0 ? std::strong_ordering::greater
                         : c.expected < 0 ? std::strong_ordering::less
                                          : std::strong_ordering::equal);
        // The same pair the other way round gives the opposite answer.
        EXPECT_EQ(0 <=> order, compareVersions(QString::fromUtf8(c.b), QString::fromUtf8(c.a)));
    }
}

TEST(CampaignVersion, AnUpdateNeedsBothVersionsAndANewerOffer) {
    using V = std::optional<QString>;
    struct Case {
        V offered;
        V installed;
        bool newer;
    };
    // A blank installed version counts as none. Compared as text, "2.0" would sort above it and
    // wrongly offer an update.
    const Case cases[] = {
        {QStringLiteral("1.10.0"), QStringLiteral("1.9.2"), true},
        {QStringLiteral("1.2"), QStringLiteral("1.2.0"), false},
        {QStringLiteral("1.0"), QStringLiteral("1.1"), false},
        {QStringLiteral("2.0"), std::nullopt, false},
        {std::nullopt, QStringLiteral("1.0"), false},
        {std::nullopt, std::nullopt, false},
        {QStringLiteral("2.0"), QStringLiteral("  "), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.value_or(QStringLiteral("none")).toStdString() + " over " +
                     c.installed.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(isNewerVersion(c.offered, c.installed), c.newer);
    }
}

TEST(CampaignVersion, LabelsAndTheManifestKey) {
    EXPECT_EQ(versionLabel(QStringLiteral("1.2.0")), QStringLiteral("v1.2.0"));
    // The v prefix goes only before a dotted number; other text is shown unchanged.
    EXPECT_EQ(versionLabel(QStringLiteral("beta 3")), QStringLiteral("beta 3"));
    EXPECT_EQ(versionLabel(std::nullopt), QString());

    const CampaignManifest with = CampaignManifest::fromJson(parse(R"({"version":"1.2.0"})"), QStringLiteral("/c"), false);
    EXPECT_EQ(with.version, QStringLiteral("1.2.0"));
    EXPECT_EQ(json::dump(with.toJson()).count("\"version\":\"1.2.0\""), 1);
    // A null version reads as absent, and the key is then left out rather than written back as
    // null.
    const CampaignManifest without = CampaignManifest::fromJson(parse(R"({"version":null})"), QStringLiteral("/c"), false);
    EXPECT_FALSE(without.version.has_value());
    EXPECT_FALSE(json::dump(without.toJson()).contains("version"));
    try {
        // A JSON number cannot carry a version, since 1.10 and 1.1 would be the same value. It is
        // refused instead of being turned into text.
        CampaignManifest::fromJson(parse(R"({"version":1.2})"), QStringLiteral("/c"), false);
        ADD_FAILURE() << "a version that is not text was read";
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("version: expected text, found 1.2"));
    }
}

} // namespace
} // namespace talevar::test
