#pragma once

#include "core/services/asset_bundle.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

class QThreadPool;

namespace talevar {

// Where an image reference points, decided by plain case-sensitive prefix tests in this
// order: empty, "http://" or "https://", "assets/", anything else (a local file path,
// absolute or relative to the working folder; "Assets/x.jpg" and "C:/x.jpg" are files).
enum class AssetSource { None, Network, Bundle, File };
AssetSource classifyAssetPath(const QString& assetPath);

// The part of an image of imageSize that a cover fit shows in a box of boxSize: the
// largest centred region with the box's aspect ratio. Empty when either size is empty.
QRect coverSourceRect(const QSize& imageSize, const QSize& boxSize);

// Shows any image reference (campaign covers, portraits, item pictures, scene art) with a
// cover fit, or a fallback when there is nothing to show: the caller's fallback widget, or
// else a radial gradient with a gold landscape glyph. Bundle and file pictures are checked at
// once (their header) and decoded when first painted; network pictures load asynchronously
// (the box stays empty meanwhile) and are kept for the session by address. Decoded pictures are shared process-wide by source and size, so
// repainting never decodes again. No error escapes and nothing is logged.
class DynamicAssetImage : public QWidget {
    Q_OBJECT
public:
    enum class State { Fallback, Loading, Picture };
    Q_ENUM(State)

    // network may be shared by many images; when null the image makes its own on first need.
    explicit DynamicAssetImage(AssetBundlePtr bundle, QNetworkAccessManager* network = nullptr,
                               QWidget* parent = nullptr);
    ~DynamicAssetImage() override;

    QString assetPath() const { return m_assetPath; }
    // Sets the reference and chooses the source anew; setting the same path again re-tests
    // it (a file that has appeared since is shown).
    void setAssetPath(const QString& assetPath);
    // Chooses the source anew for the current path.
    void refresh();

    // Starts decoding these bundle or file pictures on worker threads, so that an image that
    // shows one soon finds it decoded (or waits for the rest of its decoding rather than
    // starting over). Other references are ignored. Callable from any thread.
    static void decodeAhead(const AssetBundlePtr& bundle, const QStringList& assetPaths);
    // The workers decodeAhead() uses, at the lowest priority; no other work runs on them.
    static QThreadPool& decodeAheadPool();

    // Fixed width or height of the box; nothing means the surrounding layout decides.
    std::optional<int> boxWidth() const { return m_boxWidth; }
    std::optional<int> boxHeight() const { return m_boxHeight; }
    void setBoxWidth(std::optional<int> width);
    void setBoxHeight(std::optional<int> height);

    // Shown, filling the box, whenever there is no picture. Takes ownership and deletes the
    // previous one; nullptr restores the built-in placeholder.
    void setFallback(QWidget* fallback);
    QWidget* fallback() const { return m_fallback; }

    State state() const { return m_state; }
    bool isShowingPicture() const { return m_state == State::Picture; }
    bool isShowingFallback() const { return m_state == State::Fallback; }
    bool isLoading() const { return m_state == State::Loading; }
    // Size of the decoded picture, or an empty size when none is shown.
    QSize pictureSize() const { return m_pictureSize; }

signals:
    void stateChanged(talevar::DynamicAssetImage::State state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setState(State state);
    void cancelRequest();
    void startRequest();
    void onReplyFinished(QNetworkReply* reply);
    // The decoded picture of the current source, from the shared cache or decoded (and
    // cached) now; null when it cannot be read or decoded.
    QImage originalPicture();
    // Records the picture's size; false when it cannot be shown.
    bool loadPicture();
    QPixmap coverPixmap();
    void paintPlaceholder(QPainter& painter) const;

    AssetBundlePtr m_bundle;
    QPointer<QNetworkAccessManager> m_network;
    QNetworkAccessManager* m_ownNetwork = nullptr;
    QPointer<QNetworkReply> m_reply;
    QWidget* m_fallback = nullptr;
    QString m_assetPath;
    // Identity of the current picture in the shared cache (source, path, file version).
    QString m_sourceKey;
    QSize m_pictureSize;
    // A local picture's bytes, read for its header and held until its first decoding.
    QByteArray m_readBytes;
    std::optional<int> m_boxWidth;
    std::optional<int> m_boxHeight;
    State m_state = State::Fallback;
};

} // namespace talevar
