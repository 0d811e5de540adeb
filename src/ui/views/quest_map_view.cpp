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

constexpr int kPreferredWidth = 720;

const QColor kGreen{0x98, 0xC3, 0x79};
const QColor kLightGold{0xF3, 0xE5, 0xAB};
const QColor kPaleBlue{0x88, 0xC0, 0xD0};
const QColor kCyanAccent{0x18, 0xFF, 0xFF};
const QColor kCard{0x0F, 0x17, 0x2A};

QColor alpha(QColor c, double opacity) {
    c.setAlphaF(float(opacity));
    return c;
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
        const double w = (width() - gap * (m_segments.size() - 1)) / m_segments.size();
        for (qsizetype i = 0; i < m_segments.size(); ++i) {
            const QRectF r(i * (w + gap), 1, w, height() - 2);
            switch (m_segments[i]) {
            case ChapterSegment::Finished:
                p.setPen(Qt::NoPen);
                p.setBrush(theme::gold);
                break;
            case ChapterSegment::Current:
                p.setPen(QPen(alpha(Qt::white, 0.9), 1));
                p.setBrush(alpha(theme::gold, 0.85));
                break;
            case ChapterSegment::Ahead:
                p.setPen(Qt::NoPen);
                p.setBrush(alpha(Qt::white, 0.12));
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
    ProgressLine(double progress, QWidget* parent) : QWidget(parent), m_progress(std::clamp(progress, 0.0, 1.0)) {
        setObjectName(QStringLiteral("questProgressLine"));
        setFixedHeight(4);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), alpha(Qt::white, 0.10));
        p.fillRect(QRectF(0, 0, width() * m_progress, height()), theme::gold);
    }

private:
    double m_progress;
};

QWidget* milestoneCardWidget(const MilestoneCard& card, QWidget* parent) {
    const bool done = card.kind == MilestoneCardKind::Accomplished;
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("milestone_") + card.key);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                             .arg(frame->objectName(), theme::cssColor(kCard),
                                  theme::cssColor(done ? alpha(theme::gold, 0.5) : alpha(Qt::white, 0.10))));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);

    QString icon;
    QColor iconColor;
    if (done) {
        icon = card.hasMetadata ? QStringLiteral("check_circle") : QStringLiteral("check");
        iconColor = kGreen;
    } else if (card.kind == MilestoneCardKind::Hidden || card.secret) {
        icon = QStringLiteral("lock_outline");
        iconColor = alpha(theme::gold, 0.6);
    } else {
        icon = QStringLiteral("radio_button_off");
        iconColor = alpha(Qt::white, 0.24);
    }
    QLabel* iconLabel = materialIconLabel(icon, iconColor, 24, frame);
    iconLabel->setObjectName(QStringLiteral("milestoneIcon"));
    iconLabel->setProperty("iconName", icon);
    row->addWidget(iconLabel, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QFont titleFont = theme::uiFont(theme::fontSizeBody, done ? QFont::Bold : QFont::Medium);
    titleFont.setItalic(!done && card.secret);
    QLabel* title = makeTextLabel(card.title, titleFont, done ? QColor(Qt::white) : alpha(Qt::white, 0.6), frame);
    title->setObjectName(QStringLiteral("milestoneTitle"));
    title->setWordWrap(true);
    texts->addWidget(title);
    QLabel* text = makeTextLabel(card.text, theme::uiFont(theme::fontSizeSmall),
                                 done ? alpha(Qt::white, 0.7) : alpha(Qt::white, 0.38), frame);
    text->setObjectName(QStringLiteral("milestoneText"));
    text->setWordWrap(true);
    texts->addWidget(text);
    row->addLayout(texts, 1);

    QColor badgeText;
    switch (card.kind) {
    case MilestoneCardKind::Accomplished:
        badgeText = theme::gold;
        break;
    case MilestoneCardKind::PendingRequired:
        badgeText = kLightGold;
        break;
    case MilestoneCardKind::PendingOptional:
        badgeText = alpha(kCyanAccent, 0.8);
        break;
    case MilestoneCardKind::Hidden:
        badgeText = kPaleBlue;
        break;
    }
    QLabel* badge = makeTextLabel(card.badge, theme::uiFont(theme::fontSizeSmall, QFont::Bold), badgeText, frame);
    badge->setObjectName(QStringLiteral("milestoneBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 8px;"
                                        " padding: 3px 8px; }")
                             .arg(theme::cssColor(done ? alpha(theme::gold, 0.15) : alpha(Qt::white, 0.04)),
                                  theme::cssColor(done ? alpha(theme::gold, 0.3) : alpha(Qt::white, 0.10))));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    return frame;
}

