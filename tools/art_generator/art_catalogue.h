#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

namespace talevar::art {

class ArtCanvas;

// One picture of the asset bundle: where it goes, how big it is, what it shows and the motif
// that paints it.
struct ArtPiece {
    QString path; // below the assets folder, e.g. campaigns/sunken_vault/cover.jpg
    QSize size;
    QString subject;
    std::function<void(ArtCanvas&)> paint;
};

// Every picture the shipped content names, in the order they are painted.
QList<ArtPiece> artCatalogue();

// Every picture of the campaigns served by the store, with paths below the store folder
// (e.g. saffron_ledger/cover.jpg). Kept smaller than the shipped pictures: they are downloaded.
QList<ArtPiece> storeCatalogue();

} // namespace talevar::art
