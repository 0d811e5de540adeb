// The coverage report's cost: `talevar-cli randomtest` of 10 000 runs of the shipped campaign
// with --report and --report-json against the same runs without, as a ratio measured in this one
// run (target at most 1.3). Each side runs the built talevar-cli; what is timed is the CPU time
// of that process (user and system, from the children's resource usage), so the start-up of
// the process counts on both sides and other load on the machine counts on neither.
#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace talevar {
namespace {

QTemporaryDir* g_out = nullptr;

double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the random test once; with `report`, writing both reports. Returns the CPU seconds it
// took, or a negative number when it did not finish as expected.
double runRandomTest(bool report) {
    QStringList args{QStringLiteral("randomtest"), QStringLiteral(TALEVAR_SOURCE_DIR "/assets/campaigns/sunken_vault"),
                     QStringLiteral("--runs"), QStringLiteral("10000"), QStringLiteral("--seed"), QStringLiteral("1")};
    if (report)
        args << QStringLiteral("--report") << g_out->filePath(QStringLiteral("report.html"))
             << QStringLiteral("--report-json") << g_out->filePath(QStringLiteral("report.json"));
    QProcess process;
    process.setProcessEnvironment([] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TALEVAR_DOCUMENTS_DIR"), g_out->filePath(QStringLiteral("documents")));
        return env;
    }());
    process.setStandardOutputFile(QProcess::nullDevice());
    const double before = childrenCpuSeconds();
    process.start(QStringLiteral(TALEVAR_CLI_PATH), args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return childrenCpuSeconds() - before;
}

void BM_RandomTest(benchmark::State& state) {
    const bool report = state.range(0) != 0;
    for (auto _ : state) {
        const double seconds = runRandomTest(report);
        if (seconds < 0) {
            state.SkipWithError("talevar-cli randomtest did not finish");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_RandomTest)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace talevar

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir out;
    QDir().mkpath(out.filePath(QStringLiteral("documents")));
    talevar::g_out = &out;
    talevar::bench::MedianReporter reporter;
    if (const int status = talevar::bench::runBenchmarks(argc, argv, reporter, true))
        return status;
    // The manual time is the child's CPU time; the benchmark process itself only waits.
    const auto with = reporter.realMs("BM_RandomTest/1");
    const auto without = reporter.realMs("BM_RandomTest/0");
    if (!with || !without) {
        std::printf("randomtest with the report    not measured (run BM_RandomTest/0 and BM_RandomTest/1)\n");
        return 1;
    }
    const double ratio = *with / *without;
    std::printf("randomtest of 10 000 runs    with the report / without = %.2f  (%.0f ms / %.0f ms)  target <= 1.3: "
                "%s\n",
                ratio, *with, *without, ratio <= 1.3 ? "met" : "MISSED");
    return 0;
}
