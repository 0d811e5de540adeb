#include "core/services/campaign_installer.h"

#include "core/json/json_reader.h"
#include "core/services/atomic_file.h"
#include "core/services/campaign_folder_name.h"
#include "core/util/log.h"
#include "core/util/platform.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace talevar {

namespace fs = std::filesystem;

namespace {

constexpr const char* kJournalSuffix = ".journal";
constexpr const char* kSetAsideSuffix = ".previous";
// How often an install that waits for another one looks again at the lock and its cancel flag.
constexpr int kLockPollMs = 200;

enum class JournalStep { Unpacking, Ready };

struct Journal {
    QString slug;
    JournalStep step = JournalStep::Unpacking;
};

void logStorage(const QString& message) {
    logLine(QStringLiteral("[CampaignStorage] ") + message);
}

fs::path nativePath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

bool isThere(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// A folder's list of names must reach the disk before the next step relies on it.
void syncFolder(const QString& folder) {
    if (!platform::syncToDisk(folder))
        throw std::runtime_error(QStringLiteral("Cannot flush %1 to the disk").arg(folder).toStdString());
}

void writeJournal(const QString& path, const Journal& journal) {
    Json json = Json::object();
    json["slug"] = json::str(journal.slug);
    json["step"] = journal.step == JournalStep::Ready ? "ready" : "unpacking";
    QString error;
    if (!writeFileAtomically(path, json::dump(json), &error) || !platform::syncToDisk(path))
        throw std::runtime_error(
            QStringLiteral("Cannot record the install's progress in %1: %2").arg(path, error).toStdString());
    syncFolder(QFileInfo(path).path());
}

// Nothing for a journal that cannot be read or holds something else.
std::optional<Journal> readJournal(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        const Json json = json::parse(file.readAll());
        const json::ObjectReader reader(json, QString());
        Journal journal;
        journal.slug = reader.string("slug", QString());
        const QString step = reader.string("step", QString());
        if (step == QLatin1String("ready"))
            journal.step = JournalStep::Ready;
        else if (step != QLatin1String("unpacking"))
            return std::nullopt;
        if (!isValidCampaignFolderName(journal.slug))
            return std::nullopt;
        return journal;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Entries of the campaigns folder that belong to installs, sorted. Compared by prefix rather
// than a name filter: the start-up sweep should not pay for compiling a pattern.
QStringList installEntries(const QString& campaignsDir) {
    QStringList names;
    QDirIterator it(campaignsDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString name = it.nextFileInfo().fileName();
        if (isStagingFolderName(name))
            names.append(name);
    }
    names.sort();
    return names;
}

QString relativeText(const fs::path& path, const fs::path& root) {
    return QFile::decodeName(QByteArray::fromStdString(path.lexically_relative(root).generic_string()));
}

} // namespace

bool isStagingFolderName(const QString& name) {
    return name.startsWith(QLatin1String(kStagingFolderPrefix));
}

InstallCancelled::InstallCancelled() : PackageError(QStringLiteral("The install was cancelled.")) {}

CampaignInstaller::CampaignInstaller(QString campaignsDir, PackageLimits limits)
    : m_dir(std::move(campaignsDir)), m_limits(limits) {}

void CampaignInstaller::reached(InstallStep step) const {
    if (m_hook)
        m_hook(step);
}

// One install: the staging folder, its journal and the set-aside folder, named alike.
class CampaignInstaller::Run {
public:
    Run(const CampaignInstaller& installer, const QString& slug)
        : m_installer(installer), m_dir(installer.m_dir), m_target(nativePath(installer.m_dir + QLatin1Char('/') + slug)),
          m_slug(slug) {}

    void stage(const QString& zipPath, const PackagePlan& plan, const UnpackProgress& progress) {
        checkTarget();
        PackageReader reader(zipPath);
        QTemporaryDir staging(m_dir + QLatin1Char('/') + QLatin1String(kStagingFolderPrefix) + QStringLiteral("XXXXXX"));
        if (!staging.isValid())
            throw std::runtime_error(QStringLiteral("Cannot create a staging folder in %1: %2")
                                         .arg(m_dir, staging.errorString())
                                         .toStdString());
        // From here on the journal, or the sweep for a staging folder without one, cleans up.
        staging.setAutoRemove(false);
        m_staging = staging.path();
        m_journal = m_staging + QLatin1String(kJournalSuffix);
        m_setAside = nativePath(m_staging + QLatin1String(kSetAsideSuffix));
        // Temporary folders are private to their owner; a campaign folder is an ordinary one.
        QFile::setPermissions(m_staging, QFile::permissions(m_dir));
        try {
            reachedBeforeReady(InstallStep::StagingCreated);
            writeJournal(m_journal, {m_slug, JournalStep::Unpacking});
            reachedBeforeReady(InstallStep::JournalStarted);
            writeEntries(reader, plan, progress);
            if (isThere(m_target))
                keepInstalledEntries(m_target, nativePath(m_staging));
            // The package's files are not flushed one by one: a killed process loses nothing
            // the system holds, and flushing a package costs more than unpacking it. The journal
            // and the renames are flushed in order, so that the sweep after a power cut still
            // finds every folder; files written just before the cut may be lost with it.
            syncFolder(m_staging);
            writeJournal(m_journal, {m_slug, JournalStep::Ready});
        } catch (const std::exception&) {
            undoStaging();
            throw;
        }
        m_installer.reached(InstallStep::JournalReady);
    }

    // Swaps the complete staging folder in. Should a rename fail, the installed campaign is put
    // back and the install fails; what cannot be put back, the next sweep finishes.
    void commit() {
        try {
            if (isThere(m_target)) {
                fs::rename(m_target, m_setAside);
                syncFolder(m_dir);
                m_installer.reached(InstallStep::OldSetAside);
            }
            fs::rename(nativePath(m_staging), m_target);
        } catch (const std::exception& e) {
            std::error_code failed;
            if (!isThere(m_target) && isThere(m_setAside))
                fs::rename(m_setAside, m_target, failed);
            if (!failed)
                undoStaging();
            throw std::runtime_error(
                QStringLiteral("Cannot move the campaign into place: %1").arg(QString::fromLocal8Bit(e.what())).toStdString());
        }
        // The new campaign is in place; what cannot be finished now, the next sweep finishes.
        try {
            syncFolder(m_dir);
            m_installer.reached(InstallStep::NewPlaced);
            if (isThere(m_setAside)) {
                fs::remove_all(m_setAside);
                m_installer.reached(InstallStep::OldRemoved);
            }
            if (!QFile::remove(m_journal))
                return;
            syncFolder(m_dir);
            m_installer.reached(InstallStep::JournalRemoved);
        } catch (const std::exception& e) {
            logStorage(QStringLiteral("Installed %1, but its old files remain until the next start: %2")
                           .arg(m_slug, QString::fromLocal8Bit(e.what())));
        }
    }

private:
    void checkTarget() const {
        std::error_code ignored;
        const fs::file_status status = fs::symlink_status(m_target, ignored);
        if (fs::exists(status) && !fs::is_directory(status))
            throw PackageError(QStringLiteral("Something other than a folder is in the way at %1.")
                                   .arg(QFile::decodeName(QByteArray::fromStdString(m_target.generic_string()))));
    }

    bool cancelled() const { return m_installer.m_cancel && m_installer.m_cancel->load(); }

    void reachedBeforeReady(InstallStep step) const {
        m_installer.reached(step);
        if (cancelled())
            throw InstallCancelled();
    }

    void writeEntries(PackageReader& reader, const PackagePlan& plan, const UnpackProgress& progress) {
        std::int64_t written = 0;
        for (const PackageEntry& entry : plan.entries) {
            const QString path = m_staging + QLatin1Char('/') + entry.name;
            if (entry.isDirectory) {
                createFolder(path);
                reachedBeforeReady(InstallStep::EntryWritten);
                continue;
            }
            createFolder(QFileInfo(path).path());
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly))
                throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()).toStdString());
            reader.read(entry, [&](const char* data, std::int64_t n) {
                // Every entry is held to its declared size, and the declared sizes to the bound.
                written += n;
                if (out.write(data, n) != n)
                    throw std::runtime_error(
                        QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()).toStdString());
                if (progress)
                    progress(written, plan.totalBytes);
                if (cancelled())
                    throw InstallCancelled();
            });
            out.close();
            if (out.error() != QFileDevice::NoError)
                throw std::runtime_error(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()).toStdString());
            reachedBeforeReady(InstallStep::EntryWritten);
        }
    }

    static void createFolder(const QString& path) {
        if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
            throw std::runtime_error(QStringLiteral("Cannot create the folder %1").arg(path).toStdString());
    }

    // Gives the staging folder every entry of the installed campaign that the package lacks:
    // files by a hard link (a copy where the file system has none), folders made anew. The
    // installed campaign stays untouched until the swap. A folder that the package turns into
    // a file would lose what it holds, so that fails.
    void keepInstalledEntries(const fs::path& from, const fs::path& to) {
        std::vector<fs::directory_entry> entries;
        for (const fs::directory_entry& e : fs::directory_iterator(from))
            entries.push_back(e);
        for (const fs::directory_entry& e : entries) {
            const fs::path dest = to / e.path().filename();
            const fs::file_status status = e.symlink_status();
            const fs::file_status destStatus = fs::symlink_status(dest);
            const bool isFolder = fs::is_directory(status);
            if (!fs::exists(destStatus)) {
                if (isFolder) {
                    fs::create_directory(dest);
                    fs::permissions(dest, status.permissions());
                    keepInstalledEntries(e.path(), dest);
                } else if (fs::is_symlink(status)) {
                    fs::copy_symlink(e.path(), dest);
                } else {
                    std::error_code noLink;
                    fs::create_hard_link(e.path(), dest, noLink);
                    if (noLink)
                        fs::copy_file(e.path(), dest);
                }
                reachedBeforeReady(InstallStep::EntryKept);
            } else if (isFolder && fs::is_directory(destStatus)) {
                keepInstalledEntries(e.path(), dest);
            } else if (isFolder) {
                throw PackageError(QStringLiteral("The package holds a file where the installed campaign has the folder %1.")
                                       .arg(relativeText(e.path(), m_target)));
            }
            // Otherwise the package holds this entry and replaces it.
        }
    }

    // Removes the unfinished staging folder and its journal. What fails here stays recorded
    // in the journal for the next sweep.
    void undoStaging() const {
        std::error_code failed;
        fs::remove_all(nativePath(m_staging), failed);
        if (!failed && QFile::remove(m_journal))
            platform::syncToDisk(m_dir);
    }

    const CampaignInstaller& m_installer;
    QString m_dir;
    fs::path m_target;
    QString m_slug;
    QString m_staging;
    QString m_journal;
    fs::path m_setAside;
};

