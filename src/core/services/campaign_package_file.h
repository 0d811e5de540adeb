#pragma once

#include "core/services/campaign_installer.h"
#include "core/services/campaign_package.h"

#include <QString>

#include <cstdint>

namespace talevar {

// Whether `path` names a campaign package by its extension: ".talevar" (a zip file, what the
// store serves), or ".zip"; either case.
bool isCampaignPackageFileName(const QString& path);

// A campaign package file on disk, read and checked as a store install checks a download, and
// not yet installed: what the confirmation before an install from a file shows.
struct CampaignPackageFile {
    QString path;
    // The campaign folder it installs into: the manifest's slug, else its id.
    QString slug;
    std::int64_t fileBytes = 0;
    // A campaign is installed in that folder now; installing replaces its files and keeps the
    // player's progress, which lives elsewhere.
    bool replacesInstalled = false;
    PackagePlan plan;

    const CampaignManifest& manifest() const { return plan.manifest; }

    // Reads the package at `path` with `limits` and looks for an installed campaign of its
    // slug in campaignsDir. Throws PackageError with the message a store install would give
    // (a slug that is no folder name fails with invalidSlugMessage). Writes nothing.
    static CampaignPackageFile read(const QString& path, const QString& campaignsDir, const PackageLimits& limits = {});

    // Installs it into campaignsDir (made when missing) through CampaignInstaller, reading the
    // file in place (no copy is made). Throws as CampaignInstaller::install does; the folder is then as it was.
    void install(const QString& campaignsDir, const PackageLimits& limits = {},
                 const UnpackProgress& progress = {}) const;
};

} // namespace talevar
