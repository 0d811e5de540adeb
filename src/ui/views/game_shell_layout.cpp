#include "ui/views/game_shell_layout.h"

#include "core/models/game_state.h"

#include <algorithm>
#include <cmath>

namespace talevar {

bool isWideWindow(const QSizeF& window) {
    if (std::isnan(window.width()) || std::isnan(window.height()))
        return false;
    return window.width() >= window.height();
}

StoryBodyGeometry storyBodyGeometry(const QSize& body) {
    const int w = std::max(0, body.width());
    const int h = std::max(0, body.height());
    StoryBodyGeometry g;
    if (w >= h && w - h >= kSituationPanelWidth) {
        g.layout = StoryBodyLayout::SideBySide;
        g.illustration = QRect(0, 0, h, h);
        g.situation = QRect(h, 0, w - h, h);
        g.content = QSize(w, h);
    } else if (w >= h) {
        // No room for the square: the illustration gives up width (it covers its area,
        // cropped) so that the story keeps its whole column in the window and never needs
        // scrolling sideways.
        const int panel = std::min(kSituationPanelWidth, w);
        g.layout = StoryBodyLayout::NarrowPanel;
        g.illustration = QRect(0, 0, w - panel, h);
        g.situation = QRect(w - panel, 0, panel, h);
        g.content = QSize(w, h);
    } else {
        g.layout = StoryBodyLayout::Column;
        g.illustration = QRect(0, 0, w, w);
        g.situation = QRect(0, w, w, 0);
        g.content = QSize(w, w);
        g.situationEmbedded = true;
    }
    return g;
}

QString shellTitle(const GameState& state) {
    if (state.activeCampaign)
        return state.activeCampaign->title;
    if (state.story)
        return state.story->title;
    return QStringLiteral("Talevar");
}

} // namespace talevar
