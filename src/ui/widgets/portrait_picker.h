#pragma once

#include "core/services/asset_bundle.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;

namespace talevar {

// Chooses a character portrait: one of the bundle's stock portraits (assets/characters/*.jpg,
// picked with the arrow keys) or a picture file of the reader's own, checked and scaled by
// preparePortrait. Holds the chosen picture in memory; writes nothing.
class PortraitPicker : public QWidget {
    Q_OBJECT
public:
    explicit PortraitPicker(const AssetBundlePtr& bundle, QWidget* parent = nullptr);

    // The stock portrait chosen, or empty while a picture of one's own is chosen.
    QString stockPortrait() const { return m_picture ? QString() : m_stock; }
    // The chosen picture of one's own, as JPEG.
    const std::optional<QByteArray>& picture() const { return m_picture; }
    // Takes a picture file; false, with refused() emitted, when it is no usable picture.
    bool chooseFile(const QString& path);
    // Selects a stock portrait by its asset key, when the list holds it.
    void selectStock(const QString& key);
    QListWidget* list() const { return m_list; }

signals:
    void changed();
    void refused(const QString& message);

private:
    QListWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    QString m_stock;
    std::optional<QByteArray> m_picture;
};

} // namespace talevar
