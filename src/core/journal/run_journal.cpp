/*
 * Keeps the steps of each run as rows of one SQLite table and gives them back as readable entries
 * or as whole runs. Public methods that touch the database take m_lock once, directly or through
 * the method they call, and go through openLocked, which tries to open the file a single time; the
 * methods ending in Locked expect the lock to be held. Writes meet in insertLocked, which splits
 * the visited ids from the run and stores only what was added when it can. runAtLocked and
 * forEachStep reverse this by joining the pieces from visited_base onwards before unpackRun.
 * m_lastKey, m_lastSequence and m_lastVisited carry the list from one append to the next, so code
 * that removes rows must reset them.
 */
#include "core/journal/run_journal.h"

#include "core/util/clock.h"
#include "core/util/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>

namespace talevar {
namespace {

// The schema this build writes; a database with a higher user_version is a newer one.
constexpr int kSchemaVersion = 1;

// visited_base holds the seq of the row where the current visited list starts; a row with
// visited_base equal to its own seq stores a full list, the others only their additions. Without a
// rowid the rows lie in primary key order, so one journal is read as one contiguous range.
const char* kCreate = R"(
CREATE TABLE IF NOT EXISTS entries(
  character TEXT NOT NULL,
  campaign TEXT NOT NULL,
  seq INTEGER NOT NULL,
  entry TEXT NOT NULL,
  run BLOB NOT NULL,
  visited TEXT NOT NULL,
  visited_base INTEGER NOT NULL,
  no_return INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(character, campaign, seq)) WITHOUT ROWID;
)";

// The text belongs to the most recent call on the connection, so read it before running anything
// else there, a ROLLBACK included.
QString message(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// A prepared statement that finalizes itself, or one of the journal's kept statements, which
// is reset for its next use instead; binds text as UTF-8 copies.
class Statement {
public:
    // A failed prepare leaves a null statement instead of throwing. Binding to it does nothing
    // useful, and step() then reports SQLITE_MISUSE, so callers that test step() need no separate
    // check.
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    Statement(sqlite3* db, sqlite3_stmt* kept) : m_db(db), m_stmt(kept), m_kept(true) {}
    // A kept statement must be reset here, or it would stay active and hold its read open. A reset
    // alone leaves the bound values in place, so the bindings are cleared too, which frees the
    // copied run blob.
    ~Statement() {
        if (!m_kept) {
            sqlite3_finalize(m_stmt);
        } else if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    // A copy would finalize or reset the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return m_stmt != nullptr; }
    // Parameters count from 1, while the columns read below count from 0. SQLITE_TRANSIENT makes
    // SQLite take its own copy, which is needed because utf8 is gone when this returns.
    Statement& bind(int i, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, qint64 value) {
        sqlite3_bind_int64(m_stmt, i, value);
        return *this;
    }
    Statement& bindBlob(int i, const QByteArray& bytes) {
        sqlite3_bind_blob(m_stmt, i, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindKey(const JournalKey& key) { return bind(1, key.character).bind(2, key.campaign); }
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE; }
    qint64 integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    // The text is fetched before its length: the first call may convert the value, and the byte
    // count must be that of the converted form. SQLite owns the pointer only until the next step
    // or reset, so the result is a copy.
    QString text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col));
    }
    QByteArray blob(int col) const {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, col));
        return QByteArray(p, sqlite3_column_bytes(m_stmt, col));
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_kept = false;
};

// Lists the ids from position `from` on: a, b, c with from 2 gives ["c"]. When from equals the
// size the result is [], which is what a step that visited nothing new stores.
Json idsJson(const QStringList& ids, qsizetype from) {
    Json list = Json::array();
    for (qsizetype i = from; i < ids.size(); ++i)
        list.push_back(json::str(ids.at(i)));
    return list;
}

// Elements that are not strings are skipped, but anything other than a list throws, so the callers
// treat the whole run as unreadable rather than rebuild it with ids missing.
QStringList idsOf(const QString& text) {
    QStringList ids;
    const Json list = json::parse(text.toUtf8());
    if (!list.is_array())
        throw FormatError(QStringLiteral("visited: expected a list"));
    for (const Json& id : list)
        if (id.is_string())
            ids.append(json::qstr(id.get<std::string>()));
    return ids;
}

