#pragma once

#include "packer/package_builder.h"
#include "packer/safe_files.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace talevar::server {

// A package built on disk, named by the SHA-256 of its bytes. The open descriptor keeps the
// bytes readable (with pread, from any thread) even after the file is evicted.
struct BuiltPackage {
    UniqueFd fd;
    QString path;
    QString sha256; // lower-case hex
    std::int64_t size = 0;
};

// What one package is built from. `key` names the exact files (names and identities).
struct PackageJob {
    QByteArray key;
    QString slug;
    std::shared_ptr<const UniqueFd> root; // the store root the files are opened below
    QList<PackageFile> files;
};

// The key of a package made of exactly these files as the scan saw them.
QByteArray packageKey(const QList<PackageFile>& files);

// Builds packages into one folder, once each: requests for a package that is being built wait
// for that build; at most `builders` packages are built at a time, on threads of their own.
// Packages no longer wanted are evicted with keepOnly(). Thread-safe.
class PackageCache {
public:
    // Called once per request with the package, or with nullptr and the reason it failed.
    using Ready = std::function<void(std::shared_ptr<const BuiltPackage>, const QString& error)>;

    PackageCache(QString folder, int builders);
    ~PackageCache(); // lets running builds finish, drops queued ones (their callers get an error)
    PackageCache(const PackageCache&) = delete;
    PackageCache& operator=(const PackageCache&) = delete;

    // The package when it is built already, else nullptr.
    std::shared_ptr<const BuiltPackage> find(const QByteArray& key) const;
    // Calls `ready` with the package: at once on this thread when it is built already, else on
    // a builder thread when the build ends (one build for all requests of the same key).
    void request(const PackageJob& job, Ready ready);
    // Builds (or waits for) the package on this thread's behalf; throws std::runtime_error.
    std::shared_ptr<const BuiltPackage> build(const PackageJob& job);
    // Forgets and deletes every package whose key is not in `keys`. Downloads still reading
    // one keep their descriptor.
    void keepOnly(const QSet<QByteArray>& keys);
    // Changes whenever a build ends or a package is evicted.
    std::uint64_t generation() const { return m_generation.load(); }

private:
    struct Pending {
        PackageJob job;
        std::vector<Ready> waiting;
    };

    void runBuilder();
    std::shared_ptr<const BuiltPackage> buildNow(const PackageJob& job, QString& error);

    QString m_folder;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<QByteArray, std::shared_ptr<const BuiltPackage>> m_built;
    std::map<QByteArray, Pending> m_pending; // queued or building
    std::deque<QByteArray> m_queue;          // keys waiting for a builder
    std::atomic<std::uint64_t> m_generation{0};
    std::uint64_t m_partCounter = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_builders;
};

} // namespace talevar::server
