#pragma once

#include "core/journal/journal_entry.h"
#include "core/models/run_state.h"
#include "core/util/deflater.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <array>
#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace talevar {

// Whose journal: a character (its stable id, else its name) in a campaign (its key).
struct JournalKey {
    QString character;
    QString campaign;
    bool isValid() const { return !character.isEmpty() && !campaign.isEmpty(); }
    bool operator==(const JournalKey&) const = default;
};

// One step of a character's journal on its way between databases (a character backup): the
// campaign it belongs to, the entry and the run after it.
struct JournalStep {
    QString campaign;
    JournalEntry entry;
    RunState run;
};

// The journals of every run, one SQLite database in WAL mode. Each entry is the readable
// JournalEntry plus the run as it stood after the step, compressed, with the visited nodes
// stored as what the step added (a full list only where the list did not just grow), so an
// entry costs the same at step 10 000 as at step 10.
//
// The database is opened on first use, not before. A file that cannot be read is moved aside
// (to "<name>.damaged-<time>") and a fresh one is begun; a file of a newer schema is left
// alone and this journal keeps no history. Either way the reason is logged and every call
// reports failure quietly: a journal never stops play. Thread-safe; every write is one
// transaction.
class RunJournal {
public:
    explicit RunJournal(QString databasePath);
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    const QString& databasePath() const { return m_path; }
    // Opens the database when that has not been tried yet; false when it cannot keep history.
    bool isAvailable();

    // Appends the entry after the journal's last one (its sequence is set to that position)
    // with the run that continues from it. `campaignProgress` of the run's character is not
    // stored: it belongs to the character file, and a return takes it from the current run.
    bool append(const JournalKey& key, JournalEntry entry, const RunState& run);
    // The same with the run's player given apart (`run.player` is not read), for a writer that
    // reads a published player where it is rather than a copy of it.
    bool append(const JournalKey& key, JournalEntry entry, const RunState& run, const PlayerState& player);
    // Drops the entries after `sequence` (all of them for -1).
    bool truncateAfter(const JournalKey& key, qint64 sequence);
    // Every journal of the campaign, whichever character kept it.
    bool removeCampaign(const QString& campaignKey);

    qint64 count(const JournalKey& key);
    // Entries in order from `from`, at most `limit` (all for -1).
    QList<JournalEntry> entries(const JournalKey& key, qint64 from = 0, qint64 limit = -1);
    std::optional<JournalEntry> entry(const JournalKey& key, qint64 sequence);
    // The run after entry `sequence`, its character without campaign progress.
    std::optional<RunState> runAt(const JournalKey& key, qint64 sequence);
    // The entries whose passage holds `text` (case-insensitive), latest first.
    QList<qint64> findPassages(const JournalKey& key, const QString& text);
    // The earliest entry a return may go to: the last one that reached a node forbidding
    // returns to before it, else 0.
    qint64 earliestReturn(const JournalKey& key);
    // Bytes of the stored runs and entries of one journal (for the benchmark's report).
    qint64 storedBytes(const JournalKey& key);

    // The campaigns in which `character` (a JournalKey's character) has entries, sorted.
    QStringList campaignsOf(const QString& character);
    // Hands every entry of the journal to `visit` in order, with the run after it (its character
    // without campaign progress), reading each stored run once. False when the database cannot
    // be read or an entry or run is unreadable (visit may have seen the ones before it).
    bool forEachStep(const JournalKey& key, const std::function<void(const JournalEntry&, const RunState&)>& visit);

    // Hands the steps a producer yields to the database.
    using StepSink = std::function<void(const JournalStep&)>;
    // In one transaction: removes every journal of `character` and of the characters in
    // `replaced`, appends what `produce` hands to its sink under `character` (each campaign's
    // steps in the order given), then runs `beforeCommit`. An exception from `produce` or
    // `beforeCommit` undoes all of it and is passed on; so does a false from `beforeCommit` or a
    // failed write, which then return false with the reason in `error`.
    bool replaceJournals(const QString& character, const QStringList& replaced,
                         const std::function<void(const StepSink&)>& produce, const std::function<bool()>& beforeCommit,
                         QString* error = nullptr);

private:
    // Where a journal being written stands: its next sequence, the first entry of the visited
    // list the last entry belongs to, and that list when it is known.
    struct Chain {
        qint64 next = 0;
        qint64 base = 0;
        QStringList visited;
        bool known = false;
    };
    // Inserts the entry at chain.next, storing only the visited ids the run added to a known
    // list, and moves the chain on. False (logged) when the row cannot be written.
    bool insertLocked(const JournalKey& key, Chain& chain, JournalEntry entry, const RunState& run,
                      const PlayerState& player);
    bool openLocked();
    // The statements every append runs, prepared once and kept while the database is open.
    enum class Kept { LastEntry, Begin, Insert, Commit, Count };
    sqlite3_stmt* keptLocked(Kept which, const char* sql);
    // Runs a kept statement that returns no rows; false (logged) when it fails.
    bool stepKeptLocked(Kept which, const char* sql);
    void finalizeKeptLocked();
    void moveAsideLocked(const QString& reason);
    bool execLocked(const char* sql);
    std::optional<RunState> runAtLocked(const JournalKey& key, qint64 sequence);

    QString m_path;
    QMutex m_lock;
    sqlite3* m_db = nullptr;
    std::array<sqlite3_stmt*, static_cast<std::size_t>(Kept::Count)> m_kept{};
    bool m_tried = false;
    // The visited nodes of the last entry appended through this object, per journal, so the
    // next entry stores only what it adds.
    JournalKey m_lastKey;
    qint64 m_lastSequence = -1;
    QStringList m_lastVisited;
    // Packs the stored runs; used under m_lock.
    Deflater m_deflater{9};
};

} // namespace talevar
