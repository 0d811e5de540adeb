/*
 * Runs a seven-step wizard that gathers a new character in one widget and saves it at the end. The
 * constructor builds a page for each step, and goNext and goBack move between them through
 * showStep, which refreshes pages that depend on earlier choices. The choices live in the input
 * widgets, in m_rolls, m_bought and m_skills, and in the portrait picker; draftCharacter turns
 * them into a Protagonist for the vitals, the review and the final save alike. goNext asks
 * stepRefusal before it leaves a step, and on the review it calls create, which hands the saved
 * name to the enclosing ModalSheet.
 */
#include "ui/views/character_creation_view.h"

#include "core/services/character_editing.h"
#include "core/services/character_storage_service.h"
#include "core/state/app_context.h"
#include "pictures/portrait_picture.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/theme.h"
#include "ui/views/character_sheet_view.h"
#include "ui/widgets/portrait_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace talevar {

namespace {


// Plain text format is forced because QLabel otherwise guesses the format, and text that looks
// like markup would be rendered instead of shown as written.
QLabel* textLabel(const QString& text, const QFont& font, ColorRole color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    theme::setLabelRole(label, color);
    return label;
}

// Zero counts as positive here: 2 gives "+2", 0 gives "+0" and -1 gives "-1", since
// QString::number already writes the minus sign.
QString signedNumber(int value) {
    return value >= 0 ? QStringLiteral("+") + QString::number(value) : QString::number(value);
}

// Must stay in the order of namedSkillKeys(): buildSkillsPage pairs label i with key i, so a swap
// would put one skill's label on another skill's ranks.
const std::array<QString, 4> kSkillLabels = {QStringLiteral("Sleight of Hand"), QStringLiteral("Stealth"),
                                             QStringLiteral("Perception"), QStringLiteral("Athletics")};

} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a step added
// without a title.
QString creationStepTitle(CreationStep step) {
    switch (step) {
    case CreationStep::Name: return QStringLiteral("Name");
    case CreationStep::ClassAndGender: return QStringLiteral("Class");
    case CreationStep::Attributes: return QStringLiteral("Attributes");
    case CreationStep::Skills: return QStringLiteral("Skills");
    case CreationStep::Vitals: return QStringLiteral("Vitals");
    case CreationStep::Portrait: return QStringLiteral("Portrait");
    case CreationStep::Review: return QStringLiteral("Review");
    }
    // Reached only by a value outside the enum, for instance from a bad int cast; the title is
    // then empty.
    return {};
}

// Classes are compared after trimming but with case kept: "Rogue", " Rogue " and "rogue" give
// "Rogue" and "rogue". Blank classes are left out.
QStringList classSuggestions(const QList<Protagonist>& stock) {
    QStringList classes;
    for (const Protagonist& p : stock)
        if (!p.characterClass.trimmed().isEmpty() && !classes.contains(p.characterClass.trimmed()))
            classes.append(p.characterClass.trimmed());
    return classes;
}

// The brackets go by position, not by value: dice 2 5 4 2 with dropped at 3 give "2 5 4 [2]", so
// an equal die that counts stays unmarked.
QString abilityDiceText(const AbilityRoll& roll) {
    QStringList dice;
    for (int i = 0; i < 4; ++i) {
        const QString die = QString::number(roll.dice[static_cast<std::size_t>(i)]);
        dice.append(i == roll.dropped ? QLatin1Char('[') + die + QLatin1Char(']') : die);
    }
    return dice.join(QLatin1Char(' '));
}

