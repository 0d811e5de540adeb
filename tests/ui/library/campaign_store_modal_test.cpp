// The campaign store sheet over a real campaign server on 127.0.0.1: the environment pill,
// the empty state, which entries count as installed, one install at a time with its ring,
// failures in a snack bar, covers, the keyboard, and the library's "Campaign Store" button.
#include "library_harness.h"

#include "core/services/api_config.h"
#include "core/services/campaign_storage_service.h"
#include "support/store_support.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/theme.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/views/campaign_store_modal.h"
#include "ui/widgets/dynamic_asset_image.h"
#include "ui/widgets/modal_sheet_helper.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Drives the store sheet with real mouse and key events, then reads its state back from child
// widgets found by object name. Most tests build a StoreScene, set the catalogue JSON on its
// server and call open(), which starts the fetch, so the JSON has to be in place before that call.
// Later changes are awaited by polling a condition for up to kWait milliseconds instead of
// sleeping. Tests that look at a running install hold the packages on the server, check the
// buttons, then release them. The server addresses are process-wide settings, replaced through
// scope objects.
constexpr int kWait = 5000;

// One test's world: a local server, a library with the given campaigns installed, and the
// development address pointed at that server. The sheet pointer stays null until open() runs; the
// library button test never calls open() and finds its sheets itself.
struct StoreScene {
    explicit StoreScene(const QStringList& installed = {}) : h(installed), dev(store.url()) {}

    // Opens the sheet over the window and waits for its first catalogue.
    CampaignStoreModal* open() {
        // The modal is handed to the sheet and read back through content(), so later code works
        // with the very object the sheet shows.
        sheet = showTalevarModalSheet(h.window(), new CampaignStoreModal(h.ctx()));
        auto* modal = qobject_cast<CampaignStoreModal*>(sheet->content());
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one. After a timeout the caller still gets the modal
        // and its own checks fail.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !modal->isCatalogLoading(); }, kWait));
        return modal;
    }

    // The order of these members matters. They are built from top to bottom, and dev reads
    // store.url(), so store has to come first. They are destroyed from bottom to top, so the
    // address scope ends first and the server outlives the library window that talks to it.
    StoreTestServer store;
    LibraryHarness h;
    DevelopmentServerScope dev;
    ModalSheet* sheet = nullptr;
};

// Counts the cards that would show if the modal itself were shown. The isVisibleTo() test leaves
// out cards that are hidden but still exist as children, which findChildren() would return as
// well.
QList<QWidget*> catalogCards(QWidget* modal) {
    QList<QWidget*> cards;
    for (QWidget* card : modal->findChildren<QWidget*>(QStringLiteral("catalogCard")))
        if (card->isVisibleTo(modal))
            cards.append(card);
    return cards;
}

// Gives the first shown card with exactly this title, or null. Titles therefore have to be unique
// within a test's catalogue, even where two entries share a slug.
QWidget* cardOf(QWidget* modal, const QString& title) {
    for (QWidget* card : catalogCards(modal))
        if (card->property("campaignTitle").toString() == title)
            return card;
    return nullptr;
}

// The caption is a separate label inside the card, not the text of the QPushButton. A null card
// gives "<no card>", so a comparison fails with a readable message instead of crashing the run.
QString buttonText(QWidget* card) {
    return card ? card->findChild<QLabel*>(QStringLiteral("installText"))->text() : QStringLiteral("<no card>");
}

// Needs an existing card: unlike buttonText() it has no answer for null. Loops that look cards up
// by title therefore assert on the card first where a miss is possible.
QPushButton* installButton(QWidget* card) {
    return card->findChild<QPushButton*>(QStringLiteral("installButton"));
}

// Asks whether the ring is shown relative to its card, so the answer does not depend on where the
// list is scrolled.
bool ringShown(QWidget* card) {
    return card->findChild<ProgressSpinner*>(QStringLiteral("installRing"))->isVisibleTo(card);
}

// The pill's fill as drawn, just inside its (clear) border.
QColor pillFill(QPushButton* pill) {
    // Half way down, a rounded left end reaches farthest out, so a point 4 pixels in lies on the
    // fill and not in a clear corner.
    return pill->grab().toImage().pixelColor(4, pill->height() / 2);
}