// The stored run: its JSON without the visited nodes (kept in their own column) and without
// the character's progress in every campaign (kept in the character file), compressed.
QByteArray packRun(const RunState& run, const PlayerState& player, Deflater& deflater) {
    // The player comes from the argument, not from run.player, which the caller may have left out
    // of date. The two removals happen on the JSON, so neither the run nor the player is changed.
    Json j = run.toJson(player);
    j.erase("visited_node_ids");
    j["player"]["protagonist"]["campaign_progress"] = Json::object();
    return deflater.compress(QByteArray::fromStdString(j.dump()));
}

// qUncompress expects a four-byte length ahead of the zlib data, so the Deflater has to write that
// form. It returns an empty array on bad data, and that becomes an exception here. The visited ids
// are set last because packRun removed them from the JSON.
RunState unpackRun(const QByteArray& blob, const QStringList& visited) {
    const QByteArray text = qUncompress(blob);
    if (text.isEmpty())
        throw FormatError(QStringLiteral("journal: a stored run cannot be unpacked"));
    RunState run = RunState::fromJson(json::parse(text));
    run.visitedNodeIds = visited;
    return run;
}

} // namespace

RunJournal::RunJournal(QString databasePath) : m_path(std::move(databasePath)) {}

// sqlite3_close refuses to close a connection that still has prepared statements, so the kept ones
// go first. Both calls accept null, which covers a journal that was never opened.
RunJournal::~RunJournal() {
    finalizeKeptLocked();
    sqlite3_close(m_db);
}

// Prepares on first use and returns the same statement afterwards without looking at sql again, so
// each Kept value must go with one fixed text. A failed prepare leaves the slot null and is tried
// again at the next call.
sqlite3_stmt* RunJournal::keptLocked(Kept which, const char* sql) {
    sqlite3_stmt*& kept = m_kept[static_cast<std::size_t>(which)];
    if (!kept && sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &kept, nullptr) != SQLITE_OK) {
        sqlite3_finalize(kept);
        kept = nullptr;
    }
    return kept;
}

// Has to run before the connection is closed. Setting each slot to null lets keptLocked prepare it
// afresh on a new connection.
void RunJournal::finalizeKeptLocked() {
    for (sqlite3_stmt*& kept : m_kept) {
        sqlite3_finalize(kept);
        kept = nullptr;
    }
}

// SQLITE_DONE is the one success. A statement that could not be prepared ends up in the log as
// well, through the SQLITE_MISUSE of step().
bool RunJournal::stepKeptLocked(Kept which, const char* sql) {
    Statement statement(m_db, keptLocked(which, sql));
    if (statement.step() == SQLITE_DONE)
        return true;
    logLine(QStringLiteral("[RunJournal] %1: %2").arg(m_path, message(m_db)));
    return false;
}

bool RunJournal::isAvailable() {
    QMutexLocker lock(&m_lock);
    return openLocked();
}

// Runs one or more statements and discards their rows. SQLite allocates the error text, so it is
// freed here after logging; when there is none, the connection's own message is used.
bool RunJournal::execLocked(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) == SQLITE_OK)
        return true;
    logLine(QStringLiteral("[RunJournal] %1: %2").arg(m_path, error ? QString::fromUtf8(error) : message(m_db)));
    sqlite3_free(error);
    return false;
}

// Leaves m_db null and the path free, so the next open creates a new file. The connection is
// closed before the renames, and the time down to milliseconds keeps the names of successive
// damaged files apart.
void RunJournal::moveAsideLocked(const QString& reason) {
    finalizeKeptLocked();
    sqlite3_close(m_db);
    m_db = nullptr;
    const QString aside =
        m_path + QStringLiteral(".damaged-") + currentLocalDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    logLine(QStringLiteral("[RunJournal] %1 cannot be read (%2); moved aside to %3 and begun afresh")
                .arg(m_path, reason, aside));
    // The write-ahead log belongs to the damaged file; it goes with it.
    for (const char* suffix : {"-wal", "-shm"})
        if (QFile::exists(m_path + QLatin1String(suffix)))
            QFile::rename(m_path + QLatin1String(suffix), aside + QLatin1String(suffix));
    QFile::rename(m_path, aside);
}

