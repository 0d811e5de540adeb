#pragma once

#include "core/models/story_models.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTimer;
class QVBoxLayout;

namespace talevar {

class AppContext;
class ChoiceButton;
class OverlayScrollArea;

// The situation panel of the story screen: the place, the node's description in the story
// serif (cross-fading over 400 ms when the node changes), "AVAILABLE ACTIONS" and one
// ChoiceButton per choice of the node, locked ones greyed with their reason. Enabled choices
// go to the controller, checks through the DiceRollDialog; keys 1 to 9 take the matching
// enabled choice while no sheet or dialog is open. A failed step shows its error in a snack bar.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void showDescription(const QString& text, bool nodeChanged);
    void rebuildChoices();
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
    QLabel* m_description = nullptr;
    QString m_descriptionText;
    QPointer<QLabel> m_fadingOut;
    QVBoxLayout* m_choicesLayout = nullptr;
    QList<ChoiceButton*> m_buttons;
    QString m_shownNodeId;
    QStringList m_choicesKey; // what the buttons show, to rebuild only on a change
    bool m_synced = false;
    bool m_acceptsInput = true;
    QTimer* m_settle = nullptr;
};

} // namespace talevar