QPushButton* pill(QWidget* modal) {
    return modal->findChild<QPushButton*>(QStringLiteral("environmentPill"));
}

// Meant to be read straight after a click, before events are processed: the spinner has to appear
// within the click handler itself, not once a reply arrives.
bool catalogSpinnerShown(CampaignStoreModal* modal) {
    return modal->findChild<ProgressSpinner*>(QStringLiteral("catalogSpinner"))->isVisibleTo(modal);
}

TEST(CampaignStoreModal, PillSwitchesBetweenTheDevelopmentAndTheProductionServer) {
    // Two servers run at once. The scene's own plays the development server, and the second is put
    // behind the production address by StoreUrlScope. One entry against two makes the card count
    // tell which of them answered.
    StoreScene s;
    s.store.setCatalog(R"([{"slug":"dev_one","title":"Dev One"}])");
    StoreTestServer production;
    production.setCatalog(R"([{"slug":"p1","title":"Prod One"},{"slug":"p2","title":"Prod Two"}])");
    const StoreUrlScope storeUrl(production.url());

    CampaignStoreModal* modal = s.open();
    // Both servers have the same host, so the port tells them apart here. The production label
    // checked further down is the bare host, although that server has a port too.
    EXPECT_EQ(pill(modal)->text(), QStringLiteral("127.0.0.1:%1").arg(s.store.server().port()));
    EXPECT_EQ(pillFill(pill(modal)), QColor(0x4C, 0x56, 0x6A));
    EXPECT_EQ(catalogCards(modal).size(), 1);

    QTest::mouseClick(pill(modal), Qt::LeftButton);
    // The setting flips inside the click, with no wait before this check, and the reload has
    // already begun when the spinner is checked next.
    EXPECT_TRUE(ApiConfig::useProductionServer());
    EXPECT_TRUE(catalogSpinnerShown(modal));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal->isCatalogLoading(); }, kWait));
    EXPECT_EQ(pill(modal)->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(pillFill(pill(modal)), QColor(0x58, 0x78, 0xA1));
    EXPECT_NE(cardOf(modal, QStringLiteral("Prod Two")), nullptr);
    EXPECT_EQ(catalogCards(modal).size(), 2);

    QTest::mouseClick(pill(modal), Qt::LeftButton);
    // Going back fetches again. A count of one shows that the two production cards are gone, not
    // merely joined by the development one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal->isCatalogLoading(); }, kWait));
    EXPECT_FALSE(ApiConfig::useProductionServer());
    EXPECT_EQ(catalogCards(modal).size(), 1);
    EXPECT_NE(cardOf(modal, QStringLiteral("Dev One")), nullptr);
}

TEST(CampaignStoreModal, UnreachableServerShowsTheEmptyStateAndRetryTriesAgain) {
    StoreScene s;
    const QString down = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
    // Replaces the address that the scene's scope has set. It has to happen before open(), which
    // starts the first fetch.
    ApiConfig::setDevelopmentBaseUrl(down);
    CampaignStoreModal* modal = s.open();
    // Looked up once and read again after the retry, so the view has to keep this label alive
    // across reloads.
    auto* text = modal->findChild<QLabel*>(QStringLiteral("emptyCatalogText"));
    EXPECT_TRUE(text->isVisibleTo(modal));
    EXPECT_EQ(text->text(), QStringLiteral("No campaigns found at ") + down);

    auto* retry = modal->findChild<QPushButton*>(QStringLiteral("retryButton"));
    QTest::mouseClick(retry, Qt::LeftButton);
    // Without this check the test would also pass if the button did nothing, since the empty state
    // looks the same before and after a failed retry.
    EXPECT_TRUE(catalogSpinnerShown(modal));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal->isCatalogLoading(); }, kWait));
    EXPECT_TRUE(text->isVisibleTo(modal));
}

