// Every text the screens draw, on the background it is drawn on, in every palette: the pairs
// come from the style sheet (theme.cpp) and the painters. Text needs 4.5:1; body text in the
// high-contrast palette needs 7:1. A pair below that is a fault of the palette.
//
// Left out on purpose: a disabled control's text (a locked choice's own label and key cap,
// disabled buttons and pills), which the contrast rule exempts, and icons, focus rings and
// borders, which are not text.
#include "ui/kit/contrast.h"
#include "ui/kit/palette.h"

#include <gtest/gtest.h>

namespace talevar {
namespace {

using R = ColorRole;

// One row of the tables below. A bare role stands for its opaque colour; a RoleColor adds an
// alpha, either as a fraction or through withAlpha on the 0 to 255 scale, where 38 is about 0.15.
// The last member matters only for translucent backgrounds: the gold-tinted badge names Surface
// there because it is drawn on sheets, not on the page.
struct TextPair {
    // Says where the pair is seen. It is printed on failure and plays no part in the calculation.
    const char* where;
    RoleColor text;
    RoleColor background;
    // What shows through a translucent background.
    ColorRole under = R::Background;
};

// clang-format off
const TextPair kTextPairs[] = {
    {"body text on the page",                       R::TextPrimary,     R::Background},
    {"body text on sheets, cards, tooltips, menus", R::TextPrimary,     R::Surface},
    {"body text on raised tiles and store cards",   R::TextPrimary,     R::SurfaceHigh},
    {"body text in wells (dice result)",            R::TextPrimary,     R::SurfaceLow},
    {"snack bar text",                              R::TextPrimary,     R::SnackBarSurface},
    {"choice label",                                R::TextPrimary,     R::ChoiceFill},
    {"story text",                                  R::StoryText,       R::Background},
    {"secondary text on the page",                  R::TextSecondary,   R::Background},
    {"secondary text on sheets",                    R::TextSecondary,   R::Surface},
    {"secondary text on store cards",               R::TextSecondary,   R::SurfaceHigh},
    {"secondary text in wells (dice formula)",      R::TextSecondary,   R::SurfaceLow},
    {"muted text on the page",                      R::TextMuted,       R::Background},
    {"muted text on sheets and the bottom bar",     R::TextMuted,       R::Surface},
    {"muted text on store cards",                   R::TextMuted,       R::SurfaceHigh},
    {"muted text in wells and the map legend",      R::TextMuted,       R::SurfaceLow},
    {"muted text on the map",                       R::TextMuted,       R::MapBackground},
    {"gold text on the page (outline buttons)",     R::Accent,          R::Background},
    {"gold text on sheets (titles, selected tab)",  R::Accent,          R::Surface},
    {"gold text on store cards",                    R::Accent,          R::SurfaceHigh},
    {"gold key cap of a choice",                    R::Accent,          R::SurfaceLow},
    {"gold text on a gold-tinted badge",            R::Accent,          RoleColor(R::Accent, 0.15), R::Surface},
    {"gold text on a quest card",                   R::Accent,          R::QuestCard},
    {"primary button text",                         R::OnAccent,        R::Accent},
    {"primary button text, hovered",                R::OnAccent,        R::AccentLight},
    {"danger button text",                          R::OnDanger,        R::Danger},
    {"danger button text, hovered",                 R::OnDanger,        R::DangerHover},
    {"error text on the page",                      R::DangerLight,     R::Background},
    {"error text on sheets",                        R::DangerLight,     R::Surface},
    {"error chip",                                  R::DangerLight,     RoleColor::withAlpha(R::Danger, 38), R::Surface},
    {"installed mark on a store card",              R::Success,         R::SurfaceHigh},
    {"success text on sheets",                      R::Success,         R::Surface},
    {"production server pill",                     R::OnServerPill,    R::ServerProduction},
    {"development server pill",                     R::OnServerPill,    R::ServerDevelopment},
    {"healthy hit points badge",                    R::Healthy,         RoleColor::withAlpha(R::Healthy, 36), R::Surface},
    {"wounded hit points badge",                    R::Wounded,         RoleColor::withAlpha(R::Wounded, 36), R::Surface},
    {"roll success verdict",                        R::RollSuccess,     R::SurfaceLow},
    {"roll failure verdict",                        R::RollFailure,     R::SurfaceLow},
    {"a roll's check line on a choice",             R::ChoiceCheckLine, R::ChoiceFill},
    {"lock reason on a locked choice",              R::ChoiceLockReason, R::ChoiceLockedFill},
    {"map room label (drawn at 70 %)",              RoleColor(R::MapLabel, 0.7), R::MapRoomFill},
    {"map current room label",                      R::MapCurrentLabel, R::MapCurrentRoomFill},
    {"map sheet's current room line",               R::MapCurrentLabel, R::Surface},
    {"quest highlight",                             R::QuestHighlight,  R::QuestCard},
    {"quest hint",                                  R::QuestHint,       R::QuestCard},
    {"revealed secret milestone (at 80 %)",         RoleColor(R::QuestSecret, 0.8), R::QuestCard},
    {"reached milestone title",                     R::Overlay,         R::QuestCard},
    {"open milestone title (at 60 %)",              RoleColor(R::Overlay, 0.6), R::QuestCard},
};

// Body text, which the high-contrast palette holds to 7:1.
const TextPair kBodyText[] = {
    {"story text",                      R::StoryText,   R::Background},
    {"body text on the page",           R::TextPrimary, R::Background},
    {"body text on sheets",             R::TextPrimary, R::Surface},
    {"choice label",                    R::TextPrimary, R::ChoiceFill},
    {"snack bar text",                  R::TextPrimary, R::SnackBarSurface},
};
// clang-format on

double ratioOf(const Palette& palette, const TextPair& pair) {
    // The background must be flattened first, because the text is then laid over the result. An
    // opaque background comes out unchanged, whatever its under role is.
    const QColor background = contrast::over(palette.color(pair.background), palette.color(pair.under));
    // Translucent text is blended with the background it sits on, which lowers its contrast. Both
    // colours are plain opaque ones by the time the ratio is taken.
    return contrast::contrastRatio(contrast::over(palette.color(pair.text), background), background);
}

// Taking the table by reference to an array lets the compiler deduce its length, so tables of
// different sizes share this check and rows can be added without keeping a count.
template <std::size_t N>
void expectPairsAtLeast(const QString& name, const TextPair (&pairs)[N], double minimum) {
    const std::optional<Palette> palette = Palette::named(name);
    // An unknown name ends this call only, since ASSERT returns from the function it stands in; a
    // caller's loop still goes on to the next palette. It also guards the dereference below.
    ASSERT_TRUE(palette) << name.toStdString();
    for (const TextPair& pair : pairs) {
        const double ratio = ratioOf(*palette, pair);
        // A weak pair does not stop the loop, so one run lists all the pairs that fall short. The
        // role names leave out the alpha, and the gold-tinted badge would read as the same role on
        // itself, so the description is needed to find the row.
        EXPECT_GE(ratio, minimum) << name.toStdString() << ": " << pair.where << " (" << colorRoleName(pair.text.role)
                                  << " on " << colorRoleName(pair.background.role) << ") is only " << ratio << ":1";
    }
}

// Goes through the names the palettes themselves report, so one added to that list is held to the
// minimum without a change here.
TEST(PaletteContrast, EveryTextPairOfEveryPaletteIsAtLeast4_5To1) {
    for (const QString& name : Palette::names())
        expectPairsAtLeast(name, kTextPairs, 4.5);
}

TEST(PaletteContrast, HighContrastBodyTextIsAtLeast7To1) {
    // The name has to match exactly; a palette that is not found fails the check instead of
    // skipping it.
    expectPairsAtLeast(QStringLiteral("high-contrast"), kBodyText, 7.0);
}

// Tests the helper itself with black and white, where the ratios can be worked out by hand.
// Otherwise a mistake in the blending could let every real palette pass.
TEST(PaletteContrast, RatioOfAPairLaysTranslucentColoursOverWhatIsBelow) {
    // Only the two roles used below get a colour. The first cases leave the under role at
    // Background, which does not matter because an opaque Surface hides it.
    Palette p;
    p.setColor(R::Surface, Qt::black);
    p.setColor(R::Overlay, Qt::white);
    // White at 50 % over black is mid grey: 5.32:1 against black, where opaque white has 21.
    EXPECT_NEAR(ratioOf(p, {"", RoleColor(R::Overlay, 0.5), R::Surface}), 5.32, 0.01);
    // Opaque white on black: (1 + 0.05) / (0 + 0.05) = 21, the highest ratio possible. With the
    // background at half strength, mid grey has luminance 0.216, so white on it gives 1.05 /
    // 0.266, about 3.95, which is 21 / 5.32.
    EXPECT_NEAR(ratioOf(p, {"", R::Overlay, R::Surface}), 21.0, 1e-9);
    // A translucent background is laid over its under role first.
    EXPECT_NEAR(ratioOf(p, {"", R::Overlay, RoleColor(R::Overlay, 0.5), R::Surface}), 21.0 / 5.32, 0.01);
}

TEST(Palettes, AreFoundByTheirNames) {
    // Fixes the order of the list as well as its content, so a new palette has to be entered here
    // too.
    EXPECT_EQ(Palette::names(), (QStringList{QStringLiteral("dark"), QStringLiteral("light"), QStringLiteral("sepia"),
                                             QStringLiteral("high-contrast")}));
    EXPECT_EQ(Palette::named(u"dark"), Palette::dark());
    EXPECT_EQ(Palette::named(u"light"), Palette::light());
    EXPECT_EQ(Palette::named(u"sepia"), Palette::sepia());
    EXPECT_EQ(Palette::named(u"high-contrast"), Palette::highContrast());
    // Near misses must not be accepted: a capital letter, a space in place of the hyphen and the
    // empty name all give no palette, not a default one.
    for (const char16_t* unknown : {u"", u"Dark", u"high contrast", u"solarized"})
        EXPECT_FALSE(Palette::named(unknown)) << QString::fromUtf16(unknown).toStdString();
}

TEST(Palettes, GiveEveryRoleAColourAndDifferFromEachOther) {
    const QStringList names = Palette::names();
    for (const QString& name : names) {
        // Dereferenced without a check, which relies on each listed name being found; the test
        // above covers that for the same list.
        const Palette palette = *Palette::named(name);
        // Casting the index to a role needs the roles to be numbered from 0 without gaps, in the
        // same order as the names table used in the message. An invalid QColor is what a
        // default-constructed one is.
        for (std::size_t i = 0; i < kColorRoleCount; ++i)
            EXPECT_TRUE(palette.color(ColorRole(i)).isValid()) << name.toStdString() << ": " << kColorRoleNames[i];
    }
    // Starting the inner loop at i + 1 compares each pair once and no palette with itself: four
    // names make six comparisons. Only the page background is compared, so two palettes sharing it
    // fail here even if their other roles differ.
    for (qsizetype i = 0; i < names.size(); ++i)
        for (qsizetype j = i + 1; j < names.size(); ++j)
            EXPECT_NE(Palette::named(names[i])->color(R::Background), Palette::named(names[j])->color(R::Background))
                << names[i].toStdString() << " and " << names[j].toStdString();
}

} // namespace
} // namespace talevar
