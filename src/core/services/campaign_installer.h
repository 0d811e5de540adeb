#pragma once

#include "core/services/campaign_package.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace talevar {

// Entries of the campaigns folder whose names start with this belong to installs: in progress,
// or cut short by a crash until the next sweep. The library never lists them, and no campaign
// may be named so (see isValidCampaignFolderName).
inline constexpr const char* kStagingFolderPrefix = ".talevar-staging-";
bool isStagingFolderName(const QString& name);

// The moments at which an install or a sweep has changed the disk, in the order an install
// passes them. Reported through CampaignInstaller's step hook.
enum class InstallStep {
    StagingCreated, // an empty staging folder exists
    JournalStarted, // the journal says the staging folder is being filled
    EntryWritten,   // one entry of the package is in the staging folder
    EntryKept,      // one entry of the installed campaign that the package lacks is in the staging folder
    JournalReady,   // the journal says the staging folder holds the complete new campaign
    OldSetAside,    // the installed campaign's folder has been renamed out of the way
    NewPlaced,      // the staging folder has become the campaign's folder
    OldRemoved,     // the set-aside folder is gone
    StagingRemoved, // an unfinished staging folder is gone (an install undone)
    JournalRemoved, // the install is over
};

// Called on the unpacking thread with the bytes written so far and the declared total.
using UnpackProgress = std::function<void(std::int64_t written, std::int64_t total)>;

// The install stopped on request before the new campaign was complete; nothing of it remains.
class InstallCancelled : public PackageError {
public:
    InstallCancelled();
};

// Installs campaign packages into one campaigns folder, crash-safe at every instant: a package
// is unpacked into a staging folder beside the campaign folders, the installed campaign's files
// that the package lacks are linked in beside it, and the staging folder then takes the
// campaign folder's place by two renames. A journal file beside the staging folder records how
// far the install got, so that sweep() can undo an install whose staging folder was not
// complete (the old campaign stays as it was) and finish one whose staging folder was (the new
// campaign). Installs and sweeps, in this process or another, hold the campaigns folder's lock
// (platform::FolderLock) while they work, so they never overlap. Usable on any thread; the store, a file on disk
// and the command line all install through it.
class CampaignInstaller {
public:
    explicit CampaignInstaller(QString campaignsDir, PackageLimits limits = {});

    // Called on the working thread after each step. A test seam: a hook that ends the process
    // leaves the disk exactly as it is at that step, and so does one that throws anything not
    // derived from std::exception.
    using StepHook = std::function<void(InstallStep)>;
    void setStepHook(StepHook hook) { m_hook = std::move(hook); }
    // Once the flag is set, an install whose staging folder is not complete yet stops, undoes
    // what it wrote and throws InstallCancelled; a later one completes. Also ends a wait for
    // another process's install.
    void setCancelFlag(std::shared_ptr<const std::atomic<bool>> flag) { m_cancel = std::move(flag); }

    // Validates the package at zipPath and installs it as the campaign folder `slug`: the
    // package's files replace the installed ones, and the installed campaign's other files stay.
    // Sweeps first. Throws PackageError (a refused package or slug, InstallCancelled) or
    // std::runtime_error (file-system failures); the campaigns folder is then as it was.
    void install(const QString& zipPath, const QString& slug, const UnpackProgress& progress = {}) const;
    // The same with a plan that validateCampaignPackage made for this file with these limits.
    void install(const QString& zipPath, const PackagePlan& plan, const QString& slug,
                 const UnpackProgress& progress = {}) const;

    // Finishes or undoes every install into this folder that a crash cut short, and removes
    // what such installs left, so that afterwards no staging folder remains. Does nothing while
    // another process installs into the folder (that install sweeps when it starts). Never
    // throws; each interrupted install it meets is logged with the "[CampaignStorage] " prefix.
    void sweep() const;

private:
    class Run;
    void sweepLocked() const;
    void recover(const QString& stagingName) const;
    void reached(InstallStep step) const;

    QString m_dir;
    PackageLimits m_limits;
    StepHook m_hook;
    std::shared_ptr<const std::atomic<bool>> m_cancel;
};

} // namespace talevar
