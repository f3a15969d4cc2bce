#pragma once

// What every benchmark reports: its results checked (work that went wrong
// is an error, not a time), its figures against their budgets, and an exit
// status that fails `./dev bench` when a result is wrong or a budget missed.
//
// Quick mode (`./dev bench --quick`, TARVO_BENCH_QUICK=1, what CI runs):
// every measurement runs once, results are still checked, budgets are
// printed but not judged (shared machines are too noisy for times).
//
//     tcc::bench::Report report("startup");
//     report.check(rows == 3000, "the grid has 3000 rows");
//     report.ratio("program/empty window", tp / te, 1.8);
//     report.at_most("longest stall", stall_ms, 50, "ms");
//     return report.status();
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tcc::bench {

inline bool quick()
{
    const char* value = std::getenv("TARVO_BENCH_QUICK");
    return value && std::strcmp(value, "1") == 0;
}

// The number of rounds of a measurement: `full`, or 1 in quick mode.
inline int rounds(int full)
{
    return quick() ? 1 : full;
}

class Report {
public:
    explicit Report(std::string name) : name_(std::move(name)) {}

    // The work went wrong: fails the run in every mode.
    void error(const std::string& what)
    {
        std::printf("%s: ERROR: %s\n", name_.c_str(), what.c_str());
        std::fflush(stdout);
        failed_ = true;
    }

    // A result that must hold; an error when it does not.  Returns `ok`.
    bool check(bool ok, const std::string& what)
    {
        if (!ok)
            error("wrong result: " + what);
        return ok;
    }

    // A figure against its upper budget, printed with it:
    // "NAME: WHAT 1.62 (budget <= 1.80) ok".  A missed budget fails the run
    // outside quick mode; a figure that is not a number is an error.
    bool at_most(const std::string& what, double value, double budget, const char* unit = "")
    {
        if (!std::isfinite(value) || value < 0) {
            error(what + ": no result");
            return false;
        }
        bool met = value <= budget;
        const char* verdict = met ? "ok" : quick() ? "missed (not judged in quick mode)" : "MISSED";
        std::printf("%s: %s %.2f%s (budget <= %.2f%s) %s\n", name_.c_str(), what.c_str(), value,
                    unit, budget, unit, verdict);
        std::fflush(stdout);
        if (!met && !quick())
            failed_ = true;
        return met;
    }

    // A ratio of two figures measured in the same run against its budget.
    bool ratio(const std::string& what, double value, double budget)
    {
        return at_most("ratio " + what, value, budget, "");
    }

    // A figure printed for the record, with no budget.
    void note(const std::string& what, double value, const char* unit = "")
    {
        std::printf("%s: %s %.2f%s\n", name_.c_str(), what.c_str(), value, unit);
        std::fflush(stdout);
    }

    bool failed() const { return failed_; }

    // The exit status of the benchmark: 1 when a result was wrong or a
    // budget missed, else 0.
    int status() const
    {
        std::printf("%s: %s\n", name_.c_str(), failed_ ? "FAILED" : "passed");
        std::fflush(stdout);
        return failed_ ? 1 : 0;
    }

private:
    std::string name_;
    bool failed_ = false;
};

}  // namespace tcc::bench
