/*
 * Turns the current game state into a scrolling column of widgets: a header card with the chapter
 * bar and progress line, a heading, then the milestone cards. The constructor builds the lasting
 * frame once (scroll area, list widget and its layout) and then calls rebuild(), which also runs
 * at every stateChanged. Each rebuild deletes everything in m_column and makes it anew, so a
 * pointer to a card or label must not be kept past the next change. The height is measured through
 * the scroll area, which is looked up by its object name.
 */
#include "ui/views/quest_map_view.h"

#include "core/map/quest_progress.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/theme.h"
#include "ui/widgets/overlay_scroll_area.h"
#include "ui/widgets/text_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace talevar {

namespace {

// The width sizeHint() asks for; the hinted height is the one that belongs to this width.
constexpr int kPreferredWidth = 720;

// The active palette's colour for a role at an opacity.
QColor alpha(ColorRole role, double opacity) {
    // The painting code below calls this at each paint and stores no colour, so a repaint after a
    // palette change picks up the new one.
    return theme::color(RoleColor(role, opacity));
}

// The twelve-chapter bar: finished chapters solid gold, the current one lighter with a
// white edge, the rest faint.
class ChapterBar : public QWidget {
public:
    ChapterBar(QList<ChapterSegment> segments, QWidget* parent) : QWidget(parent), m_segments(std::move(segments)) {
        setObjectName(QStringLiteral("questChapterBar"));
        setFixedHeight(10);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double gap = 4;
        // The gaps lie only between segments, so there is one fewer than segments. With 12
        // segments in 404 pixels, 11 gaps take 44 and each segment gets 30; the second starts at
        // 34 and the last runs from 374 to 404.
        const double w = (width() - gap * (m_segments.size() - 1)) / m_segments.size();
        for (qsizetype i = 0; i < m_segments.size(); ++i) {
            // One pixel is left free above and below, because the current segment's outline is
            // centred on the edge of its rectangle and would otherwise be cut off there.
            const QRectF r(i * (w + gap), 1, w, height() - 2);
            // The painter keeps its pen and brush from one segment to the next, so each case sets
            // both. Without NoPen, the segment after the current one would inherit its outline.
            switch (m_segments[i]) {
            case ChapterSegment::Finished:
                p.setPen(Qt::NoPen);
                p.setBrush(theme::color(ColorRole::Accent));
                break;
            case ChapterSegment::Current:
                p.setPen(QPen(alpha(ColorRole::Overlay, 0.9), 1));
                p.setBrush(alpha(ColorRole::Accent, 0.85));
                break;
            case ChapterSegment::Ahead:
                p.setPen(Qt::NoPen);
                p.setBrush(alpha(ColorRole::Overlay, 0.12));
                break;
            }
            p.drawRoundedRect(r, 3, 3);
        }
    }

private:
    QList<ChapterSegment> m_segments;
};

// A thin gold bar filled to a fraction on a faint track.
class ProgressLine : public QWidget {
public:
    // The fraction is clamped once here, so the fill painted later can be neither negative nor
    // wider than the track.
    ProgressLine(double progress, QWidget* parent) : QWidget(parent), m_progress(std::clamp(progress, 0.0, 1.0)) {
        setObjectName(QStringLiteral("questProgressLine"));
        setFixedHeight(4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), alpha(ColorRole::Overlay, 0.10));
        // Worked out from the width at paint time, so the fill follows a resize: 0.25 of a 300
        // pixel line is 75 pixels. It is painted over the track, so the order of the two fills
        // matters.
        p.fillRect(QRectF(0, 0, width() * m_progress, height()), theme::color(ColorRole::Accent));
    }

private:
    double m_progress;
};

