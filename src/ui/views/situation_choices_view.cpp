#include "ui/views/situation_choices_view.h"

#include "core/models/game_state.h"
#include "core/services/reader_settings.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/views/choice_button.h"
#include "ui/views/choice_presentation.h"
#include "ui/views/passage_label.h"
#include "ui/widgets/dice_roll_dialog.h"
#include "ui/widgets/overlay_scroll_area.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <exception>
#include <utility>

namespace talevar {

namespace {


QLabel* makeCaps(const QString& text, QWidget* parent) {
    return makeTextLabel(text, theme::capsFont(theme::fontSizeSmall + 0.5, QFont::Bold), ColorRole::Accent, parent);
}

QHBoxLayout* headerRow(const QString& iconName, QLabel* label, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(materialIconLabel(iconName, ColorRole::Accent, 16, parent), 0, Qt::AlignVCenter);
    row->addWidget(label, 1, Qt::AlignVCenter);
    return row;
}

// The description as rich text, only to give the serif room between its lines; paragraphs
// are separated by blank lines in the story text. The space goes between paragraphs only, so
// nothing blank trails the last line.
QString descriptionHtml(const QString& text) {
    static const QRegularExpression blankLines(QStringLiteral("\\n\\s*\\n"));
    QString html;
    for (const QString& paragraph : text.split(blankLines, Qt::SkipEmptyParts)) {
        const int above = html.isEmpty() ? 0 : 12;
        html += QStringLiteral("<p style=\"margin: %1px 0 0 0; line-height: 145%;\">").arg(above) +
                paragraph.trimmed().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                QStringLiteral("</p>");
    }
    return html;
}

} // namespace

SituationChoicesView::SituationChoicesView(AppContext& ctx, bool embedded, QWidget* parent)
    : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("situationChoicesView"));

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("situationContent"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(28, 24, 28, 28);
    column->setSpacing(0);

    m_place = makeCaps(QString(), m_content);
    m_place->setObjectName(QStringLiteral("placeHeader"));
    m_place->setWordWrap(true);
    column->addLayout(headerRow(QStringLiteral("explore"), m_place, m_content));
    column->addSpacing(10);
    auto* rule = new QWidget(m_content);
    rule->setObjectName(QStringLiteral("storyRule"));
    rule->setFixedHeight(1);
    rule->setAttribute(Qt::WA_StyledBackground);
    column->addWidget(rule);
    column->addSpacing(18);

    m_description = new PassageLabel(m_content);
    m_description->setObjectName(QStringLiteral("descriptionText"));
    // Takes the focus when no choice can, so the keyboard stays in the story.
    m_description->setFocusPolicy(Qt::StrongFocus);
    m_description->setAccessibleName(QStringLiteral("Story text"));
    setTextLabelColor(m_description, ColorRole::StoryText);
    applyStoryFont();
    column->addWidget(m_description);
    column->addSpacing(16);

    auto* actions = makeCaps(QStringLiteral("AVAILABLE ACTIONS"), m_content);
    actions->setObjectName(QStringLiteral("availableActionsHeader"));
    column->addLayout(headerRow(QStringLiteral("call_split"), actions, m_content));
    column->addSpacing(12);
    m_choicesLayout = new QVBoxLayout;
    m_choicesLayout->setSpacing(10);
    column->addLayout(m_choicesLayout);
    column->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new OverlayScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("situationScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(m_content);
    outer->addWidget(m_scroll);
    m_content->installEventFilter(this);
    setEmbedded(embedded);

    // Number keys play the story: key n takes the n-th button (the one whose cap shows n) when
    // it is enabled. A held key does not repeat: one step per press.
    for (int n = 1; n <= 9; ++n) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_0 + n), this);
        shortcut->setAutoRepeat(false);
        shortcut->setWhatsThis(QStringLiteral("Take the choice marked with that number"));
        shortcut->setProperty("helpKeys", QStringLiteral("1 \u2013 9"));
        connect(shortcut, &QShortcut::activated, this, [this, n] { takeChoiceNumber(n); });
    }

    ReaderSettings& reader = m_ctx.readerSettings();
    const struct {
        QList<QKeySequence> keys;
        QString help;
        void (ReaderSettings::*apply)();
    } sizeKeys[] = {
        {{QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)},
         QStringLiteral("Larger story text"), &ReaderSettings::growStoryText},
        {{QKeySequence::ZoomOut},
         QStringLiteral("Smaller story text"), &ReaderSettings::shrinkStoryText},
        {{QKeySequence(Qt::CTRL | Qt::Key_0)}, QStringLiteral("Story text at its usual size"),
         &ReaderSettings::resetStoryText},
    };
    for (const auto& entry : sizeKeys) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(entry.keys);
        shortcut->setWhatsThis(entry.help);
        connect(shortcut, &QShortcut::activated, &reader, entry.apply);
        // A layout that reads one press as two of these keys (Ctrl+plus as Ctrl+Shift+=) makes it ambiguous.
        connect(shortcut, &QShortcut::activatedAmbiguously, &reader, entry.apply);
    }
    connect(&reader, &ReaderSettings::storyTextScaleChanged, this, &SituationChoicesView::applyStoryFont);

    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, [this] {
        m_acceptsInput = true;
        for (ChoiceButton* button : std::as_const(m_buttons))
            button->setInputBlocked(false);
    });

    GameController& controller = m_ctx.gameControllerProvider();
    connect(&controller, &GameController::stepTaken, this, [this](const StepRecord& step) { m_step = step; });
    connect(&controller, &GameController::stateChanged, this, &SituationChoicesView::sync);
    sync();
}