TEST(CampaignStoreModal, EntriesMatchingAnInstalledSlugOrIdShowInstalled) {
    StoreScene s({QStringLiteral("tide"), QStringLiteral("saga")});
    // Slugs and ids are compared trimmed and without regard to case: " TIDE " matches tide by
    // slug, and "Saga" matches saga by id although its slug, elsewhere, is not installed. The
    // harbor campaign is not in the list given to the scene, yet it counts as installed.
    s.store.setCatalog(R"([{"slug":" TIDE ","title":"Tide Again"},
                          {"slug":"elsewhere","id":"Saga","title":"Saga By Id"},
                          {"slug":"harbor","title":"Shipped Harbor"},
                          {"slug":"fresh","id":"fresh_id","title":"Fresh"}])");
    CampaignStoreModal* modal = s.open();
    // The installed campaigns load separately from the catalogue, and open() waits for the
    // catalogue alone. Without this wait the cards could still say "Install".
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal->installedKeys().isEmpty(); }, kWait));
    // Lets the cards take up the keys that have just arrived before their captions are read.
    QApplication::processEvents();
    struct Case {
        const char* title;
        const char* text;
        bool enabled;
    };
    const Case cases[] = {
        {"Tide Again", "Installed", false},
        {"Saga By Id", "Installed", false},
        {"Shipped Harbor", "Installed", false},
        {"Fresh", "Install", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QWidget* card = cardOf(modal, QString::fromUtf8(c.title));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(buttonText(card), QString::fromUtf8(c.text));
        EXPECT_EQ(installButton(card)->isEnabled(), c.enabled);
    }
}

TEST(CampaignStoreModal, InstalledCampaignWithoutIdMarksEveryEntryWithoutSlugOrId) {
    StoreScene s;
    // Written straight into the installed folder, and before open(), so that this campaign is
    // among the keys the modal loads. Its manifest has a slug but no id.
    ASSERT_TRUE(writeFile(s.h.installedPath(QStringLiteral("noid")) + QStringLiteral("/campaign.json"),
                          R"({"slug":"noid","title":"No Id"})"));
    // The first entry lacks a slug, the second an id, and the third has both. None of the given
    // values, x, y or z, names an installed campaign, so a match can come only from the absent
    // field.
    s.store.setCatalog(R"([{"id":"x","title":"No Slug"},{"slug":"y","title":"No Id Either"},
                          {"slug":"y","id":"z","title":"Both"}])");
    CampaignStoreModal* modal = s.open();
    // Waiting for the empty key itself makes sure this particular campaign has been read. Waiting
    // for a non-empty set could end with other campaigns alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal->installedKeys().contains(QString()); }, kWait));
    QApplication::processEvents();
    EXPECT_EQ(buttonText(cardOf(modal, QStringLiteral("No Slug"))), QStringLiteral("Installed"));
    EXPECT_EQ(buttonText(cardOf(modal, QStringLiteral("No Id Either"))), QStringLiteral("Installed"));
    EXPECT_EQ(buttonText(cardOf(modal, QStringLiteral("Both"))), QStringLiteral("Install"));
}