QWidget* headerCard(const QuestFigures& f, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("questHeaderCard"));
    card->setStyleSheet(QStringLiteral("QFrame#questHeaderCard { background: %1; border: 1px solid %2;"
                                       " border-radius: 16px; }")
                            .arg(theme::cssColor(kCard), theme::cssColor(alpha(theme::gold, 0.35))));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    QLabel* campaign = makeTextLabel(f.campaignLine, theme::capsFont(theme::fontSizeBody), theme::gold, card);
    campaign->setObjectName(QStringLiteral("questCampaignTitle"));
    top->addWidget(campaign, 1);
    QLabel* chapter = makeTextLabel(QStringLiteral("Chapter %1 of %2").arg(f.chapterNumber).arg(kQuestChapterCount),
                                    theme::uiFont(theme::fontSizeSmall, QFont::DemiBold), theme::textSecondary, card);
    chapter->setObjectName(QStringLiteral("questChapterCount"));
    top->addWidget(chapter);
    column->addLayout(top);

    column->addWidget(makeTextLabel(QStringLiteral("CAMPAIGN PROGRESS"), theme::capsFont(), theme::textMuted, card));
    column->addWidget(new ChapterBar(f.segments, card));

    auto* line = new QFrame(card);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(theme::cssColor(alpha(Qt::white, 0.1))));
    column->addWidget(line);

    auto* bottom = new QHBoxLayout;
    QLabel* chapterLine = makeTextLabel(f.chapterLine, theme::uiFont(theme::fontSizeBody, QFont::DemiBold),
                                        theme::textPrimary, card);
    chapterLine->setObjectName(QStringLiteral("questChapterLine"));
    bottom->addWidget(chapterLine, 1);
    QLabel* required = makeTextLabel(f.progressText, theme::uiFont(theme::fontSizeSmall, QFont::Bold),
                                     f.progress >= 1 ? theme::gold : alpha(Qt::white, 0.6), card);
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
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("questList"));
    m_column = new QVBoxLayout(m_list);
    m_column->setContentsMargins(theme::spacingHuge, theme::spacing, theme::spacingHuge, theme::spacingHuge);
    m_column->setSpacing(theme::spacing + 2);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_list);
    outer->addWidget(scroll);
    connect(&m_ctx.gameControllerProvider(), &GameController::stateChanged, this, &QuestMapView::rebuild);
    rebuild();
}

QSize QuestMapView::sizeHint() const {
    return {kPreferredWidth, heightForWidth(kPreferredWidth)};
}

int QuestMapView::heightForWidth(int width) const {
    return ModalSheet::heightToShowAll(findChild<QScrollArea*>(QStringLiteral("questScroll")), width);
}

void QuestMapView::rebuild() {
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const GameState& state = m_ctx.gameControllerProvider().state();
    m_column->addWidget(headerCard(questFigures(state), m_list));
    m_column->addSpacing(theme::spacing);
    QLabel* heading = makeTextLabel(QStringLiteral("CHAPTER MILESTONES"), theme::capsFont(), theme::textMuted, m_list);
    heading->setObjectName(QStringLiteral("questMilestonesHeading"));
    m_column->addWidget(heading);
    for (const MilestoneCard& card : milestoneCards(state))
        m_column->addWidget(milestoneCardWidget(card, m_list));
    m_column->addStretch(1);
}

} // namespace talevar
