#pragma once

#include "core/models/game_models.h"

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace talevar {

class AppContext;
class PortraitPicker;

// "Delete Sera? Her progress in The Sunken Vault and Harbor will be lost.": the question asked
// before a character is deleted, naming each campaign of its progress by its title when
// `campaigns` holds it (matched by slug, then id), else by its key made readable.
QString deleteQuestion(const Protagonist& character, const QList<CampaignManifest>& campaigns);

// The Edit sheet of a saved character: name, class, gender and portrait; its rules values
// stay as they are. Save writes through editCharacter and closes the sheet with the saved
// character's name; a refusal is shown and nothing is written. Enter saves, Escape cancels.
class CharacterEditView : public QWidget {
    Q_OBJECT
public:
    CharacterEditView(AppContext& ctx, Protagonist character, QWidget* parent = nullptr);

    // What Save does; false when refused (the reason is shown).
    bool save();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showError(const QString& message);

    AppContext& m_ctx;
    Protagonist m_character;
    bool m_portraitChanged = false;
    QLineEdit* m_name = nullptr;
    QComboBox* m_class = nullptr;
    QLineEdit* m_gender = nullptr;
    PortraitPicker* m_portrait = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace talevar
