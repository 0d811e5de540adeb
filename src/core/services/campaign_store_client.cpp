/*
 * Fetches the campaign catalogue over HTTP and downloads, checks and installs a single package,
 * both driven by signals on the Qt event loop. A catalogue body is gathered up to a cap, decoded
 * to text, parsed and reduced to its object entries. A package streams into a temporary file while
 * its bytes are counted and hashed, may continue over several range requests, and only after
 * matching the catalogue's size and digest goes to a worker thread for validation and
 * installation. Both request objects report their end by signal and then delete themselves.
 * Aborting a reply leads back into its finished handler, so the reason has to be recorded before
 * the abort.
 */
#include "core/services/campaign_store_client.h"

#include "core/services/api_config.h"
#include "core/services/campaign_installer.h"
#include "core/util/log.h"

#include <QDir>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <limits>
#include <stdexcept>

namespace talevar {

namespace {

// A missing key and an explicit null both give the fallback. Other values, numbers included, pass
// through json::textForm, so an entry with an unexpected value type still yields text.
QString catalogText(const Json& entry, const char* key, const QString& fallback) {
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null())
        return fallback;
    return json::textForm(*it);
}

// A valid package is never much larger than what it unpacks to: the file data plus one set of
// headers per entry. More than that is refused while it streams in, so a server cannot fill
// the disk.
qint64 maxPackageFileBytes(const PackageLimits& limits) {
    // With maxTotalBytes of 16 MiB and maxEntries of 10 this gives 16777216 + 1048576 + 10240 =
    // 17836032 bytes. The qint64 on maxEntries makes that product 64-bit.
    return limits.maxTotalBytes + limits.maxTotalBytes / 16 + qint64{limits.maxEntries} * 1024;
}

// Whole seconds read as seconds and anything else stays in milliseconds, so no precision is lost:
// 30000 gives "30 seconds", 1500 gives "1500 milliseconds".
QString secondsText(std::chrono::milliseconds ms) {
    if (ms.count() % 1000 == 0)
        return QStringLiteral("%1 seconds").arg(ms.count() / 1000);
    return QStringLiteral("%1 milliseconds").arg(ms.count());
}

constexpr qint64 kDownloadBufferBytes = qint64{1} << 20;

// A download cut off this many times gives up; each resume must come from a server that
// offered byte ranges.
constexpr int kMaxResumes = 5;

// A validator for If-Range: a strong ETag, else Last-Modified; weak ETags cannot be used.
QByteArray rangeValidator(const QNetworkReply& reply) {
    const QByteArray etag = reply.rawHeader("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    // Empty when the server sent neither usable header. canResume() then refuses, because without
    // a validator a range could be joined to bytes of a different package.
    return reply.rawHeader("Last-Modified").trimmed();
}

bool offersByteRanges(const QNetworkReply& reply) {
    // A missing header splits into one empty unit and "none" matches nothing, so both count as no
    // support.
    const QList<QByteArray> units = reply.rawHeader("Accept-Ranges").split(',');
    return std::any_of(units.begin(), units.end(),
                       [](const QByteArray& unit) { return unit.trimmed().toLower() == "bytes"; });
}

// The first byte and the whole length from "Content-Range: bytes <first>-<last>/<length>";
// the length is -1 when the server gives "*".
std::optional<std::pair<qint64, qint64>> contentRange(const QNetworkReply& reply) {
    const QByteArray value = reply.rawHeader("Content-Range").trimmed();
    if (!value.startsWith("bytes "))
        return std::nullopt;
    const QByteArray range = value.mid(6);
    const qsizetype dash = range.indexOf('-');
    const qsizetype slash = range.indexOf('/');
    if (dash <= 0 || slash <= dash)
        return std::nullopt;
    bool ok = false;
    const qint64 first = range.left(dash).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    const QByteArray length = range.mid(slash + 1);
    if (length == "*")
        return std::make_pair(first, qint64{-1});
    const qint64 total = length.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::make_pair(first, total);
}

// Progress from the unpacking thread goes to the UI thread at most this often, in bytes.
constexpr std::int64_t kProgressStep = std::int64_t{1} << 20;

} // namespace

// Turns the body into text by the charset parameter of the content type, or by a default for the
// MIME type. Throws on an unknown charset or on bytes invalid in it;
// CatalogRequest::onReplyFinished() catches that, logs it and delivers an empty list.
QString decodeCatalogBody(const QByteArray& body, const QString& contentType) {
    const QStringList parts = contentType.split(QLatin1Char(';'));
    const QString mime = parts.value(0).trimmed().toLower();
    QString charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString parameter = parts.at(i).trimmed();
        if (parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
            // The 8 characters of "charset=" are cut off, then one pair of quotes: charset="UTF-8"
            // becomes UTF-8. If the parameter is repeated the last one wins, and an empty value
            // falls through to the default below.
            charset = parameter.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith(QLatin1Char('"')) && charset.endsWith(QLatin1Char('"')))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (charset.isEmpty())
        charset = mime == QLatin1String("application/json") ? QStringLiteral("utf-8") : QStringLiteral("iso-8859-1");
    QStringDecoder decoder(charset.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        throw std::runtime_error(QStringLiteral("unsupported charset %1").arg(charset).toStdString());
    // The decoder converts lazily, when its result is turned into a QString. Keep the explicit
    // QString here: with auto, hasError() would be asked before any byte had been decoded.
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw std::runtime_error(QStringLiteral("the response is not valid %1 text").arg(charset).toStdString());
    return text;
}

// An absent or null key leaves its field unset, which later means no check on that property. A
// present but malformed value sets problem instead, and CampaignInstall then fails before sending
// any request, so a garbled digest is never treated as no digest.
PackageCheck PackageCheck::fromCatalogEntry(const Json& entry) {
    PackageCheck check;
    if (!entry.is_object())
        return check;
    const auto sha = entry.find(kPackageSha256Key);
    if (sha != entry.end() && !sha->is_null()) {
        const QByteArray hex = sha->is_string() ? QByteArray::fromStdString(sha->get<std::string>()) : QByteArray();
        // The digits are verified first because QByteArray::fromHex skips invalid characters
        // silently and would return a shorter or different digest without complaint. A value that
        // is not a string becomes an empty array and fails the length test.
        const bool isHex = hex.size() == 64 && std::all_of(hex.begin(), hex.end(), [](char c) {
                               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
                           });
        if (isHex)
            check.sha256 = QByteArray::fromHex(hex);
        else
            check.problem = QStringLiteral("The catalogue's %1 for this campaign is %2, not 64 hexadecimal digits, so "
                                           "the package cannot be checked.")
                                .arg(QLatin1String(kPackageSha256Key), json::describe(*sha));
    }
    const auto size = entry.find(kPackageSizeKey);
    if (size != entry.end() && !size->is_null()) {
        // Unsigned values are bounded so that the conversion to qint64 cannot overflow, signed
        // ones must not be negative. 1048576 passes; -1, 1.5 and the string "1048576" do not. A
        // problem already found with the digest is kept.
        const bool whole = size->is_number_unsigned()
                               ? size->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max())
                               : size->is_number_integer() && size->get<std::int64_t>() >= 0;
        if (whole)
            check.size = size->get<qint64>();
        else if (check.problem.isEmpty())
            check.problem = QStringLiteral("The catalogue's %1 for this campaign is %2, not a whole number of bytes, so "
                                           "the package cannot be checked.")
                                .arg(QLatin1String(kPackageSizeKey), json::describe(*size));
    }
    return check;
}

CatalogEntry CatalogEntry::fromJson(const Json& entry) {
    CatalogEntry e;
    if (!entry.is_object())
        return e;
    e.slug = catalogText(entry, "slug", e.slug);
    e.id = catalogText(entry, "id", e.id);
    e.title = catalogText(entry, "title", e.title);
    e.author = catalogText(entry, "author", e.author);
    // "size" wins over "file_size"; with neither present the text is empty. This is display text
    // for byline(), separate from the byte count that PackageCheck reads under its own key.
    e.size = catalogText(entry, "size", catalogText(entry, "file_size", QString()));
    e.description = catalogText(entry, "description", e.description);
    if (const auto version = entry.find("version"); version != entry.end() && !version->is_null())
        e.version = json::textForm(*version);
    const auto cover = entry.find("cover_url");
    if (cover != entry.end() && !cover->is_null())
        e.coverUrl = json::textForm(*cover);
    e.downloadUrl = catalogText(entry, "download_url", e.downloadUrl);
    e.package = PackageCheck::fromCatalogEntry(entry);
    return e;
}

// Tells a document that is not an array (nothing) from an array without usable elements (an empty
// list). Elements that are not objects are dropped, so [{...}, 5, null] yields one entry.
std::optional<QList<Json>> catalogEntries(const Json& catalogue) {
    if (!catalogue.is_array())
        return std::nullopt;
    QList<Json> entries;
    for (const Json& element : catalogue)
        if (element.is_object())
            entries.append(element);
    return entries;
}

QString CatalogEntry::byline() const {
    return QStringLiteral("By ") + author + QStringLiteral(" • ") + size;
}

// The base URL is read once and kept, so a failure logged later names the server that was really
// asked even if ApiConfig has changed meanwhile.
CatalogRequest::CatalogRequest(QNetworkAccessManager& network, std::chrono::milliseconds timeLimit)
    : m_base(ApiConfig::baseUrl()), m_timeLimit(timeLimit) {
    // The reply stays the manager's: should the manager go first, it takes the reply along
    // and the request ends empty.
    QNetworkRequest request(QUrl(m_base + QStringLiteral("/api/v1/campaigns")));
    // Uncompressed, so that the cap counts the bytes as they come: Qt's decompression of a
    // long compressed answer stalls (its bomb check) or, with the check off, drops the end.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = network.get(request);
    // Read as it arrives; without a bound the network thread would take in an endless answer
    // as fast as the server sends it, whatever the cap.
    m_reply->setReadBufferSize(kDownloadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &CatalogRequest::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CatalogRequest::onReplyFinished);
    connect(m_reply, &QObject::destroyed, this, [this] {
        if (!m_finished)
            finish({});
    });
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // A coarse timer may fire up to 5% early; the limit is a promise to the reader.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Set before the abort, since abort() makes the reply emit finished() and
        // onReplyFinished() reads the flag to log the time limit instead of a generic
        // cancellation.
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
    m_timer->start(timeLimit);
}

void CatalogRequest::onReadyRead() {
    if (m_timedOut || m_tooLarge)
        return;
    // Only a 200 answer is read; any other ends empty whatever its body.
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        m_reply->abort();
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray chunk = m_reply->readAll();
    // The announced length refuses an oversized answer at its first data; the running sum catches
    // answers that announce no length or a wrong one. The body is dropped at once, as nothing will
    // parse it.
    if (m_body.size() + chunk.size() > kCatalogMaxBytes || (length.isValid() && length.toLongLong() > kCatalogMaxBytes)) {
        m_tooLarge = true;
        m_body.clear();
        m_reply->abort();
        return;
    }
    m_body += chunk;
}

void CatalogRequest::onReplyFinished() {
    QNetworkReply* reply = m_reply;
    // Disconnected first: the onReadyRead() call below may abort the reply, which must not
    // re-enter this handler, and the reply's later destruction must not finish the request a
    // second time.
    reply->disconnect(this);
    reply->deleteLater();
    QList<Json> entries;
    try {
        // The request's own reasons for aborting come first, because the reply itself would only
        // report a cancelled operation.
        if (m_timedOut)
            throw std::runtime_error(
                QStringLiteral("no answer within %1").arg(secondsText(m_timeLimit)).toStdString());
        if (m_tooLarge)
            throw std::runtime_error(QStringLiteral("the answer is larger than %1 MiB, the most a catalogue may be")
                                         .arg(kCatalogMaxBytes >> 20)
                                         .toStdString());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status no HTTP answer arrived at all, for example after a failed connection,
        // so the transport error is logged. A status other than 200 ends empty without a log line.
        if (!status.isValid())
            throw std::runtime_error(reply->errorString().toStdString());
        if (status.toInt() != 200)
            return finish({});
        onReadyRead(); // whatever arrived with the end of the reply
        if (m_tooLarge)
            throw std::runtime_error(QStringLiteral("the answer is larger than %1 MiB, the most a catalogue may be")
                                         .arg(kCatalogMaxBytes >> 20)
                                         .toStdString());
        // Reached with status 200, so this is an answer that broke off midway. Its partial body is
        // discarded rather than parsed.
        if (reply->error() != QNetworkReply::NoError)
            throw std::runtime_error(reply->errorString().toStdString());
        const QString text = decodeCatalogBody(m_body, reply->header(QNetworkRequest::ContentTypeHeader).toString());
        m_body.clear();
        std::optional<QList<Json>> read = catalogEntries(json::parse(text.toUtf8()));
        if (!read)
            return finish({});
        entries = std::move(*read);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Failed to fetch remote catalog from ") + m_base + QStringLiteral(": ") +
                QString::fromUtf8(e.what()));
        return finish({});
    }
    finish(std::move(entries));
}