// "Update" only where the entry's version is newer than that of the installed campaign it names
// (by slug, else by id); otherwise exactly the Installed and Install states.
TEST(CampaignStoreModal, NewerVersionOfAnInstalledCampaignShowsUpdate) {
    StoreScene s({QStringLiteral("tide")});
    // The installed side of the comparison is version 1.9.2, with a slug and an id that differ, so
    // matches by one and by the other can be told apart.
    ASSERT_TRUE(writeFile(s.h.installedPath(QStringLiteral("vers")) + QStringLiteral("/campaign.json"),
                          R"({"slug":"vers","id":"vers_id","title":"Versioned","version":"1.9.2"})"));
    s.store.setCatalog(R"([{"slug":"vers","version":"1.10.0","title":"Newer","download_url":"/packages/vers.zip"},
                          {"slug":" Vers ","version":"3","title":"Newer In Other Case"},
                          {"slug":"elsewhere","id":"vers_id","version":"2","title":"Newer By Id"},
                          {"slug":"vers","version":"1.9.2.0","title":"Same"},
                          {"slug":"vers","version":"1.2","title":"Older"},
                          {"slug":"vers","title":"No Version"},
                          {"slug":"tide","version":"9.0","title":"Installed Without Version"},
                          {"slug":"fresh","version":"1.0","title":"Fresh"}])");
    CampaignStoreModal* modal = s.open();
    // Waits for the campaign with the version, since the comparison needs its manifest and not
    // just some installed key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return modal->installedKeys().contains(QStringLiteral("vers")); }, kWait));
    QApplication::processEvents();
    struct Case {
        const char* title;
        const char* text;
        bool enabled;
    };
    const Case cases[] = {
        {"Newer", "Update", true},
        {"Newer In Other Case", "Update", true},
        {"Newer By Id", "Update", true},
        {"Same", "Installed", false},
        {"Older", "Installed", false},
        {"No Version", "Installed", false},
        {"Installed Without Version", "Installed", false},
        {"Fresh", "Install", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QWidget* card = cardOf(modal, QString::fromUtf8(c.title));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(buttonText(card), QString::fromUtf8(c.text));
        EXPECT_EQ(installButton(card)->isEnabled(), c.enabled);
    }

    // While the update installs, its entry says so and every other button waits.
    s.store.put(QStringLiteral("vers.zip"), campaignPackage(QStringLiteral("vers"), QStringLiteral("Versioned")));
    // Held before the click, so the install cannot finish while the captions below are read.
    // Setting the package up this late is fine, because it is requested only once the button is
    // pressed.
    s.store.holdPackages();
    // Attached before the click, so the signal cannot slip by unrecorded.
    QSignalSpy closed(s.sheet, &ModalSheet::closed);
    QTest::mouseClick(installButton(cardOf(modal, QStringLiteral("Newer"))), Qt::LeftButton);
    EXPECT_EQ(buttonText(cardOf(modal, QStringLiteral("Newer"))), QStringLiteral("Updating..."));
    EXPECT_TRUE(ringShown(cardOf(modal, QStringLiteral("Newer"))));
    // Neither of these entries has the slug vers. Their buttons are disabled because an install
    // runs, not because they are the one installing.
    for (const char* title : {"Newer By Id", "Fresh"}) {
        SCOPED_TRACE(title);
        EXPECT_FALSE(installButton(cardOf(modal, QString::fromUtf8(title)))->isEnabled());
    }
    // This entry names the same installed campaign, but by id. Its caption stays "Update" because
    // progress is shown by the entry's slug, which here is elsewhere.
    EXPECT_EQ(buttonText(cardOf(modal, QStringLiteral("Newer By Id"))), QStringLiteral("Update"));
    s.store.release();
    // wait() looks for a signal that arrives after it is called, and it runs the event loop that
    // the download needs in order to finish.
    ASSERT_TRUE(closed.wait(kWait));
    EXPECT_EQ(closed.first().first(), QVariant(true));
}

TEST(CampaignStoreModal, OneInstallAtATimeThenTheSheetClosesWithTrue) {
    StoreScene s;
    // Two entries share the slug road, so both have to show the progress of one install. The third
    // has another slug and only waits. No package is stored for it, since it is not installed
    // here.
    s.store.setCatalog(R"([{"slug":"road","title":"Road","download_url":"/packages/road.zip"},
                          {"slug":"road","title":"Road Mirror","download_url":"/packages/road.zip"},
                          {"slug":"other","title":"Other","download_url":"/packages/other.zip"}])");
    s.store.put(QStringLiteral("road.zip"), campaignPackage(QStringLiteral("road"), QStringLiteral("Road")));
    // Keeps the install in its running state until release(), which makes the checks in between
    // independent of timing.
    s.store.holdPackages();
    CampaignStoreModal* modal = s.open();
    QSignalSpy closed(s.sheet, &ModalSheet::closed);

    QTest::mouseClick(installButton(cardOf(modal, QStringLiteral("Road"))), Qt::LeftButton);
    // Checked with no wait after the click: the state has to change inside the handler, or a
    // second quick press could start another install.
    EXPECT_TRUE(modal->isInstalling());
    EXPECT_EQ(modal->installingSlug(), QStringLiteral("road"));
    for (const char* title : {"Road", "Road Mirror"}) {
        SCOPED_TRACE(title);
        QWidget* card = cardOf(modal, QString::fromUtf8(title));
        EXPECT_EQ(buttonText(card), QStringLiteral("Installing..."));
        EXPECT_TRUE(ringShown(card));
        EXPECT_FALSE(installButton(card)->isEnabled());
    }
    // Waiting differs from installing: the button is disabled, but the caption stays "Install" and
    // no ring shows.
    QWidget* other = cardOf(modal, QStringLiteral("Other"));
    EXPECT_EQ(buttonText(other), QStringLiteral("Install"));
    EXPECT_FALSE(installButton(other)->isEnabled());
    EXPECT_FALSE(ringShown(other));

    s.store.release();
    ASSERT_TRUE(closed.wait(kWait));
    EXPECT_EQ(closed.first().first(), QVariant(true));
    // By the time the sheet reports true, the campaign is already unpacked on disk, so whoever
    // handles the result can read it at once.
    EXPECT_TRUE(QFileInfo(s.h.installedPath(QStringLiteral("road")) + QStringLiteral("/campaign.json")).isFile());
}