void SituationChoicesView::setEmbedded(bool embedded) {
    if (embedded == m_embedded)
        return;
    m_embedded = embedded;
    // The content stays in the scroll area either way: moving it to another parent would hide
    // the focused choice for a moment, and Qt would hand the focus on to the next control in
    // the window. Embedded, the panel is as tall as its content, so the area has nothing to scroll.
    updateGeometry();
}

bool SituationChoicesView::hasHeightForWidth() const {
    return m_embedded;
}

int SituationChoicesView::heightForWidth(int width) const {
    return m_embedded ? m_content->heightForWidth(width) : QWidget::heightForWidth(width);
}

bool SituationChoicesView::eventFilter(QObject* watched, QEvent* event) {
    // Embedded, a change of content changes the panel's height, which the shell's column places.
    if (watched == m_content && event->type() == QEvent::LayoutRequest && m_embedded)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

void SituationChoicesView::chainTabOrder() {
    // Anchored on the last control before this panel (setTabOrder ignores a widget that takes
    // no focus, such as the scroll area).
    for (QWidget* w = previousInFocusChain(); w && w != this; w = w->previousInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus && !isAncestorOf(w)) {
            setTabOrder(w, m_description);
            break;
        }
        if (w == window())
            break;
    }
    QWidget* previous = m_description;
    for (ChoiceButton* button : std::as_const(m_buttons)) {
        setTabOrder(previous, button);
        previous = button;
    }
}

QList<ChoiceButton*> SituationChoicesView::choiceButtons() const {
    return m_buttons;
}

QString SituationChoicesView::placeHeader() const {
    return m_place->text();
}

QString SituationChoicesView::description() const {
    return m_descriptionText;
}

void SituationChoicesView::sync() {
    const GameState& state = m_ctx.gameControllerProvider().state();
    m_place->setText(state.currentRoomName.isEmpty() ? QStringLiteral("LOCATION") : state.currentRoomName.toUpper());

    QString text = state.resolvedDescription;
    if (text.isEmpty() && state.story) {
        if (const StoryNode* node = state.story->nodes.find(state.currentNodeId))
            text = node->text;
    }
    // Without a step the publication put a whole run in place (a start, a restore) or left it.
    const std::optional<StepRecord> step = std::exchange(m_step, std::nullopt);
    const bool moved = step && (step->nodeBefore != step->nodeAfter || step->chapterBefore != step->chapterAfter);
    showDescription(text, moved);
    const bool rebuilt = rebuildChoices();
    if (moved || !step) {
        m_scroll->verticalScrollBar()->setValue(0);
        emit passageArrived();
    }
    if ((step || rebuilt) && !isCoveredByOverlay())
        focusStory();
}

