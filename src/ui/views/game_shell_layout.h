#pragma once

#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace talevar {

struct GameState;

// Layout decisions of the in-game screen, kept out of the widgets so they can be checked
// without a window.

// A window is wide when it is at least as wide as it is high (a square is wide); a size with
// a dimension that is not a number is narrow. Wide windows put the sheet entries in the app
// bar, narrow ones in a bottom navigation bar.
bool isWideWindow(const QSizeF& window);

// How the story screen fills the body under the app bar.
enum class StoryBodyLayout {
    SideBySide,  // illustration square on the left, the situation panel takes the rest
    NarrowPanel, // the panel at its least width on the right, the illustration cropped to the rest
    Column,      // illustration square on top, the panel below, scrolled vertically
};

// Where the two halves of the story screen go, in the coordinates of the scrolled content.
struct StoryBodyGeometry {
    StoryBodyLayout layout = StoryBodyLayout::SideBySide;
    QRect illustration;
    // In the column the panel's height is 0 here: it takes the height its content needs.
    QRect situation;
    // The scrolled content; in the column its height is the illustration's, plus the panel's.
    QSize content;
    // True when the panel sits in the column and must not scroll by itself.
    bool situationEmbedded = false;
};

// Width of the situation panel when the body is too narrow for a square illustration beside
// it, and the least width it gets beside the illustration.
inline constexpr int kSituationPanelWidth = 320;

// Layout of a body of the given size (logical pixels; negative sizes count as 0).
StoryBodyGeometry storyBodyGeometry(const QSize& body);

// The app bar title: the active campaign's title, else the chapter story's, else "Talevar".
// The first that exists wins even when it is empty.
QString shellTitle(const GameState& state);

} // namespace talevar
