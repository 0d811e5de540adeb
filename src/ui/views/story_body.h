#pragma once

#include "ui/views/game_shell_layout.h"

#include <QWidget>

namespace talevar {

class AppContext;
class OverlayScrollArea;
class SceneIllustrationView;
class SituationChoicesView;

// The body of the game shell: the scene illustration and the situation panel, placed by
// storyBodyGeometry() from the body's own size (side by side, a narrow panel beside a cropped
// illustration, or a column)
// and re-placed whenever that size or the panel's content changes.
class StoryBody : public QWidget {
    Q_OBJECT
public:
    explicit StoryBody(AppContext& ctx, QWidget* parent = nullptr);

    StoryBodyLayout currentLayout() const { return m_layout; }
    SceneIllustrationView* scene() const { return m_scene; }
    SituationChoicesView* situation() const { return m_situation; }
    OverlayScrollArea* scrollArea() const { return m_scroll; }
    // The scrolled content holding both halves.
    QWidget* canvas() const { return m_canvas; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    OverlayScrollArea* m_scroll = nullptr;
    QWidget* m_canvas = nullptr;
    SceneIllustrationView* m_scene = nullptr;
    SituationChoicesView* m_situation = nullptr;
    StoryBodyLayout m_layout = StoryBodyLayout::SideBySide;
    bool m_relayingOut = false;
};

} // namespace talevar
