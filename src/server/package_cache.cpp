/*
 * Turns lists of campaign files into zip files on disk, named by the SHA-256 of their bytes, and
 * hands them out as shared packages. A request with a built key is answered at once, one with a
 * pending key joins its waiters, and a new key is queued for a builder thread. The builder writes
 * a temporary file, hashes and renames it, then answers the waiters. One mutex guards the maps,
 * the queue, the stop flag and the part counter; it is released before a build starts and before
 * callbacks run.
 */
#include "server/package_cache.h"

#include "core/util/log.h"
#include "server/campaign_store.h"
#include "server/log_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <openssl/evp.h>

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace talevar::server {

namespace {

// SHA-256 of the whole file, read in large blocks (OpenSSL uses the CPU's SHA instructions).
QString sha256Of(int fd, std::int64_t& size) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("cannot start a SHA-256 digest");
    std::vector<char> block(1 << 20);
    size = 0;
    for (;;) {
        // `size` is both the read offset and the running total, so short reads do no harm. A file
        // of 2.5 MiB takes reads of 1, 1 and 0.5 MiB, then a read of 0 ends the loop. pread leaves
        // the descriptor's own position alone.
        const ssize_t n = ::pread(fd, block.data(), block.size(), size);
        if (n < 0)
            throw std::runtime_error("cannot read the package back");
        if (n == 0)
            break;
        EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(n));
        size += n;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}

} // namespace

// Hashes names and identities, not contents, so no file is opened. A new size, inode or
// modification time gives a new key, and so does another order of the files.
QByteArray packageKey(const QList<PackageFile>& files) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const PackageFile& file : files) {
        const FileIdentity& id = file.identity;
        hash.addData(file.entryName.toUtf8());
        // File names cannot contain a zero byte, so it keeps the fields apart: "ab" with "c" and
        // "a" with "bc" hash differently.
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(file.sourcePath.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(QByteArray::number(static_cast<qulonglong>(id.device)) + ' ' +
                     QByteArray::number(static_cast<qulonglong>(id.inode)) + ' ' + QByteArray::number(id.size) + ' ' +
                     QByteArray::number(id.modifiedNs) + '\n');
    }
    return hash.result().toHex();
}

PackageCache::PackageCache(QString folder, int builders) : m_folder(std::move(folder)) {
    // At least one builder runs even when `builders` is 0 or negative; otherwise requests would
    // wait forever.
    for (int i = 0; i < std::max(1, builders); ++i)
        m_builders.emplace_back([this] { runBuilder(); });
}

PackageCache::~PackageCache() {
    {
        // Set under the mutex, so a builder that has just checked the flag but is not yet waiting
        // cannot miss the wake-up.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& builder : m_builders)
        builder.join();
    // With the builders joined, what is left here was queued but never started. Each waiter still
    // gets its one call, so a caller blocked in build() is released.
    for (auto& [key, pending] : m_pending)
        for (Ready& ready : pending.waiting)
            ready(nullptr, QStringLiteral("the server is stopping"));
}

std::shared_ptr<const BuiltPackage> PackageCache::find(const QByteArray& key) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_built.find(key);
    return it == m_built.end() ? nullptr : it->second;
}

void PackageCache::request(const PackageJob& job, Ready ready) {
    std::unique_lock lock(m_mutex);
    if (const auto it = m_built.find(job.key); it != m_built.end()) {
        const std::shared_ptr<const BuiltPackage> package = it->second;
        // The mutex is not recursive: a callback that used the cache again while it was held would
        // deadlock.
        lock.unlock();
        ready(package, QString());
        return;
    }
    if (m_stopping) {
        lock.unlock();
        ready(nullptr, QStringLiteral("the server is stopping"));
        return;
    }
    // try_emplace keeps an existing entry, so only the first request for a key puts it in the
    // queue; later ones just add their callback.
    auto [it, added] = m_pending.try_emplace(job.key, Pending{job, {}});
    it->second.waiting.push_back(std::move(ready));
    if (added) {
        m_queue.push_back(job.key);
        m_wake.notify_one();
    }
}

