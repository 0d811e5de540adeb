#pragma once

#include "core/models/game_state.h"
#include "core/models/story_models.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace talevar {

// What one step of a run did, told once after the step's snapshot is published: for a
// journal, an announcer or a view that animates a change of node.
struct StepRecord {
    enum class Kind {
        Choice,      // an ordinary choice moved the run (possibly to the same node)
        Roll,        // a choice that rolled a skill check; `roll` holds the outcome
        Restart,     // the chapter began again
        NextChapter, // the run left its chapter: into the next one, or out of the campaign's last
    };
    Kind kind = Kind::Choice;
    // The choice taken; absent for a restart asked for directly rather than through a choice.
    std::optional<Choice> choice;
    std::optional<RollOutcome> roll;
    QString nodeBefore;
    QString nodeAfter;
    // Chapter paths; they differ only when the run moved on to the next chapter.
    QString chapterBefore;
    QString chapterAfter;
};

} // namespace talevar

Q_DECLARE_METATYPE(talevar::StepRecord)
