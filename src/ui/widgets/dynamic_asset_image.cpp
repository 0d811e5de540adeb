#include "ui/widgets/dynamic_asset_image.h"

#include "ui/kit/material_icons.h"
#include "ui/kit/theme.h"

#include <QBuffer>
#include <QCache>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QRadialGradient>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace talevar {

namespace {

// A hung server must not leave a picture box empty for ever.
constexpr int kTransferTimeoutMs = 30000;
// Pictures larger than this are not pictures we want; stop downloading them.
constexpr qint64 kMaxDownloadBytes = 32LL * 1024 * 1024;


// Process-wide picture caches, UI thread only. Costs are in KiB.
struct PictureCaches {
    QCache<QString, QByteArray> downloaded{256 * 1024}; // by address, for the session
    QCache<QString, QImage> originals{128 * 1024};      // decoded, by source key
    QCache<QString, QPixmap> covers{64 * 1024};         // cover-cropped, by source key and size
};

PictureCaches& caches() {
    static PictureCaches instance;
    return instance;
}

// Cache cost of a 32-bit picture of that size, in KiB.
int costOf(const QSize& size) {
    return static_cast<int>(std::max<qint64>(1, qint64(size.width()) * size.height() * 4 / 1024));
}

// The format of the common picture files, from their first bytes; empty for anything else.
// Naming it spares the reader from loading every image plugin to ask which one knows the data.
QByteArray pictureFormatOf(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QByteArrayLiteral("png");
    return {};
}

// Hands `use` a reader over the bytes, told their format when the first bytes name one; the
// result is `use`'s, or empty when the bytes cannot be read at all.
template <typename Use>
auto withPictureReader(const QByteArray& bytes, Use use) -> decltype(use(std::declval<QImageReader&>())) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    const QByteArray format = pictureFormatOf(bytes);
    QImageReader reader(&buffer, format);
    // With a format named, auto-detection would still ask every plugin whether it reads it.
    reader.setAutoDetectImageFormat(format.isEmpty());
    reader.setAutoTransform(true);
    return use(reader);
}

QImage decode(const QByteArray& bytes) {
    return withPictureReader(bytes, [](QImageReader& reader) { return reader.read(); });
}

// The size decode() would give, from the picture's header alone; empty when it is no picture.
QSize headerSize(const QByteArray& bytes) {
    return withPictureReader(bytes, [](QImageReader& reader) -> QSize {
        QSize size = reader.size();
        if (!reader.canRead() || !size.isValid())
            return {};
        // decode() applies the picture's orientation, which may turn it on its side.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        return size;
    });
}

// The part of `image` inside `rect`. For whole-byte pixel formats it is a view of the same
// pixels rather than a copy (valid while `image` lives): a cover picture is megabytes, and
// every fresh buffer costs page faults before the first frame.
QImage croppedView(const QImage& image, const QRect& rect) {
    if (image.depth() % 8 != 0 || !image.rect().contains(rect))
        return image.copy(rect);
    const uchar* first = image.constScanLine(rect.y()) + rect.x() * (image.depth() / 8);
    return QImage(first, rect.width(), rect.height(), image.bytesPerLine(), image.format());
}

// Identity of a bundle or file picture in the shared caches; empty when there is nothing to
// read (no bundle, no such file). A file's version is part of it, so a rewritten file is
// decoded anew; two bundles holding the same key are told apart by their description.
QString localSourceKey(const AssetBundlePtr& bundle, const QString& assetPath, AssetSource source) {
    if (source == AssetSource::Bundle)
        return bundle ? QStringLiteral("asset|") + bundle->describe() + QLatin1Char('|') + assetPath : QString();
    const QFileInfo info(assetPath);
    if (source != AssetSource::File || !info.isFile())
        return {};
    return QStringLiteral("file|%1|%2|%3")
        .arg(info.absoluteFilePath())
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.size());
}

