// The one rule for a campaign folder's name, which a catalogue slug must follow.
#include "core/services/campaign_folder_name.h"

#include <gtest/gtest.h>

namespace talevar {
namespace {

// Puts each name through both functions, which must agree: a name is valid exactly when no problem
// is reported for it.
TEST(CampaignFolderNameTest, OnlyPlainVisibleNamesEverySystemAcceptsAreValid) {
    struct Case {
        const char* name;
        bool valid;
    };
    // Reserved device names count in any letter case and with an extension, so "Com1" and
    // "nul.txt" are refused. They must match the whole part before the dot, though: "console" and
    // "com10" only begin like one and stay valid.
    const Case cases[] = {
        {"sunken_vault", true},
        {"Lantern Pass", true},
        {"caf\u00e9-2", true},
        {"v1.2", true},
        {"console", true},
        {"com10", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {".talevar-staging-Ab12Cd", false},
        {".talevar-staging-", false},
        {".hidden", false},
        {"tab\there", false},
        {"bell\x07", false},
        {"a:b", false},
        {"what?", false},
        {"star*", false},
        {"pipe|", false},
        {"quote\"", false},
        {"<angle>", false},
        {"trailing.", false},
        {"trailing ", false},
        {"CON", false},
        {"nul.txt", false},
        {"Com1", false},
        {"LPT9.zip", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoded as UTF-8 because the accented letter in the table takes two bytes, which must
        // become one character.
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(isValidCampaignFolderName(name), c.valid);
        EXPECT_EQ(campaignFolderNameProblem(name).has_value(), !c.valid);
    }
}

TEST(CampaignFolderNameTest, TheMessageSaysWhatIsWrongAndShowsControlCharactersEscaped) {
    EXPECT_EQ(invalidSlugMessage(QStringLiteral("a/b")),
              QStringLiteral("Invalid campaign slug \"a/b\": it must name a single folder."));
    EXPECT_EQ(invalidSlugMessage(QStringLiteral(".talevar-staging-x")),
              QStringLiteral("Invalid campaign slug \".talevar-staging-x\": a name starting with \".\" is hidden or "
                             "reserved for the store's own folders."));
    EXPECT_EQ(invalidSlugMessage(QStringLiteral("two\nlines")),
              QStringLiteral("Invalid campaign slug \"two\\u000alines\": it holds a control character."));
}

} // namespace
} // namespace talevar
