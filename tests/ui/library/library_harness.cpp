/*
 * Sets up one library scene per test and answers questions about what it shows. The constructor
 * fills the documents folder, then builds the context over it, then the window with its page
 * stack. The lookups read either the storage services or the live widget tree, so widget results
 * reflect only what has been built by the time of the call.
 */
#include "library_harness.h"

#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/snack_bar.h"
#include "ui/views/character_sheet_view.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace talevar::test {

LibraryHarness::LibraryHarness(const QStringList& installed, const QString& bundle) {
    // Copied before the context exists, so its services find the campaigns from their first read.
    // An empty list copies nothing.
    for (const QString& name : installed)
        copyFolder(fixturePath(QStringLiteral("library/installed/") + name), installedPath(name));
    m_ctx = std::make_unique<AppContext>(std::make_shared<FolderAssetBundle>(fixturePath(bundle)));
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("testWindow"));
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Owned by the window through its parent, so the raw pointer dangles once m_window is reset.
    m_stack = new PageStack(m_window.get());
    layout->addWidget(m_stack);
    m_window->resize(1280, 900);
    m_window->show();
    (void)QTest::qWaitForWindowExposed(m_window.get());
}

LibraryHarness::~LibraryHarness() {
    // Views hold provider members and the controller's signals: close them before the context.
    m_window.reset();
    // Flushes pending deleteLater calls while m_ctx is still alive; members then go in reverse
    // order of declaration, m_docs last.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString LibraryHarness::installedPath(const QString& name) const {
    return m_docs.campaignsDir() + QLatin1Char('/') + name;
}

void LibraryHarness::writeCharacter(const QString& baseName, const QByteArray& json) const {
    writeFile(m_docs.charactersDir() + QLatin1Char('/') + baseName + QStringLiteral(".json"), json);
}

// Reads storage directly, so waitForCampaigns is not needed first. An unknown id records a failure
// but the test runs on with a default manifest.
CampaignManifest LibraryHarness::campaign(const QString& id) {
    for (const CampaignManifest& c : m_ctx->campaignStorage().loadAllInstalledCampaigns()) {
        if (c.id == id)
            return c;
    }
    ADD_FAILURE() << "no campaign " << id.toStdString();
    return {};
}

Protagonist LibraryHarness::character(const QString& name) const {
    for (const Protagonist& p : m_ctx->characterStorage().loadAllCharacters()) {
        if (p.name == name)
            return p;
    }
    ADD_FAILURE() << "no character " << name.toStdString();
    return {};
}

bool LibraryHarness::waitForCampaigns() {
    m_ctx->campaignListProvider().watch();
    // Spins the event loop until loading ends; false means the wait timed out.
    return QTest::qWaitFor([this] { return !m_ctx->campaignListProvider().isLoading(); });
}

CharacterSheetView* LibraryHarness::openSheet() const {
    for (ModalSheet* sheet : m_window->findChildren<ModalSheet*>()) {
        // A closing sheet can still be a child of the window, so it is passed over.
        if (!sheet->isClosing())
            return qobject_cast<CharacterSheetView*>(sheet->content());
    }
    return nullptr;
}

QString LibraryHarness::snackBarText() const {
    const QList<SnackBar*> bars = m_window->findChildren<SnackBar*>(QStringLiteral("snackBar"));
    return bars.isEmpty() ? QString() : bars.last()->text();
}

QList<TappableCard*> cardsOf(QWidget* root, const QString& objectName) {
    QList<TappableCard*> cards;
    for (TappableCard* card : root->findChildren<TappableCard*>(objectName)) {
        // Judged relative to root, so cards count even when root itself is not on screen.
        if (card->isVisibleTo(root))
            cards.append(card);
    }
    // Tops are mapped to root because cards may have different parents: one at y 40 precedes one
    // at y 300. Equal tops have no fixed order.
    std::sort(cards.begin(), cards.end(),
              [root](QWidget* a, QWidget* b) { return a->mapTo(root, QPoint()).y() < b->mapTo(root, QPoint()).y(); });
    return cards;
}

// Returns the topmost visible match. A card lacking the property reads as an empty string.
TappableCard* cardWith(QWidget* root, const QString& objectName, const char* property, const QString& value) {
    for (TappableCard* card : cardsOf(root, objectName)) {
        if (card->property(property).toString() == value)
            return card;
    }
    return nullptr;
}

} // namespace talevar::test
