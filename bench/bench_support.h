#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace talevar::bench {

// Prints the usual table (plain columns: the text is read in logs as often as in a terminal)
// and keeps the median of every repeated run, in milliseconds, for the ratios a program prints.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            m_cpu[name] = run.GetAdjustedCPUTime() * toMs;
            m_real[name] = run.GetAdjustedRealTime() * toMs;
        }
    }

    // "BM_Name/arg": the median CPU time (not inflated by other processes on a busy machine)
    // or wall time, in milliseconds; nothing when that run was not measured.
    std::optional<double> cpuMs(const std::string& name) const { return find(m_cpu, name); }
    std::optional<double> realMs(const std::string& name) const { return find(m_real, name); }

private:
    static std::optional<double> find(const std::map<std::string, double>& medians, const std::string& name) {
        const auto it = medians.find(name);
        return it == medians.end() || it->second <= 0 ? std::nullopt : std::optional<double>(it->second);
    }

    std::map<std::string, double> m_cpu;
    std::map<std::string, double> m_real;
};

// Runs the registered benchmarks. With `interleave`, repetitions of all sizes run in random
// order, so a burst of load from other processes spreads over every size instead of skewing
// one of them (a flag given on the command line comes later and wins). Returns main's status.
inline int runBenchmarks(int argc, char** argv, MedianReporter& reporter, bool interleave) {
    std::vector<char*> args(argv, argv + argc);
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (interleave)
        args.insert(args.begin() + 1, interleaving);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    return 0;
}

// Prints measured / baseline of two benchmarks' median CPU times ("BM_Name/arg" each, shown
// as measuredLabel / baselineLabel) and whether it is within target (target <= 0: no target).
// Returns false when either was not measured.
inline bool printRatioOf(const MedianReporter& reporter, const char* label, const std::string& measured,
                         const std::string& measuredLabel, const std::string& baseline,
                         const std::string& baselineLabel, double target) {
    const auto numerator = reporter.cpuMs(measured);
    const auto denominator = reporter.cpuMs(baseline);
    if (!numerator || !denominator) {
        std::printf("%-28s not measured (run %s and %s)\n", label, measured.c_str(), baseline.c_str());
        return false;
    }
    const double ratio = *numerator / *denominator;
    std::printf("%-28s %s / %s = %.2f  (%.0f ns / %.0f ns)", label, measuredLabel.c_str(), baselineLabel.c_str(), ratio,
                *numerator * 1e6, *denominator * 1e6);
    if (target > 0)
        std::printf("  target <= %g: %s", target, ratio <= target ? "met" : "MISSED");
    std::printf("\n");
    return true;
}

// Prints large / small of one benchmark's median CPU times and whether it is within target
// (target <= 0: no target). Returns false when either size was not measured.
inline bool printRatio(const MedianReporter& reporter, const std::string& benchmark, const char* label,
                       const std::string& smallArg, const std::string& largeArg, double target) {
    return printRatioOf(reporter, label, benchmark + "/" + largeArg, largeArg, benchmark + "/" + smallArg, smallArg,
                        target);
}

} // namespace talevar::bench
