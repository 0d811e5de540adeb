/*
 * Plays each chapter of a campaign, or a lone story file, many times with random choices and
 * reports what the runs reached and where they failed. runRandomTest reads the options and
 * stories, builds one starting player state and gives each chapter a ChapterRunner of its own. The
 * runner adds up its counters over the runs, prints them and returns the counts that decide the
 * exit status. One seeded generator serves the chapters in turn, so a chapter's runs depend on how
 * many runs came before it. Coverage is gathered beside the counters when a report file was asked
 * for.
 */
#include "cli/cli_randomtest.h"

#include "cli/coverage_html.h"
#include "core/coverage/coverage_collector.h"
#include "core/coverage/coverage_json.h"
#include "core/engine/engine_errors.h"
#include "core/engine/reserved_choice.h"
#include "core/engine/ultimate_game_engine.h"
#include "core/services/atomic_file.h"
#include "core/services/character_storage_service.h"

#include <QFileInfo>
#include <QHash>

#include <array>
#include <memory>
#include <random>
#include <vector>

namespace talevar::cli {

namespace {

const QString kUsage =
    QStringLiteral("usage: talevar-cli randomtest CAMPAIGN_DIR|STORY_FILE [--runs N] [--seed S] [--max-steps M]\n"
                   "\n"
                   "Plays N runs (default 1000) of every chapter from its starting node, taking uniformly random\n"
                   "available choices, with the campaign's default character (else the first stock character).\n"
                   "A run ends at a node without choices, at a restart or next_chapter choice, after M choices\n"
                   "(default 1000), when it is stuck (no choice available) or at a content error. Nothing is saved.\n"
                   "Prints per node how many runs reached it, the nodes never reached, the stuck nodes and every\n"
                   "error met, each with a shortest run that replays it through `talevar-cli play CAMPAIGN ...`\n"
                   "(use a fresh documents folder, so that no saved progress is resumed).\n"
                   "Also prints the runs that went on at 0 hit points or less, with the nodes where that\n"
                   "happened: damage never ends a run, so death has to be routed by the story itself.\n"
                   "--seed S repeats the whole test. Exit status 1 when a run met an error or got stuck, or\n"
                   "when no run of a chapter reached an ending or the next chapter.\n"
                   "\n"
                   "--report FILE.html writes a coverage report per chapter as one self-contained page: runs\n"
                   "and visits per node and the nodes never reached, a heat map of visits on the location map,\n"
                   "each ending's share (a death: restart_chapter taken, or a node without choices reached at\n"
                   "0 hit points or less; a chapter end: next_chapter; a completion: a node without choices,\n"
                   "or next_chapter in the last chapter), each skill check's pass rate beside its DC and its\n"
                   "chance, locked choices that never unlocked, items never obtained, flags never set, run\n"
                   "lengths (mean, longest, a chart) and the words per chapter and in all.\n"
                   "--report-json FILE writes the same figures as JSON. The same seed gives the same files.");

// The defaults are those the usage text promises, except for the seed, which readOptions replaces
// in either case.
struct Options {
    int runs = 1000;
    int maxSteps = 1000;
    std::uint64_t seed = 0;
    std::optional<QString> reportHtml;
    std::optional<QString> reportJson;