// The existing characters are read once, here, and the Name step checks against that list. The
// pages are built before the error line and the buttons, so the page builders must not call
// showError or showStep themselves.
CharacterCreationView::CharacterCreationView(AppContext& ctx, RandomSourceFactory random, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_random(std::move(random)), m_existing(ctx.characterStorage().loadAllCharacters()) {
    setObjectName(QStringLiteral("characterCreationView"));
    setAccessibleName(QStringLiteral("Create Character"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::spacingHuge, theme::spacingLarge, theme::spacingHuge, theme::spacingLarge);
    column->setSpacing(theme::spacing + 2);

    auto* title = textLabel(QStringLiteral("CREATE CHARACTER"), theme::capsFont(theme::fontSizeTitle, QFont::Bold),
                            ColorRole::Accent, this);
    column->addWidget(title);

    auto* indicator = new QWidget(this);
    indicator->setObjectName(QStringLiteral("stepIndicator"));
    auto* steps = new QHBoxLayout(indicator);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(theme::spacingLarge);
    // Label i belongs to the step whose enum value is i, and showStep relies on that when it
    // highlights one. kCreationStepCount has to match the number of enum values.
    for (int i = 0; i < kCreationStepCount; ++i) {
        auto* label = textLabel(QStringLiteral("%1 %2").arg(i + 1).arg(creationStepTitle(CreationStep(i))),
                                theme::uiFont(theme::fontSizeSmall + 0.5), ColorRole::TextMuted, indicator);
        label->setObjectName(QStringLiteral("stepLabel"));
        m_stepLabels.append(label);
        steps->addWidget(label);
    }
    steps->addStretch();
    column->addWidget(indicator);
    m_stepCaption = textLabel(QString(), theme::uiFont(theme::fontSizeSmall), ColorRole::TextSecondary, this);
    m_stepCaption->setObjectName(QStringLiteral("stepCaption"));
    column->addWidget(m_stepCaption);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("creationPages"));
    // The pages must be added in the order of CreationStep, because showStep uses the step's
    // integer value as the page index. The stack takes ownership of the pages, which the builders
    // create without a parent.
    m_pages->addWidget(buildNamePage());
    m_pages->addWidget(buildClassPage());
    m_pages->addWidget(buildAttributesPage());
    m_pages->addWidget(buildSkillsPage());
    m_pages->addWidget(buildVitalsPage());
    m_pages->addWidget(buildPortraitPage());
    m_pages->addWidget(buildReviewPage());
    column->addWidget(m_pages, 1);

    m_error = textLabel(QString(), theme::uiFont(theme::fontSizeBody, QFont::DemiBold), ColorRole::DangerLight, this);
    m_error->setObjectName(QStringLiteral("creationError"));
    m_error->setWordWrap(true);
    m_error->setAccessibleName(QStringLiteral("Problem"));
    m_error->hide();
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("creationCancel"));
    theme::setButtonVariant(m_cancel, theme::ButtonVariant::Text);
    // The view does not close itself; it asks the sheet around it. Outside a ModalSheet the click
    // has no effect.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (ModalSheet* sheet = ModalSheet::of(this))
            sheet->dismiss();
    });
    m_back = new QPushButton(QStringLiteral("Back"), this);
    m_back->setObjectName(QStringLiteral("creationBack"));
    theme::setButtonVariant(m_back, theme::ButtonVariant::Outline);
    connect(m_back, &QPushButton::clicked, this, &CharacterCreationView::goBack);
    m_next = new QPushButton(QStringLiteral("Next"), this);
    m_next->setObjectName(QStringLiteral("creationNext"));
    theme::setButtonVariant(m_next, theme::ButtonVariant::Primary);
    connect(m_next, &QPushButton::clicked, this, &CharacterCreationView::goNext);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    column->addLayout(buttons);

    // Has to come last: showStep uses the pages, the step labels, the error line and the buttons,
    // all of which must exist by now.
    showStep(CreationStep::Name);
}

CharacterCreationView::~CharacterCreationView() = default;

// Gives a page its common top, a heading and a wrapped hint if there is one, and returns the
// layout so that the caller can add its fields beneath. The layout is installed on the page, which
// then owns it.
QVBoxLayout* CharacterCreationView::pageLayout(QWidget* page, const QString& heading, const QString& hint) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, theme::spacing, 0, 0);
    layout->setSpacing(theme::spacing);
    layout->addWidget(textLabel(heading, theme::uiFont(theme::fontSizeTitle, QFont::Bold), ColorRole::TextPrimary, page));
    if (!hint.isEmpty()) {
        auto* text = textLabel(hint, theme::uiFont(theme::fontSizeBody - 0.5), ColorRole::TextMuted, page);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    return layout;
}

