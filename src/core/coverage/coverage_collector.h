#pragma once

#include "core/coverage/chapter_coverage.h"
#include "core/models/game_state.h"
#include "core/models/story_models.h"

#include <QString>

#include <optional>
#include <vector>

namespace talevar {

// Gathers the coverage of one chapter while random runs play it. The runner reports each node
// it stands at, the choices it found available, the choice it took (with the roll, for a
// check) and how the run ended; nodes and choices are given by their index in the file. Works
// out once, when made, which choices are checks or locked and which items and flags each
// choice can give, so that a step costs a few array writes. The story must outlive it.
class CoverageCollector {
public:
    // lastChapter: next_chapter completes the campaign here instead of ending the chapter.
    CoverageCollector(const StoryCampaign& story, bool lastChapter);

    void atNode(qsizetype node);
    void offered(qsizetype node, const std::vector<qsizetype>& availableChoices);
    // After the engine took the choice without an error; outcome is the roll of a check.
    void taken(qsizetype node, qsizetype choice, const std::optional<RollOutcome>& outcome);
    // End of a run, at the node it stopped at (-1 when there is none) after `steps` choices.
    void ended(RunEndKind kind, qsizetype node, int steps);

    // The coverage so far; reachedRuns holds per node the runs that reached it.
    ChapterCoverage result(const QString& file, const std::vector<int>& reachedRuns) const;

    // Runs ending a chapter at a node without choices, or through restart_chapter or
    // next_chapter, end this way.
    RunEndKind endingKind(bool atNodeWithoutChoices, bool restart, int hitPoints) const;

    // Words of the chapter's prose: node texts, description segments and choice texts.
    static int countWords(const StoryCampaign& story);

private:
    struct Marks {
        std::vector<int> items;
        std::vector<int> flags;
    };
    struct ChoiceInfo {
        Marks always; // the choice's own actions
        Marks pass;   // a check's success actions
        Marks fail;   // a check's failure actions
        int check = -1; // index into m_checks
        bool locked = false;
    };

    void collectMarks(const QList<GameAction>& actions, Marks& marks);
    void mark(const Marks& marks);

    const StoryCampaign& m_story;
    bool m_lastChapter = false;
    std::vector<std::size_t> m_firstChoice; // per node: its first choice in m_choices
    std::vector<ChoiceInfo> m_choices;
    std::vector<bool> m_unlocked;           // per choice: available at least once
    std::vector<int> m_visits;              // per node
    QStringList m_itemIds;
    std::vector<bool> m_obtained;
    QStringList m_flagKeys;
    std::vector<bool> m_set;
    QList<CheckCoverage> m_checks;
    std::vector<std::array<int, kRunEndKindCount>> m_endsAt; // per node, plus one for "no node"
    std::array<int, kRunEndKindCount> m_ends{};
    std::map<int, int> m_lengths;
    qint64 m_steps = 0;
    int m_longest = 0;
    int m_runs = 0;
};

} // namespace talevar