void SituationChoicesView::showDescription(const QString& text, bool fadeIn) {
    const bool hadText = !m_descriptionText.isEmpty();
    m_descriptionText = text;
    if (!fadeIn || !hadText) {
        // Same node (an action changed the text) or nothing to fade from: show at once.
        m_description->setPassage(descriptionHtml(text), text);
        return;
    }
    delete m_fadingOut; // a fade still running ends here
    auto* ghost = new QLabel(m_content);
    ghost->setObjectName(QStringLiteral("descriptionFadingOut"));
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setPixmap(m_description->grab());
    ghost->setGeometry(m_description->geometry());
    m_fadingOut = ghost;
    m_description->setPassage(descriptionHtml(text), text);

    auto* outEffect = new QGraphicsOpacityEffect(ghost);
    ghost->setGraphicsEffect(outEffect);
    auto* inEffect = new QGraphicsOpacityEffect(m_description);
    inEffect->setOpacity(0.0);
    m_description->setGraphicsEffect(inEffect);
    ghost->show();
    ghost->raise();

    auto* fade = new QVariantAnimation(ghost);
    fade->setDuration(kCrossFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QVariantAnimation::valueChanged, ghost, [outEffect, inEffect](const QVariant& value) {
        outEffect->setOpacity(1.0 - value.toReal());
        inEffect->setOpacity(value.toReal());
    });
    connect(fade, &QVariantAnimation::finished, ghost, &QObject::deleteLater);
    // However the ghost goes (faded out, or cut short by a newer fade), the text ends opaque.
    connect(ghost, &QObject::destroyed, m_description, [this] { m_description->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool SituationChoicesView::rebuildChoices() {
    const GameState& state = m_ctx.gameControllerProvider().state();
    const PlayerState* player = state.playerState.get();
    const StoryCampaign* story = state.story.get();

    struct Entry {
        const Choice* choice;
        bool enabled;
        QString lockReason;
    };
    QList<Entry> entries;
    QStringList key{state.currentNodeId};
    const QSet<QString> availableIds = availableChoiceIds(state.availableChoices);
    for (const Choice& choice : state.allCurrentChoices) {
        const bool enabled = availableIds.contains(choice.id);
        const QString reason = enabled ? QString() : lockReasonText(choice, player, story);
        entries.append({&choice, enabled, reason});
        key << choice.id << choice.text << (enabled ? QStringLiteral("1") : QStringLiteral("0")) << reason;
    }
    if (key == m_choicesKey)
        return false;
    const bool firstBuild = m_choicesKey.isEmpty();
    m_choicesKey = key;

    QWidget* focused = QApplication::focusWidget();
    const bool focusInside = focused && isAncestorOf(focused);
    const QList<ChoiceButton*> old = std::exchange(m_buttons, {});
    // Out of the layout at once, so that the new choices take their places; still shown until
    // the focus has left them.
    for (ChoiceButton* button : old)
        m_choicesLayout->removeWidget(button);
    for (const Entry& entry : entries) {
        auto* button = new ChoiceButton(*entry.choice, entry.enabled, entry.lockReason,
                                        choiceKeyNumber(int(m_buttons.size())), m_content);
        const Choice choice = *entry.choice;
        connect(button, &ChoiceButton::clicked, this, [this, choice] { takeChoice(choice); });
        m_choicesLayout->addWidget(button);
        // Shown now rather than on the layout's next turn, so that it can take the focus at once.
        button->show();
        m_buttons.append(button);
    }
    // Tab goes from the story text through the choices in node order.
    chainTabOrder();
    // The focus moves once, straight to its place among the new choices, before the old ones
    // hide (hiding a focused button would hand it to the next control in the window). Resting
    // on the story text on the way, it would make a screen reader speak two moves in one burst.
    if (focusInside)
        focusStory();
    // Old buttons go later: one of them may be delivering the click that led here.
    for (ChoiceButton* button : old) {
        button->hide();
        button->deleteLater();
    }
    holdInput();
    return !firstBuild;
}

void SituationChoicesView::holdInput() {
    m_acceptsInput = false;
    for (ChoiceButton* button : std::as_const(m_buttons))
        button->setInputBlocked(true);
    m_settle->start(settleDelayMs());
}

int SituationChoicesView::settleDelayMs() {
    // Long enough for the second click of a double click, and for the new node to fade in.
    return std::max(QApplication::doubleClickInterval(), kCrossFadeMs);
}

void SituationChoicesView::focusStory() {
    for (ChoiceButton* button : std::as_const(m_buttons)) {
        if (!button->isLocked()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_description->setFocus(Qt::OtherFocusReason);
}

void SituationChoicesView::applyStoryFont() {
    m_description->setFont(theme::storyFont(
        theme::storyTextPointSize(m_ctx.readerSettings().storyTextScale(), theme::systemTextPointSize())));
    if (m_fadingOut)
        m_fadingOut->hide(); // its picture has the old size
}

bool SituationChoicesView::isCoveredByOverlay() const {
    return ModalSheet::topSheet(this) || DiceRollDialog::openOver(this);
}

bool SituationChoicesView::takeChoiceNumber(int number) {
    if (!m_acceptsInput || isCoveredByOverlay() || number < 1 || number > m_buttons.size())
        return false;
    ChoiceButton* button = m_buttons.at(number - 1);
    // Its cap shows the number; a locked choice ignores its key as it ignores a click.
    if (button->isLocked())
        return false;
    takeChoice(button->choice());
    return true;
}

void SituationChoicesView::takeChoice(const Choice& choice) {
    if (!m_acceptsInput)
        return;
    GameController& controller = m_ctx.gameControllerProvider();
    if (isCheckChoice(choice) && choice.rollDetails) {
        if (DiceRollDialog::openOver(this))
            return;
        // The controller outlives every dialog, so the dialog may call it whenever it rolls.
        auto* dialog = new DiceRollDialog(this, choice, [&controller, choice] { return controller.makeChoice(choice); });
        // The button that opened the dialog is gone by then: the focus comes back to the story.
        connect(dialog, &DiceRollDialog::closed, this, &SituationChoicesView::focusStory);
        return;
    }
    try {
        controller.makeChoice(choice);
    } catch (const std::exception& e) {
        showSnackBar(this, QString::fromUtf8(e.what()));
    }
}

} // namespace talevar
