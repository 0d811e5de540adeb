#pragma once

#include <QColor>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>

// The colours of the application as roles: what a colour is for, not what it is. Widgets and
// painters ask the active palette for a role when they paint; a palette maps every role to a
// colour. Header-only on QtGui, so that the map painter (which has no widgets) shares it.
namespace talevar {

enum class ColorRole {
    // Surfaces, from the page up.
    Background,     // page behind everything
    Surface,        // sheets, cards, app bar
    SurfaceHigh,    // raised parts on a surface (hover, tiles)
    SurfaceLow,     // wells and insets on a surface
    Outline,        // hairlines and card borders
    OutlineStrong,  // scroll handles, drag handle
    Scrim,          // behind modal sheets, translucent
    SnackBarSurface,
    // The accent and what sits on it.
    Accent,
    AccentLight,    // accent when hovered
    AccentDark,     // accent borders, pressed accent
    OnAccent,       // text and icons on an accent fill
    FocusRing,      // keyboard focus, on surfaces and accent alike
    FocusRingOnFill, // keyboard focus on an accent or danger fill
    // Text.
    TextPrimary,
    TextSecondary,
    TextMuted,
    // States.
    Danger,
    DangerHover,
    DangerLight,    // danger as text on a dark surface
    OnDanger,       // text on a danger fill
    Success,
    // Light laid over a surface at a low opacity (hover washes, faint rules, dimmed text), and
    // the shadow colour.
    Overlay,
    Shadow,
    // Choices on the story screen.
    ChoiceFill,
    ChoiceBorder,
    ChoiceCheckBorder,   // a choice that asks for a roll
    ChoiceIcon,
    ChoiceCheckIcon,
    ChoiceCheckLine,     // the roll's "DC 12 Wisdom" line
    ChoiceLockedFill,
    ChoiceLockedBorder,
    ChoiceLockReason,    // why a choice is locked, on the locked fill
    // The location map (also drawn by the command line, without widgets).
    MapBackground,       // behind the grid
    MapGrid,
    MapRoomFill,
    MapCurrentRoomFill,
    MapRoomBorder,       // explored rooms' border, two-way paths
    MapAccent,           // current room, one-way passages
    MapCurrentLabel,
    MapLabel,
    // Story text and the screens' own marks.
    StoryText,
    Healthy,             // hit points at 30 % or more, reached milestones
    Wounded,             // hit points below 30 %
    RollSuccess,
    RollFailure,
    QuestCard,
    QuestHighlight,      // the quest sheet's light gold
    QuestHint,           // the quest sheet's pale blue
    QuestSecret,         // a revealed secret milestone
    ServerProduction,    // the store's server pill
    ServerDevelopment,
    OnServerPill,
    PlaceholderCentre,   // a picture still loading, from its centre
    PlaceholderEdge,     // to its edges
    // A photograph's dark fade towards the text under it.
    PictureShade,
};

inline constexpr std::size_t kColorRoleCount = std::size_t(ColorRole::PictureShade) + 1;

// The roles' names, in the enum's order: style sheet property values and, later, theme files.
inline constexpr const char* kColorRoleNames[] = {
    "Background",
    "Surface",
    "SurfaceHigh",
    "SurfaceLow",
    "Outline",
    "OutlineStrong",
    "Scrim",
    "SnackBarSurface",
    "Accent",
    "AccentLight",
    "AccentDark",
    "OnAccent",
    "FocusRing",
    "FocusRingOnFill",
    "TextPrimary",
    "TextSecondary",
    "TextMuted",
    "Danger",
    "DangerHover",
    "DangerLight",
    "OnDanger",
    "Success",
    "Overlay",
    "Shadow",
    "ChoiceFill",
    "ChoiceBorder",
    "ChoiceCheckBorder",
    "ChoiceIcon",
    "ChoiceCheckIcon",
    "ChoiceCheckLine",
    "ChoiceLockedFill",
    "ChoiceLockedBorder",
    "ChoiceLockReason",
    "MapBackground",
    "MapGrid",
    "MapRoomFill",
    "MapCurrentRoomFill",
    "MapRoomBorder",
    "MapAccent",
    "MapCurrentLabel",
    "MapLabel",
    "StoryText",
    "Healthy",
    "Wounded",
    "RollSuccess",
    "RollFailure",
    "QuestCard",
    "QuestHighlight",
    "QuestHint",
    "QuestSecret",
    "ServerProduction",
    "ServerDevelopment",
    "OnServerPill",
    "PlaceholderCentre",
    "PlaceholderEdge",
    "PictureShade",
};
static_assert(std::size(kColorRoleNames) == kColorRoleCount, "a role without a name");

inline const char* colorRoleName(ColorRole role) {
    return kColorRoleNames[std::size_t(role)];
}

// A role, optionally at an opacity of its own (a tint). Opacity below zero keeps the role's
// alpha.
struct RoleColor {
    constexpr RoleColor(ColorRole r, qreal o = -1.0) : role(r), opacity(o) {} // NOLINT: a role is a colour
    // The role at an alpha of 0 to 255.
    static constexpr RoleColor withAlpha(ColorRole r, int alpha) { return {r, alpha / 255.0}; }
    bool operator==(const RoleColor&) const = default;
    ColorRole role;
    qreal opacity;
};

class Palette {
public:
    // Every role black until set.
    Palette() = default;