QByteArray localBytes(const AssetBundlePtr& bundle, const QString& assetPath, AssetSource source) {
    if (source == AssetSource::Bundle)
        return bundle ? bundle->loadBytes(assetPath).value_or(QByteArray()) : QByteArray();
    QFile file(assetPath);
    if (source != AssetSource::File || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A picture decoded ahead on a worker thread. Whoever comes first does the decoding: the worker,
// or the UI thread when the worker has not begun (it then never does).
struct WarmPicture {
    enum class Stage { Queued, Decoding, Done, Claimed };
    std::mutex mutex;
    std::condition_variable done;
    Stage stage = Stage::Queued;
    QImage image;
};

// Pictures decoded ahead, by source key, until the UI thread claims them. Any thread.
struct WarmPictures {
    std::mutex mutex;
    QHash<QString, std::shared_ptr<WarmPicture>> byKey;
};

WarmPictures& warmPictures() {
    static WarmPictures instance;
    return instance;
}

// How long the UI thread waits for a worker that is decoding the picture it wants. The worker
// runs at the lowest priority, which cannot be raised again, so on a busy machine it may not
// come back soon: past this the UI thread decodes the picture itself.
constexpr auto kWaitForWarmPicture = std::chrono::milliseconds(100);

// The picture decoded ahead for `key`, waiting a while when a worker is decoding it; nothing
// when no worker has it, or when the worker is slow to finish (the caller decodes).
std::optional<QImage> claimWarmPicture(const QString& key) {
    std::shared_ptr<WarmPicture> warm;
    {
        WarmPictures& all = warmPictures();
        const std::lock_guard lock(all.mutex);
        warm = all.byKey.take(key);
    }
    if (!warm)
        return std::nullopt;
    std::unique_lock lock(warm->mutex);
    if (warm->stage == WarmPicture::Stage::Queued) {
        warm->stage = WarmPicture::Stage::Claimed;
        return std::nullopt;
    }
    // While the UI thread waits, a free core is the worker's.
    const bool done = warm->done.wait_for(lock, kWaitForWarmPicture,
                                          [&warm] { return warm->stage == WarmPicture::Stage::Done; });
    warm->stage = WarmPicture::Stage::Claimed;
    if (!done)
        return std::nullopt;
    return std::move(warm->image);
}

} // namespace

void DynamicAssetImage::decodeAhead(const AssetBundlePtr& bundle, const QStringList& assetPaths) {
    WarmPictures& all = warmPictures();
    QList<std::pair<std::shared_ptr<WarmPicture>, QString>> started;
    {
        const std::lock_guard lock(all.mutex);
        // Pictures of an earlier batch that nobody claimed are not coming back.
        for (auto it = all.byKey.begin(); it != all.byKey.end();) {
            const std::lock_guard pictureLock(it.value()->mutex);
            if (it.value()->stage == WarmPicture::Stage::Done)
                it = all.byKey.erase(it);
            else
                ++it;
        }
        for (const QString& path : assetPaths) {
            const AssetSource source = classifyAssetPath(path);
            if (source != AssetSource::Bundle && source != AssetSource::File)
                continue;
            const QString key = localSourceKey(bundle, path, source);
            if (key.isEmpty() || all.byKey.contains(key))
                continue;
            auto warm = std::make_shared<WarmPicture>();
            all.byKey.insert(key, warm);
            started.append({warm, path});
        }
    }
    for (const auto& [warm, path] : started) {
        decodeAheadPool().start([warm, bundle, path] {
            // Decoding ahead only uses time the window does not: at start-up the UI thread
            // and the window system need every core there is.
            QThread::currentThread()->setPriority(QThread::IdlePriority);
            {
                const std::lock_guard lock(warm->mutex);
                if (warm->stage != WarmPicture::Stage::Queued)
                    return; // the UI thread got there first
                warm->stage = WarmPicture::Stage::Decoding;
            }
            QImage image = decode(localBytes(bundle, path, classifyAssetPath(path)));
            {
                const std::lock_guard lock(warm->mutex);
                warm->image = std::move(image);
                warm->stage = WarmPicture::Stage::Done;
            }
            warm->done.notify_all();
        });
    }
}

QThreadPool& DynamicAssetImage::decodeAheadPool() {
    // Workers of their own: a thread set to the lowest priority keeps it (an unprivileged
    // process cannot raise it again), so it must never run anyone else's work. The pool lives
    // as long as the process; the application object waits for its work as it goes.
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        qAddPostRoutine([] { decodeAheadPool().waitForDone(); });
        return p;
    }();
    return *pool;
}