std::shared_ptr<const BuiltPackage> PackageCache::build(const PackageJob& job) {
    std::mutex doneMutex;
    std::condition_variable done;
    bool finished = false;
    std::shared_ptr<const BuiltPackage> result;
    QString failure;
    // For a package already built, this callback runs inside request() on this thread, so
    // doneMutex must not be taken before the call.
    request(job, [&](std::shared_ptr<const BuiltPackage> package, const QString& error) {
        std::lock_guard lock(doneMutex);
        result = std::move(package);
        failure = error;
        finished = true;
        // Notified with the mutex held, so build() cannot return and destroy the condition
        // variable during the call.
        done.notify_all();
    });
    std::unique_lock lock(doneMutex);
    done.wait(lock, [&] { return finished; });
    if (!result)
        throw std::runtime_error(failure.toStdString());
    return result;
}

void PackageCache::runBuilder() {
    for (;;) {
        PackageJob job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            const QByteArray key = m_queue.front();
            m_queue.pop_front();
            // The key leaves the queue but its entry stays in m_pending during the build, so
            // requests arriving meanwhile join it instead of starting a second one.
            job = m_pending.at(key).job;
        }
        QString error;
        std::shared_ptr<const BuiltPackage> package = buildNow(job, error);
        std::vector<Ready> waiting;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_pending.find(job.key);
            // Taking the waiters, dropping the entry and publishing the package happen under one
            // lock, so a request finds the key either pending or built. A failed build is not
            // remembered: the next request tries again.
            waiting = std::move(it->second.waiting);
            m_pending.erase(it);
            if (package)
                m_built[job.key] = package;
        }
        // Raised before the callbacks, so they already see the new generation.
        ++m_generation;
        for (Ready& ready : waiting)
            ready(package, error);
    }
}

std::shared_ptr<const BuiltPackage> PackageCache::buildNow(const PackageJob& job, QString& error) {
    QElapsedTimer timer;
    timer.start();
    QString part;
    {
        std::lock_guard lock(m_mutex);
        // The counter gives builders working at the same time different temporary files.
        part = QStringLiteral("%1/build-%2.part").arg(m_folder).arg(++m_partCounter);
    }
    try {
        // Runs without the mutex, so lookups and new requests go on during a long build.
        buildPackage(job.root->get(), job.files, part);
        auto package = std::make_shared<BuiltPackage>();
        package->fd = UniqueFd(::open(QFile::encodeName(part).constData(), O_RDONLY | O_CLOEXEC));
        if (!package->fd.valid())
            throw std::runtime_error("cannot open the built package");
        package->sha256 = sha256Of(package->fd.get(), package->size);
        package->path = QStringLiteral("%1/%2.zip").arg(m_folder, package->sha256);
        // Named by content: a rebuild of the same bytes lands on the same name.
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(package->path).constData()) != 0)
            throw std::runtime_error("cannot name the built package");
        logLine(QStringLiteral("Built package %1 (%2, sha256 %3) in %4 ms")
                    .arg(printable(job.slug), humanSize(package->size), package->sha256.left(12))
                    .arg(timer.elapsed()));
        return package;
    } catch (const std::exception& e) {
        // A failure becomes a null result with its text in `error`, because an exception leaving a
        // builder thread would end the process.
        QFile::remove(part);
        error = QString::fromUtf8(e.what());
        logLine(QStringLiteral("warning: cannot build the package of %1: %2").arg(printable(job.slug), printable(error)));
        return nullptr;
    }
}

void PackageCache::keepOnly(const QSet<QByteArray>& keys) {
    std::lock_guard lock(m_mutex);
    bool changed = false;
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (keys.contains(it->first)) {
            ++it;
            continue;
        }
        // Copied first, because erasing the entry may destroy the package that holds the path.
        const QString path = it->second->path;
        it = m_built.erase(it);
        changed = true;
        // Two campaigns with the same bytes share one file.
        const bool shared = std::any_of(m_built.begin(), m_built.end(), [&](const auto& entry) { return entry.second->path == path; });
        if (!shared)
            QFile::remove(path);
    }
    if (changed)
        ++m_generation;
}

} // namespace talevar::server