    // One report file is enough to turn on the coverage collector; both formats are written from
    // the same figures.
    bool reports() const { return reportHtml || reportJson; }
};

struct ChapterUnderTest {
    QString file;
    std::shared_ptr<const StoryCampaign> story;
    QString replayChapter; // the --chapter argument of play; empty for a lone story file
    bool last = true;      // next_chapter completes the campaign
};

// A problem some runs met, kept with the shortest of them so that the replay is short.
struct Problem {
    // The place and the message together identify a problem; record() merges runs where both are
    // equal.
    QString where;
    QString what;
    int runs = 0;
    // The dice seed of the shortest run, not the seed of the whole test.
    std::uint64_t seed = 0;
    // Choice ids in the order taken, including the one at which the run failed.
    QStringList choices;
};

// How a run ended. RunEndCount is no outcome but the size of m_ends, so it has to stay last.
enum RunEnd { Ending, Restart, NextChapter, StepLimit, Stuck, Error, RunEndCount };

// The player state a first run of the campaign starts with, as the controller builds it.
PlayerState startingState(const Protagonist& hero, const CampaignManifest* campaign,
                          const std::optional<Protagonist>& defaultHero) {
    int hitPoints = hero.health.current;
    PlayerState state;
    // A lone story file has no campaign, so no record is looked up and wealth, inventory and flags
    // keep their defaults.
    const CampaignProgressRecord* saved = campaign ? hero.progressFor(campaign->slug, campaign->id) : nullptr;
    const CampaignProgressRecord* kit =
        (campaign && defaultHero) ? defaultHero->progressFor(campaign->slug, campaign->id) : nullptr;
    // The hero's own record goes before the default character's, and only it can change the hit
    // points.
    if (saved) {
        kit = saved;
        // A saved value below 1 is ignored: with health 12 and a saved 0 the run starts at 12,
        // with a saved 5 it starts at 5.
        if (saved->currentHp >= 1)
            hitPoints = saved->currentHp;
    }
    if (kit) {
        state.wealth = kit->wealth;
        state.inventory = kit->inventory;
        state.flags = kit->flags;
    }
    // The engine never reads the progress map; leaving it out keeps every run's copy cheap.
    state.protagonist = hero.copyWith(hero.health.copyWith(hitPoints), hero.energy.copyWith(), std::nullopt,
                                      OrderedMap<QString, CampaignProgressRecord>());
    return state;
}

// Call runAll once, then print and coverage, which only read the counters. A second runAll would
// add to them, while the printed texts take the number of runs from the options.
class ChapterRunner {
public:
    ChapterRunner(const ChapterUnderTest& chapter, const PlayerState& start, const Options& options)
        : m_chapter(chapter), m_start(start), m_options(options), m_reached(chapter.story->nodes.size(), 0),
          m_downedAt(chapter.story->nodes.size(), 0) {
        // Positions follow the order of the story's nodes, so m_reached[i], m_downedAt[i] and
        // nodes.at(i) speak of the same node.
        qsizetype i = 0;
        for (const auto& [key, node] : chapter.story->nodes)
            m_index.insert(key, i++);
        // Without a report the collector stays empty, which is why runOnce tests it before each
        // use.
        if (options.reports())
            m_coverage.emplace(*chapter.story, chapter.last);
    }

    // The coverage of the runs so far; only when a report was asked for.
    ChapterCoverage coverage() const { return m_coverage->result(m_chapter.file, m_reached); }

    void runAll(std::mt19937_64& seeds) {
        for (int run = 0; run < m_options.runs; ++run) {
            // Two draws per run, however the run goes: the third run of the first chapter gets
            // draws 5 and 6. They are separate statements because the order in which function
            // arguments are evaluated is not fixed, and a swapped pair would break the
            // repeatability of --seed.
            const std::uint64_t diceSeed = seeds();
            const std::uint64_t pickSeed = seeds();
            ++m_ends[runOnce(diceSeed, pickSeed)];
        }
    }

    // Errors and stuck nodes are counted as distinct problems, not as runs: 40 runs failing at one
    // choice with one message count as 1.
    struct Report {
        int errors = 0;
        int stuck = 0;
        bool endless = false; // no run reached an ending or the next chapter
    };

