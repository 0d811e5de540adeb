/*
 * Serves a campaign catalogue, zip packages and cover pictures over HTTP. Two threads share the
 * work: the one in serve() accepts connections, enforces the limits and cuts slow heads, while
 * libmicrohttpd's event loop calls back into Impl to answer. A request gets its state on the first
 * handler call and, unless refused there, its answer on a later one. If its package is not built
 * yet, the connection is suspended until the build's callback resumes it. bind() must succeed
 * before serve(), which blocks until stop() wakes it.
 */
#include "server/campaign_http_server.h"

#include "core/util/log.h"
#include "server/http_rules.h"
#include "server/log_text.h"

#include <QDateTime>
#include <QRegularExpression>

#include <microhttpd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace talevar::server {

namespace {

using Clock = std::chrono::steady_clock;

// The size of the buffer readBody() fills, so a package is sent from its file in pieces of at most
// 65536 bytes, however large it is.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kConnectionMemory = 32 * 1024; // bounds a request's head
constexpr unsigned kMaxHeaderFields = 100;
// How long a refused connection is still read before it is dropped, even if its client keeps
// sending.
constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr std::size_t kMaxDraining = 256;
// Both the longest sleep of serveLoop() and the pace of cutSlowHeads(), so a head can outlive its
// deadline by about this long.
constexpr auto kWatchInterval = std::chrono::milliseconds(200);

const char* const kCatalogueCache = "public, max-age=60";
// One year, 365 x 86400 seconds; used where the address carries the hash of the bytes.
const char* const kImmutableCache = "public, max-age=31536000, immutable";
// A cache may keep the answer but has to ask again before using it; the ETag then lets that end in
// a 304.
const char* const kRevalidateCache = "no-cache";
const char* const kCoverCache = "public, max-age=300";

// Sent, before the request is read, to a connection over the limits.
constexpr char kBusyReply[] = "HTTP/1.1 503 Service Unavailable\r\n"
                              "Content-Type: text/plain; charset=utf-8\r\n"
                              "Retry-After: 2\r\n"
                              "Content-Length: 21\r\n"
                              "Connection: close\r\n"
                              "\r\n"
                              "Too many connections\n";

// Gives the address as digits, without a DNS lookup that could block. Addresses that cannot be
// shown all become "?", and so share one entry in the per-address count.
QString numericHost(const sockaddr* address) {
    if (!address)
        return QStringLiteral("?");
    // getnameinfo() wants the exact size of the address family, not that of the storage around it.
    const socklen_t length = address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    char host[NI_MAXHOST];
    if (::getnameinfo(address, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return QStringLiteral("?");
    return QString::fromLatin1(host);
}

QString timestamp() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// One TCP connection, from its accept to its close.
struct ConnectionState {
    // Also the key release() counts down when the connection closes, so it must be the text
    // acceptAll() counted up; both come from numericHost().
    QString address;
    UniqueFd socket; // a duplicate of the connection's own, so a late shutdown() never reaches a reused number
    Clock::time_point waitingSince = Clock::now(); // since the head began, or the last answer ended
    // True while a head is awaited, which includes the idle time between two requests;
    // cutSlowHeads() looks at such connections only.
    bool readingHead = true;
    // Set once the socket was shut down, so later rounds leave it alone until libmicrohttpd closes
    // it.
    bool cut = false;
};

// One request, from its head to the end of its answer.
struct RequestState {
    Clock::time_point start = Clock::now();
    QString address;
    QString method;
    QString path;
    bool head = false;
    // 0 until queue() sets it; handle() takes any other value to mean that an answer is already
    // queued.
    unsigned status = 0;
    std::int64_t bodySize = 0;
    std::atomic<std::int64_t> sent{0}; // body bytes written before the last block handed over

    // While the package is being built (the connection is suspended meanwhile).
    std::mutex mutex;
    // Makes handle() go to answerWaitedPackage() when the connection is resumed.
    bool waiting = false;
    bool abandoned = false; // the server stops: never resume from the build's side
    // Set by the build's callback. A request resumed with this still false was woken by serve() on
    // its way out.
    bool ready = false;
    // Null although `ready` is true means that the build gave no package; the client is then told
    // to try again.
    std::shared_ptr<const BuiltPackage> package;
    // Keeps the snapshot the request started with, so the campaign is looked up again in the same
    // data after the wait.
    std::shared_ptr<const StoreSnapshot> snapshot;
    QString slug;
    QString wantedHash;
};

// What a response body is read from: bytes in memory or a file, shared with whoever owns them.
struct BodySource {
    // Keeps the bytes or the descriptor alive until the answer is finished, even if the store has
    // moved on to newer data.
    std::shared_ptr<const void> owner;
    // Null means the body is read from `fd` instead.
    const char* bytes = nullptr;
    int fd = -1;
    // Where the body starts within the source; for a range answer, the first byte asked for.
    // `length` counts from here.
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::shared_ptr<RequestState> request;
};

// Fills one block of a body, from memory or from a file. `position` counts from the start of the
// body being sent, so `offset` is added: for a range starting at byte 1000, position 0 reads byte
// 1000.
ssize_t readBody(void* cls, uint64_t position, char* buffer, size_t max) {
    auto* body = static_cast<BodySource*>(cls);
    const auto pos = static_cast<std::int64_t>(position);
    // libmicrohttpd asks for the next block once everything before `pos` went out.
    body->request->sent = pos;
    if (pos >= body->length)
        return MHD_CONTENT_READER_END_OF_STREAM;
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(max), body->length - pos));
    if (body->bytes) {
        std::memcpy(buffer, body->bytes + body->offset + pos, wanted);
        return static_cast<ssize_t>(wanted);
    }
    // pread() leaves the descriptor's own position alone, so several answers can read one shared
    // package descriptor at different places.
    const ssize_t n = ::pread(body->fd, buffer, wanted, body->offset + pos);
    // Reading nothing before the promised length is reached, as when the file has shrunk, ends the
    // connection with an error, so a short body is not taken for a whole one.
    return n > 0 ? n : MHD_CONTENT_READER_END_WITH_ERROR;
}

// Called by libmicrohttpd when the response's last reference goes; this drops the share in `owner`
// and in the request.
void freeBody(void* cls) {
    delete static_cast<BodySource*>(cls);
}

// Words for the log line of an answer that was cut short; completed() does not ask for them after
// a normal end.
QString terminationText(MHD_RequestTerminationCode code) {
    switch (code) {
    case MHD_REQUEST_TERMINATED_TIMEOUT_REACHED:
        return QStringLiteral("timeout");
    case MHD_REQUEST_TERMINATED_DAEMON_SHUTDOWN:
        return QStringLiteral("server stopping");
    case MHD_REQUEST_TERMINATED_CLIENT_ABORT:
    case MHD_REQUEST_TERMINATED_READ_ERROR:
        return QStringLiteral("client gone");
    default:
        return QStringLiteral("send error");
    }
}

// Null when the request has no such field. The text belongs to the connection, so it is used only
// while the request is being handled.
const char* header(MHD_Connection* connection, const char* name) {
    return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

} // namespace

// Connections waiting for a build. Shared with the build's callback, which may run after the
// server is gone; once stopped, nothing is resumed from that side.
struct Suspensions {
    std::mutex mutex;
    // The shared pointer used as the key keeps each request alive while nothing else may be
    // working on it.
    std::map<std::shared_ptr<RequestState>, MHD_Connection*> connections;
    bool stopped = false;