CatalogRequest::~CatalogRequest() {
    if (m_reply)
        m_reply->deleteLater();
}

// Common end of all outcomes. The flag is set before emitting, so the handler for a destroyed
// reply cannot finish again. The request is deleted on return to the event loop, so receivers must
// not keep a pointer to it.
void CatalogRequest::finish(QList<Json> entries) {
    m_finished = true;
    m_timer->stop();
    emit finished(entries);
    deleteLater();
}

CampaignInstall::CampaignInstall(QNetworkAccessManager& network, QString slug, const QString& downloadUrl,
                                 FolderLookup campaignsDir, PackageLimits limits, PackageCheck check)
    : m_network(&network), m_slug(std::move(slug)), m_url(ApiConfig::resolveAssetUrl(downloadUrl)),
      m_campaignsDir(std::move(campaignsDir)), m_limits(limits), m_check(std::move(check)) {
    m_stallTimer = new QTimer(this);
    m_stallTimer->setSingleShot(true);
    m_stallTimer->setTimerType(Qt::PreciseTimer);
    m_stallTimer->setInterval(m_limits.stallTimeout);
    connect(m_stallTimer, &QTimer::timeout, this, [this] {
        abortWith(QStringLiteral("The download from %1 stalled: no data arrived for %2.")
                      .arg(m_url, secondsText(m_limits.stallTimeout)));
    });
    // The application closing takes the manager, and with it this install's work, along.
    connect(&network, &QObject::destroyed, this, &CampaignInstall::shutDown);
    if (!m_check.problem.isEmpty()) {
        // Queued rather than called directly, so that the caller can connect to failed() after the
        // constructor returns. The temporary file failure below is reported the same way.
        QMetaObject::invokeMethod(this, [this] { fail(m_check.problem); }, Qt::QueuedConnection);
        return;
    }
    m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/talevar-package-XXXXXX.zip"));
    if (!m_file->open()) {
        const QString message = QStringLiteral("Cannot create a temporary file for the download: ") + m_file->errorString();
        m_file.reset();
        QMetaObject::invokeMethod(this, [this, message] { fail(message); }, Qt::QueuedConnection);
        return;
    }
    startRequest();
}