QWidget* CharacterCreationView::buildNamePage() {
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page, QStringLiteral("What is your character called?"),
                                     QStringLiteral("No two characters may share a name, whatever its case."));
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("creationName"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setPlaceholderText(QStringLiteral("Name"));
    // Limits the length only; whether the name can be used is decided by stepRefusal when the user
    // presses Next.
    m_name->setMaxLength(80);
    layout->addWidget(m_name);
    layout->addStretch();
    return page;
}

QWidget* CharacterCreationView::buildClassPage() {
    auto* page = new QWidget;
    QVBoxLayout* layout =
        pageLayout(page, QStringLiteral("Class and gender"), QStringLiteral("Free text; the classes listed are suggestions."));
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(theme::spacingLarge);
    m_class = new QComboBox(page);
    m_class->setObjectName(QStringLiteral("creationClass"));
    m_class->setEditable(true);
    // Typed text stays in the edit field and is not added to the suggestions when Enter is
    // pressed.
    m_class->setInsertPolicy(QComboBox::NoInsert);
    m_class->addItems(classSuggestions(m_ctx.characterStorage().loadBundledStockCharacters()));
    // Filling an empty combo box selects its first item. Clearing the selection leaves the field
    // blank, so the placeholder shows and no class is chosen on the user's behalf.
    m_class->setCurrentIndex(-1);
    m_class->lineEdit()->setPlaceholderText(QStringLiteral("Hero"));
    m_class->setAccessibleName(QStringLiteral("Class"));
    m_gender = new QLineEdit(page);
    m_gender->setObjectName(QStringLiteral("creationGender"));
    m_gender->setPlaceholderText(QStringLiteral("Unknown"));
    m_gender->setAccessibleName(QStringLiteral("Gender"));
    m_gender->setMaxLength(40);
    auto* classLabel = textLabel(QStringLiteral("Class"), theme::uiFont(), ColorRole::TextSecondary, page);
    classLabel->setBuddy(m_class);
    auto* genderLabel = textLabel(QStringLiteral("Gender"), theme::uiFont(), ColorRole::TextSecondary, page);
    genderLabel->setBuddy(m_gender);
    form->addWidget(classLabel, 0, 0);
    form->addWidget(m_class, 0, 1);
    form->addWidget(genderLabel, 1, 0);
    form->addWidget(m_gender, 1, 1);
    form->setColumnStretch(1, 1);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

// Builds both methods side by side; refreshAttributes later shows the widgets of the chosen one.
// The labels stay empty until the step is first entered.
QWidget* CharacterCreationView::buildAttributesPage() {
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(
        page, QStringLiteral("Attributes"),
        QStringLiteral("Roll 4d6 and keep the highest three for each, or buy the scores: 27 points, 8 to 15 "
                       "(1 point a step to 13, 2 a step to 15)."));
    auto* methods = new QHBoxLayout;
    m_rollMethod = new QRadioButton(QStringLiteral("Roll 4d6"), page);
    m_rollMethod->setObjectName(QStringLiteral("rollMethod"));
    m_buyMethod = new QRadioButton(QStringLiteral("Point buy"), page);
    m_buyMethod->setObjectName(QStringLiteral("pointBuyMethod"));
    // The group makes the two buttons exclusive, so checking one unchecks the other.
    auto* group = new QButtonGroup(page);
    group->addButton(m_rollMethod);
    group->addButton(m_buyMethod);
    // Checked before toggled is connected below, because refreshAttributes would otherwise run
    // while the dice labels and spin boxes are still null.
    m_rollMethod->setChecked(true);
    m_rerollButton = new QPushButton(QStringLiteral("Reroll"), page);
    m_rerollButton->setObjectName(QStringLiteral("rerollButton"));
    theme::setButtonVariant(m_rerollButton, theme::ButtonVariant::Outline);
    connect(m_rerollButton, &QPushButton::clicked, this, &CharacterCreationView::reroll);
    m_rollCountLabel = textLabel(QString(), theme::uiFont(theme::fontSizeSmall + 0.5), ColorRole::TextMuted, page);
    m_rollCountLabel->setObjectName(QStringLiteral("rollCount"));
    m_pointsLeft = textLabel(QString(), theme::uiFont(theme::fontSizeSmall + 0.5, QFont::Bold), ColorRole::Accent, page);
    m_pointsLeft->setObjectName(QStringLiteral("pointsLeft"));
    methods->addWidget(m_rollMethod);
    methods->addWidget(m_buyMethod);
    methods->addStretch();
    methods->addWidget(m_rollCountLabel);
    methods->addWidget(m_pointsLeft);
    methods->addWidget(m_rerollButton);
    layout->addLayout(methods);
    // One connection is enough for both directions: choosing point buy unchecks this button, which
    // also emits toggled.
    connect(m_rollMethod, &QRadioButton::toggled, this, [this] { refreshAttributes(); });

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(theme::spacingLarge);
    grid->setVerticalSpacing(theme::spacingSmall);
    for (int i = 0; i < kAbilityCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const QString label = abilityLabels()[at];
        grid->addWidget(textLabel(label, theme::capsFont(theme::fontSizeBody), ColorRole::TextSecondary, page), i, 0);
        m_diceLabels[at] = textLabel(QString(), theme::uiFont(theme::fontSizeBody), ColorRole::TextMuted, page);
        m_diceLabels[at]->setObjectName(QStringLiteral("dice_") + label);
        grid->addWidget(m_diceLabels[at], i, 1);
        // Shares grid column 1 with the dice label of the same row; refreshAttributes keeps
        // exactly one of the two visible.
        m_buySpins[at] = new QSpinBox(page);
        m_buySpins[at]->setObjectName(QStringLiteral("buy_") + label);
        // Setting the range also lifts the value from Qt's default of 0 to kPointBuyMin, which
        // matches the initial m_bought. It happens before the connection, so the handler does not
        // run for it.
        m_buySpins[at]->setRange(kPointBuyMin, kPointBuyMax);
        m_buySpins[at]->setAccessibleName(label);
        grid->addWidget(m_buySpins[at], i, 1);
        // Tries the change on a copy, so that m_bought keeps the last affordable scores. By the
        // costs in the page's hint, 15 15 15 8 8 8 uses 3 x 9 = 27 points, and raising a fourth
        // score to 9 would make 28 and be turned down.
        connect(m_buySpins[at], &QSpinBox::valueChanged, this, [this, at](int value) {
            AbilityScores scores = m_bought;
            scores[at] = value;
            // When pointBuySpent gives no value, one point more than the budget stands in for it,
            // so such scores are refused like an overspend.
            if (pointBuySpent(scores).value_or(kPointBuyBudget + 1) > kPointBuyBudget) {
                // Over the budget: the step is not taken.
                const QSignalBlocker block(m_buySpins[at]);
                // Puts the spin box back to the last accepted score. Signals are blocked
                // meanwhile, or this call would run the handler again and its showError(QString())
                // would clear the message before it is seen.
                m_buySpins[at]->setValue(m_bought[at]);
                showError(QStringLiteral("Not enough points left for %1 %2.").arg(abilityLabels()[at]).arg(value));
                return;
            }
            m_bought = scores;
            showError(QString());
            refreshAttributes();
        });
        m_scoreLabels[at] = textLabel(QString(), theme::uiFont(theme::fontSizeTitle, QFont::Bold), ColorRole::TextPrimary, page);
        m_scoreLabels[at]->setObjectName(QStringLiteral("score_") + label);
        grid->addWidget(m_scoreLabels[at], i, 2);
        m_modifierLabels[at] = textLabel(QString(), theme::uiFont(theme::fontSizeBody, QFont::Bold), ColorRole::Accent, page);
        m_modifierLabels[at]->setObjectName(QStringLiteral("modifier_") + label);
        grid->addWidget(m_modifierLabels[at], i, 3);
    }
    grid->setColumnStretch(4, 1);
    layout->addLayout(grid);
    layout->addStretch();
    return page;
}

// The four spin boxes share one pool, so the range of a single box cannot enforce the total; the
// change handler does that.
QWidget* CharacterCreationView::buildSkillsPage() {
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page, QStringLiteral("Skills"),
                                     QStringLiteral("Spread up to %1 ranks; at most %2 in any one skill.")
                                         .arg(kSkillPool)
                                         .arg(kSkillMaxRank));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(theme::spacingLarge);
    for (std::size_t i = 0; i < 4; ++i) {
        auto* spin = new QSpinBox(page);
        spin->setObjectName(QStringLiteral("skill_") + namedSkillKeys()[i]);
        spin->setRange(0, kSkillMaxRank);
        spin->setAccessibleName(kSkillLabels[i]);
        auto* label = textLabel(kSkillLabels[i], theme::uiFont(), ColorRole::TextSecondary, page);
        label->setBuddy(spin);
        grid->addWidget(label, int(i), 0);
        grid->addWidget(spin, int(i), 1);
        m_skillSpins[i] = spin;
        // Works like the point-buy handler: the new rank goes into a copy, and m_skills changes
        // only if skillRefusal accepts the whole set. The index i is captured by value because the
        // loop variable is gone when the signal arrives.
        connect(spin, &QSpinBox::valueChanged, this, [this, i](int value) {
            Skills skills = m_skills;
            *namedSkillRank(skills, namedSkillKeys()[i]) = value;
            if (!skillRefusal(skills).isEmpty()) {
                // Blocked so that restoring the old rank does not re-enter this handler and wipe
                // the message shown next.
                const QSignalBlocker block(m_skillSpins[i]);
                m_skillSpins[i]->setValue(*namedSkillRank(m_skills, namedSkillKeys()[i]));
                showError(QStringLiteral("No ranks left in the pool of %1.").arg(kSkillPool));
                return;
            }
            m_skills = skills;
            showError(QString());
            refreshSkills();
        });
    }
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    m_ranksLeft = textLabel(QString(), theme::uiFont(theme::fontSizeBody, QFont::Bold), ColorRole::Accent, page);
    m_ranksLeft->setObjectName(QStringLiteral("ranksLeft"));
    layout->addWidget(m_ranksLeft);
    layout->addStretch();
    // Needed here because showStep has no refresh for the Skills step; without it the line would
    // stay empty until the first rank is changed.
    refreshSkills();
    return page;
}

