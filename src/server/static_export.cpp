#include "server/static_export.h"

#include "core/services/atomic_file.h"
#include "core/services/storage_files.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace talevar::server {

namespace {

void writeExported(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).path()) || !writeFileAtomically(path, bytes))
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(path).toStdString());
}

} // namespace

int exportStaticStore(CampaignStore& store, const QString& folder) {
    const QList<StoreCampaign> campaigns = store.scan();
    for (const StoreCampaign& campaign : campaigns) {
        writeExported(folder + QStringLiteral("/packages/") + campaign.slug + QStringLiteral(".zip"),
                      store.package(campaign));
        if (const PackageFile* cover = campaign.cover ? campaign.file(*campaign.cover) : nullptr)
            writeExported(folder + QStringLiteral("/covers/") + campaign.slug + QLatin1Char('/') + cover->entryName,
                          detail::readWholeFile(cover->filePath));
    }
    // The catalogue goes last, so it never names a package that is not there yet.
    writeExported(folder + QStringLiteral("/api/v1/campaigns"), CampaignStore::catalogue(campaigns));
    return static_cast<int>(campaigns.size());
}

} // namespace talevar::server
