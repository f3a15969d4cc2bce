// Reading the zone table and building the completion store, against reading
// the file's lines alone, for the shipped table (N lines) and for 10 N.
#include <benchmark/benchmark.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "panels/datetime/datetime-page.h"
#include "panels/datetime/zone-table.h"

namespace {

using namespace tcc::datetime;

// Times the loading of a zone table against counting its lines, and the filling of a combo box
// from it, at two table sizes. The number passed to Arg picks the entry in both g_files and
// g_lines, so main writes the two files and counts their lines before it runs the benchmarks.
// Recorder keeps the measured seconds by benchmark name, and main turns them into ratios and
// growth figures at the end.
std::string g_files[2];
std::size_t g_lines[2];

void read_lines(benchmark::State& state)
{
    const std::string& path = g_files[state.range(0)];
    for (auto _ : state) {
        // The file is opened and closed inside the timed loop, because load_table also starts from
        // a path in each iteration.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "re"),
                                                          &std::fclose);
        benchmark::DoNotOptimize(count_table_lines(f.get()));
    }
    state.counters["lines"] = double(g_lines[state.range(0)]);
}

void load_table(benchmark::State& state)
{
    const std::string& path = g_files[state.range(0)];
    for (auto _ : state) {
        // A new store for each iteration keeps rows from piling up; making and freeing the store
        // and the table are part of the measured time.
        GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
        ZoneTable* table = load_zone_table(path.c_str(), store);
        benchmark::DoNotOptimize(table);
        delete table;
        g_object_unref(store);
    }
    state.counters["lines"] = double(g_lines[state.range(0)]);
}

// Filling the page's combo from a loaded table and sizing it, as the first
// draw does (needs a display).
void fill_combo(benchmark::State& state)
{
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    // The table is loaded once, outside the timed loop, so only the work on the widget is
    // measured.
    std::unique_ptr<ZoneTable> table(load_zone_table(g_files[state.range(0)].c_str(), store));
    for (auto _ : state) {
        GtkWidget* combo = gtk_combo_box_text_new();
        // A new widget has a floating reference. Sinking it makes the reference the loop's own,
        // which the unref after gtk_widget_destroy gives back.
        g_object_ref_sink(combo);
        fill_zone_combo(GTK_COMBO_BOX_TEXT(combo), *table);
        int minimum = 0, natural = 0;
        gtk_widget_get_preferred_width(combo, &minimum, &natural);
        benchmark::DoNotOptimize(natural);
        gtk_widget_destroy(combo);
        g_object_unref(combo);
    }
    g_object_unref(store);
    state.counters["lines"] = double(g_lines[state.range(0)]);
}

BENCHMARK(read_lines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(load_table)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every run while printing as usual.
class Recorder : public benchmark::ConsoleReporter {
public:
    Recorder() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The adjusted time is in the run's own unit, so 1500 microseconds divided by the
        // multiplier 1000000 is stored as 0.0015 seconds. Aggregates and failed runs are left out,
        // and a repeated run replaces the earlier value.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds[run.benchmark_name()] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    std::ifstream shipped(ZONE_TABLE_FILE);
    std::stringstream text;
    text << shipped.rdbuf();
    // An empty text covers both a file that cannot be opened and one without content.
    if (text.str().empty()) {
        std::fprintf(stderr, "cannot read %s\n", ZONE_TABLE_FILE);
        return 1;
    }
    g_autofree char* dir = g_dir_make_tmp("zone-bench-XXXXXX", nullptr);
    for (int i = 0; i < 2; i++) {
        g_files[i] = std::string(dir) + (i ? "/zone_utc_10n" : "/zone_utc_n");
        std::ofstream out(g_files[i]);
        for (int copy = 0; copy < (i ? 10 : 1); copy++)
            out << text.str();
        out.close();
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(g_files[i].c_str(), "re"),
                                                          &std::fclose);
        g_lines[i] = count_table_lines(f.get());
    }

    // The benchmark library takes its own options out of argv before GTK reads the rest.
    benchmark::Initialize(&argc, argv);
    // Unlike gtk_init, this returns false when there is no display, so the two table benchmarks
    // still run.
    bool display = gtk_init_check(&argc, &argv);
    if (display)
        benchmark::RegisterBenchmark("fill_combo", fill_combo)
            ->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    // The files are removed only now because the benchmarks open them again by path.
    for (const std::string& f : g_files)
        g_remove(f.c_str());
    g_rmdir(dir);

    auto& s = recorder.seconds;
    // A filter on the command line can leave benchmarks out. Reading a missing name with [] would
    // add a 0 and divide by it.
    if (s.count("read_lines/0") && s.count("load_table/0") && s.count("load_table/1")) {
        std::printf("ratio table+store/lines: %.2f (%zu lines)\n",
                    s["load_table/0"] / s["read_lines/0"], g_lines[0]);
        std::printf("ratio table+store/lines: %.2f (%zu lines)\n",
                    s["load_table/1"] / s["read_lines/1"], g_lines[1]);
        // The linear figure is the ratio of the line counts; a growth close to it means that the
        // cost per line does not rise with the table's size.
        std::printf("growth %zu/%zu: %.2f (linear: %.0f)\n", g_lines[1], g_lines[0],
                    s["load_table/1"] / s["load_table/0"], double(g_lines[1]) / double(g_lines[0]));
    }
    if (s.count("fill_combo/0") && s.count("fill_combo/1"))
        std::printf("combo growth %zu/%zu: %.2f (linear: %.0f)\n", g_lines[1], g_lines[0],
                    s["fill_combo/1"] / s["fill_combo/0"], double(g_lines[1]) / double(g_lines[0]));
    benchmark::Shutdown();
    return 0;
}
