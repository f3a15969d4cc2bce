#pragma once

// Benchmarks whose work grows with the data: the same work at two sizes,
// against its floor, with the growth from the small size to the large one.
#include <functional>
#include <vector>

#include "bench/bench-report.h"

namespace tcc::test {

// The median of a benchmark's runs (0 for none).
double median(std::vector<double> runs);

struct GrowthLabels {
    const char* items;  // "theme folders"
    const char* ours;   // "chooser"
    const char* floor;  // "reading the index files"
};

// For each size: prepare(size), then `runs` runs of ours() and of floor()
// (seconds each, negative when the work went wrong, which `report` takes as
// an error); prints the medians, their ratio and the growth.  In quick mode
// each runs once.
void report_growth(tcc::bench::Report& report, const int (&sizes)[2], int runs,
                   const GrowthLabels& labels, const std::function<void(int)>& prepare,
                   const std::function<double(int)>& ours,
                   const std::function<double(int)>& floor);

}  // namespace tcc::test
