/*
 * Tallies what random runs of one chapter do and turns the tallies into a report. The constructor
 * numbers the story's choices, checks, items and flags, so the calls made during a run only have
 * to index vectors: atNode(), offered() and taken() as it proceeds, then ended() once to count it.
 * Nodes are passed as positions in story.nodes and choices as positions within their node, none of
 * them range-checked. result() walks the story again and relies on the same node order to join
 * counts with ids.
 */
#include "core/coverage/coverage_collector.h"

#include "core/json/json_reader.h"
#include "core/map/location_map_layout.h"

#include <algorithm>

namespace talevar {

QString runEndKindName(RunEndKind kind) {
    // Leaving out a default label lets compilers warn when a new kind has no name here.
    switch (kind) {
    case RunEndKind::Death:
        return QStringLiteral("death");
    case RunEndKind::ChapterEnd:
        return QStringLiteral("chapter end");
    case RunEndKind::Completion:
        return QStringLiteral("completion");
    case RunEndKind::StepLimit:
        return QStringLiteral("step limit");
    case RunEndKind::Stuck:
        return QStringLiteral("stuck");
    case RunEndKind::Error:
        return QStringLiteral("error");
    }
    return {};
}

int CheckCoverage::passingNaturals() const {
    // natural >= dc - bonus, naturals 1 to 20; 64 bits so that absurd values cannot overflow.
    const qint64 passing = 21 - (qint64(dc) - bonus);
    return int(std::clamp<qint64>(passing, 0, 20));
}

int CoverageReport::words() const {
    int all = 0;
    for (const ChapterCoverage& chapter : chapters)
        all += chapter.words;
    return all;
}

namespace {

// Blank conditions and "always" do not lock a choice. The comparison is case-sensitive, so
// "Always" counts as a real condition.
bool isLocked(const Choice& choice) {
    for (const QString& condition : choice.conditions) {
        const QString c = condition.trimmed();
        if (!c.isEmpty() && c != QLatin1String("always"))
            return true;
    }
    return false;
}

// The engine's reading of a SET_FLAG value.
bool setsTrue(const GameAction& action) {
    return action.value.is_boolean() ? action.value.get<bool>()
                                     : json::textForm(action.value).toLower() == QLatin1String("true");
}

// Counts the changes from space to non-space, so repeated spaces add nothing, "half-open" is one
// word and a dash standing alone is one too.
int wordsIn(const QString& text) {
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

} // namespace

// m_endsAt gets one row more than there are nodes; the last row takes the runs that ended at no
// node.
CoverageCollector::CoverageCollector(const StoryCampaign& story, bool lastChapter)
    : m_story(story), m_lastChapter(lastChapter), m_visits(story.nodes.size(), 0),
      m_endsAt(story.nodes.size() + 1) {
    for (const auto& [id, node] : story.nodes) {
        // All choices share one flat numbering, and this is where each node's part begins. Nodes
        // with 2, 0 and 3 choices start at 0, 2 and 2, so choice 1 of the third node is number 3.
        m_firstChoice.push_back(m_choices.size());
        for (qsizetype i = 0; i < node.choices.size(); ++i) {
            const Choice& choice = node.choices.at(i);
            ChoiceInfo info;
            info.locked = isLocked(choice);
            // The order of these calls fixes the order of items and flags in the report: a
            // choice's own actions, then those for success, then those for failure.
            collectMarks(choice.actions, info.always);
            if (choice.rollDetails) {
                const RollDetails& roll = *choice.rollDetails;
                collectMarks(roll.successActions, info.pass);
                collectMarks(roll.failureActions, info.fail);
                // Every choice that is not navigate rolls, as the engine takes it.
                if (choice.type != QLatin1String("navigate")) {
                    // Taken before the append below, so it is the index the new row will have.
                    info.check = int(m_checks.size());
                    CheckCoverage check;
                    check.nodeId = id;
                    check.choiceId = choice.id;
                    check.choiceIndex = int(i);
                    check.attribute = roll.attribute;
                    check.skill = roll.skill.value_or(QString());
                    check.dc = roll.dc;
                    m_checks.append(check);
                }
            }
            m_choices.push_back(std::move(info));
        }
    }
    m_firstChoice.push_back(m_choices.size());
    // These can be sized only now, because the loop above is what discovers the choices, items and
    // flags.
    m_unlocked.assign(m_choices.size(), false);
    m_obtained.assign(std::size_t(m_itemIds.size()), false);
    m_set.assign(std::size_t(m_flagKeys.size()), false);
}

// Registers each item or flag on first sight and stores its index in `marks`. Actions that give
// the same item share one slot, so obtaining it anywhere clears it from the "never obtained" list.
// An action without a key is skipped, and types match in any letter case.
void CoverageCollector::collectMarks(const QList<GameAction>& actions, Marks& marks) {
    for (const GameAction& action : actions) {
        if (!action.key)
            continue;
        const QString type = action.type.toUpper();
        if (type == QLatin1String("ADD_INVENTORY")) {
            qsizetype at = m_itemIds.indexOf(*action.key);
            if (at < 0) {
                at = m_itemIds.size();
                m_itemIds.append(*action.key);
            }
            marks.items.push_back(int(at));
        } else if (type == QLatin1String("SET_FLAG") && setsTrue(action)) {
            qsizetype at = m_flagKeys.indexOf(*action.key);
            if (at < 0) {
                at = m_flagKeys.size();
                m_flagKeys.append(*action.key);
            }
            marks.flags.push_back(int(at));
        }
    }
}

void CoverageCollector::atNode(qsizetype node) {
    ++m_visits[std::size_t(node)];
}

// Records that these choices were open to a run, whether or not one is then taken; result()
// reports the locked choices that never got here.
void CoverageCollector::offered(qsizetype node, const std::vector<qsizetype>& availableChoices) {
    const std::size_t first = m_firstChoice[std::size_t(node)];
    for (const qsizetype i : availableChoices)
        m_unlocked[first + std::size_t(i)] = true;
}

void CoverageCollector::mark(const Marks& marks) {
    for (const int i : marks.items)
        m_obtained[std::size_t(i)] = true;
    for (const int i : marks.flags)
        m_set[std::size_t(i)] = true;
}

// Expects the outcome of the roll, or nothing when the choice did not roll; in that case only the
// unconditional actions are marked.
void CoverageCollector::taken(qsizetype node, qsizetype choice, const std::optional<RollOutcome>& outcome) {
    const ChoiceInfo& info = m_choices[m_firstChoice[std::size_t(node)] + std::size_t(choice)];
    mark(info.always);
    if (!outcome)
        return;
    mark(outcome->success ? info.pass : info.fail);
    // A negative index means the choice has no row among the checks; its marks have been set above
    // all the same.
    if (info.check < 0)
        return;
    CheckCoverage& check = m_checks[info.check];
    // Only the first roll sets the bonus. Later rolls made with another bonus still count as
    // attempts and passes, so the promised chance describes the first one.
    if (check.attempts == 0)
        check.bonus = outcome->attributeModifier + outcome->skillBonus;
    ++check.attempts;
    if (outcome->success)
        ++check.passes;
}

void CoverageCollector::ended(RunEndKind kind, qsizetype node, int steps) {
    // A negative node means the run ended at no node and selects the extra last row.
    const std::size_t at = node < 0 ? m_endsAt.size() - 1 : std::size_t(node);
    ++m_endsAt[at][std::size_t(kind)];
    ++m_ends[std::size_t(kind)];
    ++m_lengths[steps];
    m_steps += steps;
    m_longest = std::max(m_longest, steps);
    ++m_runs;
}

// A restart is a death whatever the hit points, which matter only at a node without choices: 0
// there is a death, 1 a completion. What remains is a move to the next chapter, which completes
// the story only from the last one. Kinds that are not endings do not come from here.
RunEndKind CoverageCollector::endingKind(bool atNodeWithoutChoices, bool restart, int hitPoints) const {
    if (restart)
        return RunEndKind::Death;
    if (atNodeWithoutChoices)
        return hitPoints <= 0 ? RunEndKind::Death : RunEndKind::Completion;
    return m_lastChapter ? RunEndKind::Completion : RunEndKind::ChapterEnd;
}

int CoverageCollector::countWords(const StoryCampaign& story) {
    int words = 0;
    for (const auto& [id, node] : story.nodes) {
        words += wordsIn(node.text);
        for (const DescriptionSegment& segment : node.descriptionSegments)
            words += wordsIn(segment.text);
        for (const Choice& choice : node.choices)
            words += wordsIn(choice.text);
    }
    return words;
}

// `reachedRuns` holds, by node position, the number of runs that reached each node; nodes past its
// end count as reached by none. The collector itself is left unchanged.
ChapterCoverage CoverageCollector::result(const QString& file, const std::vector<int>& reachedRuns) const {
    ChapterCoverage c;
    c.file = file;
    c.title = m_story.title;
    c.startingNode = m_story.startingNode;
    c.runs = m_runs;
    std::size_t n = 0;
    for (const auto& [id, node] : m_story.nodes) {
        c.nodes.append({id, mapRoomOf(node), n < reachedRuns.size() ? reachedRuns[n] : 0, m_visits[n]});
        // Going through the kinds inside the node loop gives the order by node and then by kind;
        // kinds that did not occur get no row.
        for (int k = 0; k < kRunEndKindCount; ++k)
            if (m_endsAt[n][std::size_t(k)] > 0)
                c.endings.append({id, RunEndKind(k), m_endsAt[n][std::size_t(k)]});
        const std::size_t first = m_firstChoice[n];
        for (qsizetype i = 0; i < node.choices.size(); ++i) {
            const std::size_t at = first + std::size_t(i);
            // A choice at a node no run reached is listed too. The last member tells the two cases
            // apart: false for an unreached node, true where the conditions failed to hold.
            if (m_choices[at].locked && !m_unlocked[at])
                c.neverUnlocked.append({id, node.choices.at(i).id, int(i), node.choices.at(i).conditions,
                                        n < reachedRuns.size() && reachedRuns[n] > 0});
        }
        ++n;
    }
    // Runs that ended at no node come after the others, under an empty node id.
    for (int k = 0; k < kRunEndKindCount; ++k)
        if (m_endsAt.back()[std::size_t(k)] > 0)
            c.endings.append({QString(), RunEndKind(k), m_endsAt.back()[std::size_t(k)]});
    c.ends = m_ends;
    c.checks = m_checks;
    for (qsizetype i = 0; i < m_itemIds.size(); ++i)
        if (!m_obtained[std::size_t(i)])
            c.itemsNeverObtained.append(m_itemIds.at(i));
    for (qsizetype i = 0; i < m_flagKeys.size(); ++i)
        if (!m_set[std::size_t(i)])
            c.flagsNeverSet.append(m_flagKeys.at(i));
    c.runLengths = m_lengths;
    c.totalSteps = m_steps;
    c.longestRun = m_longest;
    c.words = countWords(m_story);
    return c;
}

} // namespace talevar