void CampaignInstaller::install(const QString& zipPath, const QString& slug, const UnpackProgress& progress) const {
    install(zipPath, validateCampaignPackage(zipPath, m_limits), slug, progress);
}

void CampaignInstaller::install(const QString& zipPath, const PackagePlan& plan, const QString& slug,
                                const UnpackProgress& progress) const {
    if (!isValidCampaignFolderName(slug))
        throw PackageError(invalidSlugMessage(slug));
    platform::FolderLock lock(m_dir);
    while (!lock.tryLock(kLockPollMs)) {
        if (lock.failed())
            throw std::runtime_error(QStringLiteral("Cannot lock %1 for the install").arg(m_dir).toStdString());
        if (m_cancel && m_cancel->load())
            throw InstallCancelled();
    }
    sweepLocked();
    Run run(*this, slug);
    try {
        run.stage(zipPath, plan, progress);
        run.commit();
    } catch (const fs::filesystem_error& e) {
        throw std::runtime_error(
            QStringLiteral("Cannot install the campaign: %1").arg(QString::fromLocal8Bit(e.what())).toStdString());
    }
}

void CampaignInstaller::sweep() const {
    // The common case, nothing to do, costs one listing and no lock.
    if (installEntries(m_dir).isEmpty())
        return;
    platform::FolderLock lock(m_dir);
    if (!lock.tryLock(0))
        return; // an install is running; it sweeps before it starts
    sweepLocked();
}

