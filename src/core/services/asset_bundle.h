#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace talevar {

// The application's read-only asset bundle. Keys look like "assets/characters/x.json".
class AssetBundle {
public:
    virtual ~AssetBundle() = default;

    // The asset's bytes, or nothing when the key names no asset.
    virtual std::optional<QByteArray> loadBytes(const QString& key) const = 0;
    virtual bool contains(const QString& key) const = 0;
    // Every key of the bundle (the asset manifest), sorted.
    virtual QStringList manifestKeys() const = 0;
    // Short description for messages ("compiled-in assets", a folder path).
    virtual QString describe() const = 0;

    std::optional<QString> loadText(const QString& key) const;
};

using AssetBundlePtr = std::shared_ptr<const AssetBundle>;

// A bundle backed by a folder that holds an "assets/" tree (tests, the CLI's --assets).
class FolderAssetBundle final : public AssetBundle {
public:
    explicit FolderAssetBundle(QString rootFolder);

    std::optional<QByteArray> loadBytes(const QString& key) const override;
    bool contains(const QString& key) const override;
    QStringList manifestKeys() const override;
    QString describe() const override { return m_root; }
    // Absolute file path of a key, or empty when the key is not a safe bundle key.
    QString filePath(const QString& key) const;

private:
    QString m_root;
};

// The bundle compiled into the program as Qt resources (":/assets/...").
class ResourceAssetBundle final : public AssetBundle {
public:
    std::optional<QByteArray> loadBytes(const QString& key) const override;
    bool contains(const QString& key) const override;
    QStringList manifestKeys() const override;
    QString describe() const override { return QStringLiteral("compiled-in assets"); }
};

// Keys must stay inside the bundle: relative, "/"-separated, no "." or ".." pieces.
bool isSafeAssetKey(const QString& key);

} // namespace talevar
