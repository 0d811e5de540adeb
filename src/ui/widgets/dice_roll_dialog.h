#pragma once

#include "core/models/game_state.h"
#include "core/models/story_models.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVariantAnimation;

namespace talevar {

namespace detail {
class DieFace;
}

// Texts of the skill-check dialog.
// "DEXTERITY (DC 12)"
QString checkHeadlineText(const RollDetails& details);
// "Formula: 14 (d20) + -1 (Attr) + 2 (Skill) = 15"
QString rollFormulaText(const RollOutcome& outcome);
// "SUCCESS! (Target >= 15)" or "FAILURE (Target >= 12)"
QString rollVerdictText(const RollOutcome& outcome, int dc);
// Green for a success, red for a failure.
QColor rollVerdictColor(const RollOutcome& outcome);

// The modal dialog that performs one skill check: it spins a die, waits 700 ms, calls
// onRoll, then shows the natural roll, the formula and the verdict until the reader presses
// "Continue Story" (or Enter, Space, Escape). A click outside it does nothing, and Escape
// does nothing while the die spins. When onRoll yields no outcome or throws, the dialog says
// so and offers "Close" instead. The card keeps one size and place from opening to closing.
//
// It covers the whole window of its context (a child of that window, which owns it) and
// deletes itself once closed.
class DiceRollDialog : public QWidget {
    Q_OBJECT
public:
    // Performs the check (the story screen calls makeChoice) and returns its outcome.
    using RollCallback = std::function<std::optional<RollOutcome>()>;

    // The pause before the roll and one turn of the die, in milliseconds.
    static constexpr int kRollDelayMs = 700;
    static constexpr int kSpinTurnMs = 900;

    // Opens at once over context's window and starts the roll. choice must have roll details.
    DiceRollDialog(QWidget* context, const Choice& choice, RollCallback onRoll);
    ~DiceRollDialog() override;

    bool isRolling() const { return m_rolling; }
    const std::optional<RollOutcome>& outcome() const { return m_outcome; }
    // The failure's text when the roll gave no outcome; empty otherwise.
    QString errorText() const { return m_error; }

    // The dialog open over widget's window, or nullptr.
    static DiceRollDialog* openOver(const QWidget* widget);

signals:
    // Emitted once when the dialog closes, with the outcome (none after a failed roll).
    void closed(std::optional<talevar::RollOutcome> outcome);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void roll();
    void showResult();
    void finish();

    Choice m_choice;
    RollCallback m_onRoll;
    std::optional<RollOutcome> m_outcome;
    QString m_error;
    bool m_rolling = false;
    bool m_closed = false;

    QWidget* m_card = nullptr;
    detail::DieFace* m_die = nullptr;
    // Two slots, hidden while the die spins but keeping their room: the result panel or the
    // error, and "Continue Story" or "Close".
    QStackedLayout* m_outcomePages = nullptr;
    QStackedLayout* m_buttonPages = nullptr;
    QWidget* m_resultPanel = nullptr;
    QLabel* m_formula = nullptr;
    QLabel* m_verdict = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_close = nullptr;
    QVariantAnimation* m_spin = nullptr;
    QPointer<QWidget> m_previousFocus;
};

} // namespace talevar
