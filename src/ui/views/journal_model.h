#pragma once

#include "core/journal/run_journal.h"

#include <QAbstractListModel>

#include <memory>

namespace talevar {

// A run's journal as a list model, the latest entry last. It holds only a window of the
// journal ending at the latest entry and reads earlier entries a page at a time when asked
// (loadEarlier), so a journal of 10 000 entries opens as quickly as one of 100.
class JournalListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SequenceRole = Qt::UserRole + 1, // qint64
        ChapterHeadingRole,              // the chapter's title when the entry begins a chapter
    };
    static constexpr int kPage = 100;

    JournalListModel(std::shared_ptr<RunJournal> journal, JournalKey key, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // DisplayRole: the entry as plain text (choice, roll, changes, room, passage).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const JournalEntry& entryAt(int row) const { return m_entries.at(row); }
    bool hasEarlier() const { return !m_entries.isEmpty() && m_entries.first().sequence > 0; }
    // Prepends up to `count` earlier entries; returns how many came.
    int loadEarlier(int count = kPage);
    // The row of the entry, loading earlier pages as needed; -1 when the journal has none.
    int rowOf(qint64 sequence);

private:
    std::shared_ptr<RunJournal> m_journal;
    JournalKey m_key;
    QList<JournalEntry> m_entries;
};

// The entry as the sheet shows it: HTML in the story text's style, its marked lines (choice,
// roll, changes) above the room and the passage, with a chapter heading when it begins one.
QString journalEntryHtml(const JournalEntry& entry, const QString& chapterHeading);

} // namespace talevar