// The label is created empty. showStep fills it through refreshVitals each time the step is
// entered, so the figures follow later changes to the scores.
QWidget* CharacterCreationView::buildVitalsPage() {
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page, QStringLiteral("Hit points, energy and armour class"),
                                     QStringLiteral("Hit points are 10 + 2 x the constitution modifier, energy 10 + the "
                                                    "constitution modifier (each at least 1), armour class 10 + the "
                                                    "dexterity modifier."));
    m_vitals = textLabel(QString(), theme::uiFont(theme::fontSizeTitle, QFont::Bold), ColorRole::TextPrimary, page);
    m_vitals->setObjectName(QStringLiteral("vitals"));
    m_vitals->setFocusPolicy(Qt::StrongFocus); // so a screen reader reaches it on this step
    layout->addWidget(m_vitals);
    layout->addStretch();
    return page;
}

QWidget* CharacterCreationView::buildPortraitPage() {
    auto* page = new QWidget;
    QVBoxLayout* layout = pageLayout(page, QStringLiteral("Portrait"),
                                     QStringLiteral("Pick a stock portrait with the arrow keys, or a picture of your own "
                                                    "(scaled to at most %1 px).")
                                         .arg(kPortraitMaxSide));
    m_portraits = new PortraitPicker(m_ctx.assetBundle(), page);
    // The picker reports both outcomes by signal: a refusal puts its message on the shared error
    // line, and a new choice clears whatever stands there.
    connect(m_portraits, &PortraitPicker::refused, this, &CharacterCreationView::showError);
    connect(m_portraits, &PortraitPicker::changed, this, [this] { showError(QString()); });
    layout->addWidget(m_portraits);
    layout->addStretch();
    return page;
}

