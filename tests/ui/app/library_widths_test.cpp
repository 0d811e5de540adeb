// The library's cards at every width the main window allows: each card fits the list, and
// nothing on a card (title, chips, description) is cut off or drawn over another part.
#include "app/game_engine_app.h"
#include "core/services/asset_bundle.h"
#include "core/state/app_context.h"
#include "support/test_support.h"
#include "ui/kit/chip.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

std::string describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

TEST(LibraryWidths, CardsFitEveryWidthTheWindowAllows) {
    TempDocuments docs;
    // Two downloads, so the cards carry both chips; one of them has the long chapter chip.
    copyFolder(fixturePath(QStringLiteral("library/installed/saga")), docs.campaignsDir() + QStringLiteral("/saga"));
    copyFolder(fixturePath(QStringLiteral("store/lantern_pass")), docs.campaignsDir() + QStringLiteral("/lantern_pass"));
    AppContext ctx(std::make_shared<ResourceAssetBundle>());
    GameEngineApp app(ctx);
    QSignalSpy resumed(&app, &GameEngineApp::resumeFinished);
    app.show();
    ASSERT_TRUE(resumed.wait(5000));
    auto* library = qobject_cast<CampaignSelectorView*>(app.library()->top());
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->findChildren<TappableCard*>(QStringLiteral("campaignCard")).size() >= 3; }));
    auto* list = library->findChild<QScrollArea*>(QStringLiteral("cardList"));
    ASSERT_NE(list, nullptr);

    // The window keeps to its minimum: the narrowest asked for is the narrowest it allows.
    for (const int asked : {1280, 960, 700, 560, 420, 1}) {
        app.resize(asked, 860);
        QApplication::processEvents();
        QTest::qWait(50);
        SCOPED_TRACE(app.width());
        const QList<TappableCard*> cards = library->findChildren<TappableCard*>(QStringLiteral("campaignCard"));
        ASSERT_GE(cards.size(), 3);
        for (TappableCard* card : cards) {
            SCOPED_TRACE(card->property("campaignTitle").toString().toStdString());
            // The whole card lies within the list, side to side.
            const QRect inList(card->mapTo(list->viewport(), QPoint()), card->size());
            EXPECT_GE(inList.left(), 0) << describe(inList);
            EXPECT_LE(inList.right(), list->viewport()->width() - 1) << describe(inList);
            // Everything on it lies inside its border.
            const QRect inside = card->rect().adjusted(1, 1, -1, -1);
            for (QWidget* part : card->findChildren<QWidget*>()) {
                if (!part->isVisibleTo(card) || part->objectName().isEmpty())
                    continue;
                const QRect at(part->mapTo(card, QPoint()), part->size());
                EXPECT_TRUE(inside.contains(at) || at == card->rect()) << part->objectName().toStdString() << " at " << describe(at);
            }
            // Chips keep their full size and stay clear of the title, the author and the description.
            const QStringList texts = {QStringLiteral("campaignTitle"), QStringLiteral("campaignAuthor"),
                                       QStringLiteral("campaignDescription")};
            for (Chip* chip : card->findChildren<Chip*>()) {
                EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->objectName().toStdString();
                const QRect chipAt(chip->mapTo(card, QPoint()), chip->size());
                for (const QString& name : texts) {
                    QWidget* text = card->findChild<QWidget*>(name);
                    ASSERT_NE(text, nullptr);
                    const QRect textAt(text->mapTo(card, QPoint()), text->size());
                    EXPECT_FALSE(chipAt.intersects(textAt)) << chip->objectName().toStdString() << " over " << name.toStdString();
                }
            }
        }
    }
}

} // namespace
} // namespace talevar::test