AssetSource classifyAssetPath(const QString& assetPath) {
    if (assetPath.isEmpty())
        return AssetSource::None;
    if (assetPath.startsWith(QLatin1String("http://")) || assetPath.startsWith(QLatin1String("https://")))
        return AssetSource::Network;
    if (assetPath.startsWith(QLatin1String("assets/")))
        return AssetSource::Bundle;
    return AssetSource::File;
}

QRect coverSourceRect(const QSize& imageSize, const QSize& boxSize) {
    if (imageSize.isEmpty() || boxSize.isEmpty())
        return {};
    const double scale = std::max(double(boxSize.width()) / imageSize.width(),
                                  double(boxSize.height()) / imageSize.height());
    const int w = std::clamp(static_cast<int>(std::lround(boxSize.width() / scale)), 1, imageSize.width());
    const int h = std::clamp(static_cast<int>(std::lround(boxSize.height() / scale)), 1, imageSize.height());
    return {(imageSize.width() - w) / 2, (imageSize.height() - h) / 2, w, h};
}

DynamicAssetImage::DynamicAssetImage(AssetBundlePtr bundle, QNetworkAccessManager* network,
                                     QWidget* parent)
    : QWidget(parent), m_bundle(std::move(bundle)), m_network(network) {
    setObjectName(QStringLiteral("dynamicAssetImage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

DynamicAssetImage::~DynamicAssetImage() {
    cancelRequest();
}

void DynamicAssetImage::setAssetPath(const QString& assetPath) {
    m_assetPath = assetPath;
    refresh();
}

void DynamicAssetImage::refresh() {
    cancelRequest();
    m_sourceKey.clear();
    m_pictureSize = QSize();
    m_readBytes.clear();

    switch (classifyAssetPath(m_assetPath)) {
    case AssetSource::None:
        setState(State::Fallback);
        return;
    case AssetSource::Network:
        m_sourceKey = QStringLiteral("url|") + m_assetPath;
        if (caches().downloaded.contains(m_assetPath)) {
            setState(loadPicture() ? State::Picture : State::Fallback);
        } else {
            setState(State::Loading);
            startRequest();
        }
        return;
    case AssetSource::Bundle:
    case AssetSource::File:
        // Files are tested on every refresh: a missing file may appear later.
        m_sourceKey = localSourceKey(m_bundle, m_assetPath, classifyAssetPath(m_assetPath));
        setState(!m_sourceKey.isEmpty() && loadPicture() ? State::Picture : State::Fallback);
        return;
    }
}

QImage DynamicAssetImage::originalPicture() {
    if (const QImage* cached = caches().originals.object(m_sourceKey))
        return *cached;
    const AssetSource source = classifyAssetPath(m_assetPath);
    QImage image;
    if (source == AssetSource::Network) {
        if (const QByteArray* downloaded = caches().downloaded.object(m_assetPath))
            image = decode(*downloaded);
    } else if (std::optional<QImage> warm = claimWarmPicture(m_sourceKey)) {
        image = std::move(*warm);
    } else {
        image = decode(m_readBytes.isEmpty() ? localBytes(m_bundle, m_assetPath, source) : m_readBytes);
    }
    m_readBytes.clear();
    if (!image.isNull())
        caches().originals.insert(m_sourceKey, new QImage(image), costOf(image.size()));
    return image;
}

bool DynamicAssetImage::loadPicture() {
    const AssetSource source = classifyAssetPath(m_assetPath);
    const QImage* decoded = caches().originals.object(m_sourceKey);
    if (decoded || source == AssetSource::Network) {
        m_pictureSize = decoded ? decoded->size() : originalPicture().size();
    } else {
        // Only the header is read here; the picture is decoded when first painted, which leaves
        // time for a decoding ahead to finish. A picture that fails then shows the fallback.
        // The bytes are kept for that decoding, so the source is read once.
        m_readBytes = localBytes(m_bundle, m_assetPath, source);
        m_pictureSize = headerSize(m_readBytes);
        if (m_pictureSize.isEmpty())
            m_readBytes.clear();
    }
    return !m_pictureSize.isEmpty();
}

void DynamicAssetImage::startRequest() {
    QNetworkAccessManager* network = m_network;
    if (!network) {
        if (!m_ownNetwork)
            m_ownNetwork = new QNetworkAccessManager(this);
        network = m_ownNetwork;
    }
    QNetworkRequest request{QUrl(m_assetPath)};
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxDownloadBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReplyFinished(reply); });
}

void DynamicAssetImage::onReplyFinished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != m_reply)
        return;
    m_reply.clear();
    if (reply->error() != QNetworkReply::NoError) {
        setState(State::Fallback);
        return;
    }
    const QByteArray bytes = reply->readAll();
    const QImage image = decode(bytes);
    if (image.isNull()) {
        setState(State::Fallback);
        return;
    }
    // Only pictures that decoded are kept: a failed address is tried again next time.
    caches().downloaded.insert(m_assetPath, new QByteArray(bytes),
                               static_cast<int>(std::max<qsizetype>(1, bytes.size() / 1024)));
    caches().originals.insert(m_sourceKey, new QImage(image), costOf(image.size()));
    m_pictureSize = image.size();
    setState(State::Picture);
}

