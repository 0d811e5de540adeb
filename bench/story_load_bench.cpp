// Cost of loading a chapter (decode the story file and read it into records) against a plain
// nlohmann::json::parse of the same bytes, for chapters of 1 000, 10 000 and 100 000 nodes. The
// program ends by printing load / parse for the 100 000-node chapter (target: at most 1.5).
#include "bench_support.h"

#include "core/models/story_models.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <string>

namespace {

// A chapter file shaped like authored content: segments with conditions, navigate choices,
// a skill check with branch actions, assets, and milestones.
const QByteArray& chapterText(int nodeCount) {
    static std::map<int, QByteArray> texts;
    QByteArray& text = texts[nodeCount];
    if (!text.isEmpty())
        return text;
    const auto node = [nodeCount](long long i) {
        return "node_" + std::to_string(((i % nodeCount) + nodeCount) % nodeCount);
    };
    std::string out = R"({"chapter_title":"Synthetic","starting_node":"node_0","milestones":{)";
    for (int m = 0; m < 32; ++m)
        out += (m ? "," : "") + ("\"flag_" + std::to_string(m)) + R"(":{"title":"Milestone","is_required":true})";
    out += R"(},"nodes":{)";
    for (long long i = 0; i < nodeCount; ++i) {
        const std::string flag = "flag_" + std::to_string(i % 32);
        out += (i ? ",\"" : "\"") + node(i) + R"(":{"id":")" + node(i) + R"(","title":"Room )" + std::to_string(i) +
               R"(","text":"A plain room.","assets":{"location":"room_)" + std::to_string(i % 50) +
               R"(","illustration":"hall.jpg"},"description_segments":[{"text":"You stand in a room. ","condition":"always"},)"
               R"({"text":"A torch burns.","condition":"flags.)" + flag + R"("}],"choices":[)"
               R"({"id":"onward","text":"Go on","target_node":")" + node(i * 7919 + 1) +
               R"(","actions":[{"type":"SET_FLAG","key":")" + flag + R"(","value":true},{"type":"ADD_WEALTH","value":3}]},)"
               R"({"id":"side","text":"Side passage","conditions":["flags.)" + flag + R"("],"target_node":")" +
               node(i + 17) + R"("},)"
               R"({"id":"search","text":"Search","type":"roll","roll_details":{"attribute":"wisdom","skill":"perception","dc":12,)"
               R"("success_node":")" + node(i + 1) + R"(","failure_node":")" + node(i - 1) +
               R"(","success_actions":[{"type":"HEAL","formula":"1d4"}],"failure_actions":[{"type":"DEAL_DAMAGE","formula":"1d6+1"}]}}]})";
    }
    out += "}}";
    text = QByteArray::fromStdString(out);
    return text;
}

void BM_PlainParse(benchmark::State& state) {
    const QByteArray& text = chapterText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json j = nlohmann::json::parse(text.constBegin(), text.constEnd());
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_PlainParse)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadChapter(benchmark::State& state) {
    const QByteArray& text = chapterText(static_cast<int>(state.range(0)));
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