TEST(CampaignStoreModal, KeyboardInstallKeepsTheFocusOnItsEntryAndLocksTheServerSwitch) {
    struct Case {
        const char* name;
        Qt::Key key;
        bool succeeds;
    };
    const Case cases[] = {{"space, the install succeeds", Qt::Key_Space, true},
                          {"enter, the install fails", Qt::Key_Return, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, because the successful install closes its sheet.
        StoreScene s;
        // Road sits between two other entries, so there are neighbouring buttons on both sides
        // that the focus could wrongly move to.
        s.store.setCatalog(R"([{"slug":"first","title":"First","download_url":"/packages/first.zip"},
                              {"slug":"road","title":"Road","download_url":"/packages/road.zip"},
                              {"slug":"last","title":"Last","download_url":"/packages/last.zip"}])");
        // In the failing case no package is stored, and the server answers the download with an
        // error.
        if (c.succeeds)
            s.store.put(QStringLiteral("road.zip"), campaignPackage(QStringLiteral("road"), QStringLiteral("Road")));
        s.store.holdPackages();
        CampaignStoreModal* modal = s.open();
        QSignalSpy closed(s.sheet, &ModalSheet::closed);
        QWidget* card = cardOf(modal, QStringLiteral("Road"));
        ASSERT_NE(card, nullptr);
        QPushButton* install = installButton(card);
        install->setFocus(Qt::TabFocusReason);
        QTest::keyClick(install, c.key);
        ASSERT_TRUE(modal->isInstalling());

        // Qt takes the focus away from a widget that is being disabled and passes it along the tab
        // chain. Left to that, the next key press would act on some other control, so the focus
        // has to be kept on the card or inside it.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(focused == card || card->isAncestorOf(focused)) << focused->objectName().toStdString();
        EXPECT_FALSE(pill(modal)->isEnabled());
        EXPECT_EQ(pill(modal)->toolTip(), QStringLiteral("The campaign server cannot be switched while a campaign installs"));
        // More presses of the same keys switch nothing and start nothing.
        const bool production = ApiConfig::useProductionServer();
        // The keys go to whatever has the focus now, not to the install button. Had the focus
        // moved to the pill, Space would switch the server in the middle of the install.
        for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return})
            QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(ApiConfig::useProductionServer(), production);
        EXPECT_EQ(modal->installingSlug(), QStringLiteral("road"));

        s.store.release();
        if (c.succeeds) {
            ASSERT_TRUE(closed.wait(kWait));
            EXPECT_EQ(closed.first().first(), QVariant(true));
            // The sheet has closed, so the checks below, which read the modal, belong to the
            // failing case alone.
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !modal->isInstalling(); }, kWait));
        // The button is usable again and has the focus back; so has the switch its use.
        EXPECT_EQ(QApplication::focusWidget(), install);
        EXPECT_TRUE(pill(modal)->isEnabled());
        EXPECT_EQ(pill(modal)->toolTip(), QStringLiteral("Switch campaign server"));
        // A failed install leaves the sheet open, so the reader can try again or pick another
        // entry.
        EXPECT_EQ(closed.size(), 0);
    }
}