CampaignInstall::~CampaignInstall() {
    // The worker holds a raw pointer to this object, so destruction blocks until it has returned.
    // Setting the cancel flag first keeps that wait short.
    if (m_unpacking && m_unpacking->isRunning()) {
        m_cancel->store(true);
        m_unpacking->waitForFinished();
    }
    if (m_reply) {
        // Disconnected before the abort, because abort() emits finished() and would otherwise call
        // onReplyFinished() on an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

// While downloading, this ends in failed() with the cancellation message. While unpacking it is
// only a request: the worker's result decides, so succeeded() can still follow.
void CampaignInstall::cancel() {
    if (m_done)
        return;
    if (m_phase == Phase::Unpacking)
        m_cancel->store(true); // the worker stops at its next step unless the campaign is complete
    else
        abortWith(InstallCancelled().message());
}

void CampaignInstall::shutDown() {
    if (m_done)
        return;
    // The result is handled by a direct call, since the watcher's own finished signal needs an
    // event loop that may no longer run. An install that completed despite the flag is still
    // reported as a success.
    if (m_unpacking && m_unpacking->isRunning()) {
        m_cancel->store(true);
        m_unpacking->waitForFinished();
        onUnpackingFinished();
        return;
    }
    fail(QStringLiteral("The download of %1 was cut off: the application is closing.").arg(m_url));
}

void CampaignInstall::startRequest() {
    if (!m_network)
        return fail(QStringLiteral("The download of %1 was cut off: the application is closing.").arg(m_url));
    QNetworkRequest request{QUrl(m_url)};
    // The bytes are the package as the server keeps it: its size and digest are checked, and
    // a range counts in them.
    request.setRawHeader("Accept-Encoding", "identity");
    // After 5000 received bytes this asks for "bytes=5000-". If-Range lets the server answer 206
    // with the rest only if the package still matches the validator; otherwise it sends the whole
    // with 200, which acceptReply() handles as a restart.
    if (m_received > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_received) + '-');
        request.setRawHeader("If-Range", m_validator);
    }
    // State of this one reply, reset for every attempt. m_received, the file and the hash carry
    // over, as a resumed reply continues them.
    m_replyStart = m_received;
    m_replyChecked = false;
    m_replyAccepted = false;
    m_reply = m_network->get(request);
    connect(m_reply, &QObject::destroyed, this, [this] {
        fail(QStringLiteral("The download of %1 was cut off: the application is closing.").arg(m_url));
    });
    // The network thread waits for the disk instead of holding the package in memory.
    m_reply->setReadBufferSize(kDownloadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &CampaignInstall::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CampaignInstall::onReplyFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_stallTimer->start();
        if (!m_replyAccepted)
            return;
        // The reply counts only its own bytes, so the resume offset is added to both sides:
        // starting at 4000 with 1000 of 6000 received gives 5000 / 10000 = 0.5. Without a known
        // total the fraction is left unset.
        setProgress(Phase::Downloading,
                    total > 0 ? std::optional<double>(std::min(
                                    1.0, double(m_replyStart + received) / double(m_replyStart + total)))
                              : std::nullopt);
    });
    // Started with the request itself, so a server that never answers counts as stalled too.
    m_stallTimer->start();
}

