#include "core/services/campaign_store_client.h"

#include "core/services/api_config.h"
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
#include <stdexcept>

namespace talevar {

namespace {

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
    return limits.maxTotalBytes + limits.maxTotalBytes / 16 + qint64{limits.maxEntries} * 1024;
}

QString secondsText(std::chrono::milliseconds ms) {
    if (ms.count() % 1000 == 0)
        return QStringLiteral("%1 seconds").arg(ms.count() / 1000);
    return QStringLiteral("%1 milliseconds").arg(ms.count());
}

constexpr qint64 kDownloadBufferBytes = qint64{1} << 20;

// Progress from the unpacking thread goes to the UI thread at most this often, in bytes.
constexpr std::int64_t kProgressStep = std::int64_t{1} << 20;

} // namespace

QString decodeCatalogBody(const QByteArray& body, const QString& contentType) {
    const QStringList parts = contentType.split(QLatin1Char(';'));
    const QString mime = parts.value(0).trimmed().toLower();
    QString charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString parameter = parts.at(i).trimmed();
        if (parameter.startsWith(QLatin1String("charset="), Qt::CaseInsensitive)) {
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
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw std::runtime_error(QStringLiteral("the response is not valid %1 text").arg(charset).toStdString());
    return text;
}

CatalogEntry CatalogEntry::fromJson(const Json& entry) {
    CatalogEntry e;
    if (!entry.is_object())
        return e;
    e.slug = catalogText(entry, "slug", e.slug);
    e.id = catalogText(entry, "id", e.id);
    e.title = catalogText(entry, "title", e.title);
    e.author = catalogText(entry, "author", e.author);
    e.size = catalogText(entry, "size", catalogText(entry, "file_size", QString()));
    e.description = catalogText(entry, "description", e.description);
    const auto cover = entry.find("cover_url");
    if (cover != entry.end() && !cover->is_null())
        e.coverUrl = json::textForm(*cover);
    e.downloadUrl = catalogText(entry, "download_url", e.downloadUrl);
    return e;
}

QString CatalogEntry::byline() const {
    return QStringLiteral("By ") + author + QStringLiteral(" • ") + size;
}

CatalogRequest::CatalogRequest(QNetworkAccessManager& network, std::chrono::milliseconds timeLimit)
    : m_base(ApiConfig::baseUrl()), m_timeLimit(timeLimit) {
    // The reply stays the manager's: should the manager go first, it takes the reply along
    // and the request ends empty.
    m_reply = network.get(QNetworkRequest(QUrl(m_base + QStringLiteral("/api/v1/campaigns"))));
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
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
    m_timer->start(timeLimit);
}

void CatalogRequest::onReplyFinished() {
    QNetworkReply* reply = m_reply;
    reply->disconnect(this);
    reply->deleteLater();
    QList<Json> entries;
    try {
        if (m_timedOut)
            throw std::runtime_error(
                QStringLiteral("no answer within %1").arg(secondsText(m_timeLimit)).toStdString());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            throw std::runtime_error(reply->errorString().toStdString());
        if (status.toInt() != 200)
            return finish({});
        const QByteArray body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError)
            throw std::runtime_error(reply->errorString().toStdString());
        const QString text = decodeCatalogBody(body, reply->header(QNetworkRequest::ContentTypeHeader).toString());
        const Json json = json::parse(text.toUtf8());
        if (!json.is_array())
            return finish({});
        // Entries are meant to be objects; anything else could not be shown as a card.
        for (const Json& element : json)
            if (element.is_object())
                entries.append(element);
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

void CatalogRequest::finish(QList<Json> entries) {
    m_finished = true;
    m_timer->stop();
    emit finished(entries);
    deleteLater();
}

CampaignInstall::CampaignInstall(QNetworkAccessManager& network, QString slug, const QString& downloadUrl,
                                 FolderLookup campaignsDir, PackageLimits limits)
    : m_slug(std::move(slug)), m_url(ApiConfig::resolveAssetUrl(downloadUrl)),
      m_campaignsDir(std::move(campaignsDir)), m_limits(limits) {
    m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/talevar-package-XXXXXX.zip"));
    if (!m_file->open()) {
        const QString message = QStringLiteral("Cannot create a temporary file for the download: ") + m_file->errorString();
        QMetaObject::invokeMethod(this, [this, message] { fail(message); }, Qt::QueuedConnection);
        return;
    }
    m_reply = network.get(QNetworkRequest(QUrl(m_url)));
    connect(m_reply, &QObject::destroyed, this, [this] {
        fail(QStringLiteral("The download of %1 was cut off: the application is closing.").arg(m_url));
    });
    // The network thread waits for the disk instead of holding the package in memory.
    m_reply->setReadBufferSize(kDownloadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &CampaignInstall::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CampaignInstall::onReplyFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_stallTimer->start();
        setProgress(Phase::Downloading,
                    total > 0 ? std::optional<double>(std::min(1.0, double(received) / double(total))) : std::nullopt);
    });
    m_stallTimer = new QTimer(this);
    m_stallTimer->setSingleShot(true);
    m_stallTimer->setTimerType(Qt::PreciseTimer);
    m_stallTimer->setInterval(m_limits.stallTimeout);
    connect(m_stallTimer, &QTimer::timeout, this, [this] {
        abortWith(QStringLiteral("The download from %1 stalled: no data arrived for %2.")
                      .arg(m_url, secondsText(m_limits.stallTimeout)));
    });
    m_stallTimer->start();
}

CampaignInstall::~CampaignInstall() {
    if (m_reply)
        m_reply->deleteLater();
}

void CampaignInstall::onReadyRead() {
    m_stallTimer->start();
    if (m_abortMessage)
        return;
    // Error pages are not saved; their status decides the message once the reply ends.
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        m_reply->readAll();
        return;
    }
    const qint64 limit = maxPackageFileBytes(m_limits);
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    if (m_received > limit || (length.isValid() && length.toLongLong() > limit)) {
        abortWith(QStringLiteral("The package at %1 is larger than a campaign may be.").arg(m_url));
        return;
    }
    if (m_file->write(chunk) != chunk.size())
        abortWith(QStringLiteral("Cannot save the download: ") + m_file->errorString());
}

