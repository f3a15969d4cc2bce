#include "growth-report.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tcc::test {

double median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs.empty() ? 0 : runs[runs.size() / 2];
}

void report_growth(tcc::bench::Report& report, const int (&sizes)[2], int runs,
                   const GrowthLabels& labels, const std::function<void(int)>& prepare,
                   const std::function<double(int)>& ours,
                   const std::function<double(int)>& floor)
{
    double ours_ms[2], floor_ms[2];
    for (int k = 0; k < 2; k++) {
        prepare(sizes[k]);
        std::vector<double> a, b;
        for (int run = 0; run < tcc::bench::rounds(runs); run++) {
            a.push_back(ours(sizes[k]));
            b.push_back(floor(sizes[k]));
            std::string at = " (" + std::to_string(sizes[k]) + " " + labels.items + ")";
            if (!report.check(a.back() >= 0, std::string(labels.ours) + " did its work" + at) ||
                !report.check(b.back() >= 0, std::string(labels.floor) + " did its work" + at))
                return;
        }
        ours_ms[k] = median(a) * 1000;
        floor_ms[k] = median(b) * 1000;
        printf("%3d %s: %s %.2f ms, %s %.2f ms, ratio %.2f\n", sizes[k], labels.items, labels.ours,
               ours_ms[k], labels.floor, floor_ms[k], ours_ms[k] / floor_ms[k]);
    }
    printf("growth %d/%d: %s %.2f, %s %.2f (10 or less is linear)\n", sizes[1], sizes[0],
           labels.ours, ours_ms[1] / ours_ms[0], labels.floor, floor_ms[1] / floor_ms[0]);
}

}  // namespace tcc::test
