#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/app_context.h"
#include "core/state/providers.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace talevar;

namespace {

// Spins the event loop until the provider leaves Loading (at most 5 s).
bool waitSettled(const AsyncProviderBase& p) {
    QElapsedTimer t;
    t.start();
    while (p.isLoading() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return !p.isLoading();
}

// The worker used to ask whether the provider was alive and then post the result to it,
// racing with the provider's destruction on the UI thread. Providers destroyed at every moment
// of their loads neither crash nor receive anything.
TEST(AsyncProvider, DestroyedAtAnyMomentOfItsLoadReceivesNothing) {
    int delivered = 0;
    for (int i = 0; i < 400; ++i) {
        auto release = std::make_shared<std::atomic<bool>>(false);
        auto* provider = new AsyncProvider<int>([release] {
            while (!release->load())
                QThread::yieldCurrentThread();
            return 1;
        });
        QObject::connect(provider, &AsyncProviderBase::changed, [&delivered, provider] {
            if (provider->status() == AsyncStatus::Loaded)
                ++delivered;
        });
        provider->watch();
        release->store(true);
        QThread::usleep(static_cast<unsigned long>(i % 40));
        delete provider; // no events ran: nothing can have been delivered yet

    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

TEST(AsyncProvider, LoadsOnceOffTheUiThreadKeepsValueAndReloadsWhenInvalidated) {
    std::atomic<int> calls = 0;
    std::atomic<bool> offUiThread = false;
    QThread* ui = QThread::currentThread();
    AsyncProvider<int> provider([&] {
        offUiThread = QThread::currentThread() != ui;
        return ++calls;
    });
    int changes = 0;
    QObject::connect(&provider, &AsyncProviderBase::changed, [&] { ++changes; });
    EXPECT_EQ(provider.status(), AsyncStatus::Loading);
    provider.watch();
    provider.watch();
    ASSERT_TRUE(waitSettled(provider));
    EXPECT_EQ(provider.status(), AsyncStatus::Loaded);
    EXPECT_EQ(provider.value().value_or(0), 1);
    EXPECT_TRUE(offUiThread);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(changes, 2);  // loading, loaded

    provider.invalidate();
    EXPECT_TRUE(provider.isLoading());
    ASSERT_TRUE(waitSettled(provider));
    EXPECT_EQ(provider.value().value_or(0), 2);
}

TEST(AsyncProvider, FailureCarriesTheMessage) {
    AsyncProvider<int> provider([]() -> int { throw std::runtime_error("disk on fire"); });
    provider.watch();
    ASSERT_TRUE(waitSettled(provider));
    EXPECT_EQ(provider.status(), AsyncStatus::Failed);
    EXPECT_EQ(provider.error(), "disk on fire");
    EXPECT_FALSE(provider.value().has_value());
}

TEST(CharacterListProviderFamily, CampaignDefaultComesFirstAsItsSavedCopyAndMembersReload) {
    test::TempDocuments docs;
    AppContext ctx(std::make_shared<FolderAssetBundle>(test::fixturePath("controller")));
    const QList<CampaignManifest> campaigns = ctx.campaignStorage().loadAllInstalledCampaigns();
    const CampaignManifest crypt = campaigns.first();
    ASSERT_EQ(crypt.slug, "crypt");

    Protagonist stranger;
    stranger.name = "Ila";
    ctx.characterStorage().saveCharacter(stranger);
    Protagonist warden = *ctx.characterStorage().loadCampaignDefaultCharacter(crypt);
    warden.level = 5;  // the saved, played copy
    ctx.characterStorage().saveCharacter(warden);

    auto forCrypt = ctx.characterListProvider().watch(crypt);
    auto again = ctx.characterListProvider().watch(crypt);
    EXPECT_EQ(forCrypt, again);
    ASSERT_TRUE(waitSettled(*forCrypt));
    const QList<Protagonist> list = forCrypt->value().value();
    ASSERT_GE(list.size(), 2);
    EXPECT_EQ(list[0].name, "Warden");
    EXPECT_EQ(list[0].level, 5);

    Protagonist late;
    late.name = "Late Arrival";
    ctx.characterStorage().saveCharacter(late);
    ctx.characterListProvider().invalidateAll();
    ASSERT_TRUE(waitSettled(*forCrypt));
    EXPECT_EQ(forCrypt->value()->size(), list.size() + 1);

    // Without a campaign the merged list keeps first-seen order (the default appears where it was merged).
    auto plain = ctx.characterListProvider().watch(std::nullopt);
    ASSERT_TRUE(waitSettled(*plain));
    EXPECT_EQ(plain->value()->size(), forCrypt->value()->size());
}

} // namespace

namespace {

// Spins the event loop until `done` holds (at most 5 s).
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return done();
}

} // namespace

// A refresh keeps the value on show while it loads, and tells only of a value that changed.
TEST(AsyncProvider, RefreshKeepsTheValueShownAndTellsOnlyOfAChange) {
    std::atomic<int> value = 1;
    std::atomic<int> calls = 0;
    AsyncProvider<int> provider([&] {
        ++calls;
        return value.load();
    });
    provider.watch();
    ASSERT_TRUE(waitSettled(provider));
    QList<AsyncStatus> seen;
    QObject::connect(&provider, &AsyncProviderBase::changed, [&] { seen << provider.status(); });

    provider.refresh(); // the same value: no change to tell
    EXPECT_EQ(provider.status(), AsyncStatus::Loaded);
    ASSERT_TRUE(waitFor([&] { return calls == 2; }));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.isEmpty());

    value = 2;
    provider.refresh();
    ASSERT_TRUE(waitFor([&] { return provider.value() == 2; }));
    EXPECT_EQ(seen, QList<AsyncStatus>{AsyncStatus::Loaded});

    provider.invalidate(); // unlike a refresh, shows the load
    EXPECT_EQ(seen.last(), AsyncStatus::Loading);
    ASSERT_TRUE(waitSettled(provider));
}

// A caller about to show the value takes a finished load at once, without the event loop; the
// delivery that follows brings nothing more, and a load replaced by a newer one is never taken.
TEST(AsyncProvider, AFinishedLoadIsTakenAtOnceAndDeliveredOnlyOnce) {
    // The loader gives what `input` holds when it starts; one that starts with 10 waits for `open`.
    std::atomic<int> input = 1;
    std::atomic<bool> open = false;
    std::atomic<bool> waiting = false;
    AsyncProvider<int> provider([&input, &open, &waiting] {
        const int value = input.load();
        if (value == 10)
            waiting = true;
        while (value == 10 && !open.load())
            QThread::yieldCurrentThread();
        return value;
    });
    int changes = 0;
    QObject::connect(&provider, &AsyncProviderBase::changed, [&changes] { ++changes; });
    EXPECT_FALSE(provider.takeIfFinished()); // nothing started
    provider.watch();
    EXPECT_EQ(changes, 1); // Loading
    QElapsedTimer t;
    t.start();
    while (!provider.takeIfFinished() && t.elapsed() < 5000)
        QThread::msleep(1);
    EXPECT_EQ(provider.status(), AsyncStatus::Loaded);
    EXPECT_EQ(provider.value(), std::optional<int>(1));
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(provider.takeIfFinished());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 2);

    // A load replaced by a newer one finishes last; its outcome is never taken or delivered.
    input = 10;
    provider.invalidate();
    while (!waiting.load())
        QThread::yieldCurrentThread(); // the first load has read its 10
    input = 20;
    provider.invalidate();
    t.restart();
    while (!provider.takeIfFinished() && t.elapsed() < 5000)
        QThread::msleep(1);
    EXPECT_EQ(provider.value(), std::optional<int>(20));
    open = true;
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(provider.takeIfFinished());
    EXPECT_EQ(provider.value(), std::optional<int>(20));
}