    void resume(const std::shared_ptr<RequestState>& request) {
        // Held across the resume itself. serve() sets `stopped` under the same lock, so a build
        // that finishes late cannot touch a connection while or after the daemon is stopped.
        std::lock_guard lock(mutex);
        const auto it = connections.find(request);
        if (stopped || it == connections.end())
            return;
        MHD_resume_connection(it->second);
        connections.erase(it);
    }
};

struct CampaignHttpServer::Impl {
    // Held by reference, so the store has to outlive the server.
    CampaignStore& store;
    ServerLimits limits;
    UniqueFd listener;
    // Becomes readable when stop() writes to it, which ends the poll in serveLoop().
    UniqueFd wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    MHD_Daemon* daemon = nullptr;
    std::shared_ptr<Suspensions> suspensions = std::make_shared<Suspensions>();

    std::mutex mutex; // guards everything below
    // The states belong to libmicrohttpd's connections: connectionStarted() creates them and
    // connectionClosed() takes them out and deletes them.
    std::set<ConnectionState*> connections;
    // Open connections per address. An entry goes when its count reaches 0, so the map does not
    // grow with every address ever seen.
    std::map<QString, int> perAddress;
    int total = 0;

    struct Draining {
        UniqueFd socket;
        Clock::time_point until;
    };
    std::vector<Draining> draining; // refused connections, read until they close (the accept thread's own)

    Impl(CampaignStore& s, ServerLimits l) : store(s), limits(l) {}

    // ---- connections ----------------------------------------------------------------------

    void acceptAll() {
        for (;;) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            UniqueFd socket(::accept4(listener.get(), reinterpret_cast<sockaddr*>(&address), &length,
                                      SOCK_NONBLOCK | SOCK_CLOEXEC));
            if (!socket.valid())
                return; // EAGAIN, or a connection that went before it was taken
            const QString host = numericHost(reinterpret_cast<sockaddr*>(&address));
            bool admitted = false;
            {
                // Both counts go up before the connection is handed over, and release() takes them
                // back. The block must end before the calls below, as release() locks the same
                // mutex, which is not recursive.
                std::lock_guard lock(mutex);
                int& mine = perAddress[host];
                if (total < limits.maxConnections && mine < limits.connectionsPerAddress) {
                    ++mine;
                    ++total;
                    admitted = true;
                } else if (mine == 0) {
                    // Looking up a new host with [] has added an entry of 0; it is removed when
                    // the connection is not admitted.
                    perAddress.erase(host);
                }
            }
            if (!admitted) {
                refuse(std::move(socket), host);
                continue;
            }
            // libmicrohttpd owns (and closes) the socket from here on, even when it fails.
            if (MHD_add_connection(daemon, socket.release(), reinterpret_cast<sockaddr*>(&address), length) != MHD_YES)
                release(host);
        }
    }

