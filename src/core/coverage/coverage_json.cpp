/*
 * Turns a gathered coverage report into a JSON tree. The run-wide fields are written at the top,
 * and each chapter becomes an object of its own, whose lists are built first and then moved in
 * under their keys. Values without a meaning, such as the bonus of a check that was not attempted,
 * are written as null instead of being left out, so entries of one list share the same keys.
 */
#include "core/coverage/coverage_json.h"

#include <cmath>

namespace talevar {

// The cast to double comes before the division, since whole numbers would divide to 0 for a part
// below the whole. 1 of 3 becomes 3333.33, rounds to 3333 and returns 0.3333.
double coverageShare(qint64 part, qint64 whole) {
    return whole > 0 ? std::round(double(part) / double(whole) * 10000.0) / 10000.0 : 0.0;
}

namespace {

Json strings(const QStringList& list) {
    Json out = Json::array();
    for (const QString& s : list)
        out.push_back(json::str(s));
    return out;
}

Json chapterToJson(const ChapterCoverage& c) {
    Json nodes = Json::array();
    Json unreached = Json::array();
    // A node without runs appears in both lists: in full here and by id under never_reached.
    for (const NodeCoverage& n : c.nodes) {
        nodes.push_back(Json{{"id", json::str(n.id)}, {"room", json::str(n.room)}, {"runs", n.runs}, {"visits", n.visits}});
        if (n.runs == 0)
            unreached.push_back(json::str(n.id));
    }
    Json endings = Json::array();
    // An ending without a node id gets null as its node. Its share is taken of this chapter's
    // runs.
    for (const EndingCoverage& e : c.endings)
        endings.push_back(Json{{"node", e.nodeId.isEmpty() ? Json() : json::str(e.nodeId)},
                               {"kind", json::str(runEndKindName(e.kind))},
                               {"runs", e.runs},
                               {"share", coverageShare(e.runs, c.runs)}});
    Json ends = Json::object();
    // Kinds that did not occur are written too, with 0. The cast needs the RunEndKind values to
    // run from 0 without gaps.
    for (int k = 0; k < kRunEndKindCount; ++k)
        ends[runEndKindName(RunEndKind(k)).toStdString()] = c.ends[std::size_t(k)];
    Json checks = Json::array();
    // chance is what the dice allow, 11 passing naturals of 20 giving 0.55, while pass_rate is
    // what the runs rolled. Without attempts chance is null but pass_rate is 0, so read it
    // together with attempts.
    for (const CheckCoverage& check : c.checks)
        checks.push_back(Json{{"node", json::str(check.nodeId)},
                              {"choice", json::str(check.choiceId)},
                              {"index", check.choiceIndex},
                              {"attribute", json::str(check.attribute)},
                              {"skill", check.skill.isEmpty() ? Json() : json::str(check.skill)},
                              {"dc", check.dc},
                              {"bonus", check.attempts > 0 ? Json(check.bonus) : Json()},
                              {"chance", check.attempts > 0 ? Json(coverageShare(check.passingNaturals(), 20)) : Json()},
                              {"attempts", check.attempts},
                              {"passes", check.passes},
                              {"pass_rate", coverageShare(check.passes, check.attempts)}});
    Json locked = Json::array();
    for (const LockedChoiceCoverage& l : c.neverUnlocked)
        locked.push_back(Json{{"node", json::str(l.nodeId)},
                              {"choice", json::str(l.choiceId)},
                              {"index", l.choiceIndex},
                              {"conditions", strings(l.conditions)},
                              {"node_reached", l.nodeReached}});
    Json lengths = Json::array();
    // Pairs of length and runs keep the length a number; as an object key it would have to be a
    // string.
    for (const auto& [length, runs] : c.runLengths)
        lengths.push_back(Json::array({length, runs}));

    Json j = Json::object();
    j["file"] = json::str(c.file);
    j["title"] = json::str(c.title);
    j["starting_node"] = json::str(c.startingNode);
    j["runs"] = c.runs;
    j["words"] = c.words;
    j["nodes"] = std::move(nodes);
    j["never_reached"] = std::move(unreached);
    j["ends"] = std::move(ends);
    j["endings"] = std::move(endings);
    j["checks"] = std::move(checks);
    j["locked_choices_never_unlocked"] = std::move(locked);
    j["items_never_obtained"] = strings(c.itemsNeverObtained);
    j["flags_never_set"] = strings(c.flagsNeverSet);
    j["run_length"] = Json{{"mean", std::round(c.meanRunLength() * 100.0) / 100.0},
                           {"max", c.longestRun},
                           {"counts", std::move(lengths)}};
    return j;
}

} // namespace

Json coverageToJson(const CoverageReport& report) {
    Json chapters = Json::array();
    for (const ChapterCoverage& c : report.chapters)
        chapters.push_back(chapterToJson(c));
    Json j = Json::object();
    j["seed"] = std::to_string(report.seed); // 64 bits do not survive every JSON reader as a number
    j["runs"] = report.runs;
    j["max_steps"] = report.maxSteps;
    j["character"] = json::str(report.character);
    j["words"] = report.words();
    j["chapters"] = std::move(chapters);
    return j;
}

} // namespace talevar
