#pragma once

#include "core/json/json_reader.h"
#include "core/services/campaign_package.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class QTimer;

namespace talevar {

// The catalogue request waits this long for the whole answer.
inline constexpr std::chrono::milliseconds kCatalogTimeLimit{8000};

// The response body as text: in the charset its content type names; without one, UTF-8 for
// application/json and ISO-8859-1 for anything else. Throws std::runtime_error for a charset
// this build cannot decode or bytes that are not text in it.
QString decodeCatalogBody(const QByteArray& body, const QString& contentType);

// One catalogue entry as the store shows it, read leniently: missing or null keys take the
// store's defaults, values of other JSON types show in their JSON text.
struct CatalogEntry {
    QString slug;
    QString id;
    QString title = QStringLiteral("Untitled Campaign");
    QString author = QStringLiteral("Unknown");
    QString size; // "size", else "file_size", else empty
    QString description;
    std::optional<QString> coverUrl;
    QString downloadUrl;

    static CatalogEntry fromJson(const Json& entry);
    // "By <author> • <size>".
    QString byline() const;
};

// One GET of <base>/api/v1/campaigns. Never fails: finished() always comes, once, with the
// entries, or an empty list after a problem (logged as "Failed to fetch remote catalog from
// <base>: <error>" for transport, time-limit and decoding errors; a status other than 200 or
// JSON that is not an array is empty without a line). Deletes itself after finished().
class CatalogRequest : public QObject {
    Q_OBJECT
public:
    CatalogRequest(QNetworkAccessManager& network, std::chrono::milliseconds timeLimit);
    ~CatalogRequest() override;

    const QString& baseUrl() const { return m_base; }

signals:
    void finished(const QList<talevar::Json>& entries);

private:
    void onReplyFinished();
    void finish(QList<Json> entries);

    QString m_base;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_timer = nullptr;
    bool m_timedOut = false;
    bool m_finished = false;
    std::chrono::milliseconds m_timeLimit;
};

// Downloads one campaign package into a temporary file and installs it below the campaigns
// folder (validation and unpacking on a worker thread). Emits progressChanged() while it
// works and then exactly one of succeeded() or failed(message); deletes itself afterwards.
class CampaignInstall : public QObject {
    Q_OBJECT
public:
    enum class Phase { Downloading, Unpacking };

    // campaignsDir is looked up on the worker once the package is known to be sound.
    using FolderLookup = std::function<std::optional<QString>()>;

    CampaignInstall(QNetworkAccessManager& network, QString slug, const QString& downloadUrl,
                    FolderLookup campaignsDir, PackageLimits limits = {});
    ~CampaignInstall() override;

    Phase phase() const { return m_phase; }
    // Share done in the current phase, 0..1; nothing while the server sent no length.
    std::optional<double> fraction() const { return m_fraction; }

signals:
    void progressChanged();
    void succeeded();
    void failed(const QString& message);

private:
    void onReadyRead();
    void onReplyFinished();
    void startUnpacking();
    void setProgress(Phase phase, std::optional<double> fraction);
    void fail(const QString& message);
    void abortWith(const QString& message);

    QString m_slug;
    QString m_url;
    FolderLookup m_campaignsDir;
    PackageLimits m_limits;
    std::unique_ptr<QTemporaryFile> m_file;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_stallTimer = nullptr;
    std::optional<QString> m_abortMessage;
    qint64 m_received = 0;
    Phase m_phase = Phase::Downloading;
    std::optional<double> m_fraction;
    bool m_done = false;
};

} // namespace talevar