// The outcome of the first call stands for the life of the object: after a failure m_db stays null
// and later calls return false at once, without touching the file again.
bool RunJournal::openLocked() {
    if (m_tried)
        return m_db != nullptr;
    m_tried = true;
    // SQLite creates a missing database file but not its folder.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The first pass may find a file it cannot use and move it aside; the second then works on a
    // new one. If that fails as well, the loop ends and the journal stays closed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int code = sqlite3_open_v2(m_path.toUtf8().constData(), &m_db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (code != SQLITE_OK) {
            logLine(QStringLiteral("[RunJournal] Cannot open %1: %2; play goes on without history")
                        .arg(m_path, m_db ? message(m_db) : QString::fromUtf8(sqlite3_errstr(code))));
            // SQLite usually hands out a handle even when opening fails, and it has to be closed
            // all the same.
            sqlite3_close(m_db);
            m_db = nullptr;
            return false;
        }
        // Waits up to 5000 milliseconds for a lock held by another connection before a call fails
        // as busy.
        sqlite3_busy_timeout(m_db, 5000);
        int version = -1;
        QString problem;
        {
            Statement check(m_db, "PRAGMA quick_check");
            if (!check.ok() || check.step() != SQLITE_ROW)
                problem = message(m_db);
            else if (check.text(0) != QLatin1String("ok"))
                problem = check.text(0);
        }
        if (problem.isEmpty()) {
            Statement v(m_db, "PRAGMA user_version");
            if (v.ok() && v.step() == SQLITE_ROW)
                version = static_cast<int>(v.integer(0));
            else
                problem = message(m_db);
        }
        // A new file reports version 0 and one written by this schema 1, and both go on to the
        // setup below. A 2 is refused without being moved, because the file is intact and another
        // build can still read it.
        if (problem.isEmpty() && version > kSchemaVersion) {
            logLine(QStringLiteral("[RunJournal] %1 was written by a newer version (schema %2); play goes on "
                                   "without history")
                        .arg(m_path)
                        .arg(version));
            sqlite3_close(m_db);
            m_db = nullptr;
            return false;
        }
        // These steps can be repeated on an existing database: the table is created only if absent
        // and the version is set to the same number. In WAL mode, synchronous NORMAL may lose the
        // last commits in a power cut but keeps the database consistent. The literal 1 has to
        // change together with kSchemaVersion.
        if (problem.isEmpty() && execLocked("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") &&
            execLocked(kCreate) && execLocked("PRAGMA user_version=1"))
            return true;
        if (problem.isEmpty())
            problem = message(m_db);
        if (attempt == 0)
            moveAsideLocked(problem);
    }
    sqlite3_close(m_db);
    m_db = nullptr;
    return false;
}