QString CampaignInstall::mismatch(const QString& what) const {
    return QStringLiteral("The package from %1 is not the one the catalogue lists: %2").arg(m_url, what);
}

// Judges a reply once, at its first data or at its end, before any byte is stored. False means its
// body must not reach the file: either an abort message has been set, or the status alone explains
// the failure. A 206 counts only if a range was requested.
bool CampaignInstall::acceptReply() {
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_replyStart > 0 && status == 206) {
        const std::optional<std::pair<qint64, qint64>> range = contentRange(*m_reply);
        // Appending bytes from another offset would corrupt the file without any write error. On a
        // good range the expected total, validator and range support stay those of the last 200
        // answer.
        if (!range || range->first != m_replyStart) {
            abortWith(QStringLiteral("The server did not resume the download of %1 where it stopped.").arg(m_url));
            return false;
        }
        return true;
    }
    if (status != 200)
        return false;
    if (m_replyStart > 0) {
        // The package changed, or the server sends it whole: start again from its first byte.
        m_file->resize(0);
        m_file->seek(0);
        m_hash.reset();
        m_received = 0;
        m_replyStart = 0;
    }
    m_rangesOffered = offersByteRanges(*m_reply);
    m_validator = rangeValidator(*m_reply);
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // -1 means the length is unknown. The early size checks below are then skipped, as is the
    // short-body test in onReplyFinished(); the running count in onReadyRead() still applies.
    m_expectedTotal = length.isValid() ? length.toLongLong() : -1;
    if (m_expectedTotal > maxPackageFileBytes(m_limits)) {
        abortWith(QStringLiteral("The package at %1 is larger than a campaign may be.").arg(m_url));
        return false;
    }
    if (m_check.size && m_expectedTotal >= 0 && m_expectedTotal != *m_check.size) {
        abortWith(mismatch(QStringLiteral("it has %1 bytes, the catalogue says %2.").arg(m_expectedTotal).arg(*m_check.size)));
        return false;
    }
    return true;
}