// Only an empty layout is made here, since the sheet depends on all the earlier steps;
// refreshReview puts it in when the review is entered.
QWidget* CharacterCreationView::buildReviewPage() {
    auto* page = new QWidget;
    m_reviewLayout = new QVBoxLayout(page);
    m_reviewLayout->setContentsMargins(0, 0, 0, 0);
    return page;
}

bool CharacterCreationView::choosePortraitFile(const QString& path) {
    return m_portraits->chooseFile(path);
}

// The radio button is the sole record of the chosen method. Rolls and bought scores are stored
// separately, so switching back and forth loses neither.
bool CharacterCreationView::rolling() const {
    return m_rollMethod->isChecked();
}

// The one place that picks between the two methods; the attribute labels and draftCharacter both
// read the scores through it.
AbilityScores CharacterCreationView::currentScores() const {
    if (!rolling())
        return m_bought;
    AbilityScores scores{};
    for (std::size_t i = 0; i < scores.size(); ++i)
        scores[i] = m_rolls[i].score();
    return scores;
}

// Built anew from the widgets on each call, so the vitals, the review and create cannot work from
// an outdated copy.
Protagonist CharacterCreationView::draftCharacter() const {
    CharacterDraft draft;
    draft.name = m_name->text();
    draft.characterClass = m_class->currentText();
    draft.gender = m_gender->text();
    draft.scores = currentScores();
    draft.skills = m_skills;
    // Carries only the picker's stock choice. The bytes of a chosen picture travel separately,
    // through m_portraits->picture(), to refreshReview and create.
    draft.portrait = m_portraits->stockPortrait();
    return characterFromDraft(draft);
}

