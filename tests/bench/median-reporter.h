#pragma once

// A console reporter that also keeps the median real time of every
// benchmark run with repetitions, by "function/args" ("BM_Scan/200";
// "BM_Read/" without arguments), so that a benchmark can print ratios
// measured in the same run.  A run without repetitions (quick mode) gives
// its one time.  Runs that stopped with SkipWithError are kept as errors:
// pass them on with report_errors().
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "tests/bench/bench-report.h"

namespace tcc::bench {

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            std::string key = run.run_name.function_name + "/" + run.run_name.args;
            if (run.error_occurred)
                errors.push_back(key + ": " + run.error_message);
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[key] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                times.emplace(key, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Every error as an error of the report.
    void report_errors(Report& report) const
    {
        for (const auto& e : errors)
            report.error(e);
    }

    std::map<std::string, double> times;
    std::vector<std::string> errors;
};

// Put last on a registration with a fixed number of iterations: in quick
// mode the benchmark runs one iteration without repetitions.
//     BENCHMARK(BM_Fill)->Arg(200)->Iterations(3)->Apply(tcc::bench::once_when_quick);
inline void once_when_quick(benchmark::internal::Benchmark* b)
{
    if (quick())
        b->Iterations(1)->Repetitions(1);
}

// In place of MinTime and Repetitions on a registration: `repetitions`
// runs of at least `min_time_ms` each, or one iteration in quick mode.
//     BENCHMARK(BM_Scan)->Arg(200)->Apply(tcc::bench::timed<5, 300>);
template <int repetitions, int min_time_ms>
void timed(benchmark::internal::Benchmark* b)
{
    if (quick())
        b->Iterations(1)->Repetitions(1);
    else
        b->MinTime(min_time_ms / 1000.0)->Repetitions(repetitions);
}

}  // namespace tcc::bench