    QColor color(ColorRole role) const { return m_colors[std::size_t(role)]; }
    QColor color(RoleColor shade) const {
        QColor c = color(shade.role);
        if (shade.opacity >= 0)
            c.setAlphaF(float(shade.opacity));
        return c;
    }
    void setColor(ColorRole role, const QColor& color) { m_colors[std::size_t(role)] = color; }

    bool operator==(const Palette&) const = default;

    // The application's one palette today: deep blue-black surfaces and an old-gold accent.
    static Palette dark() {
        Palette p;
        auto set = [&p](ColorRole role, int r, int g, int b, int a = 255) { p.setColor(role, QColor(r, g, b, a)); };
        set(ColorRole::Background, 0x0B, 0x11, 0x20);
        set(ColorRole::Surface, 0x1E, 0x29, 0x3B);
        set(ColorRole::SurfaceHigh, 0x27, 0x34, 0x49);
        set(ColorRole::SurfaceLow, 0x11, 0x18, 0x27);
        set(ColorRole::Outline, 0x33, 0x41, 0x55);
        set(ColorRole::OutlineStrong, 0x47, 0x55, 0x69);
        set(ColorRole::Scrim, 0x00, 0x00, 0x00, 0x8C); // 55 %
        set(ColorRole::SnackBarSurface, 0x33, 0x41, 0x55);
        set(ColorRole::Accent, 0xD4, 0xAF, 0x37);
        set(ColorRole::AccentLight, 0xE3, 0xC5, 0x62);
        set(ColorRole::AccentDark, 0x9E, 0x7B, 0x35);
        set(ColorRole::OnAccent, 0x0B, 0x11, 0x20);
        set(ColorRole::FocusRing, 0xF6, 0xDC, 0x7A);
        set(ColorRole::FocusRingOnFill, 0xFF, 0xFF, 0xFF);
        set(ColorRole::TextPrimary, 0xE5, 0xE9, 0xF0);
        set(ColorRole::TextSecondary, 0xCB, 0xD5, 0xE1);
        set(ColorRole::TextMuted, 0x94, 0xA3, 0xB8);
        set(ColorRole::Danger, 0xD8, 0x3D, 0x3D);
        set(ColorRole::DangerHover, 0xDC, 0x26, 0x26);
        set(ColorRole::DangerLight, 0xFC, 0xA5, 0xA5);
        set(ColorRole::OnDanger, 0xFF, 0xFF, 0xFF);
        set(ColorRole::Success, 0x10, 0xB9, 0x81);
        set(ColorRole::Overlay, 0xFF, 0xFF, 0xFF);
        set(ColorRole::Shadow, 0x00, 0x00, 0x00);
        set(ColorRole::ChoiceFill, 0x22, 0x26, 0x2F);
        set(ColorRole::ChoiceBorder, 0x4C, 0x56, 0x6A);
        set(ColorRole::ChoiceCheckBorder, 0x9E, 0x7B, 0x35);
        set(ColorRole::ChoiceIcon, 0x88, 0xC0, 0xD0);
        set(ColorRole::ChoiceCheckIcon, 0xF1, 0xC4, 0x0F);
        set(ColorRole::ChoiceCheckLine, 0xEB, 0xCB, 0x8B);
        set(ColorRole::ChoiceLockedFill, 0x16, 0x18, 0x1D);
        set(ColorRole::ChoiceLockedBorder, 0x2B, 0x2E, 0x38);
        set(ColorRole::ChoiceLockReason, 0x80, 0x80, 0x83);
        set(ColorRole::MapBackground, 0x0B, 0x11, 0x20);
        set(ColorRole::MapGrid, 0x1E, 0x29, 0x3B, 89); // 35 %
        set(ColorRole::MapRoomFill, 0x0F, 0x17, 0x2A);
        set(ColorRole::MapCurrentRoomFill, 0x1E, 0x29, 0x3B);
        set(ColorRole::MapRoomBorder, 0x64, 0x74, 0x8B);
        set(ColorRole::MapAccent, 0xD4, 0xAF, 0x37);
        set(ColorRole::MapCurrentLabel, 0xF3, 0xE5, 0xAB);
        set(ColorRole::MapLabel, 0xFF, 0xFF, 0xFF); // drawn at 70 %
        set(ColorRole::StoryText, 0xD8, 0xDE, 0xE9);
        set(ColorRole::Healthy, 0x98, 0xC3, 0x79);
        set(ColorRole::Wounded, 0xE5, 0x86, 0x8D);
        set(ColorRole::RollSuccess, 0xA3, 0xBE, 0x8C);
        set(ColorRole::RollFailure, 0xC1, 0x65, 0x6E);
        set(ColorRole::QuestCard, 0x0F, 0x17, 0x2A);
        set(ColorRole::QuestHighlight, 0xF3, 0xE5, 0xAB);
        set(ColorRole::QuestHint, 0x88, 0xC0, 0xD0);
        set(ColorRole::QuestSecret, 0x18, 0xFF, 0xFF);
        set(ColorRole::ServerProduction, 0x58, 0x78, 0xA1);
        set(ColorRole::ServerDevelopment, 0x4C, 0x56, 0x6A);
        set(ColorRole::OnServerPill, 0xFF, 0xFF, 0xFF);
        set(ColorRole::PlaceholderCentre, 0x2B, 0x3A, 0x52);
        set(ColorRole::PlaceholderEdge, 0x05, 0x08, 0x0F);
        set(ColorRole::PictureShade, 0x0B, 0x11, 0x20);
        return p;
    }

