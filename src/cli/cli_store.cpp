/*
 * Lists the campaigns of a server's catalogue and installs one of them by its slug. Both actions
 * fetch the catalogue first, running a local event loop until the network request reports back.
 * Installing adds StopRequestCancel, whose thread waits for Ctrl+C and passes the request on to
 * the main thread, where it cancels the install or leaves the catalogue's loop. The server address
 * is a global setting, so it has to be set before the first request.
 */
#include "cli/cli_store.h"

#include "core/services/api_config.h"
#include "core/services/campaign_installer.h"
#include "core/services/campaign_storage_service.h"
#include "core/util/platform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <thread>

namespace talevar::cli {

namespace {

const QString kUsage = QStringLiteral(
    "usage: talevar-cli store list [--server URL]\n"
    "       talevar-cli store install SLUG [--server URL]\n"
    "\n"
    "list prints one line per campaign of the catalogue: slug, title and \"By author • size\", tab-separated.\n"
    "install downloads the campaign with that slug and installs it into the documents folder; Ctrl+C\n"
    "cancels it and leaves the campaigns folder as it was (exit status 130).\n"
    "--server URL   use this campaign server instead of the development server (http://localhost:8005)");

void useServer(const std::optional<QString>& server) {
    if (!server)
        return;
    const QUrl url(*server, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty())
        failBadInput(QStringLiteral("--server %1: expected an http:// or https:// address").arg(*server));
    ApiConfig::setDevelopmentBaseUrl(*server);
}

// While alive, Ctrl+C and termination requests cancel the install it watches instead of ending
// the process in the middle of it; before there is one, they end the command. Make it before
// the network manager, whose threads must inherit the held requests.
class StopRequestCancel {
public:
    StopRequestCancel() {
        // Has to come before the thread starts, so that the thread too begins with the requests
        // held.
        platform::holdStopRequests();
        m_waiter = std::thread([this] {
            // Woken comes from the destructor and means that the command is over, not that the
            // user asked to stop.
            if (platform::waitForStopRequest() == platform::StopRequest::Woken)
                return;
            // Set before the call is queued, so that the main thread already sees it when that
            // call makes it leave a loop.
            m_requested = true;
            // Queued to the application object, so the lambda runs in the main thread's event loop
            // and the waiter never touches m_install itself.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this] {
                    if (m_install)
                        m_install->cancel();
                    else
                        QCoreApplication::exit(kExitCancelled); // leaves the catalogue's loop
                },
                Qt::QueuedConnection);
        });
    }
    // The waiter has to be woken before the join, which would otherwise wait for a Ctrl+C that may
    // never come. Destroying the thread object without joining it would end the process.
    ~StopRequestCancel() {
        platform::wakeStopWait();
        m_waiter.join();
    }
    StopRequestCancel(const StopRequestCancel&) = delete;
    StopRequestCancel& operator=(const StopRequestCancel&) = delete;

    void watch(CampaignInstall* install) { m_install = install; }
    // Ends the command when a request came before the install began.
    void throwIfRequested() const {
        if (m_requested)
            throw CliError(kExitCancelled, InstallCancelled().message());
    }

private:
    std::thread m_waiter;
    // Written by the waiter thread and read by the main thread, hence atomic.
    std::atomic<bool> m_requested{false};
    QPointer<CampaignInstall> m_install; // used on the main thread only
};

// The catalogue, or kExitBadInput with the store's own empty-catalogue text.
QList<Json> fetchCatalog(const CampaignStorageService& storage, QNetworkAccessManager& network) {
    QEventLoop loop;
    QList<Json> entries;
    CatalogRequest* request = storage.fetchRemoteCatalog(network);
    // Taken before the loop runs, so that the message below does not need the request object any
    // more.
    const QString base = request->baseUrl();
    QObject::connect(request, &CatalogRequest::finished, &loop, [&](const QList<Json>& result) {
        entries = result;
        loop.quit();
    });
    loop.exec();
    // The list is also empty when a stop request left the loop early, so the caller has to check
    // for that before it believes this message.
    if (entries.isEmpty())
        failBadInput(QStringLiteral("No campaigns found at ") + base);
    return entries;
}