    // Prints the chapter's report.
    Report print() const {
        const auto& nodes = m_chapter.story->nodes;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            printLine(QStringLiteral("reached: %1: %2").arg(nodes.at(i).first).arg(m_reached[i]));
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (m_reached[i] == 0)
                printLine(QStringLiteral("never reached: %1").arg(nodes.at(i).first));
        for (const Problem& p : m_stuck)
            printLine(problemLine(QStringLiteral("stuck"), p));
        for (const Problem& p : m_errors)
            printLine(problemLine(QStringLiteral("error"), p));
        if (m_downedRuns > 0) {
            QStringList where;
            for (std::size_t i = 0; i < nodes.size(); ++i)
                if (m_downedAt[i] > 0)
                    where.append(QStringLiteral("%1 (%2)").arg(nodes.at(i).first).arg(m_downedAt[i]));
            printLine(QStringLiteral("at 0 hit points: %1: %2 %3 went on at 0 hit points or less, first at: %4")
                          .arg(m_chapter.file)
                          .arg(m_downedRuns)
                          .arg(m_downedRuns == 1 ? QStringLiteral("run") : QStringLiteral("runs"))
                          .arg(where.join(QStringLiteral(", "))));
        }
        // Restarts and step limits do not count as reaching an end: 900 restarts and 100 stuck
        // runs out of 1000 make the chapter endless.
        const bool endless = m_options.runs > 0 && m_ends[Ending] + m_ends[NextChapter] == 0;
        if (endless)
            printLine(QStringLiteral("no ending: %1: none of the %2 runs reached an ending or the next chapter")
                          .arg(m_chapter.file)
                          .arg(m_options.runs));
        // These six figures count runs and add up to the number of runs, since runOnce returns
        // exactly one end for each. The returned report counts distinct problems instead.
        printLine(QStringLiteral("runs: %1 endings, %2 restarts, %3 next chapter, %4 step limit, %5 stuck, %6 errors")
                      .arg(m_ends[Ending])
                      .arg(m_ends[Restart])
                      .arg(m_ends[NextChapter])
                      .arg(m_ends[StepLimit])
                      .arg(m_ends[Stuck])
                      .arg(m_ends[Error]));
        return {static_cast<int>(m_errors.size()), static_cast<int>(m_stuck.size()), endless};
    }

private:
    // Plays one run from the starting state. Each pass looks at the current node and tests the
    // ends in a fixed order: missing node, no choices, step limit, nothing available. Only then is
    // a choice drawn and carried out, which leads to the node of the next pass.
    RunEnd runOnce(std::uint64_t diceSeed, std::uint64_t pickSeed) {
        const StoryCampaign& story = *m_chapter.story;
        // Dice come from the run's own seed, as `play --seed` draws them, so a replay rolls the same.
        UltimateGameEngine engine(RunState{.player = m_start, .dice = {diceSeed, 0}}, m_chapter.story);
        // The picks have a generator of their own. Drawn from the dice source they would shift the
        // later rolls, and a replay that names its choices would roll differently.
        const std::unique_ptr<RandomSource> picks = seededRandomSourceFactory(pickSeed)();
        QStringList path;
        // Names the last choice taken, so a missing node is reported at the choice that led there,
        // or at the starting node when no choice was taken yet.
        QString where = QStringLiteral("starting_node");
        RunEnd end = Ending;
        bool downed = false;
        qsizetype nodeIndex = -1; // in the file, for the coverage; -1 when the node is missing
        for (int step = 0;; ++step) {
            const StoryNode* node = story.nodes.find(engine.currentNodeId());
            if (!node) {
                record(m_errors, where, missingNodeMessage(engine), diceSeed, path);
                end = Error;
                // An earlier pass may have left the index of a real node here.
                nodeIndex = -1;
                break;
            }
            if (m_coverage) {
                nodeIndex = m_index.value(engine.currentNodeId());
                m_coverage->atNode(nodeIndex);
            }
            // The end is still Ending from its initial value. This test comes before the step
            // limit: with --max-steps 3, a run that arrives at a node without choices after its
            // third choice counts as an ending, while one that arrives at a node with choices hits
            // the limit.
            if (node->choices.isEmpty())
                break;
            // Tested after the check for an ending, so a run that arrives at a final node with 0
            // hit points is not counted as going on.
            if (!downed && engine.playerState().protagonist.health.current <= 0) {
                // Damage never ends a run: the story goes on unless the author routed it to an end.
                downed = true;
                ++m_downedRuns;
                // Only the first such node of a run is counted, so the numbers per node add up to
                // m_downedRuns.
                ++m_downedAt[static_cast<std::size_t>(m_index.value(engine.currentNodeId()))];
            }
            if (step >= m_options.maxSteps) {
                end = StepLimit;
                break;
            }
            // A member rather than a local, so that its memory is reused from step to step and run
            // to run.
            m_available.clear();
            for (qsizetype i = 0; i < node->choices.size(); ++i)
                if (engine.isChoiceAvailable(node->choices.at(i)))
                    m_available.push_back(i);
            // Told before the stuck test, so the collector also hears of nodes where the list is
            // empty.
            if (m_coverage)
                m_coverage->offered(nodeIndex, m_available);
            if (m_available.empty()) {
                record(m_stuck, QStringLiteral("nodes.") + engine.currentNodeId(),
                       QStringLiteral("none of the %1 choices is available").arg(node->choices.size()), diceSeed, path);
                end = Stuck;
                break;
            }
            // The draw gives a position in m_available, not a choice index: with {0, 2, 5}
            // available, position 1 means choice 2. The list is not empty here, so the upper bound
            // is at least 0.
            const qsizetype index = m_available[picks->uniform(0, m_available.size() - 1)];
            const Choice& choice = node->choices.at(index);
            where = QStringLiteral("nodes.%1.choices[%2]").arg(engine.currentNodeId()).arg(index);
            // Added before the choice is carried out, so that the replay of an error includes the
            // choice that raised it.
            path.append(choice.id);
            // The run ends here without carrying out the choice's actions or reporting it to the
            // collector as taken.
            if (reservedChoiceOf(choice) == ReservedChoice::RestartChapter) {
                end = Restart;
                break;
            }
            // A content error ends this run only; it is recorded as a problem and the test goes on
            // with the next run.
            try {
                if (reservedChoiceOf(choice) == ReservedChoice::NextChapter) {
                    // The controller applies the choice's own actions before it leaves the chapter.
                    for (const GameAction& action : choice.actions)
                        engine.processAction(action);
                    // This choice does not go through executeChoice, so there is no roll to
                    // report. If one of its actions throws, this line is skipped and the run
                    // counts as an error.
                    if (m_coverage)
                        m_coverage->taken(nodeIndex, index, std::nullopt);
                    end = NextChapter;
                    break;
                }
                if (m_coverage) {
                    // Stays empty when the engine reports no roll for the choice.
                    std::optional<RollOutcome> roll;
                    engine.executeChoice(choice, [&roll](const RollOutcome& outcome) { roll = outcome; });
                    m_coverage->taken(nodeIndex, index, roll);
                } else {
                    engine.executeChoice(choice);
                }
            } catch (const std::exception& e) {
                record(m_errors, where, QString::fromUtf8(e.what()), diceSeed, path);
                end = Error;
                break;
            }
        }
        // Counted once at the end, whichever way the run ended. An id that has no node in the
        // story has no counter and is skipped.
        for (const QString& id : engine.visitedNodeIds()) {
            const auto it = m_index.constFind(id);
            if (it != m_index.constEnd())
                ++m_reached[static_cast<std::size_t>(*it)];
        }
        // The run's length is the number of choices picked, including one that restarted the
        // chapter or failed.
        if (m_coverage)
            m_coverage->ended(coverageEnd(end, engine), nodeIndex, int(path.size()));
        return end;
    }