    // Near-white surfaces, slate text and a deep gold accent.
    static Palette light() {
        Palette p;
        auto set = [&p](ColorRole role, int r, int g, int b, int a = 255) { p.setColor(role, QColor(r, g, b, a)); };
        set(ColorRole::Background, 0xF8, 0xFA, 0xFC);
        set(ColorRole::Surface, 0xFF, 0xFF, 0xFF);
        set(ColorRole::SurfaceHigh, 0xF1, 0xF5, 0xF9);
        set(ColorRole::SurfaceLow, 0xEE, 0xF2, 0xF7);
        set(ColorRole::Outline, 0xCB, 0xD5, 0xE1);
        set(ColorRole::OutlineStrong, 0x94, 0xA3, 0xB8);
        set(ColorRole::Scrim, 0x00, 0x00, 0x00, 0x66);
        set(ColorRole::SnackBarSurface, 0xE2, 0xE8, 0xF0);
        set(ColorRole::Accent, 0x7A, 0x5D, 0x00);
        set(ColorRole::AccentLight, 0x6B, 0x52, 0x00);
        set(ColorRole::AccentDark, 0x5C, 0x46, 0x00);
        set(ColorRole::OnAccent, 0xFF, 0xFF, 0xFF);
        set(ColorRole::FocusRing, 0x25, 0x63, 0xEB);
        set(ColorRole::FocusRingOnFill, 0x11, 0x18, 0x27);
        set(ColorRole::TextPrimary, 0x0F, 0x17, 0x2A);
        set(ColorRole::TextSecondary, 0x33, 0x41, 0x55);
        set(ColorRole::TextMuted, 0x52, 0x60, 0x74);
        set(ColorRole::Danger, 0xB9, 0x1C, 0x1C);
        set(ColorRole::DangerHover, 0x99, 0x1B, 0x1B);
        set(ColorRole::DangerLight, 0xB9, 0x1C, 0x1C);
        set(ColorRole::OnDanger, 0xFF, 0xFF, 0xFF);
        set(ColorRole::Success, 0x04, 0x78, 0x57);
        set(ColorRole::Overlay, 0x00, 0x00, 0x00);
        set(ColorRole::Shadow, 0x00, 0x00, 0x00);
        set(ColorRole::ChoiceFill, 0xFF, 0xFF, 0xFF);
        set(ColorRole::ChoiceBorder, 0xCB, 0xD5, 0xE1);
        set(ColorRole::ChoiceCheckBorder, 0xB0, 0x8D, 0x2E);
        set(ColorRole::ChoiceIcon, 0x0E, 0x74, 0x90);
        set(ColorRole::ChoiceCheckIcon, 0xA1, 0x62, 0x07);
        set(ColorRole::ChoiceCheckLine, 0x7C, 0x5A, 0x05);
        set(ColorRole::ChoiceLockedFill, 0xEE, 0xF0, 0xF3);
        set(ColorRole::ChoiceLockedBorder, 0xD5, 0xD9, 0xE0);
        set(ColorRole::ChoiceLockReason, 0x5B, 0x62, 0x70);
        set(ColorRole::MapBackground, 0xF1, 0xF5, 0xF9);
        set(ColorRole::MapGrid, 0xCB, 0xD5, 0xE1, 140);
        set(ColorRole::MapRoomFill, 0xFF, 0xFF, 0xFF);
        set(ColorRole::MapCurrentRoomFill, 0xFD, 0xF6, 0xE3);
        set(ColorRole::MapRoomBorder, 0x64, 0x74, 0x8B);
        set(ColorRole::MapAccent, 0xA6, 0x7C, 0x00);
        set(ColorRole::MapCurrentLabel, 0x5C, 0x44, 0x00);
        set(ColorRole::MapLabel, 0x00, 0x00, 0x00);
        set(ColorRole::StoryText, 0x1E, 0x29, 0x3B);
        set(ColorRole::Healthy, 0x3F, 0x62, 0x12);
        set(ColorRole::Wounded, 0xB9, 0x1C, 0x1C);
        set(ColorRole::RollSuccess, 0x3F, 0x62, 0x12);
        set(ColorRole::RollFailure, 0xB9, 0x1C, 0x1C);
        set(ColorRole::QuestCard, 0xFF, 0xFF, 0xFF);
        set(ColorRole::QuestHighlight, 0x7C, 0x5A, 0x05);
        set(ColorRole::QuestHint, 0x0E, 0x74, 0x90);
        set(ColorRole::QuestSecret, 0x0A, 0x55, 0x60);
        set(ColorRole::ServerProduction, 0x2F, 0x5F, 0x8F);
        set(ColorRole::ServerDevelopment, 0x47, 0x55, 0x69);
        set(ColorRole::OnServerPill, 0xFF, 0xFF, 0xFF);
        set(ColorRole::PlaceholderCentre, 0xE2, 0xE8, 0xF0);
        set(ColorRole::PlaceholderEdge, 0xCB, 0xD5, 0xE1);
        set(ColorRole::PictureShade, 0xF8, 0xFA, 0xFC);
        return p;
    }

