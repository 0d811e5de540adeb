// Cost of one game step (take a choice, then resolve the description and the available
// choices) on chapters of 100, 10 000 and 100 000 nodes. The step must not get dearer as the
// chapter grows; the program ends by printing step(100000) / step(100) for two walks:
//
// - BM_EngineStep, the headline: the reader follows the same route of 100 rooms spread over
//   the chapter, and every node of the chapter counts as visited. Each chapter size thus does
//   the same work on the same amount of node data, while node lookup and visited-set
//   membership run against chapter-sized tables: what is left of the ratio is what the
//   chapter's size costs a step.
// - BM_EngineStepScatteredWalk: the reader wanders over the whole chapter, so in a big chapter
//   almost every step lands on a node no cache holds, while a 100-node chapter stays in the
//   processor's cache. This ratio shows memory latency rather than the engine's work.
#include "bench_support.h"
#include "synthetic_chapter.h"

#include "core/engine/ultimate_game_engine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using talevar::Choice;
using talevar::PlayerState;
using talevar::StoryCampaign;
using talevar::UltimateGameEngine;

constexpr int kRouteLength = 100;

std::shared_ptr<const StoryCampaign> chapterOf(int nodeCount) {
    // Built once per size: generating 100 000 nodes is setup, not part of a step.
    static std::map<int, std::shared_ptr<const StoryCampaign>> chapters;
    auto& chapter = chapters[nodeCount];
    if (!chapter)
        chapter = talevar::bench::makeSyntheticChapter(nodeCount);
    return chapter;
}

PlayerState freshPlayer() {
    PlayerState player;
    player.protagonist.energy = talevar::EnergyMeter{50, 50};
    return player;
}

void BM_EngineStep(benchmark::State& state) {
    const auto story = chapterOf(static_cast<int>(state.range(0)));
    UltimateGameEngine engine(freshPlayer(), story, talevar::seededRandomSourceFactory(2024));
    QStringList everyNode;
    for (const auto& [id, node] : story->nodes)
        everyNode.append(id);
    engine.setVisitedNodeIds(everyNode);
    QStringList route;
    for (int k = 0; k < kRouteLength; ++k)
        route.append(story->nodes.at(static_cast<std::size_t>(k) * story->nodes.size() / kRouteLength).first);

    QList<Choice> available = engine.getAvailableChoices();
    qsizetype turn = 0;
    for (auto _ : state) {
        // Rotate through whatever is available so every kind of choice gets taken.
        engine.executeChoice(available.at(turn % available.size()));
        // The reader arrives at the next room of the route instead of the choice's target.
        engine.setCurrentNodeId(route.at(++turn % kRouteLength));
        QString description = engine.getResolvedDescription();
        available = engine.getAvailableChoices();
        benchmark::DoNotOptimize(description);
        benchmark::DoNotOptimize(available);
    }
}
BENCHMARK(BM_EngineStep)->Arg(100)->Arg(10'000)->Arg(100'000)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_EngineStepScatteredWalk(benchmark::State& state) {
    const auto story = chapterOf(static_cast<int>(state.range(0)));
    UltimateGameEngine engine(freshPlayer(), story, talevar::seededRandomSourceFactory(2024));
    QList<Choice> available = engine.getAvailableChoices();
    qsizetype turn = 0;
    for (auto _ : state) {
        engine.executeChoice(available.at(turn++ % available.size()));
        QString description = engine.getResolvedDescription();
        available = engine.getAvailableChoices();
        benchmark::DoNotOptimize(description);
        benchmark::DoNotOptimize(available);
    }
    state.counters["visited"] = static_cast<double>(engine.visitedNodeIds().size());
}
BENCHMARK(BM_EngineStepScatteredWalk)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    talevar::bench::MedianReporter reporter;
    if (const int status = talevar::bench::runBenchmarks(argc, argv, reporter, true))
        return status;
    talevar::bench::printRatio(reporter, "BM_EngineStep", "same route of 100 rooms:", "100", "100000", 1.5);
    talevar::bench::printRatio(reporter, "BM_EngineStepScatteredWalk", "walk over the whole chapter:", "100", "100000", 0);
    benchmark::Shutdown();
    return 0;
}