// Builds one row: the icon, the title above its text, and the badge. Everything is parented to the
// frame, so deleting the frame in rebuild() takes the whole card with it. Nothing here updates
// later; a milestone that changes gets a new card.
QWidget* milestoneCardWidget(const MilestoneCard& card, QWidget* parent) {
    const bool done = card.kind == MilestoneCardKind::Accomplished;
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("milestone_") + card.key);
    // A dynamic property that style sheet selectors can match. It is set before the card is first
    // shown, so the style needs no second polish.
    frame->setProperty("milestone", done ? QStringLiteral("done") : QStringLiteral("open"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);

    // The order of the tests decides: an accomplished milestone gets a check mark even if it is
    // secret, and only an open one that is hidden or secret gets the lock. The starting colour is
    // therefore used by accomplished cards alone.
    QString icon;
    RoleColor iconColor = ColorRole::Healthy;
    if (done) {
        icon = card.hasMetadata ? QStringLiteral("check_circle") : QStringLiteral("check");
    } else if (card.kind == MilestoneCardKind::Hidden || card.secret) {
        icon = QStringLiteral("lock_outline");
        iconColor = {ColorRole::Accent, 0.6};
    } else {
        icon = QStringLiteral("radio_button_off");
        iconColor = {ColorRole::Overlay, 0.24};
    }
    QLabel* iconLabel = materialIconLabel(icon, iconColor, 24, frame);
    iconLabel->setObjectName(QStringLiteral("milestoneIcon"));
    iconLabel->setProperty("iconName", icon);
    // Aligned to the top, so the icon stays level with the title when the wrapped texts make the
    // card taller.
    row->addWidget(iconLabel, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QFont titleFont = theme::uiFont(theme::fontSizeBody, done ? QFont::Bold : QFont::Medium);
    // Italics mark a secret only while it is open; once accomplished, its title is upright and
    // bold.
    titleFont.setItalic(!done && card.secret);
    QLabel* title = makeTextLabel(card.title, titleFont, RoleColor(ColorRole::Overlay, done ? -1.0 : 0.6), frame);
    title->setObjectName(QStringLiteral("milestoneTitle"));
    theme::setReaderFont(title, titleFont);
    title->setWordWrap(true);
    texts->addWidget(title);
    QLabel* text = makeTextLabel(card.text, theme::uiFont(theme::fontSizeSmall),
                                 RoleColor(ColorRole::Overlay, done ? 0.7 : 0.38), frame);
    text->setObjectName(QStringLiteral("milestoneText"));
    theme::setReaderFont(text, text->font());
    text->setWordWrap(true);
    texts->addWidget(text);
    row->addLayout(texts, 1);

    RoleColor badgeText = ColorRole::Accent;
    // Accomplished keeps the accent colour set above. The switch has no default, so a compiler
    // that checks enum switches can point here when a new kind is added.
    switch (card.kind) {
    case MilestoneCardKind::Accomplished:
        break;
    case MilestoneCardKind::PendingRequired:
        badgeText = ColorRole::QuestHighlight;
        break;
    case MilestoneCardKind::PendingOptional:
        badgeText = {ColorRole::QuestSecret, 0.8};
        break;
    case MilestoneCardKind::Hidden:
        badgeText = ColorRole::QuestHint;
        break;
    }
    QLabel* badge = makeTextLabel(card.badge, theme::uiFont(theme::fontSizeSmall, QFont::Bold), badgeText, frame);
    badge->setObjectName(QStringLiteral("milestoneBadge"));
    badge->setProperty("done", done);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    return frame;
}

// Lays out figures that questFigures() has already worked out; the only decision made here is the
// colour of the progress text, which turns to the accent once the fraction reaches 1.
QWidget* headerCard(const QuestFigures& f, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("questHeaderCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    QLabel* campaign = makeTextLabel(f.campaignLine, theme::capsFont(theme::fontSizeBody), ColorRole::Accent, card);
    campaign->setObjectName(QStringLiteral("questCampaignTitle"));
    top->addWidget(campaign, 1);
    QLabel* chapter = makeTextLabel(QStringLiteral("Chapter %1 of %2").arg(f.chapterNumber).arg(kQuestChapterCount),
                                    theme::uiFont(theme::fontSizeSmall, QFont::DemiBold), ColorRole::TextSecondary, card);
    chapter->setObjectName(QStringLiteral("questChapterCount"));
    top->addWidget(chapter);
    column->addLayout(top);

    column->addWidget(makeTextLabel(QStringLiteral("CAMPAIGN PROGRESS"), theme::capsFont(), ColorRole::TextMuted, card));
    column->addWidget(new ChapterBar(f.segments, card));

    auto* line = new QFrame(card);
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("questHeaderRule"));
    column->addWidget(line);

    auto* bottom = new QHBoxLayout;
    QLabel* chapterLine = makeTextLabel(f.chapterLine, theme::uiFont(theme::fontSizeBody, QFont::DemiBold),
                                        ColorRole::TextPrimary, card);
    chapterLine->setObjectName(QStringLiteral("questChapterLine"));
    bottom->addWidget(chapterLine, 1);
    QLabel* required = makeTextLabel(f.progressText, theme::uiFont(theme::fontSizeSmall, QFont::Bold),
                                     f.progress >= 1 ? RoleColor(ColorRole::Accent) : RoleColor(ColorRole::Overlay, 0.6),
                                     card);
    required->setObjectName(QStringLiteral("questRequiredText"));
    bottom->addWidget(required);
    column->addLayout(bottom);
    column->addWidget(new ProgressLine(f.progress, card));
    return card;
}

} // namespace

QuestMapView::QuestMapView(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("questMapView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new OverlayScrollArea(this);
    scroll->setObjectName(QStringLiteral("questScroll"));
    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    // Its layout is set before that call, as QScrollArea requires.
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("questList"));
    m_column = new QVBoxLayout(m_list);
    m_column->setContentsMargins(theme::spacingHuge, theme::spacing, theme::spacingHuge, theme::spacingHuge);
    m_column->setSpacing(theme::spacing + 2);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    outer->addWidget(scroll);
    // The signal reports only later changes, so the call below fills the list for the first time.
    connect(&m_ctx.gameControllerProvider(), &GameController::stateChanged, this, &QuestMapView::rebuild);
    rebuild();
}

QSize QuestMapView::sizeHint() const {
    return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

// The name must match the one given to the scroll area in the constructor, or the lookup finds
// nothing to measure.
int QuestMapView::heightForWidth(int width) const {
    return ModalSheet::heightToShowAll(findChild<QScrollArea*>(QStringLiteral("questScroll")), width);
}

void QuestMapView::rebuild() {
    // takeAt() only detaches the item, so the widget and the item are deleted separately, the
    // widget first because it is reached through the item. Spacings and the final stretch have no
    // widget, and deleting null does nothing. Deleting at once, not later, means old and new cards
    // never share the list.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The header and the cards are both computed from this one state, so they agree with each
    // other.
    const GameState& state = m_ctx.gameControllerProvider().state();
    m_column->addWidget(headerCard(questFigures(state), m_list));
    m_column->addSpacing(theme::spacing);
    QLabel* heading = makeTextLabel(QStringLiteral("CHAPTER MILESTONES"), theme::capsFont(), ColorRole::TextMuted, m_list);
    heading->setObjectName(QStringLiteral("questMilestonesHeading"));
    m_column->addWidget(heading);
    for (const MilestoneCard& card : milestoneCards(state))
        m_column->addWidget(milestoneCardWidget(card, m_list));
    // Takes up any spare height, so a short list stays at the top and its cards are not stretched.
    m_column->addStretch(1);
}

} // namespace talevar
