/*
 * Edits the name, class, gender and portrait of a saved character, and words the question asked
 * before one is deleted. The constructor fills the fields from the character it is given and keeps
 * that character unchanged as the starting point. save gathers the fields into a CharacterEdit and
 * passes both to editCharacter; a failure appears on the error line, while success closes the
 * surrounding ModalSheet with the saved name. The portrait is included only once the picker has
 * reported a change.
 */
#include "ui/views/character_edit_view.h"

#include "core/services/character_editing.h"
#include "core/services/character_storage_service.h"
#include "core/state/app_context.h"
#include "core/util/text.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/theme.h"
#include "ui/views/character_creation_view.h"
#include "ui/widgets/portrait_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace talevar {

namespace {

// Slugs are searched through the whole list before any id, so if the key is one campaign's id and
// another's slug, the slug wins. Empty slugs are skipped so that an empty key cannot match them.
QString campaignName(const QString& key, const QList<CampaignManifest>& campaigns) {
    for (const CampaignManifest& c : campaigns)
        if (!c.slug.isEmpty() && c.slug == key)
            return c.title;
    for (const CampaignManifest& c : campaigns)
        if (c.id == key)
            return c.title;
    // A key that matches no campaign still gets a readable name, so its progress is mentioned in
    // the question too.
    return humanizeIdentifier(key);
}

} // namespace

QString deleteQuestion(const Protagonist& character, const QList<CampaignManifest>& campaigns) {
    QStringList names;
    for (const auto& entry : character.campaignProgress)
        names.append(campaignName(entry.first, campaigns));
    const QString question = QStringLiteral("Delete %1?").arg(character.name);
    if (names.isEmpty())
        return question + QStringLiteral(" The character has no campaign progress.");
    // Joins all but the last name with commas: A, B and C become "A, B and C", and two names
    // become "A and B". The list is not empty here, so first() and last() are valid.
    const QString list = names.size() == 1 ? names.first()
                                           : names.mid(0, names.size() - 1).join(QStringLiteral(", ")) +
                                                 QStringLiteral(" and ") + names.last();
    return question + QStringLiteral(" The progress in %1 will be lost.").arg(list);
}

CharacterEditView::CharacterEditView(AppContext& ctx, Protagonist character, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_character(std::move(character)) {
    setObjectName(QStringLiteral("characterEditView"));
    setAccessibleName(QStringLiteral("Edit Character"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(theme::spacingHuge, theme::spacingLarge, theme::spacingHuge, theme::spacingLarge);
    column->setSpacing(theme::spacing + 2);

    auto* title = new QLabel(QStringLiteral("EDIT CHARACTER"), this);
    title->setFont(theme::capsFont(theme::fontSizeTitle, QFont::Bold));
    theme::setLabelRole(title, ColorRole::Accent);
    column->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("Attributes, skills and hit points stay as they are once play has begun."), this);
    hint->setWordWrap(true);
    theme::setLabelRole(hint, ColorRole::TextMuted);
    column->addWidget(hint);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(theme::spacingLarge);
    m_name = new QLineEdit(m_character.name, this);
    m_name->setObjectName(QStringLiteral("editName"));
    m_name->setAccessibleName(QStringLiteral("Name"));
    m_name->setMaxLength(80);
    m_class = new QComboBox(this);
    m_class->setObjectName(QStringLiteral("editClass"));
    m_class->setEditable(true);
    m_class->setInsertPolicy(QComboBox::NoInsert);
    // Filled before the text is set, because adding items to an empty combo box selects the first
    // one and would overwrite the character's class.
    m_class->addItems(classSuggestions(m_ctx.characterStorage().loadBundledStockCharacters()));
    // Sets the text directly, so a class that is not among the suggestions is shown as well.
    m_class->setEditText(m_character.characterClass);
    m_class->setAccessibleName(QStringLiteral("Class"));
    m_gender = new QLineEdit(m_character.gender, this);
    m_gender->setObjectName(QStringLiteral("editGender"));
    m_gender->setAccessibleName(QStringLiteral("Gender"));
    m_gender->setMaxLength(40);
    const QList<std::pair<QString, QWidget*>> rows = {
        {QStringLiteral("Name"), m_name}, {QStringLiteral("Class"), m_class}, {QStringLiteral("Gender"), m_gender}};
    for (int i = 0; i < rows.size(); ++i) {
        auto* label = new QLabel(rows[i].first, this);
        label->setBuddy(rows[i].second);
        form->addWidget(label, i, 0);
        form->addWidget(rows[i].second, i, 1);
    }
    form->setColumnStretch(1, 1);
    column->addLayout(form);

    m_portrait = new PortraitPicker(m_ctx.assetBundle(), this);
    // The current portrait is selected before changed is connected, so this preselection cannot
    // count as a change by the user.
    m_portrait->selectStock(m_character.portraitAsset);
    connect(m_portrait, &PortraitPicker::changed, this, [this] {
        // Stays set once the user has picked something; save uses it to decide whether the edit
        // carries a portrait at all.
        m_portraitChanged = true;
        showError(QString());
    });
    connect(m_portrait, &PortraitPicker::refused, this, &CharacterEditView::showError);
    column->addWidget(m_portrait);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("editError"));
    m_error->setWordWrap(true);
    theme::setLabelRole(m_error, ColorRole::DangerLight);
    m_error->hide();
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("editCancel"));
    theme::setButtonVariant(cancel, theme::ButtonVariant::Text);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (ModalSheet* sheet = ModalSheet::of(this))
            sheet->dismiss();
    });
    auto* saveButton = new QPushButton(QStringLiteral("Save"), this);
    saveButton->setObjectName(QStringLiteral("editSave"));
    theme::setButtonVariant(saveButton, theme::ButtonVariant::Primary);
    connect(saveButton, &QPushButton::clicked, this, &CharacterEditView::save);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    column->addLayout(buttons);
}

// Returns true once the edit is stored, even when there is no sheet to close. On failure the view
// stays open with the fields as typed.
bool CharacterEditView::save() {
    // The last two members, the portrait ones, start empty and stay so unless the picker reported
    // a change.
    CharacterEdit edit{m_name->text(), m_class->currentText(), m_gender->text(), {}, {}};
    if (m_portraitChanged) {
        edit.portraitAsset = m_portrait->stockPortrait();
        edit.portraitJpeg = m_portrait->picture();
    }
    const CharacterWrite write = editCharacter(m_ctx.characterStorage(), m_character, edit);
    // Has to precede any use of write.saved, which is dereferenced below only for a successful
    // write.
    if (!write.ok()) {
        showError(write.error);
        return false;
    }
    if (ModalSheet* sheet = ModalSheet::of(this))
        sheet->finish(write.saved->name);
    return true;
}

void CharacterEditView::showError(const QString& message) {
    m_error->setText(message);
    // An empty message hides the line, so picking a new portrait also clears an earlier refusal.
    m_error->setVisible(!message.isEmpty());
}

void CharacterEditView::showEvent(QShowEvent* event) {
    // The call below is queued with m_name as its context, so Qt drops it if the field is
    // destroyed before it runs.
    QWidget::showEvent(event);
    // The sheet takes the focus as it opens; the name takes it from there.
    QMetaObject::invokeMethod(m_name, [this] { m_name->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

// Enter on Cancel therefore cancels instead of saving, while Enter in a text field saves. A
// focused button outside this view is not clicked.
void CharacterEditView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the focused button, else saves.
        if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget()); button && isAncestorOf(button))
            button->click();
        else
            save();
        // Marks the key as handled, so it does not travel on to the parent and trigger something
        // there as well.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace talevar