    // A connection over the limits gets its 503 at once, then is read until it goes, so the
    // request it sends meanwhile does not turn the close into a reset that loses the answer.
    void refuse(UniqueFd socket, const QString& host) {
        (void)::send(socket.get(), kBusyReply, sizeof kBusyReply - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(socket.get(), SHUT_WR);
        logLine(QStringLiteral("%1 %2 - - 503 0 0.0ms refused (too many connections)").arg(timestamp(), printable(host)));
        // When the list is full, `socket` is closed as this method returns, without waiting for
        // the client to finish sending. That bounds the descriptors refusals can hold.
        if (draining.size() < kMaxDraining)
            draining.push_back(Draining{std::move(socket), Clock::now() + kDrainTime});
    }

    // Undoes the count made in acceptAll(), for a connection that has closed or could not be
    // handed over. The caller must not hold `mutex`.
    void release(const QString& host) {
        std::lock_guard lock(mutex);
        if (--perAddress[host] <= 0)
            perAddress.erase(host);
        --total;
    }

    // Attaches a state to a new connection; `context` is the slot stateOf() reads it back from.
    // The head's deadline runs from here, as a new state starts with readingHead set. If the
    // socket cannot be duplicated, cutSlowHeads() skips this connection.
    void connectionStarted(MHD_Connection* connection, void** context) {
        auto* state = new ConnectionState;
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            state->address = numericHost(info->client_addr);
        if (const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            state->socket = UniqueFd(::fcntl(info->connect_fd, F_DUPFD_CLOEXEC, 0));
        *context = state;
        std::lock_guard lock(mutex);
        connections.insert(state);
    }

    // Takes the state out of `connections` under the lock before deleting it, so cutSlowHeads() on
    // the accepting thread cannot meet a deleted one. release() locks the same mutex and so has to
    // wait until the block has ended.
    void connectionClosed(void** context) {
        auto* state = static_cast<ConnectionState*>(*context);
        if (!state)
            return;
        {
            std::lock_guard lock(mutex);
            connections.erase(state);
        }
        release(state->address);
        delete state;
        *context = nullptr;
    }

    static ConnectionState* stateOf(MHD_Connection* connection) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<ConnectionState*>(info->socket_context) : nullptr;
    }

    // Restarts the clock as well as setting the flag. handle() calls it with false once a head is
    // in, completed() with true for the next one, so a connection kept open without a new request
    // is cut after the same time.
    void setReadingHead(MHD_Connection* connection, bool reading) {
        ConnectionState* state = stateOf(connection);
        if (!state)
            return;
        std::lock_guard lock(mutex);
        state->readingHead = reading;
        state->waitingSince = Clock::now();
    }

    // The total deadline on a head: libmicrohttpd's own timeout restarts with every byte, so a
    // client trickling its head would hold the connection for ever.
    void cutSlowHeads() {
        // With a timeout of 10 seconds, a head begun 10.1 seconds ago is cut, however recently its
        // last byte came. The shutdown only ends the traffic; libmicrohttpd notices it and closes
        // the connection itself.
        const auto deadline = Clock::now() - std::chrono::seconds(limits.headTimeoutSeconds);
        std::lock_guard lock(mutex);
        for (ConnectionState* state : connections) {
            if (state->readingHead && !state->cut && state->waitingSince < deadline && state->socket.valid()) {
                ::shutdown(state->socket.get(), SHUT_RDWR);
                state->cut = true;
            }
        }
    }

    // The accepting thread's loop: waits for new connections, for stop(), and for data on refused
    // connections. The poll times out after kWatchInterval, so deadlines are checked even when
    // nothing happens.
    void serveLoop() {
        auto lastWatch = Clock::now();
        for (;;) {
            // The order matters: 0 is the listener, 1 the wake-up, and entry i + 2 belongs to
            // draining[i].
            std::vector<pollfd> fds{{listener.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}};
            for (const Draining& d : draining)
                fds.push_back({d.socket.get(), POLLIN, 0});
            ::poll(fds.data(), fds.size(), static_cast<int>(kWatchInterval.count()));
            if (fds[1].revents)
                return;
            // Refusals made while accepting join `draining` after the poll: they have no entry
            // in `fds` this turn.
            const std::size_t polled = draining.size();
            if (fds[0].revents & POLLIN)
                acceptAll();
            const auto now = Clock::now();
            std::vector<Draining> keep;
            for (std::size_t i = 0; i < draining.size(); ++i) {
                // The deadline holds even for a client that is still sending.
                bool done = draining[i].until < now;
                if (i < polled && fds[i + 2].revents) {
                    char scratch[4096];
                    const ssize_t n = ::recv(draining[i].socket.get(), scratch, sizeof scratch, MSG_DONTWAIT);
                    // 0 means the client has closed its side. An error ends it too, except the two
                    // that only say there is nothing to read yet.
                    done = done || n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
                }
                // Entries not moved over are closed when `draining` is replaced below.
                if (!done)
                    keep.push_back(std::move(draining[i]));
            }
            draining = std::move(keep);
            if (now - lastWatch >= kWatchInterval) {
                lastWatch = now;
                cutSlowHeads();
            }
        }
    }

    // ---- answers --------------------------------------------------------------------------

    MHD_Result queue(MHD_Connection* connection, RequestState& request, unsigned status, MHD_Response* response,
                     std::int64_t bodySize) {
        // The one place where a response is queued, so the status and size completed() logs are
        // those that were sent. Queuing takes a reference of its own; destroying the response here
        // gives up ours, and the body is freed once the sending is over.
        request.status = status;
        request.bodySize = bodySize;
        const MHD_Result result = MHD_queue_response(connection, status, response);
        MHD_destroy_response(response);
        return result;
    }

    // `text` is not copied, so it must outlive the response; the callers pass string literals.
    // `close` ends the connection after the answer, and `retryAfter` is in seconds.
    MHD_Result answerText(MHD_Connection* connection, RequestState& request, unsigned status, const char* text,
                          bool close = false, const char* retryAfter = nullptr) {
        MHD_Response* response = MHD_create_response_from_buffer(std::strlen(text), const_cast<char*>(text),
                                                                 MHD_RESPMEM_PERSISTENT);
        MHD_add_response_header(response, "Content-Type", "text/plain; charset=utf-8");
        if (close)
            MHD_add_response_header(response, "Connection", "close");
        if (retryAfter)
            MHD_add_response_header(response, "Retry-After", retryAfter);
        if (status == MHD_HTTP_METHOD_NOT_ALLOWED)
            MHD_add_response_header(response, "Allow", "GET, HEAD");
        return queue(connection, request, status, response, static_cast<std::int64_t>(std::strlen(text)));
    }

    MHD_Result notFound(MHD_Connection* connection, RequestState& request) {
        return answerText(connection, request, MHD_HTTP_NOT_FOUND, "Not found\n");
    }

    // What lets a client or cache reuse an answer. `cacheControl` must be set, as addValidators()
    // does not check it; an empty `lastModified` and a null `vary` are left out.
    struct Validators {
        QByteArray etag;
        QByteArray lastModified;
        const char* cacheControl = nullptr;
        const char* vary = nullptr;
    };

    // Used for the 200, 206, 304 and 416 answers alike, so a client gets the same tag whichever it
    // receives. libmicrohttpd copies the values, so they may be temporaries.
    static void addValidators(MHD_Response* response, const Validators& v) {
        MHD_add_response_header(response, "ETag", v.etag.constData());
        if (!v.lastModified.isEmpty())
            MHD_add_response_header(response, "Last-Modified", v.lastModified.constData());
        MHD_add_response_header(response, "Cache-Control", v.cacheControl);
        if (v.vary)
            MHD_add_response_header(response, "Vary", v.vary);
    }

    MHD_Result notModified(MHD_Connection* connection, RequestState& request, const Validators& v) {
        MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        addValidators(response, v);
        return queue(connection, request, MHD_HTTP_NOT_MODIFIED, response, 0);
    }

    // Sends `body` whole, or the part a Range header asks for, or 304 when the client has it.
    MHD_Result answerBody(MHD_Connection* connection, const std::shared_ptr<RequestState>& request, BodySource body,
                          const char* contentType, const Validators& v, bool ranges, const char* encoding = nullptr) {
        // Comes before the range: a client that already has this version gets a 304 even if it
        // asked for a part.
        if (const char* ifNoneMatch = header(connection, "If-None-Match");
            ifNoneMatch && http::noneMatchHits(ifNoneMatch, v.etag.toStdString()))
            return notModified(connection, *request, v);
        // Taken before a range narrows `body`, as Content-Range names the size of the whole.
        const std::int64_t size = body.length;
        unsigned status = MHD_HTTP_OK;
        QByteArray contentRange;
        const char* range = ranges ? header(connection, "Range") : nullptr;
        const char* ifRange = header(connection, "If-Range");
        // With an If-Range that no longer matches, the range is ignored and the whole body sent
        // with 200, so that a resumed download does not join pieces of two versions.
        if (range && (!ifRange || http::ifRangeHolds(ifRange, v.etag.toStdString(), v.lastModified.toStdString()))) {
            http::ByteRange part;
            switch (http::parseRange(range, size, part)) {
            case http::RangeAnswer::Whole:
                break;
            case http::RangeAnswer::Unsatisfiable: {
                MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
                const QByteArray unsatisfied = "bytes */" + QByteArray::number(size);
                MHD_add_response_header(response, "Content-Range", unsatisfied.constData());
                addValidators(response, v);
                return queue(connection, *request, MHD_HTTP_RANGE_NOT_SATISFIABLE, response, 0);
            }
            case http::RangeAnswer::Part:
                status = MHD_HTTP_PARTIAL_CONTENT;
                // Bytes 200 to 299 of 1000 give "bytes 200-299/1000", and the offset grows by 200
                // so that readBody() starts there.
                contentRange = "bytes " + QByteArray::number(part.first) + '-' + QByteArray::number(part.last) + '/' +
                               QByteArray::number(size);
                body.offset += part.first;
                body.length = part.length();
                break;
            }
        }
        body.request = request;
        const std::int64_t length = body.length;
        auto* source = new BodySource(std::move(body));
        MHD_Response* response = MHD_create_response_from_callback(static_cast<uint64_t>(length), kBlockSize, &readBody,
                                                                  source, &freeBody);
        // No response means that nothing will call freeBody(), so the source is deleted here.
        // Otherwise it belongs to the response.
        if (!response) {
            delete source;
            return MHD_NO;
        }
        MHD_add_response_header(response, "Content-Type", contentType);
        if (encoding)
            MHD_add_response_header(response, "Content-Encoding", encoding);
        if (ranges)
            MHD_add_response_header(response, "Accept-Ranges", "bytes");
        if (!contentRange.isEmpty())
            MHD_add_response_header(response, "Content-Range", contentRange.constData());
        addValidators(response, v);
        return queue(connection, *request, status, response, length);
    }

    // Sends the catalogue from memory, compressed when the client accepts gzip and the store has a
    // compressed form. The document is shared with the body, so a newer catalogue does not disturb
    // an answer on its way.
    MHD_Result answerCatalogue(MHD_Connection* connection, const std::shared_ptr<RequestState>& request) {
        const std::shared_ptr<const CatalogueDocument> document = store.catalogue();
        const char* acceptEncoding = header(connection, "Accept-Encoding");
        const bool gzip = acceptEncoding && http::acceptsGzip(acceptEncoding) && !document->gzip.isEmpty();
        const QByteArray& bytes = gzip ? document->gzip : document->json;
        Validators v;
        // Each coding is its own representation, with its own tag.
        v.etag = gzip ? document->etag.chopped(1) + "-gzip\"" : document->etag;
        // Nanoseconds to whole seconds, the precision of an HTTP date.
        v.lastModified = http::httpDate(document->modifiedNs / 1000000000);
        v.cacheControl = kCatalogueCache;
        v.vary = "Accept-Encoding";
        BodySource body{document, bytes.constData(), -1, 0, bytes.size(), nullptr};
        return answerBody(connection, request, std::move(body), kCatalogueContentType, v, false, gzip ? "gzip" : nullptr);
    }

    // Sends a built package from its open descriptor. The package owns that descriptor and is
    // shared with the body, so it stays open until the last byte is sent.
    MHD_Result answerPackageFile(MHD_Connection* connection, const std::shared_ptr<RequestState>& request,
                                 const std::shared_ptr<const BuiltPackage>& package, const StoreCampaign& campaign,
                                 bool hashed) {
        Validators v;
        v.etag = '"' + package->sha256.toLatin1() + '"';
        v.lastModified = http::httpDate(campaign.modifiedNs / 1000000000);
        // The hashed address always means these bytes; the plain one follows the folder.
        v.cacheControl = hashed ? kImmutableCache : kRevalidateCache;
        BodySource body{package, nullptr, package->fd.get(), 0, package->size, nullptr};
        return answerBody(connection, request, std::move(body), "application/zip", v, true);
    }

    // Finds the campaign for a name with or without a hash, then answers at once if the package is
    // built. If not, it parks the connection; answerWaitedPackage() goes on from there.
    MHD_Result answerPackage(MHD_Connection* connection, const std::shared_ptr<RequestState>& request,
                             const QString& name) {
        // The first group is greedy, so a slug may itself contain hyphens: "old-keep-" followed by
        // 64 lowercase hex digits gives "old-keep" and the hash.
        static const QRegularExpression hashedName(QStringLiteral("^(.+)-([0-9a-f]{64})$"));
        std::shared_ptr<const StoreSnapshot> snapshot = store.snapshot();
        QString slug = name;
        QString wanted;
        // The whole name is tried first, so a campaign whose slug happens to end like a hash is
        // still found. `campaign` points into `snapshot`, which must be kept as long as it is
        // used.
        const StoreCampaign* campaign = snapshot->find(slug);
        if (!campaign) {
            const QRegularExpressionMatch match = hashedName.match(name);
            if (!match.hasMatch())
                return notFound(connection, *request);
            slug = match.captured(1);
            wanted = match.captured(2);
            campaign = snapshot->find(slug);
            if (!campaign)
                return notFound(connection, *request);
        }
        if (std::shared_ptr<const BuiltPackage> built = store.packages().find(campaign->packageKey)) {
            if (!wanted.isEmpty() && built->sha256 != wanted)
                return notFound(connection, *request); // an older package, gone with the change
            return answerPackageFile(connection, request, built, *campaign, !wanted.isEmpty());
        }
        // Not built yet: wait for the one build of this package without holding the event loop.
        {
            // These locals are gone when the handler is called again, so what
            // answerWaitedPackage() needs is stored in the request.
            std::lock_guard lock(request->mutex);
            request->waiting = true;
            request->snapshot = snapshot;
            request->slug = slug;
            request->wantedHash = wanted;
        }
        {
            // Entered before the build is asked for, since the callback may run any time after
            // that and resume() ignores a request it cannot find.
            std::lock_guard lock(suspensions->mutex);
            suspensions->connections[request] = connection;
        }
        // Suspended before the build is requested, so that a quick callback finds a connection to
        // resume.
        MHD_suspend_connection(connection);
        store.packages().request(snapshot->packageJob(*campaign),
                                 [suspensions = suspensions, request](std::shared_ptr<const BuiltPackage> package,
                                                                      const QString&) {
                                     {
                                         // The result must be in place before resume(): a request
                                         // woken with `ready` still false would be told that the
                                         // server is stopping. The two locks are taken one after
                                         // the other, not nested.
                                         std::lock_guard lock(request->mutex);
                                         request->package = std::move(package);
                                         request->ready = true;
                                     }
                                     suspensions->resume(request);
                                 });
        // No answer is queued yet; libmicrohttpd calls the handler again once the connection is
        // resumed.
        return MHD_YES;
    }

    // The second half of answerPackage(), run after a resume. It answers 503 if the server is
    // stopping or the build gave nothing, and 404 if the fresh package does not have the hash
    // asked for.
    MHD_Result answerWaitedPackage(MHD_Connection* connection, const std::shared_ptr<RequestState>& request) {
        std::shared_ptr<const BuiltPackage> package;
        std::shared_ptr<const StoreSnapshot> snapshot;
        {
            std::lock_guard lock(request->mutex);
            // serve() watches this flag to learn that the event loop has picked the request up.
            request->waiting = false;
            if (!request->ready)
                return answerText(connection, *request, MHD_HTTP_SERVICE_UNAVAILABLE, "The server is stopping\n", true);
            package = request->package;
            snapshot = request->snapshot;
        }
        const StoreCampaign* campaign = snapshot->find(request->slug);
        if (!package || !campaign)
            return answerText(connection, *request, MHD_HTTP_SERVICE_UNAVAILABLE,
                              "The campaign is changing; try again in a moment\n", false, "1");
        if (!request->wantedHash.isEmpty() && package->sha256 != request->wantedHash)
            return notFound(connection, *request);
        return answerPackageFile(connection, request, package, *campaign, !request->wantedHash.isEmpty());
    }

    // Only a campaign's cover is served from its folder; every other name is a 404, so no
    // request path ever reaches the file system.
    MHD_Result answerCover(MHD_Connection* connection, const std::shared_ptr<RequestState>& request, const QString& rest) {
        // Splits at the first slash: "keep/art/front.png" gives the slug "keep" and the entry
        // "art/front.png". A missing slash or an empty slug is a 404.
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash <= 0)
            return notFound(connection, *request);
        const QString slug = rest.left(slash);
        const QString entryName = rest.mid(slash + 1);
        // A file swapped since the last scan fails to open; the change is then seen, so look once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::shared_ptr<const StoreSnapshot> snapshot = store.snapshot();
            const StoreCampaign* campaign = snapshot->find(slug);
            if (!campaign || campaign->cover != entryName)
                return notFound(connection, *request);
            const PackageFile* file = campaign->file(entryName);
            if (!file)
                return notFound(connection, *request);
            QString error;
            // Shared so that the body can own the descriptor while it is sent.
            auto fd = std::make_shared<UniqueFd>(openRegularBelow(snapshot->root->get(), file->sourcePath, file->identity, error));
            if (!fd->valid())
                continue;
            const FileIdentity& id = file->identity;
            Validators v;
            // Built from the file's identity, so no content has to be read or hashed. In
            // hexadecimal, an inode of 255 and a size of 4096 give a tag starting with ff-1000-.
            v.etag = '"' + QByteArray::number(static_cast<qulonglong>(id.inode), 16) + '-' + QByteArray::number(id.size, 16) +
                     '-' + QByteArray::number(id.modifiedNs, 16) + '"';
            v.lastModified = http::httpDate(id.modifiedNs / 1000000000);
            v.cacheControl = kCoverCache;
            // The length is the size from the scan, which openRegularBelow() has compared with the
            // file just opened.
            BodySource body{fd, nullptr, fd->get(), 0, id.size, nullptr};
            return answerBody(connection, request, std::move(body), contentTypeFor(entryName), v, true);
        }
        return answerText(connection, *request, MHD_HTTP_SERVICE_UNAVAILABLE,
                          "The campaign is changing; try again in a moment\n", false, "1");
    }

    // Refusals go out at once, from the first call: the connection is then closed without
    // reading anything more (libmicrohttpd closes a connection answered that early).
    MHD_Result refuseEarly(MHD_Connection* connection, RequestState& request) {
        if (request.method != QLatin1String("GET") && !request.head)
            return answerText(connection, request, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and HEAD are served\n", true);
        // With a null iterator this only counts the fields. Exactly 100 pass; 101 are refused.
        if (MHD_get_connection_values(connection, MHD_HEADER_KIND, nullptr, nullptr) > static_cast<int>(kMaxHeaderFields))
            return answerText(connection, request, MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE, "Too many header fields\n", true);
        // Nothing here takes a body; one is never read (it could be any size).
        const char* length = header(connection, "Content-Length");
        // A Content-Length of "0" announces no body and is let through; Transfer-Encoding is
        // refused whatever its value.
        if ((length && std::strcmp(length, "0") != 0) || header(connection, "Transfer-Encoding"))
            return answerText(connection, request, MHD_HTTP_CONTENT_TOO_LARGE, "Request bodies are not accepted\n", true);
        return MHD_YES;
    }

    // Chooses the answer by path. A path that fits none of the forms below is a 404.
    MHD_Result answer(MHD_Connection* connection, const std::shared_ptr<RequestState>& request) {
        const QString& path = request->path;
        if (path == QLatin1String("/api/v1/campaigns"))
            return answerCatalogue(connection, request);
        static const QString packages = QStringLiteral("/packages/");
        if (path.startsWith(packages) && path.endsWith(QLatin1String(".zip"))) {
            // The 4 is the length of ".zip": "/packages/keep.zip" has 18 characters, 10 of them
            // the prefix, which leaves the 4 of "keep".
            const QString name = path.mid(packages.size(), path.size() - packages.size() - 4);
            if (name.isEmpty() || name.contains(QLatin1Char('/')))
                return notFound(connection, *request);
            return answerPackage(connection, request, name);
        }
        static const QString covers = QStringLiteral("/covers/");
        if (path.startsWith(covers))
            return answerCover(connection, request, path.mid(covers.size()));
        return notFound(connection, *request);
    }

    // libmicrohttpd calls this several times for one request, with `context` kept between the
    // calls. Null marks the first call, when only the head is there; later calls bring body data
    // or ask for the answer, again after a resume.
    MHD_Result handle(MHD_Connection* connection, const char* url, const char* method, size_t* uploadSize, void** context) {
        if (!*context) {
            auto request = std::make_shared<RequestState>();
            request->method = QString::fromLatin1(method);
            request->head = request->method == QLatin1String("HEAD");
            request->path = QString::fromUtf8(url);
            if (ConnectionState* state = stateOf(connection))
                request->address = state->address;
            *context = new std::shared_ptr<RequestState>(request);
            // The head is in, so its deadline no longer applies, however long a build or a slow
            // download takes.
            setReadingHead(connection, false);
            // Otherwise the answer comes on the next call, which keeps the connection open.
            return refuseEarly(connection, *request);
        }
        // `context` can hold only a plain pointer, so it points to a shared one on the heap;
        // completed() deletes it. This copy keeps the request alive during the call.
        const std::shared_ptr<RequestState> request = *static_cast<std::shared_ptr<RequestState>*>(*context);
        // Setting the size to 0 tells libmicrohttpd that the data has been dealt with.
        if (*uploadSize != 0) { // a body after a refusal: dropped
            *uploadSize = 0;
            return MHD_YES;
        }
        // An answer is already queued, so a second one must not be.
        if (request->status != 0)
            return MHD_YES;
        // An exception must not pass through libmicrohttpd's C code, so it is logged and becomes a
        // 500 here.
        try {
            bool waited = false;
            {
                std::lock_guard lock(request->mutex);
                waited = request->waiting;
            }
            return waited ? answerWaitedPackage(connection, request) : answer(connection, request);
        } catch (const std::exception& e) {
            logLine(QStringLiteral("error: %1: %2").arg(printable(request->path), printable(QString::fromUtf8(e.what()))));
            return answerText(connection, *request, MHD_HTTP_INTERNAL_SERVER_ERROR, "Internal server error\n", true);
        }
    }

    // Runs once a request is over, whether it was answered or cut off: logs it, gives up the
    // handler's share in its state, and starts the clock for the next head.
    void completed(MHD_Connection* connection, void** context, MHD_RequestTerminationCode code) {
        auto* holder = static_cast<std::shared_ptr<RequestState>*>(*context);
        if (!holder)
            return;
        const std::shared_ptr<RequestState> request = *holder;
        delete holder;
        *context = nullptr;
        const bool complete = code == MHD_REQUEST_TERMINATED_COMPLETED_OK;
        // The answer to a HEAD request has no body, though bodySize holds the length a GET would
        // get.
        const std::int64_t body = request->head ? 0 : request->bodySize;
        // For a cut-off answer this is the start of the last block asked for. If a 200000-byte
        // body breaks off during its third full block, 131072 is logged.
        const std::int64_t sent = complete ? body : std::min(body, request->sent.load());
        const double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - request->start).count();
        // One multi-argument arg(): a "%1" in the request path is never taken for a placeholder.
        QString line = QStringLiteral("%1 %2 %3 %4 %5 %6 %7ms")
                           .arg(timestamp(), printable(request->address), printable(request->method),
                                printable(request->path), QString::number(request->status), QString::number(sent),
                                QString::number(milliseconds, 'f', 1));
        if (!complete)
            line += QStringLiteral(" aborted (%1, %2 of %3 bytes sent)")
                        .arg(terminationText(code), QString::number(sent), QString::number(body));
        logLine(line);
        setReadingHead(connection, true);
    }
};