    // Warm paper surfaces, brown ink and an umber accent.
    static Palette sepia() {
        Palette p;
        auto set = [&p](ColorRole role, int r, int g, int b, int a = 255) { p.setColor(role, QColor(r, g, b, a)); };
        set(ColorRole::Background, 0xF4, 0xEC, 0xD8);
        set(ColorRole::Surface, 0xFB, 0xF5, 0xE6);
        set(ColorRole::SurfaceHigh, 0xEF, 0xE4, 0xCB);
        set(ColorRole::SurfaceLow, 0xEA, 0xDF, 0xC4);
        set(ColorRole::Outline, 0xD4, 0xC4, 0xA0);
        set(ColorRole::OutlineStrong, 0xA8, 0x94, 0x6A);
        set(ColorRole::Scrim, 0x00, 0x00, 0x00, 0x66);
        set(ColorRole::SnackBarSurface, 0xE6, 0xD9, 0xBA);
        set(ColorRole::Accent, 0x7A, 0x52, 0x00);
        set(ColorRole::AccentLight, 0x6B, 0x47, 0x00);
        set(ColorRole::AccentDark, 0x5A, 0x3C, 0x00);
        set(ColorRole::OnAccent, 0xFF, 0xFF, 0xFF);
        set(ColorRole::FocusRing, 0x8B, 0x45, 0x13);
        set(ColorRole::FocusRingOnFill, 0x2B, 0x1D, 0x0E);
        set(ColorRole::TextPrimary, 0x3B, 0x2A, 0x1A);
        set(ColorRole::TextSecondary, 0x4E, 0x3B, 0x28);
        set(ColorRole::TextMuted, 0x66, 0x52, 0x3C);
        set(ColorRole::Danger, 0xA1, 0x28, 0x1C);
        set(ColorRole::DangerHover, 0x86, 0x20, 0x0F);
        set(ColorRole::DangerLight, 0x9B, 0x23, 0x18);
        set(ColorRole::OnDanger, 0xFF, 0xFF, 0xFF);
        set(ColorRole::Success, 0x2F, 0x6B, 0x2F);
        set(ColorRole::Overlay, 0x1F, 0x14, 0x0A);
        set(ColorRole::Shadow, 0x00, 0x00, 0x00);
        set(ColorRole::ChoiceFill, 0xFB, 0xF5, 0xE6);
        set(ColorRole::ChoiceBorder, 0xCD, 0xBB, 0x94);
        set(ColorRole::ChoiceCheckBorder, 0xA6, 0x7C, 0x2E);
        set(ColorRole::ChoiceIcon, 0x2F, 0x64, 0x70);
        set(ColorRole::ChoiceCheckIcon, 0x8A, 0x5A, 0x00);
        set(ColorRole::ChoiceCheckLine, 0x6E, 0x4A, 0x00);
        set(ColorRole::ChoiceLockedFill, 0xED, 0xE4, 0xD0);
        set(ColorRole::ChoiceLockedBorder, 0xD8, 0xCC, 0xB0);
        set(ColorRole::ChoiceLockReason, 0x62, 0x51, 0x3C);
        set(ColorRole::MapBackground, 0xEF, 0xE6, 0xD0);
        set(ColorRole::MapGrid, 0xC8, 0xB6, 0x8E, 120);
        set(ColorRole::MapRoomFill, 0xFB, 0xF5, 0xE6);
        set(ColorRole::MapCurrentRoomFill, 0xF6, 0xE7, 0xC1);
        set(ColorRole::MapRoomBorder, 0x8A, 0x74, 0x53);
        set(ColorRole::MapAccent, 0x8A, 0x5A, 0x00);
        set(ColorRole::MapCurrentLabel, 0x5A, 0x3C, 0x00);
        set(ColorRole::MapLabel, 0x2A, 0x1D, 0x10);
        set(ColorRole::StoryText, 0x3B, 0x2A, 0x1A);
        set(ColorRole::Healthy, 0x3E, 0x6B, 0x1F);
        set(ColorRole::Wounded, 0x9B, 0x23, 0x18);
        set(ColorRole::RollSuccess, 0x3E, 0x6B, 0x1F);
        set(ColorRole::RollFailure, 0x9B, 0x23, 0x18);
        set(ColorRole::QuestCard, 0xFB, 0xF5, 0xE6);
        set(ColorRole::QuestHighlight, 0x6E, 0x4A, 0x00);
        set(ColorRole::QuestHint, 0x2F, 0x64, 0x70);
        set(ColorRole::QuestSecret, 0x18, 0x4C, 0x55);
        set(ColorRole::ServerProduction, 0x36, 0x5F, 0x8A);
        set(ColorRole::ServerDevelopment, 0x5E, 0x50, 0x40);
        set(ColorRole::OnServerPill, 0xFF, 0xFF, 0xFF);
        set(ColorRole::PlaceholderCentre, 0xE6, 0xD9, 0xBA);
        set(ColorRole::PlaceholderEdge, 0xCD, 0xBB, 0x94);
        set(ColorRole::PictureShade, 0xF4, 0xEC, 0xD8);
        return p;
    }

