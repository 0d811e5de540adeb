#include "ui/views/story_body.h"

#include "ui/views/scene_illustration_view.h"
#include "ui/views/situation_choices_view.h"
#include "ui/widgets/overlay_scroll_area.h"

#include <QEvent>
#include <QScrollBar>

namespace talevar {

StoryBody::StoryBody(AppContext& ctx, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("storyBody"));
    m_scroll = new OverlayScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("storyBodyScroll"));
    m_scroll->setWidgetResizable(false);
    // Tab goes straight to the story text and the choices, which the column scrolls into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("storyBodyCanvas"));
    m_scene = new SceneIllustrationView(ctx, m_canvas);
    m_situation = new SituationChoicesView(ctx, false, m_canvas);
    m_scroll->setWidget(m_canvas);
    // A new passage is read from its top; the column scrolls back there with the panel.
    connect(m_situation, &SituationChoicesView::passageArrived, this,
            [this] { m_scroll->verticalScrollBar()->setValue(0); });
    // The column grows with the panel's text, so a change of content re-places the halves.
    m_canvas->installEventFilter(this);
    relayout();
}

void StoryBody::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

bool StoryBody::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_canvas && event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void StoryBody::relayout() {
    if (m_relayingOut)
        return;
    m_relayingOut = true;
    const StoryBodyGeometry g = storyBodyGeometry(size());
    m_layout = g.layout;
    m_situation->setEmbedded(g.situationEmbedded);
    m_scene->setGeometry(g.illustration);

    QRect situation = g.situation;
    QSize content = g.content;
    if (g.layout == StoryBodyLayout::Column) {
        const int width = situation.width();
        const int wanted = m_situation->hasHeightForWidth() ? m_situation->heightForWidth(width) : -1;
        const int height = wanted >= 0 ? wanted : m_situation->sizeHint().height();
        situation.setHeight(height);
        content.setHeight(content.height() + height);
    }
    m_situation->setGeometry(situation);
    m_canvas->resize(content);
    m_scroll->setGeometry(rect());
    m_relayingOut = false;
}

} // namespace talevar
