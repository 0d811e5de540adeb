// Every sheet is as tall as its content, up to 0.99 of the window's height: the campaign store,
// the quest map, the location map and the character sheet, each opened where the reader opens
// it, in a window its content overflows and in one tall enough to hold all of it.
#include "app/game_engine_app.h"
#include "core/services/asset_bundle.h"
#include "core/services/campaign_storage_service.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "support/store_support.h"
#include "support/test_support.h"
#include "ui/kit/modal_sheet.h"
#include "ui/views/campaign_store_modal.h"
#include "ui/views/game_shell.h"
#include "ui/views/location_map_view.h"
#include "ui/widgets/map_viewer.h"
#include "ui/widgets/page_stack.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace talevar::test {
namespace {

constexpr int kWait = 5000;

enum class Sheet { Store, QuestMap, LocationMap, CharacterSheet };

// The main window over the "sheets" bundle: one campaign whose hall has twelve doors (a tall
// map) and ten milestones, and a campaign server offering a catalogue of `entries` campaigns.
class SheetScene {
public:
    explicit SheetScene(int entries) : dev(store.url()) {
        QByteArray catalog = "[";
        for (int i = 0; i < entries; ++i) {
            catalog += (i ? "," : "") +
                       QStringLiteral(R"({"slug":"c%1","title":"Campaign %1","author":"Author","size":"1 MB",)"
                                      R"("description":"A campaign with a description of a line or two."})")
                           .arg(i)
                           .toUtf8();
        }
        store.setCatalog(catalog + "]");
        ctx = std::make_unique<AppContext>(std::make_shared<FolderAssetBundle>(fixturePath(QStringLiteral("sheets"))));
        app = std::make_unique<GameEngineApp>(*ctx);
    }
    ~SheetScene() {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows the window at the size, opens the sheet where the reader would and waits until it
    // has slid into place with its content loaded. Check with HasFatalFailure().
    void open(Sheet sheet, QSize windowSize) {
        QSignalSpy resumed(app.get(), &GameEngineApp::resumeFinished);
        app->resize(windowSize);
        app->show();
        ASSERT_TRUE(resumed.wait(kWait));
        if (sheet == Sheet::Store) {
            ASSERT_NE(app->library(), nullptr);
            app->library()->top()->findChild<QToolButton*>(QStringLiteral("campaignStoreButton"))->click();
            opened = ModalSheet::topSheet(app.get());
            ASSERT_NE(opened, nullptr);
            auto* modal = qobject_cast<CampaignStoreModal*>(opened->content());
            ASSERT_NE(modal, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !modal->isCatalogLoading(); }, kWait));
        } else {
            const CampaignManifest hub = ctx->campaignStorage().loadAllInstalledCampaigns().value(0);
            Protagonist hero;
            hero.name = QStringLiteral("Mira Fenn");
            hero.health = {11, 11};
            ASSERT_TRUE(ctx->gameControllerProvider().startCampaignWithCharacter(hub, hub.chapters.value(0), hero));
            ASSERT_TRUE(QTest::qWaitFor([&] { return app->shell() != nullptr; }, kWait));
            opened = app->shell()->openEntry(sheet == Sheet::QuestMap ? 0 : sheet == Sheet::LocationMap ? 1 : 2);
            ASSERT_NE(opened, nullptr);
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return opened->surface()->geometry() == opened->restingSurfaceGeometry(); }, kWait));
        QApplication::processEvents();
    }

    // How much of the content the sheet cannot show at once (it scrolls or pans), and how much
    // blank space it shows below the end of its content, in pixels.
    struct Fit {
        int hidden = 0;
        int blank = 0;
    };
    Fit fit() const {
        if (auto* map = qobject_cast<LocationMapView*>(opened->content())) {
            const int canvas = static_cast<int>(std::lround(map->layout().height));
            const int shown = map->viewer()->height();
            return {std::max(0, canvas - shown), std::max(0, shown - canvas)};
        }
        const char* names[] = {"catalogList", "questScroll", "characterSheetScroll"};
        QScrollArea* scroll = nullptr;
        for (const char* name : names)
            if (!scroll)
                scroll = opened->content()->findChild<QScrollArea*>(QLatin1String(name));
        if (!scroll) {
            ADD_FAILURE() << "no scroll area in the sheet";
            return {};
        }
        const QWidget* inner = scroll->widget();
        const int end = inner->childrenRect().bottom() + 1 + inner->layout()->contentsMargins().bottom();
        return {scroll->verticalScrollBar()->maximum(), std::max(0, scroll->viewport()->height() - end)};
    }

    StoreTestServer store;
    TempDocuments docs;
    DevelopmentServerScope dev;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<GameEngineApp> app;
    ModalSheet* opened = nullptr;
};

struct SheetCase {
    const char* name;
    Sheet sheet;
};

const SheetCase kSheets[] = {
    {"campaign store", Sheet::Store},
    {"quest map", Sheet::QuestMap},
    {"location map", Sheet::LocationMap},
    {"character sheet", Sheet::CharacterSheet},
};

TEST(SheetHeights, EachSheetIsAsTallAsItsContentUpToTheBound) {
    struct Window {
        const char* name;
        QSize size;
        bool overflows;
    };
    const Window windows[] = {
        // The bound is 0.99 of 800: 792.
        {"content taller than the window", {1280, 800}, true},
        {"window tall enough for all of it", {1280, 2400}, false},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        for (const SheetCase& c : kSheets) {
            SCOPED_TRACE(c.name);
            SheetScene scene(14);
            scene.open(c.sheet, w.size);
            ASSERT_FALSE(HasFatalFailure());
            const int height = scene.opened->surface()->height();
            const SheetScene::Fit fit = scene.fit();
            if (w.overflows) {
                EXPECT_EQ(height, 792);
                EXPECT_GT(fit.hidden, 0);
            } else {
                EXPECT_LT(height, 2376);
                EXPECT_EQ(fit.hidden, 0);
                EXPECT_LE(fit.blank, 2);
            }
        }
    }
}

} // namespace
} // namespace talevar::test