    // Translates the runner's end into the collector's kinds. The first three depend on more than
    // the end itself, such as the hit points left, so the collector decides them; the others have
    // a fixed counterpart. RunEndCount is listed only so that the switch names each enumerator.
    RunEndKind coverageEnd(RunEnd end, const UltimateGameEngine& engine) const {
        switch (end) {
        case Ending:
        case Restart:
        case NextChapter:
            return m_coverage->endingKind(end == Ending, end == Restart,
                                          engine.playerState().protagonist.health.current);
        case StepLimit:
            return RunEndKind::StepLimit;
        case Stuck:
            return RunEndKind::Stuck;
        case Error:
        case RunEndCount:
            break;
        }
        return RunEndKind::Error;
    }

    // Calls getCurrentNode for its exception alone, so that the report carries the engine's own
    // wording. Meant for the case where the current id was not found in the story.
    static QString missingNodeMessage(const UltimateGameEngine& engine) {
        try {
            engine.getCurrentNode();
        } catch (const StateError& e) {
            return e.message();
        }
        return {};
    }

    // Counts the run under a known problem or adds a new one, keeping the order of first
    // appearance. Only a strictly shorter run replaces the kept replay: after runs of 7, 4 and 4
    // choices the count is 3 and the second run's seed and choices remain.
    static void record(QList<Problem>& problems, const QString& where, const QString& what, std::uint64_t seed,
                       const QStringList& choices) {
        for (Problem& p : problems) {
            if (p.where == where && p.what == what) {
                ++p.runs;
                if (choices.size() < p.choices.size()) {
                    p.seed = seed;
                    p.choices = choices;
                }
                return;
            }
        }
        problems.append({where, what, 1, seed, choices});
    }