// Replaces the dice of all abilities together; single abilities cannot be rerolled. The count also
// tells showStep that a first roll has been made.
void CharacterCreationView::reroll() {
    m_rolls = rollAbilities(m_random);
    ++m_rollCount;
    refreshAttributes();
}

// Brings the whole page in line with the method, the rolls and m_bought. It changes none of them,
// so it can be called after any change.
void CharacterCreationView::refreshAttributes() {
    const bool roll = rolling();
    m_rerollButton->setVisible(roll);
    m_rollCountLabel->setVisible(roll);
    m_pointsLeft->setVisible(!roll);
    m_rollCountLabel->setText(m_rollCount == 1 ? QStringLiteral("Rolled once")
                                               : QStringLiteral("Rolled %1 times").arg(m_rollCount));
    // With all scores at 8 nothing is spent and the page's 27 points are left; one score at 15
    // costs 5 + 2 x 2 = 9 and leaves 18. If no cost can be worked out, the line shows 0.
    m_pointsLeft->setText(
        QStringLiteral("Points left: %1").arg(kPointBuyBudget - pointBuySpent(m_bought).value_or(kPointBuyBudget)));
    const Attributes attributes = attributesFrom(currentScores());
    for (std::size_t i = 0; i < m_scoreLabels.size(); ++i) {
        m_diceLabels[i]->setVisible(roll);
        m_buySpins[i]->setVisible(!roll);
        m_diceLabels[i]->setText(QStringLiteral("4d6: ") + abilityDiceText(m_rolls[i]));
        {
            // Without the blocker, setValue could call the spin box handler, which calls this
            // method again.
            const QSignalBlocker block(m_buySpins[i]);
            m_buySpins[i]->setValue(m_bought[i]);
        }
        m_scoreLabels[i]->setText(QString::number(currentScores()[i]));
        // The scores, the label arrays and abilityLabels() share one index order, and the modifier
        // is looked up by the label in lower case.
        m_modifierLabels[i]->setText(signedNumber(attributes.getModifier(abilityLabels()[i].toLower())));
    }
}

