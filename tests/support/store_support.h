#pragma once

#include "core/services/campaign_store_client.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

// Real peers for the campaign store tests: an HTTP server on 127.0.0.1 at a free port, real
// zip files, and a scope that points the store's development address at a server.
namespace talevar::test {

// A cpp-httplib server on 127.0.0.1 at a free port, listening on its own thread from
// construction to destruction. Handlers that wait must poll stopping() so that the server can
// stop; release() ends such waits early.
class TestHttpServer {
public:
    using Routes = std::function<void(httplib::Server&, const TestHttpServer&)>;
    explicit TestHttpServer(const Routes& routes);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    QString url(const QString& path = {}) const;

    bool stopping() const { return m_stopping.load(); }
    void release() { m_released = true; }
    bool released() const { return m_released.load() || m_stopping.load(); }
    // Sleeps in small steps until ms have passed or released() (true when released).
    bool waitFor(int ms) const;
    // Requests served so far.
    int requests() const { return m_requests.load(); }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_released{false};
    std::atomic<int> m_requests{0};
};

// A campaign server for tests: the catalogue at /api/v1/campaigns (application/json) and zip
// files at /packages/<name>; anything else is a 404. Thread-safe to change while serving.
class StoreTestServer {
public:
    StoreTestServer();
    ~StoreTestServer();

    void setCatalog(const QByteArray& json);
    void put(const QString& name, const QByteArray& zip);
    // While held, package requests wait until release() (or the server stops) before answering.
    void holdPackages() { m_held = true; }
    // Package requests that reached the server, held or not.
    int packageRequests() const { return m_packageRequests.load(); }
    void release() { m_server->release(); }

    QString url(const QString& path = {}) const { return m_server->url(path); }
    QString packageUrl(const QString& name) const { return url(QStringLiteral("/packages/") + name); }
    const TestHttpServer& server() const { return *m_server; }

private:
    struct Content;
    std::shared_ptr<Content> m_content;
    std::atomic<bool> m_held{false};
    std::atomic<int> m_packageRequests{0};
    std::unique_ptr<TestHttpServer> m_server;
};

// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
int closedPort();

// While alive, the store's development address is the given one and the development server
// is selected; both are restored afterwards.
class DevelopmentServerScope {
public:
    explicit DevelopmentServerScope(const QString& baseUrl);
    ~DevelopmentServerScope();
    DevelopmentServerScope(const DevelopmentServerScope&) = delete;
    DevelopmentServerScope& operator=(const DevelopmentServerScope&) = delete;
};

// While alive, TALEVAR_STORE_URL holds value (unset for an empty value).
class StoreUrlScope {
public:
    explicit StoreUrlScope(const QString& value);
    ~StoreUrlScope();
    StoreUrlScope(const StoreUrlScope&) = delete;
    StoreUrlScope& operator=(const StoreUrlScope&) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// One entry of a zip file written by makeZip.
struct ZipItem {
    QString name;       // a name ending in "/" makes a directory entry
    QByteArray content; // for a link: its target
    bool symlink = false;
};

// A real zip file (deflated entries) holding the items in order.
QByteArray makeZip(const QList<ZipItem>& items);
// The bytes of the folder's files as a zip file, names relative to the folder, sorted.
QByteArray zipFolder(const QString& folder);
// Rewrites the declared unpacked size of the entry `name` in both of its headers.
void setDeclaredSize(QByteArray& zip, const QString& name, quint32 size);
// Renames the entry `from` to `to`, a name of the same length, in both of its headers; with an
// existing name this makes a zip file with two entries of one name.
void renameEntry(QByteArray& zip, const QString& from, const QString& to);
// A small campaign package: campaign.json with the slug and title, and chapter_01/story.json.
QByteArray campaignPackage(const QString& slug, const QString& title);

// A package whose last entry holds far more data than it declares: a real zip bomb in small.
QByteArray lyingZipBomb();

// A package no install may write a byte of, and the message it fails with (the whole message,
// or its start when it ends in "..."). Installed over a campaign "keep" that has a folder
// chapter_01, as campaignPackage("keep", ...) makes it; default limits.
struct HostilePackage {
    const char* name;
    QByteArray zip;
    const char* message;
};
QList<HostilePackage> hostilePackages();

// Every file and folder below root with the file contents ("<folder>" for a folder), to compare
// a folder before and after. Empty when root does not exist.
QMap<QString, QByteArray> folderSnapshot(const QString& root);

// One install through the store client with its own network manager, started at construction.
// The test may act on it while it runs: cancel it, destroy it or destroy the manager.
class InstallUnderTest {
public:
    InstallUnderTest(const QString& slug, const QString& url, const PackageCheck& check = {},
                     const PackageLimits& limits = {});
    ~InstallUnderTest();
    InstallUnderTest(const InstallUnderTest&) = delete;
    InstallUnderTest& operator=(const InstallUnderTest&) = delete;

    // Waits for succeeded() or failed(); false when neither came within ms.
    bool wait(int ms = 60000);
    bool done() const { return m_done; }
    bool succeeded() const { return m_succeeded; }
    const QString& error() const { return m_error; }
    // Nothing once the install has deleted itself.
    CampaignInstall* install() const { return m_install; }
    void destroyNetwork();

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
    QObject m_receiver;
    QPointer<CampaignInstall> m_install;
    bool m_done = false;
    bool m_succeeded = false;
    QString m_error;
};

// While alive, TMPDIR names a fresh empty folder, for this process (QDir::tempPath()) and the
// programs it starts; the previous value comes back afterwards.
class TempFolderScope {
public:
    TempFolderScope();
    ~TempFolderScope();
    TempFolderScope(const TempFolderScope&) = delete;
    TempFolderScope& operator=(const TempFolderScope&) = delete;

    QString path() const { return m_dir.path(); }
    // What the folder holds now, hidden entries included.
    QStringList entries() const;

private:
    QTemporaryDir m_dir; // made in the previous temporary folder
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

} // namespace talevar::test