void CampaignInstaller::sweepLocked() const {
    const QStringList entries = installEntries(m_dir);
    QStringList kept;
    for (const QString& name : entries) {
        if (!name.endsWith(QLatin1String(kJournalSuffix)))
            continue;
        const QString staging = name.chopped(int(qstrlen(kJournalSuffix)));
        try {
            recover(staging);
        } catch (const std::exception& e) {
            logStorage(QStringLiteral("Cannot finish the interrupted install in %1: %2")
                           .arg(staging, QString::fromLocal8Bit(e.what())));
            kept << staging << name << staging + QLatin1String(kSetAsideSuffix);
        }
    }
    // What no journal accounts for: a staging folder made just before its journal, or the
    // temporary file of a journal being written.
    for (const QString& name : installEntries(m_dir)) {
        if (kept.contains(name))
            continue;
        std::error_code failed;
        fs::remove_all(nativePath(m_dir + QLatin1Char('/') + name), failed);
        if (failed)
            logStorage(QStringLiteral("Cannot remove %1/%2: %3")
                           .arg(m_dir, name, QString::fromLocal8Bit(failed.message().c_str())));
    }
    platform::syncToDisk(m_dir);
}

void CampaignInstaller::recover(const QString& stagingName) const {
    const QString base = m_dir + QLatin1Char('/') + stagingName;
    const QString journalPath = base + QLatin1String(kJournalSuffix);
    const fs::path staging = nativePath(base);
    const fs::path setAside = nativePath(base + QLatin1String(kSetAsideSuffix));
    const std::optional<Journal> journal = readJournal(journalPath);
    if (!journal) {
        // Journals are written whole, so this one was damaged on the disk. With a set-aside
        // folder and a staging folder both there, which one is the campaign cannot be told.
        if (isThere(setAside) && isThere(staging))
            throw std::runtime_error("its journal cannot be read; the folders are left as they are");
        fs::remove_all(staging);
        reached(InstallStep::StagingRemoved);
        logStorage(QStringLiteral("Removed an interrupted install whose journal cannot be read: %1").arg(stagingName));
    } else if (journal->step == JournalStep::Ready) {
        // The staging folder was complete: the install goes forward.
        const fs::path target = nativePath(m_dir + QLatin1Char('/') + journal->slug);
        if (isThere(staging)) {
            if (isThere(target)) {
                fs::remove_all(setAside); // an install never leaves both; make room all the same
                fs::rename(target, setAside);
                syncFolder(m_dir);
                reached(InstallStep::OldSetAside);
            }
            fs::rename(staging, target);
            syncFolder(m_dir);
            reached(InstallStep::NewPlaced);
        }
        if (isThere(setAside)) {
            fs::remove_all(setAside);
            reached(InstallStep::OldRemoved);
        }
        logStorage(QStringLiteral("Finished the interrupted install of %1").arg(journal->slug));
    } else {
        // The staging folder was not complete and nothing else was touched: the install goes back.
        fs::remove_all(staging);
        reached(InstallStep::StagingRemoved);
        logStorage(QStringLiteral("Undid the interrupted install of %1").arg(journal->slug));
    }
    if (!QFile::remove(journalPath))
        throw std::runtime_error("its journal cannot be removed");
    syncFolder(m_dir);
    reached(InstallStep::JournalRemoved);
}

} // namespace talevar