// Adds up the same four skills the page offers; a skill added to the page must be added to this
// sum as well, or its ranks would not be counted.
void CharacterCreationView::refreshSkills() {
    const int used = m_skills.sleightOfHand + m_skills.stealth + m_skills.perception + m_skills.athletics;
    m_ranksLeft->setText(QStringLiteral("Ranks left: %1 of %2").arg(kSkillPool - used).arg(kSkillPool));
}

void CharacterCreationView::refreshVitals() {
    const Protagonist p = draftCharacter();
    m_vitals->setText(QStringLiteral("Hit points %1    Energy %2    Armour class %3")
                          .arg(p.health.max)
                          .arg(p.energy.max)
                          .arg(p.baseArmorClass));
    // Set together with the text, so a screen reader hears the same figures that are on screen.
    m_vitals->setAccessibleName(m_vitals->text());
}

// Builds a fresh sheet at each visit instead of updating the old one, as any earlier step may have
// changed in between.
void CharacterCreationView::refreshReview() {
    if (m_review) {
        m_reviewLayout->removeWidget(m_review);
        // Deletion waits for the event loop, so the old sheet is not destroyed in the middle of an
        // event. m_review gets the new sheet below and is not left pointing at the old one.
        m_review->deleteLater();
    }
    // A copy for display only: the preview path set below never reaches the saved character,
    // because create asks draftCharacter again.
    Protagonist shown = draftCharacter();
    const std::optional<QByteArray>& picture = m_portraits->picture();
    if (picture && m_previewDir.isValid()) {
        // The sheet shows pictures by path: the chosen one waits in a folder of this view's own.
        const QString preview = m_previewDir.filePath(QStringLiteral("portrait_%1.jpg").arg(m_rollCount));
        QFile file(preview);
        // The preview is used only if every byte was taken; otherwise the sheet keeps the draft's
        // own portrait. The file closes at the end of this block, which flushes it before the
        // sheet is built.
        if (file.open(QIODevice::WriteOnly) && file.write(*picture) == picture->size())
            shown.portraitAsset = preview;
    }
    m_review = new CharacterSheetView(m_ctx, shown, std::nullopt, {});
    m_review->setObjectName(QStringLiteral("creationReview"));
    m_review->setMinimumHeight(420);
    m_reviewLayout->addWidget(m_review);
}

// An empty message clears the line and hides it, which is how the other methods take an error
// back.
void CharacterCreationView::showError(const QString& message) {
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    if (!message.isEmpty())
        m_error->setAccessibleDescription(message);
}

// The Name, Attributes and Skills steps can hold the user back; the others pass with whatever they
// contain. Rolled scores are never refused, while bought ones are checked again as a whole.
QString CharacterCreationView::stepRefusal() const {
    switch (m_step) {
    case CreationStep::Name: return nameRefusal(m_name->text(), m_existing);
    case CreationStep::Attributes: return rolling() ? QString() : pointBuyRefusal(m_bought);
    case CreationStep::Skills: return skillRefusal(m_skills);
    default: return {};
    }
}

