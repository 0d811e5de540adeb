// Cost of loading a chapter (decode the story file and read it into records) against a plain
// nlohmann::json::parse of the same bytes, for chapters of 1 000, 10 000 and 100 000 nodes. The
// program ends by printing load / parse for the 100 000-node chapter (target: at most 1.5).
#include "bench_support.h"
#include "chapter_text.h"

#include "core/models/story_models.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace {

void BM_PlainParse(benchmark::State& state) {
    const QByteArray& text = talevar::bench::chapterText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(text.constBegin(), text.constEnd());
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_PlainParse)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadChapter(benchmark::State& state) {
    const QByteArray& text = talevar::bench::chapterText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        talevar::StoryCampaign story = talevar::StoryCampaign::fromText(text);
        benchmark::DoNotOptimize(story);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_LoadChapter)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    talevar::bench::MedianReporter reporter;
    if (const int status = talevar::bench::runBenchmarks(argc, argv, reporter, true))
        return status;
    const auto parse = reporter.cpuMs("BM_PlainParse/100000");
    const auto load = reporter.cpuMs("BM_LoadChapter/100000");
    if (!parse || !load) {
        std::printf("load / parse not measured (run both benchmarks at 100000 nodes)\n");
    } else {
        const double ratio = *load / *parse;
        std::printf("100 000-node chapter: load / plain nlohmann::json::parse = %.2f  (%.0f ms / %.0f ms)  "
                    "target <= 1.5: %s\n",
                    ratio, *load, *parse, ratio <= 1.5 ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