// Whether two pictures agree, within a small tolerance per channel, at every point of area.
bool samePixels(const QImage& a, const QImage& b, const QRect& area) {
    // QRect's right() and bottom() are the last points inside the area, hence <= in both loops. An
    // area with no points gives true.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            // A channel may differ by 8 but not by 9. Alpha is not compared.
            if (std::abs(p.red() - q.red()) > 8 || std::abs(p.green() - q.green()) > 8 || std::abs(p.blue() - q.blue()) > 8)
                return false;
        }
    }
    return true;
}

// Allows 24 levels either way in each channel, more than samePixels() does, which leaves room for
// a ring pixel blended with what lies beneath it.
bool nearRing(const QColor& c) {
    const QColor ring = theme::color(ColorRole::FocusRing);
    return std::abs(c.red() - ring.red()) <= 24 && std::abs(c.green() - ring.green()) <= 24 &&
           std::abs(c.blue() - ring.blue()) <= 24;
}

TEST(CampaignStoreModal, FocusRingsOfThePillAndTheCatalogueShowWholeAndOnce) {
    StoreScene s;
    s.store.setCatalog(R"([{"slug":"a","title":"First"},{"slug":"b","title":"Second"}])");
    CampaignStoreModal* modal = s.open();
    QPushButton* env = pill(modal);
    // Has to be taken before the pill gets the focus, as it is the picture that the focused one is
    // compared with.
    const QImage plain = env->grab().toImage();

    // From the keyboard, as a reader would.
    env->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage focused = env->grab().toImage();
    // samePixels() reads both pictures at the same coordinates, so the sizes have to agree first.
    ASSERT_EQ(focused.size(), plain.size());
    // The label has all the room it needs inside the border and padding...
    QStyleOptionButton option;
    // initFrom() copies the general state of the widget but not its text, which is set by hand on
    // the next line. The style can then tell which rectangle it leaves for the label.
    option.initFrom(env);
    option.text = env->text();
    const QRect label = env->style()->subElementRect(QStyle::SE_PushButtonContents, &option, env);
    EXPECT_GE(label.width(), env->fontMetrics().horizontalAdvance(env->text()));
    // ...and focus changes nothing but the ring round the edge (clear of its rounded ends):
    // no second frame, no shifted text.
    const int ends = focused.height() / 2;
    // For a pill 30 high, ends is 15, and the area compared runs from x = 15 to width - 16 and
    // from y = 3 to 25. That leaves three rows at the top and four at the bottom for the ring.
    EXPECT_TRUE(samePixels(plain, focused, focused.rect().adjusted(ends, 3, -ends, -4)));
    // The counterpart of the check above, which would also pass if focus drew nothing: the two
    // outermost pixels at the left end have to change.
    EXPECT_FALSE(samePixels(plain, focused, QRect(0, focused.height() / 2, 2, 1)));

    // The catalogue list's ring shows beside the cards too, on both sides.
    auto* list = modal->findChild<QScrollArea*>(QStringLiteral("catalogList"));
    ASSERT_NE(list, nullptr);
    list->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage listImage = list->grab().toImage();
    for (QWidget* card : catalogCards(modal)) {
        SCOPED_TRACE(card->property("campaignTitle").toString().toStdString());
        // Turns the middle of the card into the list's coordinates, which are those of the grabbed
        // picture. The ring is then looked for in the first and last columns at that height, where
        // a card as wide as the list would hide it.
        const int y = card->mapTo(list, QPoint(0, card->height() / 2)).y();
        EXPECT_TRUE(nearRing(listImage.pixelColor(0, y))) << listImage.pixelColor(0, y).name().toStdString();
        EXPECT_TRUE(nearRing(listImage.pixelColor(listImage.width() - 1, y)));
    }
}

