#pragma once

#include "core/services/asset_bundle.h"
#include "support/test_support.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdint>
#include <memory>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace talevar::test {

// The small bundle of tests/fixtures/storage/bundle: five registry entries (demo, broken, vault,
// absent, plain) and the stock characters aria, kael_dawn, kaleen_shadowmend, mira, nameless
// plus a broken one and a text file.
inline AssetBundlePtr storageBundle(const QString& name = QStringLiteral("bundle")) {
    return std::make_shared<FolderAssetBundle>(fixturePath(QStringLiteral("storage/") + name));
}

// Points TALEVAR_DOCUMENTS_DIR below a regular file, so that no folder can be made there.
// TempDocuments restores the variable when the test ends.
inline QString makeDocumentsUnusable(const TempDocuments& docs) {
    const QString blocker = docs.path() + QStringLiteral("/not_a_folder");
    writeFile(blocker, "x");
    const QString unusable = blocker + QStringLiteral("/documents");
    qputenv("TALEVAR_DOCUMENTS_DIR", unusable.toUtf8());
    return unusable;
}

// While alive, no file of this process may grow beyond `bytes`: a write past it fails the way a
// full disk does, also for root. SIGXFSZ is ignored meanwhile so the write only reports failure.
// Windows has no per-process file size limit: there kSupported is false and the full-disk cases
// are left out.
#ifdef _WIN32
class FileSizeLimit {
public:
    static constexpr bool kSupported = false;
    explicit FileSizeLimit(std::uint64_t) {}
};
#else
class FileSizeLimit {
public:
    static constexpr bool kSupported = true;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_previousHandler)(int) = nullptr;
};
#endif

// Every entry of a folder (files and sub-folders, hidden ones too), sorted: shows leftovers.
inline QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace talevar::test