CampaignHttpServer::CampaignHttpServer(CampaignStore& store, ServerLimits limits)
    : m_impl(std::make_unique<Impl>(store, limits)) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
CampaignHttpServer::~CampaignHttpServer() = default;

// Listens on the first address of `host` that works and returns its port, or -1 with `error` set.
// A port of 0 lets the system choose one, which is why the port is read back from the socket.
int CampaignHttpServer::bind(const QString& host, int port, QString& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (const int status = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found); status != 0) {
        error = QString::fromLocal8Bit(::gai_strerror(status));
        return -1;
    }
    error = QStringLiteral("no address");
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking, as acceptAll() relies on accept4() failing when no connection is left.
        UniqueFd socket(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!socket.valid())
            continue;
        // Lets a restarted server take the port again while old connections on it are still in
        // TIME_WAIT.
        const int on = 1;
        ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(socket.get(), a->ai_addr, a->ai_addrlen) != 0 || ::listen(socket.get(), 511) != 0) {
            // errno is read before the socket goes out of scope, as closing it could change the
            // value. If several addresses fail here, the last reason is the one reported.
            error = QString::fromLocal8Bit(std::strerror(errno));
            continue;
        }
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &length);
        const int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                          : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        m_impl->listener = std::move(socket);
        ::freeaddrinfo(found);
        return boundPort;
    }
    ::freeaddrinfo(found);
    return -1;
}