TEST(CampaignStoreModal, NarrowWindowsReflowTheHeaderAndTheCardsInsteadOfCuttingThem) {
    StoreScene s;
    // The first entry fills the optional parts of a card, with a long title, author, size,
    // wrapping text and a cover. The second has few of them, so both layouts are measured at each
    // width.
    s.store.setCatalog(R"([{"slug":"a","title":"A Campaign With Quite A Long Title","author":"Someone","size":"2 MB",
                            "description":"Long enough to wrap onto a second line in any card of the store.",
                            "cover_url":"covers/none.jpg"},
                           {"slug":"b","title":"Bare","description":"No cover."}])");
    CampaignStoreModal* modal = s.open();
    // The widget that the scroll area moves about. Its height may exceed its holder's, so the loop
    // below has to recognise it.
    QWidget* canvas = modal->findChild<QScrollArea*>(QStringLiteral("catalogList"))->widget();
    // 333 is the narrowest the main window allows.
    for (const int width : {1280, 700, 480, 333}) {
        SCOPED_TRACE(width);
        s.h.window()->resize(width, 900);
        // After a resize the sheet may still be on its way to its new place. Measuring before it
        // rests would test a passing layout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.sheet->surface()->geometry() == s.sheet->restingSurfaceGeometry(); }));
        QApplication::processEvents();
        // Nothing shown lies even partly outside what holds it, so nothing is cut off; only the
        // list's canvas may be taller than the list, which scrolls it.
        for (QWidget* part : modal->findChildren<QWidget*>()) {
            QWidget* holder = part->parentWidget();
            if (!part->isVisibleTo(modal) || !holder)
                continue;
            const QRect at = part->geometry();
            // rect() is in the holder's own coordinates and geometry() is relative to the parent,
            // so the two compare directly. right() is inclusive: in a holder 100 wide, a part at x
            // = 60 with width 40 ends at 99, which just fits.
            const QRect room = holder->rect();
            const std::string what = (part->objectName().isEmpty() ? QString::fromLatin1(part->metaObject()->className())
                                                                    : part->objectName()).toStdString();
            EXPECT_GE(at.left(), room.left()) << what;
            EXPECT_LE(at.right(), room.right()) << what;
            // The canvas is excused from the height check alone; being too wide would still cut
            // off the cards.
            if (part != canvas) {
                EXPECT_GE(at.top(), room.top()) << what;
                EXPECT_LE(at.bottom(), room.bottom()) << what;
            }
        }
        // The title and the buttons keep their full size.
        auto* title = modal->findChild<QLabel*>(QStringLiteral("storeTitle"));
        // A title squeezed to fit would pass the bounds check above, so its width is compared with
        // what its text needs.
        EXPECT_GE(title->width(), title->sizeHint().width());
        for (QWidget* card : catalogCards(modal))
            EXPECT_EQ(installButton(card)->size(), QSize(148, 38));
    }
}

TEST(CampaignStoreModal, FailedInstallShowsTheErrorAndEnablesTheButtonsAgain) {
    StoreScene s;
    // Neither package is stored on the server, so the download of lost.zip is answered with 404.
    s.store.setCatalog(R"([{"slug":"lost","title":"Lost","download_url":"/packages/lost.zip"},
                          {"slug":"other","title":"Other","download_url":"/packages/other.zip"}])");
    CampaignStoreModal* modal = s.open();
    QTest::mouseClick(installButton(cardOf(modal, QStringLiteral("Lost"))), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal->isInstalling(); }, kWait));

    // The message carries the full package address and the status, so a reader can tell a missing
    // package from a server that is down.
    EXPECT_EQ(s.h.snackBarText(), QStringLiteral("Error: Failed to download campaign package from %1 (Status 404)")
                                      .arg(s.store.packageUrl(QStringLiteral("lost.zip"))));
    EXPECT_FALSE(s.sheet->isClosing());
    // The slug is cleared along with the running state. Left set, it would keep the entry looking
    // as if it were still installing.
    EXPECT_FALSE(modal->installingSlug().has_value());
    for (QWidget* card : catalogCards(modal)) {
        EXPECT_EQ(buttonText(card), QStringLiteral("Install"));
        EXPECT_TRUE(installButton(card)->isEnabled());
    }
}