int listCatalog(const CampaignStorageService& storage, QNetworkAccessManager& network) {
    for (const Json& json : fetchCatalog(storage, network)) {
        const CatalogEntry entry = CatalogEntry::fromJson(json);
        printLine(entry.slug + QLatin1Char('\t') + entry.title + QLatin1Char('\t') + entry.byline());
    }
    return kExitOk;
}

int installFromCatalog(const CampaignStorageService& storage, QNetworkAccessManager& network, const QString& slug,
                       StopRequestCancel& stop) {
    QList<Json> catalog;
    try {
        // A Ctrl+C during the fetch surfaces as the empty-catalogue error. throwIfRequested
        // replaces it with the cancelled status; without a request the original error goes on.
        catalog = fetchCatalog(storage, network);
    } catch (const CliError&) {
        stop.throwIfRequested();
        throw;
    }
    // The request may also have arrived just as the catalogue was completed, in which case nothing
    // was thrown above.
    stop.throwIfRequested();
    std::optional<CatalogEntry> chosen;
    for (const Json& json : catalog) {
        CatalogEntry entry = CatalogEntry::fromJson(json);
        // The slug must match exactly, and the first of several equal entries is taken.
        if (entry.slug == slug) {
            chosen = std::move(entry);
            break;
        }
    }
    if (!chosen)
        failBadInput(QStringLiteral("no campaign with the slug \"%1\" at %2").arg(slug, ApiConfig::baseUrl()));

    QEventLoop loop;
    std::optional<QString> error;
    CampaignInstall* install =
        storage.downloadAndInstallCampaign(network, chosen->slug, chosen->downloadUrl, {}, chosen->package);
    // Done before the loop starts: a request that came after the check above is still queued, is
    // handled inside the loop and so finds the install to cancel.
    stop.watch(install);
    QObject::connect(install, &CampaignInstall::succeeded, &loop, &QEventLoop::quit);
    QObject::connect(install, &CampaignInstall::failed, &loop, [&](const QString& message) {
        error = message;
        loop.quit();
    });
    loop.exec();
    // A cancelled install arrives through the same signal as other failures and is told apart by
    // its text alone, so both sides must keep using InstallCancelled's message.
    if (error && *error == InstallCancelled().message())
        throw CliError(kExitCancelled, *error);
    if (error)
        failBadInput(*error);
    printLine(QStringLiteral("Installed \"%1\" into %2/%3")
                  .arg(chosen->title, storage._userCampaignsDir().value_or(QString()), chosen->slug));
    return kExitOk;
}

} // namespace

int runStore(const CliContext& context, const QStringList& args) {
    const Arguments a(args, {QStringLiteral("--server")});
    if (a.helpRequested()) {
        printLine(kUsage);
        return kExitOk;
    }
    // With no positional argument, value(0) yields a default instead of failing as first() would,
    // and the command ends at the error below.
    const QString action = a.positionals().value(0);
    if (action == QLatin1String("list"))
        a.expectPositionals(1, QStringLiteral("store list [--server URL]"));
    else if (action == QLatin1String("install"))
        a.expectPositionals(2, QStringLiteral("store install SLUG [--server URL]"));
    else
        failBadInput(QStringLiteral("store: expected list or install (see talevar-cli store --help)"));
    useServer(a.value(QStringLiteral("--server")));

    const CampaignStorageService storage(context.bundle, context.paths);
    if (action == QLatin1String("list")) {
        QNetworkAccessManager network;
        return listCatalog(storage, network);
    }
    // Made for install only; list changes nothing on disk, so there Ctrl+C may simply end the
    // process.
    StopRequestCancel stop;
    QNetworkAccessManager network;
    return installFromCatalog(storage, network, a.positionals().at(1), stop);
}

} // namespace talevar::cli
