/*
 * Gives store tests real counterparts: local HTTP servers, zip files both good and deliberately
 * damaged, and scopes that redirect settings for a while. A StoreTestServer wraps a TestHttpServer
 * and answers on that server's threads from content the test thread may change, so a mutex guards
 * the content. Packages start in makeZip; the damaged ones are then patched byte by byte, because
 * libzip would not write such headers itself. InstallUnderTest starts an install and records its
 * outcome, which arrives only while the Qt event loop runs. Scopes change the process-wide
 * environment or ApiConfig, so their lifetimes should nest.
 */
#include "support/store_support.h"

#include "core/services/api_config.h"
#include "core/services/campaign_storage_service.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>
#include <zip.h>

#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>

namespace talevar::test {

// Routes and logger are set before the listening thread exists, so no request can find them
// missing. `routes` also receives this object, which lets a handler call waitFor() on it.
TestHttpServer::TestHttpServer(const Routes& routes) : m_server(std::make_unique<httplib::Server>()) {
    routes(*m_server, *this);
    m_server->set_logger([this](const httplib::Request&, const httplib::Response&) { ++m_requests; });
    // One request per connection, so stopping never waits for an idle keep-alive.
    m_server->set_keep_alive_max_count(1);
    // Binding happens here and not on the thread, so url() holds the real port as soon as the
    // constructor returns. A failed bind gives a negative port, which started() reports as false.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

TestHttpServer::~TestHttpServer() {
    // The flag must be set before the join: a handler sleeping in waitFor() sees it within about
    // 20 ms and returns. Otherwise the join would last until that handler's full wait had passed.
    m_stopping = true;
    m_server->stop();
    m_thread.join();
}

QString TestHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path;
}

// Uses the steady clock, so a change of the system time cannot stretch or cut the wait. The check
// after the loop catches a release during the last sleep, and with `ms` of zero it is the only
// check.
bool TestHttpServer::waitFor(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (released())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return released();
}

// State shared between the test thread and the handlers; hold `mutex` for every access to the
// other two fields. The handlers keep their own shared_ptr to it.
struct StoreTestServer::Content {
    std::mutex mutex;
    std::string catalog = "[]";
    std::map<std::string, std::string> packages;
};

StoreTestServer::StoreTestServer() : m_content(std::make_shared<Content>()) {
    m_server = std::make_unique<TestHttpServer>([this](httplib::Server& s, const TestHttpServer& self) {
        s.Get("/api/v1/campaigns", [content = m_content](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(content->mutex);
            res.set_content(content->catalog, "application/json");
        });
        s.Get(R"(/packages/(.+))", [this, content = m_content, &self](const httplib::Request& req,
                                                                       httplib::Response& res) {
            // Counted before the wait, so a test can see that a held request has arrived while its
            // answer is still pending.
            ++m_packageRequests;
            if (m_held)
                self.waitFor(30000);
            // Locked only after the wait, so put() and setCatalog() do not block behind a held
            // request. A package put or replaced during the hold is therefore the one that gets
            // served.
            std::lock_guard lock(content->mutex);
            const auto it = content->packages.find(req.matches[1].str());
            if (it == content->packages.end()) {
                res.status = 404;
                res.set_content("Not Found", "text/plain");
                return;
            }
            res.set_content(it->second, "application/zip");
        });
    });
}

StoreTestServer::~StoreTestServer() {
    // The server stops first: its handlers read the content.
    m_server.reset();
}

void StoreTestServer::setCatalog(const QByteArray& json) {
    std::lock_guard lock(m_content->mutex);
    m_content->catalog = json.toStdString();
}

// A second call with the same name replaces the package for later requests.
void StoreTestServer::put(const QString& name, const QByteArray& zip) {
    std::lock_guard lock(m_content->mutex);
    m_content->packages[name.toStdString()] = zip.toStdString();
}

int closedPort() {
    // Port 0 makes the system pick a free port, which is released again before returning. Another
    // process could take it afterwards, so use the number soon.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

DevelopmentServerScope::DevelopmentServerScope(const QString& baseUrl) {
    ApiConfig::setDevelopmentBaseUrl(baseUrl);
    ApiConfig::setUseProductionServer(false);
}

DevelopmentServerScope::~DevelopmentServerScope() {
    ApiConfig::setDevelopmentBaseUrl(QString());
    ApiConfig::setUseProductionServer(false);
}

StoreUrlScope::StoreUrlScope(const QString& value) {
    // The flag keeps "unset" apart from "set but empty", so the destructor can restore exactly the
    // state it found.
    m_hadPrevious = qEnvironmentVariableIsSet("TALEVAR_STORE_URL");
    m_previous = qgetenv("TALEVAR_STORE_URL");
    if (value.isEmpty())
        qunsetenv("TALEVAR_STORE_URL");
    else
        qputenv("TALEVAR_STORE_URL", value.toUtf8());
}

StoreUrlScope::~StoreUrlScope() {
    if (m_hadPrevious)
        qputenv("TALEVAR_STORE_URL", m_previous);
    else
        qunsetenv("TALEVAR_STORE_URL");
}

// libzip writes to a file in a temporary folder, which is read back and then deleted with `dir`.
// Any libzip failure is thrown as a std::runtime_error.
QByteArray makeZip(const QList<ZipItem>& items) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("package.zip"));
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        throw std::runtime_error("cannot create a zip file");
    // libzip reads the buffers when the archive is closed, so they must live until then.
    QList<QByteArray> contents;
    contents.reserve(items.size());
    for (const ZipItem& item : items) {
        // libzip copies the name, so unlike the contents it need not outlive this round of the
        // loop.
        const QByteArray name = item.name.toUtf8();
        zip_int64_t index = -1;
        if (item.name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            contents.append(item.content);
            // The final 0 tells libzip not to free the buffer; the QByteArray still owns it.
            zip_source_t* source = zip_source_buffer(archive, contents.last().constData(),
                                                     static_cast<zip_uint64_t>(contents.last().size()), 0);
            // With ZIP_FL_OVERWRITE a repeated file name replaces the earlier entry instead of
            // failing. Passing two items of one name thus never gives two entries; renameEntry is
            // needed for that.
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        if (index < 0)
            throw std::runtime_error(zip_strerror(archive));
        // Unix keeps the file mode in the upper 16 bits of the external attributes. Octal 0120777
        // is a symbolic link with permissions 0777, so the stored value is 0xA1FF0000.
        if (item.symlink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             (0120777u) << 16);
    }
    // Closing is what writes the archive, so the file can be read only after this.
    if (zip_close(archive) != 0)
        throw std::runtime_error(zip_strerror(archive));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray zipFolder(const QString& folder) {
    QList<ZipItem> items;
    QStringList names;
    // Only files are listed, so an empty folder leaves no trace in the zip file.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order; sorting gives the entries the same order on each run.
    names.sort();
    for (const QString& name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::ReadOnly);
        items.append({name, file.readAll()});
    }
    return makeZip(items);
}

namespace {

// Reads from the highest byte down: 78 56 34 12 becomes 0x12345678. The cast to quint8 keeps bytes
// of 0x80 and above from being sign-extended. All four bytes must lie inside the array.
quint32 le32(const QByteArray& bytes, qsizetype at) {
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<quint8>(bytes.at(at + i));
    return v;
}

quint16 le16(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint16>(static_cast<quint8>(bytes.at(at)) | (static_cast<quint8>(bytes.at(at + 1)) << 8));
}

// Overwrites four bytes in place, lowest first: 1000 (0x3E8) is stored as E8 03 00 00. The array
// keeps its length, so offsets recorded elsewhere in the zip file stay valid.
void putLe32(QByteArray& bytes, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

// Changes only the first entry with this name and leaves the compressed data and checksum alone,
// so the headers no longer match what unpacks. Throws when no entry matches.
void setDeclaredSize(QByteArray& zip, const QString& name, quint32 size) {
    const QByteArray wanted = name.toUtf8();
    // Central directory records ("PK\1\2"): size at 24, name length at 28, local offset at 42.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        const quint16 nameLength = le16(zip, at + 28);
        // The name follows the 46 fixed bytes of a central directory record.
        if (zip.mid(at + 46, nameLength) != wanted)
            continue;
        putLe32(zip, at + 24, size);
        const quint32 local = le32(zip, at + 42);
        putLe32(zip, local + 22, size); // the local header ("PK\3\4") keeps its own copy
        return;
    }
    throw std::runtime_error("no such entry in the zip file");
}

void renameEntry(QByteArray& zip, const QString& from, const QString& to) {
    const QByteArray wanted = from.toUtf8();
    const QByteArray replacement = to.toUtf8();
    // Names are stored inline, so a different length would shift the bytes after them and make the
    // recorded offsets wrong.
    if (wanted.size() != replacement.size())
        throw std::runtime_error("renameEntry keeps the name's length");
    // Central directory records ("PK\1\2"): name length at 28, local offset at 42, name at 46;
    // the local header ("PK\3\4") keeps its own copy of the name at 30.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4)) {
        const quint16 nameLength = le16(zip, at + 28);
        if (zip.mid(at + 46, nameLength) != wanted)
            continue;
        zip.replace(at + 46, nameLength, replacement);
        // The offset at 42 is still in place here because the replacement above kept the length.
        zip.replace(le32(zip, at + 42) + 30, nameLength, replacement);
        return;
    }
    throw std::runtime_error("no such entry in the zip file");
}

QByteArray campaignPackage(const QString& slug, const QString& title) {
    // `%1` fills both id and slug. Both arguments go into one arg() call, so a "%1" inside the
    // title is not substituted again. Neither value is JSON-escaped.
    const QByteArray manifest =
        QStringLiteral(R"({"id":"%1","slug":"%1","title":"%2","author":"Test Author","description":"A test campaign.",)"
                       R"("chapters":[{"id":"chapter_01","number":1,"title":"The Door","path":"chapter_01"}]})")
            .arg(slug, title)
            .toUtf8();
    const QByteArray story =
        R"({"chapter_title":"The Door","starting_node":"door","nodes":{"door":{"id":"door","text":"A door.","choices":[]}}})";
    return makeZip({{QStringLiteral("campaign.json"), manifest}, {QStringLiteral("chapter_01/story.json"), story}});
}

namespace {

// campaign.json of a one-chapter campaign "keep" with this title.
QByteArray hostileManifest(const char* title) {
    return QStringLiteral(R"({"id":"keep","slug":"keep","title":"%1","chapters":[{"id":"c1","number":1,"title":"One"}]})")
        .arg(QString::fromUtf8(title))
        .toUtf8();
}

} // namespace

// A package whose last entry holds far more than it declares: a real zip bomb in small.
QByteArray lyingZipBomb() {
    // 8 << 20 is 8388608 zero bytes, which deflate to very little; the header is then made to
    // claim 1000.
    QByteArray zip = makeZip({{QStringLiteral("campaign.json"), hostileManifest("Bomb")},
                              {QStringLiteral("bomb.bin"), QByteArray(8 << 20, '\0')}});
    setDeclaredSize(zip, QStringLiteral("bomb.bin"), 1000);
    return zip;
}

namespace {

// The manifest plus 10000 empty files makes 10001 entries, one over the limit named in the
// expected message.
QByteArray tooManyEntries() {
    QList<ZipItem> items{{QStringLiteral("campaign.json"), hostileManifest("Many")}};
    for (int i = 0; i < 10000; ++i)
        items.append({QStringLiteral("f/%1").arg(i), QByteArray()});
    return makeZip(items);
}

} // namespace

QList<HostilePackage> hostilePackages() {
    const QByteArray good = campaignPackage(QStringLiteral("keep"), QStringLiteral("Keep Again"));
    QByteArray declaredBomb = good;
    // 0xFFFFFFF0 is just under 4 GiB: far above the 1 GiB bound, yet not the ZIP64 marker
    // 0xFFFFFFFF, so the two cases stay distinct. Patching the copy leaves `good` unchanged.
    setDeclaredSize(declaredBomb, QStringLiteral("chapter_01/story.json"), 0xFFFFFFF0u);
    // Written under two names first, since makeZip would merge equal ones; the rename then creates
    // the duplicate.
    QByteArray twoOfOneName = makeZip({{QStringLiteral("campaign.json"), hostileManifest("K")},
                                       {QStringLiteral("chapter_01/a.json"), "1"},
                                       {QStringLiteral("chapter_01/b.json"), "2"}});
    renameEntry(twoOfOneName, QStringLiteral("chapter_01/b.json"), QStringLiteral("chapter_01/a.json"));
    // 0xFFFFFFFF says "the real size is in the ZIP64 record", which this file lacks.
    QByteArray zip64Marker = good;
    setDeclaredSize(zip64Marker, QStringLiteral("chapter_01/story.json"), 0xFFFFFFFFu);

    // Halving the first package cuts off the central directory, which a zip file keeps at its end.
    return {
        {"truncated zip", good.left(good.size() / 2), "Not a zip archive"},
        {"garbage", QByteArray("this is not a zip file at all"), "Not a zip archive"},
        {"empty body", QByteArray(), "Not a zip archive"},
        {"no campaign.json", makeZip({{QStringLiteral("chapter_01/story.json"), "{}"}}),
         "The package has no campaign.json at its root."},
        {"campaign.json in a sub-folder only", makeZip({{QStringLiteral("keep/campaign.json"), hostileManifest("K")}}),
         "The package has no campaign.json at its root."},
        {"broken campaign.json", makeZip({{QStringLiteral("campaign.json"), "{\"title\":"}}),
         "The package's campaign.json cannot be read: invalid JSON..."},
        {"campaign.json of the wrong shape", makeZip({{QStringLiteral("campaign.json"), "{\"title\":3}"}}),
         "The package's campaign.json cannot be read: title..."},
        {"declared sizes over the bound", declaredBomb,
         "The package would unpack to more than 1 GiB, the most a campaign may take."},
        {"real sizes over the declared ones", lyingZipBomb(),
         "The package is damaged: bomb.bin holds more data than its declared size."},
        {"too many entries", tooManyEntries(), "The package holds 10001 entries; a campaign may hold at most 10000."},
        {"two entries of one name", twoOfOneName, "The package is damaged: two of its entries have the same name."},
        {"a size kept in a missing ZIP64 record", zip64Marker,
         "The package is damaged: an entry marks its size as kept in a ZIP64 record, and the package has no such "
         "record."},
        {"a file where the campaign has a folder",
         makeZip({{QStringLiteral("campaign.json"), hostileManifest("K")}, {QStringLiteral("chapter_01"), "file"}}),
         "The package holds a file where the installed campaign has the folder chapter_01."},
    };
}

QMap<QString, QByteArray> folderSnapshot(const QString& root) {
    QMap<QString, QByteArray> files;
    // QDir::System makes the listing include broken symbolic links, which would otherwise be
    // missed in a comparison.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        // isDir() follows links, so a link to a folder is also recorded as "<folder>"; the
        // iterator does not descend into it.
        if (QFileInfo(path).isDir()) {
            files[relative] = QByteArray("<folder>");
            continue;
        }
        QFile file(path);
        files[relative] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

InstallUnderTest::InstallUnderTest(const QString& slug, const QString& url, const PackageCheck& check,
                                   const PackageLimits& limits)
    : m_network(std::make_unique<QNetworkAccessManager>()) {
    // The install starts before the signals are connected, so an outcome emitted during this call
    // would be missed. The service is a temporary and is gone after this statement.
    m_install = CampaignStorageService(nullptr).downloadAndInstallCampaign(*m_network, slug, url, limits, check);
    QObject::connect(m_install, &CampaignInstall::succeeded, &m_receiver, [this] {
        m_succeeded = true;
        m_done = true;
    });
    QObject::connect(m_install, &CampaignInstall::failed, &m_receiver, [this](const QString& message) {
        m_error = message;
        m_done = true;
    });
}

// Members die in reverse order of declaration, so `m_receiver` goes before `m_network`. Its
// connections are gone by then, and a signal raised while the manager is destroyed cannot reach
// the lambdas.
InstallUnderTest::~InstallUnderTest() = default;

bool InstallUnderTest::wait(int ms) {
    // qWaitFor processes events while waiting, which network replies need in order to progress; a
    // plain sleep would stall the install.
    return QTest::qWaitFor([this] { return m_done; }, ms);
}

void InstallUnderTest::destroyNetwork() {
    m_network.reset();
}

TempFolderScope::TempFolderScope() {
    m_hadPrevious = qEnvironmentVariableIsSet("TMPDIR");
    m_previous = qgetenv("TMPDIR");
    // `m_dir` already exists here, so it was created under the old TMPDIR and not inside itself.
    qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
}

// The variable is restored before `m_dir` is deleted, so TMPDIR does not name a removed folder in
// between.
TempFolderScope::~TempFolderScope() {
    if (m_hadPrevious)
        qputenv("TMPDIR", m_previous);
    else
        qunsetenv("TMPDIR");
}

// Lists names at the top level only, without descending into folders.
QStringList TempFolderScope::entries() const {
    return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace talevar::test
