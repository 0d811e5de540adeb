#pragma once

#include "core/models/game_models.h"
#include "core/state/app_context.h"
#include "support/test_support.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <ostream>

// Readable QStrings in assertion messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace talevar {
class CharacterSheetView;
class PageStack;
class TappableCard;
}

namespace talevar::test {

// One library scene for a test: a fresh documents folder holding the named campaigns of
// tests/fixtures/library/installed, a real AppContext over a fixture bundle (by default the
// one with a shipped campaign; "library/bare_bundle" ships none), and a shown 1280 x 900
// window whose page stack the views are pushed onto.
class LibraryHarness {
public:
    explicit LibraryHarness(const QStringList& installed = {}, const QString& bundle = QStringLiteral("library/bundle"));
    ~LibraryHarness();

    AppContext& ctx() { return *m_ctx; }
    QWidget* window() { return m_window.get(); }
    PageStack* stack() { return m_stack; }
    const TempDocuments& documents() const { return m_docs; }

    // Folder of an installed fixture campaign in the documents folder.
    QString installedPath(const QString& name) const;
    // Writes a saved character file (a character record) into the characters folder.
    void writeCharacter(const QString& baseName, const QByteArray& json) const;
    // The campaign of the loaded campaign list with this id.
    CampaignManifest campaign(const QString& id);
    // A character of the bundle or a campaign default, by name.
    Protagonist character(const QString& name) const;

    // Waits for the campaign list, or for the character list member of a campaign.
    bool waitForCampaigns();
    // The sheet content open over the window, or nullptr.
    CharacterSheetView* openSheet() const;
    // Text of the snack bar over the window, or empty.
    QString snackBarText() const;

private:
    TempDocuments m_docs;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<QWidget> m_window;
    PageStack* m_stack = nullptr;
};

// The cards with this objectName below root whose property has the value, in layout order.
QList<TappableCard*> cardsOf(QWidget* root, const QString& objectName);
TappableCard* cardWith(QWidget* root, const QString& objectName, const char* property, const QString& value);

} // namespace talevar::test