// Needs an open transaction around it when the position in chain was read from the table. The
// chain moves on only after the row is written, so after a failure it still describes the row
// before.
bool RunJournal::insertLocked(const JournalKey& key, Chain& chain, JournalEntry entry, const RunState& run,
                              const PlayerState& player) {
    entry.sequence = chain.next;
    // Only the ids the step added, when the list just grew from the one before.
    const bool grew = chain.known && chain.next > 0 && run.visitedNodeIds.size() >= chain.visited.size() &&
                      std::equal(chain.visited.cbegin(), chain.visited.cend(), run.visitedNodeIds.cbegin());
    // An entry that only adds ids inherits the base; any other becomes its own base with the full
    // list. With a, b known at base 3 and next 5, a run with a, b, c stores ["c"] and base 3,
    // while a run with a, d stores ["a","d"] and base 5. The size test above must precede
    // std::equal, which would otherwise read past the end of a shorter list.
    const qint64 base = grew ? chain.base : chain.next;
    const QByteArray visited =
        QByteArray::fromStdString(idsJson(run.visitedNodeIds, grew ? chain.visited.size() : 0).dump());
    Statement insert(m_db, keptLocked(Kept::Insert, "INSERT OR REPLACE INTO entries(character, campaign, seq, entry, "
                                                    "run, visited, visited_base, no_return) "
                                                    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    // no_return repeats a flag of the entry in a column of its own, so earliestReturn can find it
    // without parsing any JSON.
    insert.bindKey(key)
        .bind(3, chain.next)
        .bind(4, QString::fromStdString(entry.toJson().dump()))
        .bindBlob(5, packRun(run, player, m_deflater))
        .bind(6, QString::fromUtf8(visited))
        .bind(7, base)
        .bind(8, qint64(entry.noReturn ? 1 : 0));
    if (insert.step() != SQLITE_DONE) {
        logLine(QStringLiteral("[RunJournal] Cannot append to %1: %2").arg(m_path, message(m_db)));
        return false;
    }
    chain = Chain{chain.next + 1, base, run.visitedNodeIds, true};
    return true;
}

// Takes no lock itself: QMutex is not recursive, and the overload it calls locks.
bool RunJournal::append(const JournalKey& key, JournalEntry entry, const RunState& run) {
    return append(key, std::move(entry), run, run.player);
}

bool RunJournal::append(const JournalKey& key, JournalEntry entry, const RunState& run, const PlayerState& player) {
    QMutexLocker lock(&m_lock);
    if (!openLocked() || !key.isValid())
        return false;
    // The last entry is read inside the write transaction: one transaction per step, and no
    // other connection can append between the read and the insert.
    if (!stepKeptLocked(Kept::Begin, "BEGIN IMMEDIATE"))
        return false;
    // Without an earlier row the chain keeps its defaults and the first entry gets sequence 0. A
    // last row with seq 4 and visited_base 3 gives next 5 and base 3.
    Chain chain;
    {
        Statement last(m_db, keptLocked(Kept::LastEntry, "SELECT seq, visited_base FROM entries WHERE character=?1 "
                                                         "AND campaign=?2 ORDER BY seq DESC LIMIT 1"));
        last.bindKey(key);
        if (last.step() == SQLITE_ROW) {
            chain.next = last.integer(0) + 1;
            chain.base = last.integer(1);
        }
    }
    // The list is known when this object wrote the last entry itself.
    if (m_lastKey == key && m_lastSequence == chain.next - 1) {
        // In an emptied journal next is 0, so a reset m_lastSequence of -1 matches here too and
        // brings along an outdated list. The test for chain.next > 0 in insertLocked keeps that
        // list from being used.
        chain.visited = m_lastVisited;
        chain.known = true;
    }
    if (!insertLocked(key, chain, std::move(entry), run, player)) {
        execLocked("ROLLBACK");
        return false;
    }
    if (!stepKeptLocked(Kept::Commit, "COMMIT")) {
        execLocked("ROLLBACK");
        return false;
    }
    // Remembered only after the commit, so a step that was rolled back never becomes the basis of
    // the next one. insertLocked has already moved chain.next on, which makes next - 1 the row
    // just written.
    m_lastKey = key;
    m_lastSequence = chain.next - 1;
    m_lastVisited = run.visitedNodeIds;
    return true;
}

// The rows that remain are still complete, because a row relies only on rows before it. With the
// last entry at 9 and sequence 5, the next append gets 6 and starts a new list there; if the
// remembered entry is 5 or earlier, its list still holds and is kept.
bool RunJournal::truncateAfter(const JournalKey& key, qint64 sequence) {
    QMutexLocker lock(&m_lock);
    if (!openLocked())
        return false;
    Statement drop(m_db, "DELETE FROM entries WHERE character=?1 AND campaign=?2 AND seq>?3");
    drop.bindKey(key).bind(3, sequence);
    const bool done = drop.step() == SQLITE_DONE;
    if (!done)
        logLine(QStringLiteral("[RunJournal] Cannot take entries back in %1: %2").arg(m_path, message(m_db)));
    if (m_lastKey == key && m_lastSequence > sequence)
        m_lastSequence = -1; // the next entry stores its full list
    return done;
}

bool RunJournal::removeCampaign(const QString& campaignKey) {
    QMutexLocker lock(&m_lock);
    if (!openLocked())
        return false;
    Statement drop(m_db, "DELETE FROM entries WHERE campaign=?1");
    drop.bind(1, campaignKey);
    // Reset whichever campaign was removed. If the remembered journal was a different one, the
    // only cost is one full list at its next append.
    m_lastSequence = -1;
    return drop.step() == SQLITE_DONE;
}

qint64 RunJournal::count(const JournalKey& key) {
    QMutexLocker lock(&m_lock);
    if (!openLocked())
        return 0;
    Statement c(m_db, "SELECT COUNT(*) FROM entries WHERE character=?1 AND campaign=?2");
    c.bindKey(key);
    return c.step() == SQLITE_ROW ? c.integer(0) : 0;
}

// A negative LIMIT means no limit in SQLite. An unreadable entry is logged and skipped but still
// counts towards the limit, so fewer than `limit` entries can come back although more follow.
QList<JournalEntry> RunJournal::entries(const JournalKey& key, qint64 from, qint64 limit) {
    QMutexLocker lock(&m_lock);
    QList<JournalEntry> list;
    if (!openLocked())
        return list;
    Statement q(m_db, "SELECT seq, entry FROM entries WHERE character=?1 AND campaign=?2 AND seq>=?3 "
                      "ORDER BY seq LIMIT ?4");
    q.bindKey(key).bind(3, from).bind(4, limit);
    while (q.step() == SQLITE_ROW) {
        // Entries do not depend on each other, unlike the visited lists, so one bad row need not
        // end the reading. The sequence is taken from the column, whatever the JSON holds.
        try {
            JournalEntry e = JournalEntry::fromJson(json::parse(q.text(1).toUtf8()));
            e.sequence = q.integer(0);
            list.append(std::move(e));
        } catch (const std::exception& error) {
            logLine(QStringLiteral("[RunJournal] Entry %1 of %2 is unreadable: %3")
                        .arg(q.integer(0))
                        .arg(m_path, QString::fromUtf8(error.what())));
        }
    }
    return list;
}

std::optional<JournalEntry> RunJournal::entry(const JournalKey& key, qint64 sequence) {
    const QList<JournalEntry> one = entries(key, sequence, 1);
    // The query asks for seq >= sequence, so when that entry is absent it returns the next one,
    // which must not pass for it.
    if (one.isEmpty() || one.first().sequence != sequence)
        return std::nullopt;
    return one.first();
}

std::optional<RunState> RunJournal::runAt(const JournalKey& key, qint64 sequence) {
    QMutexLocker lock(&m_lock);
    if (!openLocked())
        return std::nullopt;
    return runAtLocked(key, sequence);
}

// Every row from the base up to the entry belongs to the same list, since a row that starts a new
// list becomes the base of those after it. If row 4 holds a, b with base 4, row 5 holds c and row
// 6 holds nothing, the run at 6 gets a, b, c. One unreadable piece makes the whole run
// unavailable.
std::optional<RunState> RunJournal::runAtLocked(const JournalKey& key, qint64 sequence) {
    qint64 base = -1;
    QByteArray blob;
    {
        Statement q(m_db, "SELECT visited_base, run FROM entries WHERE character=?1 AND campaign=?2 AND seq=?3");
        q.bindKey(key).bind(3, sequence);
        if (q.step() != SQLITE_ROW)
            return std::nullopt;
        base = q.integer(0);
        blob = q.blob(1);
    }
    try {
        QStringList visited;
        Statement v(m_db, "SELECT visited FROM entries WHERE character=?1 AND campaign=?2 AND seq>=?3 AND seq<=?4 "
                          "ORDER BY seq");
        v.bindKey(key).bind(3, base).bind(4, sequence);
        while (v.step() == SQLITE_ROW)
            visited += idsOf(v.text(0));
        return unpackRun(blob, visited);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[RunJournal] The run at entry %1 of %2 is unreadable: %3")
                    .arg(sequence)
                    .arg(m_path, QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

// Reads and parses the whole journal for each search. An empty text would match every passage, so
// it finds nothing instead. Prepending to entries read in ascending order puts the latest first.
QList<qint64> RunJournal::findPassages(const JournalKey& key, const QString& text) {
    QList<qint64> found;
    if (text.isEmpty())
        return found;
    for (const JournalEntry& e : entries(key))
        if (e.passage.contains(text, Qt::CaseInsensitive))
            found.prepend(e.sequence);
    return found;
}

qint64 RunJournal::earliestReturn(const JournalKey& key) {
    QMutexLocker lock(&m_lock);
    if (!openLocked())
        return 0;
    // MAX over no rows still yields one row holding NULL, which reads as 0: without such a node a
    // return may go back to the first entry.
    Statement q(m_db, "SELECT MAX(seq) FROM entries WHERE character=?1 AND campaign=?2 AND no_return=1");
    q.bindKey(key);
    return q.step() == SQLITE_ROW ? q.integer(0) : 0;
}

qint64 RunJournal::storedBytes(const JournalKey& key) {
    QMutexLocker lock(&m_lock);
    if (!openLocked())
        return 0;
    // As with MAX, the SUM of an empty journal is NULL and reads as 0.
    Statement q(m_db, "SELECT SUM(length(entry) + length(run) + length(visited)) FROM entries "
                      "WHERE character=?1 AND campaign=?2");
    q.bindKey(key);
    return q.step() == SQLITE_ROW ? q.integer(0) : 0;
}

QStringList RunJournal::campaignsOf(const QString& character) {
    QMutexLocker lock(&m_lock);
    QStringList campaigns;
    if (!openLocked())
        return campaigns;
    Statement q(m_db, "SELECT DISTINCT campaign FROM entries WHERE character=?1 ORDER BY campaign");
    q.bind(1, character);
    while (q.step() == SQLITE_ROW)
        campaigns.append(q.text(0));
    return campaigns;
}

// Runs visit while m_lock is held, so visit must not call back into this journal or it would
// deadlock. One query with a growing visited list replaces the separate lookup that runAt makes
// for each entry.
bool RunJournal::forEachStep(const JournalKey& key,
                             const std::function<void(const JournalEntry&, const RunState&)>& visit) {
    QMutexLocker lock(&m_lock);
    if (!openLocked())
        return false;
    Statement q(m_db, "SELECT seq, entry, run, visited, visited_base FROM entries WHERE character=?1 AND "
                      "campaign=?2 ORDER BY seq");
    q.bindKey(key);
    QStringList visited;
    int code = SQLITE_ROW;
    while ((code = q.step()) == SQLITE_ROW) {
        const qint64 sequence = q.integer(0);
        try {
            // An entry that begins its own list starts it afresh; the others add to the one before.
            if (q.integer(4) == sequence)
                visited.clear();
            visited += idsOf(q.text(3));
            JournalEntry entry = JournalEntry::fromJson(json::parse(q.text(1).toUtf8()));
            entry.sequence = sequence;
            visit(entry, unpackRun(q.blob(2), visited));
        } catch (const FormatError& error) {
            logLine(QStringLiteral("[RunJournal] Entry %1 of %2 is unreadable: %3")
                        .arg(sequence)
                        .arg(m_path, error.message()));
            // Stops here instead of skipping the row, because the entries after it may build on
            // the ids it should have added.
            return false;
        }
    }
    // The loop also ends when a read fails partway, and only SQLITE_DONE shows that the last entry
    // was reached.
    return code == SQLITE_DONE;
}

// Both produce and beforeCommit run with m_lock held and the write transaction open, so neither
// may call this journal, though a producer can read from another RunJournal. Other connections see
// the old journals until the commit.
bool RunJournal::replaceJournals(const QString& character, const QStringList& replaced,
                                 const std::function<void(const StepSink&)>& produce,
                                 const std::function<bool()>& beforeCommit, QString* error) {
    QMutexLocker lock(&m_lock);
    const auto failed = [this, error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (character.isEmpty())
        return failed(QStringLiteral("a journal needs a character"));
    if (!openLocked())
        return failed(QStringLiteral("the journal database %1 cannot be opened").arg(m_path));
    if (!execLocked("BEGIN IMMEDIATE"))
        return failed(message(m_db));
    // The chains this object remembers may no longer hold after this.
    m_lastSequence = -1;
    const auto rollBack = [this] { execLocked("ROLLBACK"); };
    try {
        // The character's own rows go as well, which is why each new chain can start at sequence
        // 0. A name listed twice does no harm, as the second DELETE finds no rows.
        QStringList gone = replaced;
        gone.append(character);
        for (const QString& name : gone) {
            Statement drop(m_db, "DELETE FROM entries WHERE character=?1");
            drop.bind(1, name);
            if (drop.step() != SQLITE_DONE) {
                const QString reason = message(m_db);
                rollBack();
                return failed(reason);
            }
        }
        // One chain per campaign, so the steps of several campaigns may arrive interleaved and
        // each is still numbered 0, 1, 2 and so on. After its first insert a chain knows its list,
        // and later steps store only what they add.
        QHash<QString, Chain> chains;
        QString writeError;
        // The sink cannot stop the producer, so after the first failure it ignores the remaining
        // steps and writeError keeps the original reason.
        produce([&](const JournalStep& step) {
            if (!writeError.isEmpty())
                return;
            const JournalKey key{character, step.campaign};
            if (!key.isValid())
                writeError = QStringLiteral("a journal step names no campaign");
            else if (!insertLocked(key, chains[step.campaign], step.entry, step.run, step.run.player))
                writeError = message(m_db);
        });
        if (!writeError.isEmpty()) {
            rollBack();
            return failed(writeError);
        }
        // Called last, when all rows are written but not yet committed, so a refusal can still
        // undo them. An empty function counts as consent.
        if (beforeCommit && !beforeCommit()) {
            rollBack();
            return failed(QStringLiteral("the import was not completed"));
        }
    } catch (...) {
        rollBack();
        throw;
    }
    if (!execLocked("COMMIT")) {
        // Copied before the rollback, which would replace the connection's message.
        const QString reason = message(m_db);
        rollBack();
        return failed(reason);
    }
    return true;
}

} // namespace talevar
