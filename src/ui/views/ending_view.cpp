/*
 * Builds the ending page once, in the constructor, from the published state and a summary of the
 * run's journal. It connects to no state signal, so the figures stay as they were when the page
 * was made. The texts are collected in m_lines as the labels are created, and the same list
 * supplies the accessible description. The two buttons save the transcript or close the sheet and
 * leave the game.
 */
#include "ui/views/ending_view.h"

#include "core/journal/run_summary.h"
#include "core/map/quest_progress.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/theme.h"
#include "ui/views/journal_view.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talevar {

EndingView::EndingView(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("endingView"));
    GameController& controller = m_ctx.gameControllerProvider();
    // Comes before the journal is read below; keep that order, so that the summary is taken after
    // the wait.
    controller.waitForSaves();
    const GameState& state = controller.state();
    // Without a journal the summary is a default one, and the page is still built.
    const RunSummary summary =
        controller.journal() ? summarizeRun(controller.journal()->entries(controller.journalKey())) : RunSummary{};

    QStringList reached;
    int secrets = 0;
    int secretsFound = 0;
    // A found secret counts in both figures: with three secrets of which one is accomplished, the
    // page says "1 of 3" and names that one among the milestones. An unfound secret adds to the
    // total but its title is not collected. Cards without metadata are left out of both.
    for (const MilestoneCard& card : milestoneCards(state)) {
        if (!card.hasMetadata)
            continue;
        const bool done = card.kind == MilestoneCardKind::Accomplished;
        if (card.secret) {
            ++secrets;
            secretsFound += done ? 1 : 0;
        }
        if (done)
            reached << card.title;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::spacingHuge, theme::spacingLarge, theme::spacingHuge, theme::spacingHuge);
    column->setSpacing(theme::spacing);
    column->addWidget(materialIconLabel(QStringLiteral("emoji_events"), ColorRole::Accent, 40, this), 0, Qt::AlignHCenter);

    // With no active campaign or chapter the title is an empty string; its label and its entry in
    // m_lines are still made, so the line positions do not shift.
    const QString campaignTitle = state.activeCampaign ? state.activeCampaign->title : QString();
    const QString chapterTitle = state.activeChapter ? state.activeChapter->title : QString();
    QLabel* title = makeCentredTextLabel(campaignTitle, theme::uiFont(theme::fontSizeHeadline, QFont::Bold),
                                         ColorRole::Accent, this);
    title->setObjectName(QStringLiteral("endingCampaignTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    QLabel* chapter = makeCentredTextLabel(chapterTitle, theme::uiFont(theme::fontSizeTitle), ColorRole::TextSecondary, this);
    chapter->setObjectName(QStringLiteral("endingChapterTitle"));
    column->addWidget(chapter);
    m_lines << campaignTitle << chapterTitle;

    const QString milestones = reached.isEmpty() ? QStringLiteral("none") : reached.join(QStringLiteral(", "));
    // One list feeds both the labels and m_lines, which keeps what is read aloud equal to what is
    // shown. A new figure belongs here.
    const QStringList figures = {
        QStringLiteral("Score %1 \u00b7 Moves %2").arg(state.score).arg(state.moves),
        QStringLiteral("Milestones reached: %1").arg(milestones),
        QStringLiteral("Secrets found: %1 of %2").arg(secretsFound).arg(secrets),
        QStringLiteral("Checks passed: %1 \u00b7 failed: %2").arg(summary.checksPassed).arg(summary.checksFailed),
        QStringLiteral("Deaths: %1").arg(summary.deaths),
        QStringLiteral("Time played: %1").arg(playedTimeText(summary.secondsPlayed)),
    };
    column->addSpacing(theme::spacing);
    for (const QString& line : figures) {
        QLabel* label = makeCentredTextLabel(line, theme::uiFont(), ColorRole::TextPrimary, this);
        theme::setReaderFont(label, label->font());
        label->setWordWrap(true);
        column->addWidget(label);
    }
    // Added after the two titles, so that lines() follows the order on the page.
    m_lines << figures;

    column->addSpacing(theme::spacingLarge);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(theme::spacing);
    buttons->addStretch();
    m_transcript = new QPushButton(QStringLiteral("Save transcript\u2026"), this);
    m_transcript->setObjectName(QStringLiteral("endingSaveTranscript"));
    theme::setButtonVariant(m_transcript, theme::ButtonVariant::Outline);
    connect(m_transcript, &QPushButton::clicked, this, [this] { saveRunTranscript(m_ctx, this); });
    buttons->addWidget(m_transcript);
    m_library = new QPushButton(QStringLiteral("Back to library"), this);
    m_library->setObjectName(QStringLiteral("endingBackToLibrary"));
    theme::setButtonVariant(m_library, theme::ButtonVariant::Primary);
    // The sheet is dismissed first, then the game is left. The lookup may find no sheet, in which
    // case just the second step applies.
    connect(m_library, &QPushButton::clicked, this, [this] {
        if (ModalSheet* sheet = ModalSheet::of(this))
            sheet->dismiss();
        // A run that left its campaign's last chapter is already out of the game.
        if (m_ctx.gameControllerProvider().state().isInGame)
            m_ctx.gameControllerProvider().exitToMenu();
    });
    buttons->addWidget(m_library);
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch();
    setAccessibleName(QStringLiteral("Ending"));
    // Needs m_lines complete, so it stays at the end of the constructor.
    setAccessibleDescription(m_lines.join(QLatin1Char('\n')));
}

// Asks for the full sheet width whatever the texts need, and takes the height from the layout.
QSize EndingView::sizeHint() const {
    return {theme::sheetMaxWidth, QWidget::sizeHint().height()};
}

} // namespace talevar