void CampaignInstall::onReadyRead() {
    m_stallTimer->start();
    if (m_abortMessage)
        return;
    if (!m_replyChecked) {
        m_replyChecked = true;
        m_replyAccepted = acceptReply();
    }
    // Error pages are not saved; their status decides the message once the reply ends.
    if (!m_replyAccepted) {
        m_reply->readAll();
        return;
    }
    const QByteArray chunk = m_reply->readAll();
    // Counted and checked before writing, so a chunk that crosses a limit is never saved.
    // Appending relies on the file position being at m_received, which holds because only accepted
    // bytes are written and a restart rewinds both.
    m_received += chunk.size();
    if (m_received > maxPackageFileBytes(m_limits)) {
        abortWith(QStringLiteral("The package at %1 is larger than a campaign may be.").arg(m_url));
        return;
    }
    if (m_check.size && m_received > *m_check.size) {
        abortWith(mismatch(QStringLiteral("it has more than the %1 bytes the catalogue says.").arg(*m_check.size)));
        return;
    }
    if (m_file->write(chunk) != chunk.size()) {
        abortWith(QStringLiteral("Cannot save the download: ") + m_file->errorString());
        return;
    }
    // Hashed as it arrives, while the bytes are at hand; only when there is a digest to match.
    if (m_check.sha256)
        m_hash.addData(chunk);
}

