#pragma once

#include "core/engine/character_creation.h"
#include "core/engine/random_source.h"
#include "core/models/character_models.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QVBoxLayout;

namespace talevar {

class AppContext;
class PortraitPicker;

// The steps of a creation, in order.
enum class CreationStep { Name, ClassAndGender, Attributes, Skills, Vitals, Portrait, Review };
inline constexpr int kCreationStepCount = 7;
// "Name", "Class", "Attributes", ...: the step indicator's labels.
QString creationStepTitle(CreationStep step);
// The classes the stock characters have, first-seen order, without repeats.
QStringList classSuggestions(const QList<Protagonist>& stock);
// "6 [3] 6 6": four dice with the one left out in brackets.
QString abilityDiceText(const AbilityRoll& roll);

// The Create Character sheet content: seven steps (name, class and gender, attributes by roll
// or point buy, skills, derived hit points and energy, portrait, review) with a step indicator,
// Back / Next / Cancel, and "Create" on the review. Enter goes on, Escape (from the sheet)
// cancels; nothing is written before Create. On success its sheet closes with the new
// character's name. Rolls come from `random`, one generator per ability.
class CharacterCreationView : public QWidget {
    Q_OBJECT
public:
    CharacterCreationView(AppContext& ctx, RandomSourceFactory random, QWidget* parent = nullptr);
    ~CharacterCreationView() override;

    CreationStep step() const { return m_step; }
    // The character the choices so far make.
    Protagonist draftCharacter() const;
    int rollCount() const { return m_rollCount; }
    // Takes a picture file as the portrait (what "Choose a file…" does once a file is picked);
    // false with the refusal shown when it is no usable picture.
    bool choosePortraitFile(const QString& path);

public slots:
    void goNext();
    void goBack();
    void reroll();

signals:
    void stepChanged(CreationStep step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildNamePage();
    QWidget* buildClassPage();
    QWidget* buildAttributesPage();
    QWidget* buildSkillsPage();
    QWidget* buildVitalsPage();
    QWidget* buildPortraitPage();
    QWidget* buildReviewPage();
    QVBoxLayout* pageLayout(QWidget* page, const QString& heading, const QString& hint);

    void showStep(CreationStep step);
    void focusCurrentStep();
    // Why the current step cannot be left forwards, or empty.
    QString stepRefusal() const;
    void showError(const QString& message);
    void refreshAttributes();
    void refreshSkills();
    void refreshVitals();
    void refreshReview();
    void create();
    AbilityScores currentScores() const;
    bool rolling() const;

    AppContext& m_ctx;
    RandomSourceFactory m_random;
    QList<Protagonist> m_existing;
    CreationStep m_step = CreationStep::Name;

    std::array<AbilityRoll, kAbilityCount> m_rolls{};
    int m_rollCount = 0;
    AbilityScores m_bought{kPointBuyMin, kPointBuyMin, kPointBuyMin, kPointBuyMin, kPointBuyMin, kPointBuyMin};
    Skills m_skills;
    QTemporaryDir m_previewDir; // holds the chosen picture while the review shows it

    QList<QLabel*> m_stepLabels;
    QLabel* m_stepCaption = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;

    QLineEdit* m_name = nullptr;
    QComboBox* m_class = nullptr;
    QLineEdit* m_gender = nullptr;
    QRadioButton* m_rollMethod = nullptr;
    QRadioButton* m_buyMethod = nullptr;
    QPushButton* m_rerollButton = nullptr;
    QLabel* m_rollCountLabel = nullptr;
    QLabel* m_pointsLeft = nullptr;
    std::array<QLabel*, kAbilityCount> m_diceLabels{};
    std::array<QLabel*, kAbilityCount> m_scoreLabels{};
    std::array<QLabel*, kAbilityCount> m_modifierLabels{};
    std::array<QSpinBox*, kAbilityCount> m_buySpins{};
    std::array<QSpinBox*, 4> m_skillSpins{};
    QLabel* m_ranksLeft = nullptr;
    QLabel* m_vitals = nullptr;
    PortraitPicker* m_portraits = nullptr;
    QVBoxLayout* m_reviewLayout = nullptr;
    QWidget* m_review = nullptr;
};

} // namespace talevar
