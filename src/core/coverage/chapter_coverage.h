#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>

namespace talevar {

// How a random run of a chapter ended. The first three are endings: a death (a restart_chapter
// choice taken, or a node without choices reached at 0 hit points or less), a chapter end
// (next_chapter before the last chapter) and a completion (a node without choices, or
// next_chapter in the last chapter). The others stop a run without an ending.
enum class RunEndKind { Death, ChapterEnd, Completion, StepLimit, Stuck, Error };
inline constexpr int kRunEndKindCount = 6;

// The name a report gives a run end: "death", "chapter end", "completion", "step limit",
// "stuck" or "error".
QString runEndKindName(RunEndKind kind);

// One node of a chapter as the random runs met it.
struct NodeCoverage {
    QString id;
    QString room;   // the map room the node belongs to
    int runs = 0;   // runs that reached it at least once
    int visits = 0; // times it was entered, repeats included
};

// Where runs ended, one row per node and kind.
struct EndingCoverage {
    QString nodeId;
    RunEndKind kind = RunEndKind::Completion;
    int runs = 0;
};

// One skill-check choice: how often it was rolled and passed, beside what the dice promise.
struct CheckCoverage {
    QString nodeId;
    QString choiceId;
    int choiceIndex = 0;
    QString attribute;
    QString skill; // empty without a skill
    int dc = 0;
    int bonus = 0;    // attribute modifier plus skill bonus of the first roll
    int attempts = 0;
    int passes = 0;
    // The chance of a pass with that bonus: naturals 1 to 20 where natural + bonus >= dc, in 20ths.
    int passingNaturals() const;
};

// A choice with conditions that were never all true when a run stood at its node.
struct LockedChoiceCoverage {
    QString nodeId;
    QString choiceId;
    int choiceIndex = 0;
    QStringList conditions;
    bool nodeReached = false;
};

// Everything the random runs of one chapter showed; counts are over `runs` runs.
struct ChapterCoverage {
    QString file;  // the story file as given on the command line
    QString title; // the chapter's title
    QString startingNode;
    int runs = 0;
    QList<NodeCoverage> nodes; // in file order
    QList<EndingCoverage> endings; // by node in file order, then kind
    std::array<int, kRunEndKindCount> ends{}; // runs per RunEndKind
    QList<CheckCoverage> checks; // in file order
    QList<LockedChoiceCoverage> neverUnlocked;
    QStringList itemsNeverObtained; // ids ADD_INVENTORY could give, in file order
    QStringList flagsNeverSet;      // flags a SET_FLAG action could make true, in file order
    std::map<int, int> runLengths;  // choices taken in a run -> runs
    qint64 totalSteps = 0;
    int longestRun = 0;
    int words = 0; // node texts, description segments and choice texts

    double meanRunLength() const { return runs > 0 ? double(totalSteps) / runs : 0.0; }
};

// A whole random test: its settings and every chapter it played.
struct CoverageReport {
    std::uint64_t seed = 0;
    int runs = 0;
    int maxSteps = 0;
    QString character;
    QList<ChapterCoverage> chapters;

    int words() const;
};

} // namespace talevar