void CampaignInstall::abortWith(const QString& message) {
    // The first reason wins; later ones are usually consequences of the abort. With the reply
    // still connected, abort() runs onReplyFinished() and so fail() before this returns, which
    // also closes the file, so callers must return right away.
    if (!m_abortMessage)
        m_abortMessage = message;
    if (m_reply)
        m_reply->abort();
}

// Requires an accepted reply, a server offering ranges, a validator and at least one stored byte.
// A cancelled operation is excluded, since it comes from an abort and not from a lost connection.
bool CampaignInstall::canResume(const QNetworkReply& reply) const {
    return m_replyAccepted && m_rangesOffered && !m_validator.isEmpty() && m_received > 0 &&
           m_resumes < kMaxResumes && reply.error() != QNetworkReply::OperationCanceledError;
}

void CampaignInstall::onReplyFinished() {
    m_stallTimer->stop();
    QNetworkReply* reply = m_reply;
    // From here an abort inside onReadyRead() no longer re-enters this function. It only leaves
    // m_abortMessage, hence the second test of it below.
    reply->disconnect(this);
    reply->deleteLater();
    if (m_abortMessage)
        return fail(*m_abortMessage);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return fail(reply->errorString());
    // An answer with an empty body may never have signalled readyRead, so this call can also be
    // the one that runs acceptReply() and makes the status test below meaningful.
    onReadyRead(); // whatever arrived with the end of the reply
    if (m_abortMessage)
        return fail(*m_abortMessage);
    if (!m_replyAccepted)
        return fail(QStringLiteral("Failed to download campaign package from %1 (Status %2)")
                        .arg(m_url)
                        .arg(status.toInt()));
    // A body that ends before its announced length was cut off, even where the transport
    // could not tell.
    const bool cutOff = reply->error() != QNetworkReply::NoError || (m_expectedTotal >= 0 && m_received < m_expectedTotal);
    // With 5000 bytes announced, 3000 received and no transport error this is still a cut-off.
    // startRequest() then continues at byte 3000 with the same file and hash.
    if (cutOff) {
        if (canResume(*reply)) {
            ++m_resumes;
            startRequest();
            return;
        }
        if (reply->error() != QNetworkReply::NoError)
            return fail(reply->errorString());
        return fail(QStringLiteral("The download of %1 ended early: %2 of %3 bytes arrived.")
                        .arg(m_url)
                        .arg(m_received)
                        .arg(m_expectedTotal));
    }
    // The worker opens the package by its file name, so bytes still buffered in this object would
    // be missing from what it reads.
    if (!m_file->flush())
        return fail(QStringLiteral("Cannot save the download: ") + m_file->errorString());
    const QString problem = checkAgainstCatalogue();
    if (!problem.isEmpty())
        return fail(problem);
    startUnpacking();
}