    // Black surfaces, white text and a bright gold accent: body text at 7:1 and more.
    static Palette highContrast() {
        Palette p;
        auto set = [&p](ColorRole role, int r, int g, int b, int a = 255) { p.setColor(role, QColor(r, g, b, a)); };
        set(ColorRole::Background, 0x00, 0x00, 0x00);
        set(ColorRole::Surface, 0x12, 0x12, 0x12);
        set(ColorRole::SurfaceHigh, 0x1F, 0x1F, 0x1F);
        set(ColorRole::SurfaceLow, 0x0A, 0x0A, 0x0A);
        set(ColorRole::Outline, 0x8A, 0x8A, 0x8A);
        set(ColorRole::OutlineStrong, 0xC0, 0xC0, 0xC0);
        set(ColorRole::Scrim, 0x00, 0x00, 0x00, 0xB3);
        set(ColorRole::SnackBarSurface, 0x1F, 0x1F, 0x1F);
        set(ColorRole::Accent, 0xFF, 0xD5, 0x4F);
        set(ColorRole::AccentLight, 0xFF, 0xE0, 0x82);
        set(ColorRole::AccentDark, 0xC9, 0xA2, 0x27);
        set(ColorRole::OnAccent, 0x00, 0x00, 0x00);
        set(ColorRole::FocusRing, 0x00, 0xE5, 0xFF);
        set(ColorRole::FocusRingOnFill, 0x00, 0x00, 0x00);
        set(ColorRole::TextPrimary, 0xFF, 0xFF, 0xFF);
        set(ColorRole::TextSecondary, 0xF0, 0xF0, 0xF0);
        set(ColorRole::TextMuted, 0xD0, 0xD0, 0xD0);
        set(ColorRole::Danger, 0xC6, 0x28, 0x28);
        set(ColorRole::DangerHover, 0xB7, 0x1C, 0x1C);
        set(ColorRole::DangerLight, 0xFF, 0x8A, 0x80);
        set(ColorRole::OnDanger, 0xFF, 0xFF, 0xFF);
        set(ColorRole::Success, 0x69, 0xF0, 0xAE);
        set(ColorRole::Overlay, 0xFF, 0xFF, 0xFF);
        set(ColorRole::Shadow, 0x00, 0x00, 0x00);
        set(ColorRole::ChoiceFill, 0x0A, 0x0A, 0x0A);
        set(ColorRole::ChoiceBorder, 0xBD, 0xBD, 0xBD);
        set(ColorRole::ChoiceCheckBorder, 0xFF, 0xD5, 0x4F);
        set(ColorRole::ChoiceIcon, 0x80, 0xDE, 0xEA);
        set(ColorRole::ChoiceCheckIcon, 0xFF, 0xD5, 0x4F);
        set(ColorRole::ChoiceCheckLine, 0xFF, 0xE0, 0x82);
        set(ColorRole::ChoiceLockedFill, 0x00, 0x00, 0x00);
        set(ColorRole::ChoiceLockedBorder, 0x6E, 0x6E, 0x6E);
        set(ColorRole::ChoiceLockReason, 0xC8, 0xC8, 0xC8);
        set(ColorRole::MapBackground, 0x00, 0x00, 0x00);
        set(ColorRole::MapGrid, 0x4A, 0x4A, 0x4A, 140);
        set(ColorRole::MapRoomFill, 0x0A, 0x0A, 0x0A);
        set(ColorRole::MapCurrentRoomFill, 0x1F, 0x1F, 0x1F);
        set(ColorRole::MapRoomBorder, 0xD0, 0xD0, 0xD0);
        set(ColorRole::MapAccent, 0xFF, 0xD5, 0x4F);
        set(ColorRole::MapCurrentLabel, 0xFF, 0xF3, 0xC4);
        set(ColorRole::MapLabel, 0xFF, 0xFF, 0xFF);
        set(ColorRole::StoryText, 0xFF, 0xFF, 0xFF);
        set(ColorRole::Healthy, 0xB9, 0xF6, 0xCA);
        set(ColorRole::Wounded, 0xFF, 0x8A, 0x80);
        set(ColorRole::RollSuccess, 0xB9, 0xF6, 0xCA);
        set(ColorRole::RollFailure, 0xFF, 0x8A, 0x80);
        set(ColorRole::QuestCard, 0x0A, 0x0A, 0x0A);
        set(ColorRole::QuestHighlight, 0xFF, 0xF3, 0xC4);
        set(ColorRole::QuestHint, 0x80, 0xDE, 0xEA);
        set(ColorRole::QuestSecret, 0x18, 0xFF, 0xFF);
        set(ColorRole::ServerProduction, 0x1E, 0x4E, 0x8C);
        set(ColorRole::ServerDevelopment, 0x42, 0x42, 0x42);
        set(ColorRole::OnServerPill, 0xFF, 0xFF, 0xFF);
        set(ColorRole::PlaceholderCentre, 0x2A, 0x2A, 0x2A);
        set(ColorRole::PlaceholderEdge, 0x00, 0x00, 0x00);
        set(ColorRole::PictureShade, 0x00, 0x00, 0x00);
        return p;
    }

    // The palettes by the names the settings and the command line use, in the order offered.
    static QStringList names() {
        return {QStringLiteral("dark"), QStringLiteral("light"), QStringLiteral("sepia"), QStringLiteral("high-contrast")};
    }
    static std::optional<Palette> named(QStringView name) {
        if (name == u"dark")
            return dark();
        if (name == u"light")
            return light();
        if (name == u"sepia")
            return sepia();
        if (name == u"high-contrast")
            return highContrast();
        return std::nullopt;
    }

private:
    std::array<QColor, kColorRoleCount> m_colors{};
};

} // namespace talevar
