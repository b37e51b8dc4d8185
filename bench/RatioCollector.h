#pragma once
// Keeps every benchmark's processor time per iteration (seconds), for the
// ratio tables the benchmarks print after their runs: on a shared machine it
// varies far less than the wall clock. With repetitions, the median counts.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations == 0) continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            times[r.run_name.function_name] = r.cpu_accumulated_time / static_cast<double>(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of one benchmark, 0 when it did not run.
    double Time(const std::string& name) const {
        auto it = times.find(name);
        return it == times.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> times;
};

// The whole run of a benchmark program: the benchmarks registered so far,
// reported through a collector, then `table` with the collector.
template <typename Table>
int RunWithRatios(int argc, char** argv, Table&& table) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    table(static_cast<const RatioCollector&>(reporter));
    benchmark::Shutdown();
    return 0;
}
