#pragma once

#include "core/json/json_reader.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace talevar {

// A skill check as the reader saw it.
struct JournalRoll {
    int natural = 0;
    int modifier = 0;   // the attribute's modifier
    int skillBonus = 0;
    int total = 0;
    int dc = 0;
    bool success = false;
    bool operator==(const JournalRoll&) const = default;
};

// What a step changed, for the reader's eyes. Flags are left out: they can give secrets away.
struct JournalChanges {
    QStringList itemsGained; // item names, one per unit gained
    QStringList itemsLost;
    qint64 wealth = 0; // differences, after minus before
    int hitPoints = 0;
    int energy = 0;
    bool isEmpty() const {
        return itemsGained.isEmpty() && itemsLost.isEmpty() && wealth == 0 && hitPoints == 0 && energy == 0;
    }
    bool operator==(const JournalChanges&) const = default;
};

// One readable entry of a run's journal: where the run was after the step and how it got there.
struct JournalEntry {
    enum class Kind {
        Start,       // the run began, or a run without history was resumed
        Choice,
        Roll,
        Restart,
        NextChapter, // into the next chapter, or out of the campaign's last
    };
    qint64 sequence = 0; // position in the journal, from 0
    Kind kind = Kind::Start;
    QString chapter;      // path
    QString chapterTitle;
    QString nodeId;
    QString roomName;
    QString passage; // the resolved description as shown
    QString choiceId;
    QString choiceText;
    std::optional<JournalRoll> roll;
    JournalChanges changes;
    bool death = false;     // hit points fell to 0 in this step
    bool noReturn = false;  // arrived at a node that forbids returning to before it
    bool completed = false; // the run was completed by this step
    bool debug = false;     // the run had been changed through the debug panel by then
    QString time;           // local time, as saved progress writes it

    Json toJson() const;
    // Lenient for unknown keys; wrong types are FormatErrors.
    static JournalEntry fromJson(const Json& json);
    bool operator==(const JournalEntry&) const = default;
};

QString journalKindName(JournalEntry::Kind kind);

} // namespace talevar