TEST(CampaignStoreModal, CoverColumnOnlyForEntriesWithACoverAndAPlaceholderWhenItFails) {
    StoreScene s;
    // The cover path is relative. It is resolved against the campaign server, so covers/none.jpg
    // becomes /covers/none.jpg at that address.
    s.store.setCatalog(R"([{"slug":"bare","title":"Bare"},{"slug":"pic","title":"Pictured","cover_url":"covers/none.jpg"}])");
    CampaignStoreModal* modal = s.open();
    // Without a cover there is no image widget at all, rather than an empty one that would still
    // take up room.
    EXPECT_EQ(cardOf(modal, QStringLiteral("Bare"))->findChild<DynamicAssetImage*>(), nullptr);
    auto* cover = cardOf(modal, QStringLiteral("Pictured"))->findChild<DynamicAssetImage*>(QStringLiteral("catalogCover"));
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->assetPath(), s.store.url(QStringLiteral("/covers/none.jpg")));
    // The size is checked before the load has been waited for: it is fixed at 64 by 64, so the
    // text beside it does not shift when the picture or its placeholder arrives.
    EXPECT_EQ(cover->size(), QSize(64, 64));
    EXPECT_TRUE(QTest::qWaitFor([&] { return cover->isShowingFallback(); }, kWait));
}

TEST(CampaignStoreModal, LibraryButtonOpensTheStoreAndOnlyAnInstallReloadsTheList) {
    StoreScene s({QStringLiteral("tide")});
    s.store.setCatalog(R"([{"slug":"road","title":"Road","download_url":"/packages/road.zip"}])");
    s.store.put(QStringLiteral("road.zip"), campaignPackage(QStringLiteral("road"), QStringLiteral("Road")));
    auto* library = new CampaignSelectorView(s.h.ctx(), std::nullopt, s.h.stack());
    s.h.stack()->push(library);
    ASSERT_TRUE(s.h.waitForCampaigns());
    // Attached after the first load has finished, so it records later changes of the list alone.
    QSignalSpy reloads(&s.h.ctx().campaignListProvider(), &AsyncProviderBase::changed);

    // From the keyboard: the app bar button takes the focus and Enter presses it.
    auto* storeButton = library->findChild<QToolButton*>(QStringLiteral("campaignStoreButton"));
    ASSERT_NE(storeButton, nullptr);
    EXPECT_EQ(storeButton->toolTip(), QStringLiteral("Campaign Store"));
    storeButton->setFocus();
    QTest::keyClick(storeButton, Qt::Key_Return);
    ModalSheet* sheet = ModalSheet::topSheet(library);
    ASSERT_NE(sheet, nullptr);
    auto* modal = qobject_cast<CampaignStoreModal*>(sheet->content());
    ASSERT_NE(modal, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal->isCatalogLoading(); }, kWait));

    // Closed without installing: the list stays as it is.
    QSignalSpy dismissed(sheet, &ModalSheet::closed);
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Checked without waiting, so the sheet has to emit closed while it handles Escape.
    ASSERT_EQ(dismissed.size(), 1);
    // An invalid QVariant means closed without a result; an install gives true. The library
    // decides by this value whether to reload.
    EXPECT_FALSE(dismissed.first().first().isValid());
    // Gives a reload that was merely queued the chance to show itself. Without it a count of zero
    // would prove little.
    QApplication::processEvents();
    EXPECT_EQ(reloads.size(), 0);

    // Installed from the keyboard: the sheet closes with true and the library lists the campaign first.
    QTest::keyClick(storeButton, Qt::Key_Return);
    // The button makes a new sheet with a new modal, so both pointers are fetched again; the
    // earlier ones belong to the dismissed sheet.
    sheet = ModalSheet::topSheet(library);
    modal = qobject_cast<CampaignStoreModal*>(sheet->content());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal->isCatalogLoading(); }, kWait));
    QPushButton* install = installButton(cardOf(modal, QStringLiteral("Road")));
    install->setFocus();
    QTest::keyClick(install, Qt::Key_Return);
    EXPECT_TRUE(modal->isInstalling());
    // Attaching the spy after the key press is enough here: the install has just been seen
    // running, and the event loop that can finish it runs in wait().
    QSignalSpy closed(sheet, &ModalSheet::closed);
    ASSERT_TRUE(closed.wait(kWait));
    EXPECT_EQ(closed.first().first(), QVariant(true));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Fetched anew on each poll, because a reload can replace the cards. The three expected
        // are tide, harbor and the new Road.
        const QList<TappableCard*> cards = cardsOf(library, QStringLiteral("campaignCard"));
        return cards.size() == 3 && cards.first()->property("campaignTitle").toString() == QLatin1String("Road");
    }, kWait));
    EXPECT_GT(reloads.size(), 0);
}

} // namespace
} // namespace talevar::test