// Returns an empty string when all that the catalogue states holds. The size is compared again
// because the earlier checks catch only a wrong announced length or an excess; a short body
// without a Content-Length is caught here.
QString CampaignInstall::checkAgainstCatalogue() {
    if (m_check.size && m_received != *m_check.size)
        return mismatch(QStringLiteral("it has %1 bytes, the catalogue says %2.").arg(m_received).arg(*m_check.size));
    if (m_check.sha256) {
        const QByteArray digest = m_hash.result();
        if (digest != *m_check.sha256)
            return mismatch(QStringLiteral("its SHA-256 is %1, the catalogue says %2.")
                                .arg(QString::fromLatin1(digest.toHex()), QString::fromLatin1(m_check.sha256->toHex())));
    }
    return QString();
}

void CampaignInstall::startUnpacking() {
    setProgress(Phase::Unpacking, 0.0);
    // The install waits for its worker before it ends or is destroyed, and a queued call to
    // it is dropped should it be gone.
    CampaignInstall* self = this;
    // The lambda takes copies of the settings and shares the cancel flag, so the worker reads no
    // members of this object. It reports errors as text, with an empty string for success, so no
    // exception crosses to onUnpackingFinished().
    m_unpacking = new QFutureWatcher<QString>(this);
    connect(m_unpacking, &QFutureWatcher<QString>::finished, this, &CampaignInstall::onUnpackingFinished);
    m_unpacking->setFuture(QtConcurrent::run([self, zipPath = m_file->fileName(), slug = m_slug, limits = m_limits,
                                              lookup = m_campaignsDir, cancel = m_cancel]() -> QString {
        try {
            // The whole package is validated before the campaigns folder is even looked up, so a
            // rejected one touches nothing there. The lookup runs on the worker thread and must be
            // callable from it.
            const PackagePlan plan = validateCampaignPackage(zipPath, limits);
            const std::optional<QString> campaignsDir = lookup();
            if (!campaignsDir)
                return QStringLiteral("Local document storage unavailable on this platform.");
            CampaignInstaller installer(*campaignsDir, limits);
            installer.setCancelFlag(cancel);
            std::int64_t reported = 0;
            installer.install(zipPath, plan, slug, [&](std::int64_t written, std::int64_t total) {
                // Limits the queued calls to about one per MiB, plus the last. For 2560 KiB
                // written in steps of 600 KiB, reports go out at 1200, 2400 and 2560 KiB.
                if (written - reported < kProgressStep && written != total)
                    return;
                reported = written;
                const double share = total > 0 ? double(written) / double(total) : 1.0;
                QMetaObject::invokeMethod(
                    self, [self, share] { self->setProgress(Phase::Unpacking, share); }, Qt::QueuedConnection);
            });
            return QString();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }));
}

// Runs from the watcher's signal or directly from shutDown(); the m_done test and the disconnect
// make the second arrival harmless. result() does not block here because the worker has returned.
void CampaignInstall::onUnpackingFinished() {
    if (m_done)
        return;
    m_unpacking->disconnect(this);
    const QString error = m_unpacking->result();
    if (!error.isEmpty())
        return fail(error);
    m_done = true;
    // Destroying the QTemporaryFile also deletes the downloaded package from disk; fail() does the
    // same.
    m_file.reset();
    emit succeeded();
    deleteLater();
}

void CampaignInstall::setProgress(Phase phase, std::optional<double> fraction) {
    // Drops progress calls still queued when the install ended, and repeated values, so
    // progressChanged() is emitted only for a real change.
    if (m_done || (phase == m_phase && fraction == m_fraction))
        return;
    m_phase = phase;
    m_fraction = fraction;
    emit progressChanged();
}

// Every failure ends here, and only the first call counts. m_done is set and the reply
// disconnected before the abort, so the signals it causes cannot start a second ending. Listeners
// get failed() while the object still exists; deletion waits for the event loop.
void CampaignInstall::fail(const QString& message) {
    if (m_done)
        return;
    m_done = true;
    m_stallTimer->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_file.reset();
    emit failed(message);
    deleteLater();
}

} // namespace talevar