void DynamicAssetImage::cancelRequest() {
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply.clear();
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void DynamicAssetImage::setBoxWidth(std::optional<int> width) {
    m_boxWidth = width;
    if (width) {
        setFixedWidth(std::max(0, *width));
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void DynamicAssetImage::setBoxHeight(std::optional<int> height) {
    m_boxHeight = height;
    if (height) {
        setFixedHeight(std::max(0, *height));
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void DynamicAssetImage::setFallback(QWidget* fallback) {
    if (fallback == m_fallback)
        return;
    delete m_fallback;
    m_fallback = fallback;
    if (m_fallback) {
        m_fallback->setParent(this);
        m_fallback->setGeometry(rect());
        m_fallback->setVisible(m_state == State::Fallback);
    }
    update();
}

void DynamicAssetImage::setState(State state) {
    if (m_fallback)
        m_fallback->setVisible(state == State::Fallback);
    update();
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QPixmap DynamicAssetImage::coverPixmap() {
    const qreal dpr = devicePixelRatioF();
    const QSize box = (QSizeF(size()) * dpr).toSize();
    if (box.isEmpty())
        return {};
    const QString key = m_sourceKey + QStringLiteral("@%1x%2").arg(box.width()).arg(box.height());
    if (const QPixmap* cached = caches().covers.object(key))
        return *cached;
    const QImage image = originalPicture();
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(
        croppedView(image, coverSourceRect(image.size(), box)).scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(dpr);
    caches().covers.insert(key, new QPixmap(pixmap), costOf(box));
    return pixmap;
}

void DynamicAssetImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    switch (m_state) {
    case State::Loading:
        return;
    case State::Fallback:
        if (!m_fallback)
            paintPlaceholder(painter);
        return;
    case State::Picture:
        break;
    }
    const QPixmap pixmap = coverPixmap();
    if (pixmap.isNull()) {
        // The source vanished after it was first shown and the cache let it go.
        paintPlaceholder(painter);
        QTimer::singleShot(0, this, [this] {
            if (m_state == State::Picture && coverPixmap().isNull())
                setState(State::Fallback);
        });
        return;
    }
    painter.drawPixmap(QPointF(0, 0), pixmap);
}

void DynamicAssetImage::paintPlaceholder(QPainter& painter) const {
    if (m_fallback || rect().isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QRadialGradient gradient(r.center(), std::hypot(r.width(), r.height()) / 2);
    gradient.setColorAt(0.0, theme::color(ColorRole::PlaceholderCentre));
    gradient.setColorAt(1.0, theme::color(ColorRole::PlaceholderEdge));
    painter.fillRect(r, gradient);
    const int glyph = std::clamp(static_cast<int>(std::min(r.width(), r.height()) * 0.35), 12, 96);
    paintMaterialIcon(painter, r, QStringLiteral("landscape"), theme::color(ColorRole::Accent), glyph);
}

void DynamicAssetImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_fallback)
        m_fallback->setGeometry(rect());
}

} // namespace talevar
