// The library keeps itself current: campaigns copied into or removed from the campaigns folder
// by other means show or go without a restart, and without the list flashing its loading state.
#include "library_harness.h"

#include "ui/views/campaign_selector_view.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/tappable_card.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

constexpr int kWaitMs = 10000;

QStringList titles(QWidget* view) {
    QStringList result;
    for (TappableCard* card : cardsOf(view, QStringLiteral("campaignCard")))
        result << card->property("campaignTitle").toString();
    return result;
}

struct Start {
    const char* name;
    QStringList installed; // none: the campaigns folder does not exist yet
};

class LibraryWatch : public testing::TestWithParam<Start> {};

TEST_P(LibraryWatch, ACampaignCopiedInAppearsAndOneRemovedGoes) {
    LibraryHarness h(GetParam().installed);
    h.ctx().keepCampaignListCurrent();
    auto* view = new CampaignSelectorView(h.ctx(), std::nullopt, h.stack());
    h.stack()->push(view);
    ASSERT_TRUE(h.waitForCampaigns());
    QApplication::processEvents();
    const QStringList before = titles(view);
    ASSERT_FALSE(before.contains(QStringLiteral("The Long Saga")));
    bool showedLoading = false;
    QObject::connect(&h.ctx().campaignListProvider(), &AsyncProviderBase::changed, view,
                     [&] { showedLoading |= h.ctx().campaignListProvider().isLoading(); });

    copyFolder(fixturePath(QStringLiteral("library/installed/saga")), h.installedPath(QStringLiteral("saga")));
    QTRY_VERIFY_WITH_TIMEOUT(titles(view).contains(QStringLiteral("The Long Saga")), kWaitMs);
    EXPECT_EQ(titles(view).size(), before.size() + 1);
    // Its chapter files came with it.
    EXPECT_EQ(cardWith(view, QStringLiteral("campaignCard"), "campaignTitle", QStringLiteral("The Long Saga"))
                  ->accessibleDescription()
                  .section(QLatin1Char('.'), 0, 0),
              QStringLiteral("Installed 2 of 5 Chapters"));

    ASSERT_TRUE(QDir(h.installedPath(QStringLiteral("saga"))).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(!titles(view).contains(QStringLiteral("The Long Saga")), kWaitMs);
    EXPECT_EQ(titles(view), before);
    EXPECT_FALSE(showedLoading);
}

INSTANTIATE_TEST_SUITE_P(Library, LibraryWatch,
                         testing::Values(Start{"with_campaigns", {QStringLiteral("tide")}},
                                         Start{"without_a_campaigns_folder", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace talevar::test
