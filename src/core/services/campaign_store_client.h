#pragma once

#include "core/json/json_reader.h"
#include "core/services/campaign_package.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class QTimer;
template <typename T>
class QFutureWatcher;

namespace talevar {

// The catalogue request waits this long for the whole answer.
inline constexpr std::chrono::milliseconds kCatalogTimeLimit{8000};
// A catalogue answer longer than this (after any decompression) is refused as it arrives.
inline constexpr qint64 kCatalogMaxBytes = qint64{16} << 20;

// The catalogue keys that describe a package exactly, so that the download can be checked.
inline constexpr const char* kPackageSha256Key = "package_sha256"; // 64 hexadecimal digits
inline constexpr const char* kPackageSizeKey = "package_size";     // a whole number of bytes

// What the catalogue says a package is, checked before the package is unpacked. Either value
// may be missing (the package is then not checked for it). A value that is present in a form
// that cannot be used is a problem that fails the install: it is never skipped silently.
struct PackageCheck {
    std::optional<QByteArray> sha256; // the digest's 32 bytes
    std::optional<qint64> size;       // bytes
    QString problem;                  // why the catalogue's values cannot be used; empty when they can

    static PackageCheck fromCatalogEntry(const Json& entry);
};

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
    std::optional<QString> version; // "version" in its text form; none when missing or null
    std::optional<QString> coverUrl;
    QString downloadUrl;
    PackageCheck package;

    static CatalogEntry fromJson(const Json& entry);
    // "By <author> • <size>".
    QString byline() const;
};

// The entries of a decoded catalogue: its elements that are objects (nothing else could be
// shown as a card), or nothing when the catalogue is not a list.
std::optional<QList<Json>> catalogEntries(const Json& catalogue);

// One GET of <base>/api/v1/campaigns. Never fails: finished() always comes, once, with the
// entries, or an empty list after a problem (logged as "Failed to fetch remote catalog from
// <base>: <error>" for transport, time-limit, size-limit and decoding errors; a status other
// than 200 or JSON that is not an array is empty without a line). Holds at most
// kCatalogMaxBytes of the answer. Deletes itself after finished().
class CatalogRequest : public QObject {
    Q_OBJECT
public:
    CatalogRequest(QNetworkAccessManager& network, std::chrono::milliseconds timeLimit);
    ~CatalogRequest() override;

    const QString& baseUrl() const { return m_base; }

signals:
    void finished(const QList<talevar::Json>& entries);

private:
    void onReadyRead();
    void onReplyFinished();
    void finish(QList<Json> entries);

    QString m_base;
    QPointer<QNetworkReply> m_reply;
    QTimer* m_timer = nullptr;
    QByteArray m_body;
    bool m_timedOut = false;
    bool m_tooLarge = false;
    bool m_finished = false;
    std::chrono::milliseconds m_timeLimit;
};

// Downloads one campaign package into a temporary file, checks it against the catalogue's
// PackageCheck and installs it through CampaignInstaller (validation and unpacking on a worker
// thread). A download cut off midway resumes where it stopped when the server offered byte
// ranges and a validator (ETag or Last-Modified). Emits progressChanged() while it works and
// then exactly one of succeeded() or failed(message); deletes itself afterwards. The temporary
// file is gone before either signal, and also when the install is destroyed or its network
// manager goes first.
class CampaignInstall : public QObject {
    Q_OBJECT
public:
    enum class Phase { Downloading, Unpacking };

    // campaignsDir is looked up on the worker once the package is known to be sound.
    using FolderLookup = std::function<std::optional<QString>()>;

    CampaignInstall(QNetworkAccessManager& network, QString slug, const QString& downloadUrl,
                    FolderLookup campaignsDir, PackageLimits limits = {}, PackageCheck check = {});
    // Cancels what still runs (waiting for the unpacking thread) and removes the download.
    ~CampaignInstall() override;

    Phase phase() const { return m_phase; }
    // Share done in the current phase, 0..1; nothing while the server sent no length.
    std::optional<double> fraction() const { return m_fraction; }

    // Stops the install: it ends in failed("The install was cancelled.") with the campaigns
    // folder as it was, unless the new campaign was already complete on the disk, when it ends
    // in succeeded() as usual.
    void cancel();

signals:
    void progressChanged();
    void succeeded();
    void failed(const QString& message);

private:
    void startRequest();
    void onReadyRead();
    void onReplyFinished();
    // Decides, once per reply, whether its body continues the package; false for an error status.
    bool acceptReply();
    bool canResume(const QNetworkReply& reply) const;
    QString checkAgainstCatalogue();
    void startUnpacking();
    void onUnpackingFinished();
    void shutDown();
    void setProgress(Phase phase, std::optional<double> fraction);
    void fail(const QString& message);
    void abortWith(const QString& message);
    QString mismatch(const QString& what) const;

    QPointer<QNetworkAccessManager> m_network;
    QString m_slug;
    QString m_url;
    FolderLookup m_campaignsDir;
    PackageLimits m_limits;
    PackageCheck m_check;
    std::unique_ptr<QTemporaryFile> m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QPointer<QNetworkReply> m_reply;
    QTimer* m_stallTimer = nullptr;
    QFutureWatcher<QString>* m_unpacking = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    std::optional<QString> m_abortMessage;
    qint64 m_received = 0;
    // Bytes the file held when the current reply was requested; a resumed reply counts from here.
    qint64 m_replyStart = 0;
    bool m_replyChecked = false;
    bool m_replyAccepted = false;
    // What the full answer offered for resuming, and the package's length when it said.
    bool m_rangesOffered = false;
    QByteArray m_validator;
    qint64 m_expectedTotal = -1;
    int m_resumes = 0;
    Phase m_phase = Phase::Downloading;
    std::optional<double> m_fraction;
    bool m_done = false;
};

} // namespace talevar
