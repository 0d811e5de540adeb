#pragma once

#include "core/models/story_models.h"
#include "core/state/step_record.h"
#include "ui/views/passage_label.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QTimer;
class QVBoxLayout;

namespace talevar {

class AppContext;
class ChoiceButton;
class OverlayScrollArea;

// The situation panel of the story screen: the place, the node's description in the story
// serif (cross-fading over 400 ms when a step moves to another node), "AVAILABLE ACTIONS" and one
// ChoiceButton per choice of the node, locked ones greyed with their reason. Enabled choices
// go to the controller, checks through the DiceRollDialog; keys 1 to 9 take the matching
// enabled choice while no sheet or dialog is open. A failed step shows its error in a snack bar.
//
// The controller's stepTaken says what each step did: a step to another node (or chapter)
// brings a new passage, which fades in and is shown from its top; a step that stays on its node
// changes the text in place and keeps the reader's place. A publication without a step (a run
// started or put back whole) is shown from its top at once.
//
// After every step (and when the dice dialog closes) the keyboard focus goes to the first
// enabled choice, or to the story text when there is none. New choices ignore clicks and keys
// for settleDelayMs(), so the second click of a double click (or a held key) that lands on
// them takes no second step. Ctrl+plus, Ctrl+minus and Ctrl+0 size the story text (kept in
// the reader settings), which also follows the system's text size.
//
// Standalone (embedded false) the panel scrolls by itself; embedded it takes the height of
// its content and leaves scrolling to the shell's column.
class SituationChoicesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCrossFadeMs = 400;

    SituationChoicesView(AppContext& ctx, bool embedded, QWidget* parent = nullptr);

    bool isEmbedded() const { return m_embedded; }
    void setEmbedded(bool embedded);
    // Embedded, the panel's height is its content's height for the width.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // The buttons in node order.
    QList<ChoiceButton*> choiceButtons() const;
    QString placeHeader() const;
    QString description() const;
    // True while the old description is fading out.
    bool isCrossFading() const { return m_fadingOut != nullptr; }

    // Takes the choice behind button number (1 = first) when it is enabled; false otherwise.
    bool takeChoiceNumber(int number);

    // False while the choices of a newly shown node still ignore input.
    bool acceptsInput() const { return m_acceptsInput; }
    static int settleDelayMs();
    // Puts the keyboard focus on the first enabled choice, else on the story text.
    void focusStory();
    // The story text's label, which takes the focus when no choice can.
    QLabel* storyText() const { return m_description; }

signals:
    // A new passage is shown and the panel has scrolled back to its top; a scrolling parent
    // does the same.
    void passageArrived();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void showDescription(const QString& text, bool fadeIn);
    // True when the buttons were replaced after the first build.
    bool rebuildChoices();
    void takeChoice(const Choice& choice);
    bool isCoveredByOverlay() const;
    void applyStoryFont();
    void chainTabOrder();
    void holdInput();

    AppContext& m_ctx;
    bool m_embedded = false;
    OverlayScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_place = nullptr;
    PassageLabel* m_description = nullptr;
    QString m_descriptionText;
    QPointer<QLabel> m_fadingOut;
    QVBoxLayout* m_choicesLayout = nullptr;
    QList<ChoiceButton*> m_buttons;
    QStringList m_choicesKey; // what the buttons show, to rebuild only on a change
    std::optional<StepRecord> m_step; // told just before the publication it belongs to
    bool m_acceptsInput = true;
    QTimer* m_settle = nullptr;
};

} // namespace talevar