// Every change of step goes through here. The step is stored first because focusCurrentStep reads
// it, and the page is switched before the focus is set because a widget on a hidden page cannot
// take it.
void CharacterCreationView::showStep(CreationStep step) {
    m_step = step;
    const int index = int(step);
    m_pages->setCurrentIndex(index);
    for (int i = 0; i < m_stepLabels.size(); ++i) {
        // Three states: the current step is accented and bold, those before it are secondary, and
        // those after it are muted.
        theme::setLabelRole(m_stepLabels[i], i == index  ? ColorRole::Accent
                                             : i < index ? ColorRole::TextSecondary
                                                         : ColorRole::TextMuted);
        QFont font = m_stepLabels[i]->font();
        font.setBold(i == index);
        m_stepLabels[i]->setFont(font);
    }
    m_stepCaption->setText(QStringLiteral("Step %1 of %2: %3").arg(index + 1).arg(kCreationStepCount).arg(creationStepTitle(step)));
    setProperty("currentStep", index);
    m_back->setEnabled(index > 0);
    m_next->setText(step == CreationStep::Review ? QStringLiteral("Create") : QStringLiteral("Next"));
    showError(QString());
    switch (step) {
    case CreationStep::Attributes:
        // Rolls only on the first visit. Coming back later finds the count above zero and keeps
        // the dice the user already has.
        if (m_rollCount == 0)
            reroll();
        refreshAttributes();
        break;
    case CreationStep::Vitals: refreshVitals(); break;
    case CreationStep::Review: refreshReview(); break;
    default: break;
    }
    focusCurrentStep();
    // Sent last, so listeners find the page, the buttons and the refreshed values already in
    // place.
    emit stepChanged(step);
}

// Each step must set a target here, as the pointer is used without a null check. On the review the
// target is the Create button, so Enter there creates the character.
void CharacterCreationView::focusCurrentStep() {
    QWidget* target = nullptr;
    switch (m_step) {
    case CreationStep::Name: target = m_name; break;
    case CreationStep::ClassAndGender: target = m_class; break;
    case CreationStep::Attributes: target = rolling() ? static_cast<QWidget*>(m_rollMethod) : m_buyMethod; break;
    case CreationStep::Skills: target = m_skillSpins[0]; break;
    case CreationStep::Vitals: target = m_vitals; break;
    case CreationStep::Portrait: target = m_portraits->list(); break;
    case CreationStep::Review: target = m_next; break;
    }
    target->setFocus(Qt::OtherFocusReason);
}

void CharacterCreationView::showEvent(QShowEvent* event) {
    // The focus call is queued and therefore reads m_step when it runs, not when the view is
    // shown.
    QWidget::showEvent(event);
    // The sheet takes the focus as it opens; the step's field takes it from there.
    QMetaObject::invokeMethod(this, &CharacterCreationView::focusCurrentStep, Qt::QueuedConnection);
}

void CharacterCreationView::goNext() {
    const QString refusal = stepRefusal();
    if (!refusal.isEmpty()) {
        showError(refusal);
        return;
    }
    // Tested before the step is advanced, because the review is the last value and adding one
    // would leave the enum. Elsewhere, Skills (3) leads to Vitals (4).
    if (m_step == CreationStep::Review) {
        create();
        return;
    }
    showStep(CreationStep(int(m_step) + 1));
}

// Going back asks no refusal, so a step with an unusable entry can still be left this way. The
// guard on Name matters although the button is disabled there, since this is a public slot.
void CharacterCreationView::goBack() {
    if (m_step != CreationStep::Name)
        showStep(CreationStep(int(m_step) - 1));
}

void CharacterCreationView::create() {
    const Protagonist character = draftCharacter();
    const CharacterWrite write = createCharacter(m_ctx.characterStorage(), character, m_portraits->picture());
    // A failed write leaves the view on the review with the message shown and the choices intact,
    // so the user can go back or try again. write.saved is read only after this check.
    if (!write.ok()) {
        showError(write.error);
        return;
    }
    if (ModalSheet* sheet = ModalSheet::of(this))
        sheet->finish(write.saved->name);
}

// Radio buttons are left out on purpose: the Attributes step puts the focus on one, and Enter
// there should go on to the skills rather than click it. isAncestorOf limits the click to buttons
// inside this view.
void CharacterCreationView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the focused button, else goes on to the next step.
        if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            button && isAncestorOf(button) && !qobject_cast<QRadioButton*>(button)) {
            button->click();
        } else {
            goNext();
        }
        // Accepting stops the key here, so a parent widget does not act on the same Enter a second
        // time.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace talevar