// Runs the server on the calling thread until stop(). False means it did not start: nothing is
// bound, there is no wake-up descriptor, or the event loop failed to start.
bool CampaignHttpServer::serve() {
    Impl& impl = *m_impl;
    if (!impl.listener.valid() || !impl.wake.valid())
        return false;
    // Lambdas without captures turn into the plain function pointers libmicrohttpd takes; the Impl
    // comes back through `cls`.
    const MHD_AccessHandlerCallback handler = [](void* cls, MHD_Connection* connection, const char* url,
                                                 const char* method, const char*, const char*, size_t* uploadSize,
                                                 void** context) {
        return static_cast<Impl*>(cls)->handle(connection, url, method, uploadSize, context);
    };
    const MHD_RequestCompletedCallback completed = [](void* cls, MHD_Connection* connection, void** context,
                                                      MHD_RequestTerminationCode code) {
        static_cast<Impl*>(cls)->completed(connection, context, code);
    };
    const MHD_NotifyConnectionCallback notify = [](void* cls, MHD_Connection* connection, void** context,
                                                   MHD_ConnectionNotificationCode code) {
        if (code == MHD_CONNECTION_NOTIFY_STARTED)
            static_cast<Impl*>(cls)->connectionStarted(connection, context);
        else
            static_cast<Impl*>(cls)->connectionClosed(context);
    };
    // One event loop serves every connection; this thread accepts them and keeps the limits.
    impl.daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_NO_LISTEN_SOCKET | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
        nullptr, handler, &impl, MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(impl.limits.sendTimeoutSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_CONNECTION_LIMIT,
        static_cast<unsigned>(impl.limits.maxConnections + 16), MHD_OPTION_NOTIFY_COMPLETED, completed, &impl,
        MHD_OPTION_NOTIFY_CONNECTION, notify, &impl, MHD_OPTION_END);
    if (!impl.daemon) {
        logLine(QStringLiteral("error: cannot start the HTTP event loop"));
        return false;
    }
    impl.serveLoop();
    // Requests still waiting for a build get their 503 before the loop stops.
    std::vector<std::shared_ptr<RequestState>> resumed;
    {
        // From here on build callbacks resume nothing. Each parked request is resumed here instead
        // and gets the 503 unless its package has just become ready.
        std::lock_guard lock(impl.suspensions->mutex);
        impl.suspensions->stopped = true;
        for (const auto& [request, connection] : impl.suspensions->connections) {
            MHD_resume_connection(connection);
            resumed.push_back(request);
        }
        impl.suspensions->connections.clear();
    }
    // Gives the event loop up to a second to pick up the resumed requests, looking every 10 ms, so
    // that one that stays stuck cannot block the shutdown.
    const auto giveUp = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < giveUp && std::any_of(resumed.begin(), resumed.end(), [](const auto& r) {
               std::lock_guard lock(r->mutex);
               return r->waiting;
           }))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Ends the event loop and closes what is still open. That calls completed() and
    // connectionClosed(), so the Impl must still be whole here.
    MHD_stop_daemon(impl.daemon);
    impl.daemon = nullptr;
    impl.draining.clear();
    return true;
}

// Only wakes serveLoop(); the shutdown itself happens in serve(). Nothing reads the counter back,
// so a stop() made before serve() still ends it at its first poll.
void CampaignHttpServer::stop() {
    const std::uint64_t one = 1;
    (void)::write(m_impl->wake.get(), &one, sizeof one);
}

} // namespace talevar::server
