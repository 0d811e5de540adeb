/*
 * Checks which server address and label ApiConfig gives, and how it turns an asset reference into
 * a full address. The choice between development and production is a static switch shared by the
 * whole process, so a test that turns it on turns it off again before it ends. Scope objects, kept
 * alive for the length of a test, set the replacement addresses that the expectations are built
 * on.
 */
#include "core/services/api_config.h"

#include "support/store_support.h"

#include <QSysInfo>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

TEST(ApiConfigTest, StartsOnTheDevelopmentServerOfThisMachine) {
    const StoreUrlScope noStoreUrl{QString()};
    EXPECT_FALSE(ApiConfig::useProductionServer());
    EXPECT_EQ(ApiConfig::baseUrl(), QStringLiteral("http://localhost:8005"));
    // The label names this machine by its host name, while the address itself says localhost; both
    // carry the same port.
    EXPECT_EQ(ApiConfig::serverLabel(), QSysInfo::machineHostName() + QStringLiteral(":8005"));
    EXPECT_EQ(ApiConfig::productionBaseUrl(), QStringLiteral("https://store.talevar.app"));
    EXPECT_EQ(ApiConfig::productionLabel(), QStringLiteral("store.talevar.app"));
}

TEST(ApiConfigTest, TheSwitchSelectsTheProductionServerUntilFlippedBack) {
    const StoreUrlScope noStoreUrl{QString()};
    ApiConfig::setUseProductionServer(true);
    EXPECT_EQ(ApiConfig::baseUrl(), QStringLiteral("https://store.talevar.app"));
    EXPECT_EQ(ApiConfig::serverLabel(), QStringLiteral("store.talevar.app"));
    ApiConfig::setUseProductionServer(false);
    EXPECT_EQ(ApiConfig::baseUrl(), QStringLiteral("http://localhost:8005"));
}

TEST(ApiConfigTest, StoreUrlVariableReplacesTheProductionServer) {
    // The trailing slash is there on purpose: the base address must come back without it, so that
    // a path can be joined on with exactly one slash.
    const StoreUrlScope storeUrl(QStringLiteral("https://campaigns.example.org/"));
    ApiConfig::setUseProductionServer(true);
    EXPECT_EQ(ApiConfig::baseUrl(), QStringLiteral("https://campaigns.example.org"));
    EXPECT_EQ(ApiConfig::serverLabel(), QStringLiteral("campaigns.example.org"));
    ApiConfig::setUseProductionServer(false);
}

TEST(ApiConfigTest, ReplacedDevelopmentAddressShowsItsOwnHostAndPort) {
    // The switch isn't set here, so the test depends on it being off when the test starts.
    const DevelopmentServerScope dev(QStringLiteral("http://127.0.0.1:9123/"));
    EXPECT_EQ(ApiConfig::baseUrl(), QStringLiteral("http://127.0.0.1:9123"));
    EXPECT_EQ(ApiConfig::serverLabel(), QStringLiteral("127.0.0.1:9123"));
}

TEST(ApiConfigTest, ResolveAssetUrlFollowsTheSwitchForRelativeReferences) {
    const StoreUrlScope storeUrl(QStringLiteral("https://prod.example.org"));
    struct Case {
        const char* reference;
        bool production;
        const char* expected;
    };
    // Absolute references come back unchanged whichever server is selected. Relative ones get the
    // selected base and a single slash, whether or not they start with one, and an empty reference
    // gives the base followed by a slash.
    const Case cases[] = {
        {"http://cdn.example.org/a.zip", false, "http://cdn.example.org/a.zip"},
        {"https://cdn.example.org/a.zip", true, "https://cdn.example.org/a.zip"},
        {"packages/a.zip", false, "http://localhost:8005/packages/a.zip"},
        {"/packages/a.zip", false, "http://localhost:8005/packages/a.zip"},
        {"packages/a.zip", true, "https://prod.example.org/packages/a.zip"},
        {"/packages/a.zip", true, "https://prod.example.org/packages/a.zip"},
        {"", false, "http://localhost:8005/"},
        {"", true, "https://prod.example.org/"},
        // The prefix test is case-sensitive, as the image references' is.
        {"HTTP://cdn.example.org/a.zip", false, "http://localhost:8005/HTTP://cdn.example.org/a.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        ApiConfig::setUseProductionServer(c.production);
        EXPECT_EQ(ApiConfig::resolveAssetUrl(QString::fromUtf8(c.reference)), QString::fromUtf8(c.expected));
    }
    // Stated outright so that the tests that follow don't depend on which case stands last in the
    // table.
    ApiConfig::setUseProductionServer(false);
}

} // namespace
} // namespace talevar::test