void CampaignInstall::abortWith(const QString& message) {
    if (!m_abortMessage)
        m_abortMessage = message;
    if (m_reply)
        m_reply->abort();
}

void CampaignInstall::onReplyFinished() {
    m_stallTimer->stop();
    QNetworkReply* reply = m_reply;
    reply->disconnect(this);
    reply->deleteLater();
    if (m_abortMessage)
        return fail(*m_abortMessage);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return fail(reply->errorString());
    if (status.toInt() != 200)
        return fail(QStringLiteral("Failed to download campaign package from %1 (Status %2)")
                        .arg(m_url)
                        .arg(status.toInt()));
    onReadyRead(); // whatever arrived with the end of the reply
    if (m_abortMessage)
        return fail(*m_abortMessage);
    if (reply->error() != QNetworkReply::NoError)
        return fail(reply->errorString());
    if (!m_file->flush())
        return fail(QStringLiteral("Cannot save the download: ") + m_file->errorString());
    startUnpacking();
}

void CampaignInstall::startUnpacking() {
    setProgress(Phase::Unpacking, 0.0);
    // The install outlives its worker (it ends only when the watcher reports), and a queued
    // call to it is dropped should it be gone.
    CampaignInstall* self = this;
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        const QString error = watcher->result();
        if (!error.isEmpty())
            return fail(error);
        m_done = true;
        emit succeeded();
        deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(
        [self, zipPath = m_file->fileName(), slug = m_slug, limits = m_limits, lookup = m_campaignsDir]() -> QString {
            try {
                const PackagePlan plan = validateCampaignPackage(zipPath, limits);
                const std::optional<QString> campaignsDir = lookup();
                if (!campaignsDir)
                    return QStringLiteral("Local document storage unavailable on this platform.");
                std::int64_t reported = 0;
                unpackCampaignPackage(zipPath, plan, *campaignsDir, slug,
                                      [&](std::int64_t written, std::int64_t total) {
                                          if (written - reported < kProgressStep && written != total)
                                              return;
                                          reported = written;
                                          const double share = total > 0 ? double(written) / double(total) : 1.0;
                                          QMetaObject::invokeMethod(
                                              self, [self, share] { self->setProgress(Phase::Unpacking, share); },
                                              Qt::QueuedConnection);
                                      });
                return QString();
            } catch (const std::exception& e) {
                return QString::fromUtf8(e.what());
            }
        }));
}

void CampaignInstall::setProgress(Phase phase, std::optional<double> fraction) {
    if (m_done || (phase == m_phase && fraction == m_fraction))
        return;
    m_phase = phase;
    m_fraction = fraction;
    emit progressChanged();
}

void CampaignInstall::fail(const QString& message) {
    if (m_done)
        return;
    m_done = true;
    emit failed(message);
    deleteLater();
}

} // namespace talevar
