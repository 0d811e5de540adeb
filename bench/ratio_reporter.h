#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace talevar::bench {

// Prints the usual table and remembers the median CPU time of every run, so a program can
// end with the ratio of two sizes measured in the same run. CPU time is used because other
// processes on a busy machine do not inflate it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Plain columns: the text is read in logs as often as in a terminal.
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_medians[run.run_name.function_name + "/" + run.run_name.args] =
                    run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit); // ns
    }

    // Prints large / small for one benchmark and whether it is within target (target <= 0:
    // no target). Returns false when either size was not measured.
    bool printRatio(const std::string& benchmark, const char* label, const std::string& smallArg,
                    const std::string& largeArg, double target) const {
        const auto small = m_medians.find(benchmark + "/" + smallArg);
        const auto large = m_medians.find(benchmark + "/" + largeArg);
        if (small == m_medians.end() || large == m_medians.end() || small->second <= 0) {
            std::printf("%-28s not measured (run its %s and %s sizes)\n", label, smallArg.c_str(), largeArg.c_str());
            return false;
        }
        const double ratio = large->second / small->second;
        std::printf("%-28s %s / %s = %.2f  (%.0f ns / %.0f ns)", label, largeArg.c_str(), smallArg.c_str(), ratio,
                    large->second, small->second);
        if (target > 0)
            std::printf("  target <= %g: %s", target, ratio <= target ? "met" : "MISSED");
        std::printf("\n");
        return true;
    }

private:
    std::map<std::string, double> m_medians;
};

// Initializes Google Benchmark with the sizes' repetitions interleaved in random order, so a
// burst of load from other processes spreads over every size; a flag given on the command
// line comes later and wins. Returns false on unknown arguments.
inline bool initializeInterleaved(int argc, char** argv) {
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

} // namespace talevar::bench