    // Builds one line with the place, the message, the number of runs and the arguments for a
    // replay, such as "replay: --chapter intro --seed 42 --choose a --choose b". Seed and choices
    // belong to the same run and are only useful together.
    QString problemLine(const QString& kind, const Problem& p) const {
        QString replay = QStringLiteral("replay:");
        if (!m_chapter.replayChapter.isEmpty())
            replay += QStringLiteral(" --chapter ") + shellWord(m_chapter.replayChapter);
        replay += QStringLiteral(" --seed %1").arg(p.seed);
        for (const QString& id : p.choices)
            replay += QStringLiteral(" --choose ") + shellWord(id);
        return QStringLiteral("%1: %2: %3: %4 (%5 %6); %7")
            .arg(kind, m_chapter.file, p.where, p.what)
            .arg(p.runs)
            .arg(p.runs == 1 ? QStringLiteral("run") : QStringLiteral("runs"))
            .arg(replay);
    }

    // These three are references, so the caller's chapter, state and options must outlive the
    // runner.
    const ChapterUnderTest& m_chapter;
    const PlayerState& m_start;
    const Options& m_options;
    // From node id to the node's position in the story, the index shared by the counters and the
    // collector.
    QHash<QString, qsizetype> m_index;
    std::vector<int> m_reached;
    std::vector<int> m_downedAt; // per node: runs that first went on at 0 hit points there
    int m_downedRuns = 0;
    // Indexed by RunEnd; the braces start each counter at 0.
    std::array<int, RunEndCount> m_ends{};
    QList<Problem> m_stuck;
    QList<Problem> m_errors;
    std::vector<qsizetype> m_available;
    std::optional<CoverageCollector> m_coverage;
};

// Reads and parses a story, or ends the command with the parser's finding. The text is read
// outside the try block because the error message is built from it. The catch block relies on
// failBadInput not returning.
std::shared_ptr<const StoryCampaign> readStory(const QString& file) {
    const QByteArray text = readInputFile(file);
    try {
        return std::make_shared<const StoryCampaign>(StoryCampaign::fromText(text));
    } catch (const FormatError& e) {
        failBadInput(file + QStringLiteral(": ") + readingErrorText(text, e) +
                     QStringLiteral(" (run check for every finding)"));
    }
}

Options readOptions(const Arguments& a) {
    Options options;
    if (const auto runs = a.value(QStringLiteral("--runs")))
        options.runs = parsePositive(QStringLiteral("--runs"), *runs);
    if (const auto steps = a.value(QStringLiteral("--max-steps")))
        options.maxSteps = parsePositive(QStringLiteral("--max-steps"), *steps);
    // Without --seed, two random 32-bit values form the upper and lower half: 1 and 2 give
    // 0x100000002. The seed is printed with each chapter, so such a test can be repeated as well.
    if (const auto seed = a.value(QStringLiteral("--seed")))
        options.seed = parseSeed(*seed);
    else
        options.seed = (std::uint64_t(std::random_device()()) << 32) | std::random_device()();
    options.reportHtml = a.value(QStringLiteral("--report"));
    options.reportJson = a.value(QStringLiteral("--report-json"));
    // An option that was left out has no value and passes; one given with an empty name is refused
    // before any run is played.
    for (const auto* file : {&options.reportHtml, &options.reportJson})
        if (*file && (*file)->isEmpty())
            failBadInput(QStringLiteral("--report and --report-json need a file name"));
    return options;
}

// The line naming the file is printed only after the write succeeded; a failed write ends the
// command as bad input.
void writeReport(const QString& file, const QByteArray& bytes) {
    QString error;
    if (!writeFileAtomically(file, bytes, &error))
        failBadInput(QStringLiteral("cannot write %1: %2").arg(file, error));
    printLine(QStringLiteral("report: %1").arg(file));
}

} // namespace

int runRandomTest(const CliContext& context, const QStringList& args) {
    const Arguments a(args, {QStringLiteral("--runs"), QStringLiteral("--seed"), QStringLiteral("--max-steps"),
                             QStringLiteral("--report"), QStringLiteral("--report-json")});
    if (a.helpRequested()) {
        printLine(kUsage);
        return kExitOk;
    }
    a.expectPositionals(1, QStringLiteral("randomtest CAMPAIGN_DIR|STORY_FILE"));
    const Options options = readOptions(a);
    const QString path = a.positionals().first();
    const CharacterStorageService characters(std::make_shared<const CampaignStorageService>(context.bundle, context.paths));

    // Stays empty for a lone story file, which then has neither a default character nor saved
    // progress.
    std::optional<CampaignManifest> campaign;
    std::optional<Protagonist> defaultHero;
    // All stories are read before the first run, so an unreadable chapter stops the command before
    // anything is played.
    QList<ChapterUnderTest> chapters;
    if (QFileInfo(path).isDir()) {
        if (!isCampaignFolder(path))
            failBadInput(QStringLiteral("%1: the folder holds no campaign.json").arg(path));
        try {
            campaign = readCampaignFolder(path);
        } catch (const FormatError& e) {
            // The manifest is read again because the message needs its bytes, which
            // readCampaignFolder does not hand out.
            const QString file = cleanFolderPath(path) + QStringLiteral("/campaign.json");
            failUnreadable(file, readInputFile(file), e);
        }
        defaultHero = characters.loadCampaignDefaultCharacter(*campaign);
        for (qsizetype i = 0; i < campaign->chapters.size(); ++i) {
            const ChapterManifest& chapter = campaign->chapters.at(i);
            const QString file = storyFilePath(*campaign, chapter);
            // A chapter without a story file is named and passed over; it does not count towards
            // the exit status.
            if (file.isEmpty()) {
                printLine(QStringLiteral("skipped: %1/campaign.json: chapters[%2]: chapter \"%3\" has no story file")
                              .arg(campaign->path)
                              .arg(i)
                              .arg(chapter.id));
                continue;
            }
            // A chapter without an id is replayed by its path. Whether it is the last is judged by
            // its place in the manifest, skipped chapters included: of three chapters, index 2.
            chapters.append({file, readStory(file), chapter.id.isEmpty() ? chapter.path : chapter.id,
                             i == campaign->chapters.size() - 1});
        }
    } else {
        chapters.append({path, readStory(path), QString(), true});
    }

    // The campaign's default character goes first, then the first stock character; with neither,
    // the hero keeps its default values.
    Protagonist hero;
    if (defaultHero) {
        hero = *defaultHero;
    } else {
        const QList<Protagonist> stock = characters.loadBundledStockCharacters();
        if (!stock.isEmpty())
            hero = stock.first();
    }
    // Each chapter starts from this same state; nothing a run gains is carried into the next
    // chapter.
    const PlayerState start = startingState(hero, campaign ? &*campaign : nullptr, defaultHero);

    // Shared by all chapters: with 1000 runs, the second chapter begins at draw 2001.
    std::mt19937_64 seeds(options.seed);
    int errors = 0;
    int stuck = 0;
    int endless = 0;
    CoverageReport coverage{options.seed, options.runs, options.maxSteps, hero.name, {}};
    for (const ChapterUnderTest& chapter : chapters) {
        printLine(QStringLiteral("randomtest: %1: %2 runs, seed %3, at most %4 steps, character %5")
                      .arg(chapter.file)
                      .arg(options.runs)
                      .arg(options.seed)
                      .arg(options.maxSteps)
                      .arg(hero.name));
        ChapterRunner runner(chapter, start, options);
        runner.runAll(seeds);
        const ChapterRunner::Report report = runner.print();
        if (options.reports())
            coverage.chapters.append(runner.coverage());
        errors += report.errors;
        stuck += report.stuck;
        endless += report.endless ? 1 : 0;
    }
    QString summary = QStringLiteral("%1 %2, %3 %4")
                          .arg(errors)
                          .arg(errors == 1 ? QStringLiteral("error") : QStringLiteral("errors"))
                          .arg(stuck)
                          .arg(stuck == 1 ? QStringLiteral("stuck node") : QStringLiteral("stuck nodes"));
    if (endless > 0)
        summary += QStringLiteral(", %1 %2 without an ending")
                       .arg(endless)
                       .arg(endless == 1 ? QStringLiteral("chapter") : QStringLiteral("chapters"));
    // Written after all chapters have been played and printed, so a failed write loses none of
    // their output, only what follows. The stories are listed in the same order as the chapters in
    // the coverage.
    if (options.reportHtml) {
        QList<std::shared_ptr<const StoryCampaign>> stories;
        for (const ChapterUnderTest& chapter : chapters)
            stories.append(chapter.story);
        writeReport(*options.reportHtml, coverageHtml(coverage, stories));
    }
    if (options.reportJson)
        writeReport(*options.reportJson, json::dump(coverageToJson(coverage)) + '\n');
    printLine(summary);
    // One finding of any of the three kinds is enough: 0 errors, 0 stuck nodes and 1 chapter
    // without an ending give kExitFindings.
    return errors + stuck + endless > 0 ? kExitFindings : kExitOk;
}

} // namespace talevar::cli
