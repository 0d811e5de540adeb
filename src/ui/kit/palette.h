#pragma once

#include <QColor>

#include <array>
#include <cstddef>
#include <iterator>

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
        set(ColorRole::Danger, 0xEF, 0x44, 0x44);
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
        set(ColorRole::Wounded, 0xE0, 0x6C, 0x75);
        set(ColorRole::RollSuccess, 0xA3, 0xBE, 0x8C);
        set(ColorRole::RollFailure, 0xBF, 0x61, 0x6A);
        set(ColorRole::QuestCard, 0x0F, 0x17, 0x2A);
        set(ColorRole::QuestHighlight, 0xF3, 0xE5, 0xAB);
        set(ColorRole::QuestHint, 0x88, 0xC0, 0xD0);
        set(ColorRole::QuestSecret, 0x18, 0xFF, 0xFF);
        set(ColorRole::ServerProduction, 0x5E, 0x81, 0xAC);
        set(ColorRole::ServerDevelopment, 0x4C, 0x56, 0x6A);
        set(ColorRole::OnServerPill, 0xFF, 0xFF, 0xFF);
        set(ColorRole::PlaceholderCentre, 0x2B, 0x3A, 0x52);
        set(ColorRole::PlaceholderEdge, 0x05, 0x08, 0x0F);
        set(ColorRole::PictureShade, 0x0B, 0x11, 0x20);
        return p;
    }

private:
    std::array<QColor, kColorRoleCount> m_colors{};
};

} // namespace talevar
