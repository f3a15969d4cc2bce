// Reading the zone table and building the completion store, against reading
// the file's lines alone, for the shipped table (N lines) and for 10 N; the
// cities of the desktop's location database: reading them (off the main
// loop in the page), the search per key, and typing a city into the zone
// entry, with the longest main-loop stall while it does.
#include <benchmark/benchmark.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <algorithm>
#include <map>
#include <optional>
#include <memory>
#include <sstream>
#include <string>

#include "panels/datetime/city-table.h"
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

constexpr const char* kLocations = "/usr/share/libmateweather/Locations.xml.gz";
const std::vector<std::string> kChinese = {"zh_CN.UTF-8", "zh_CN", "zh"};
constexpr const char* kTyped = "hangzhou";
constexpr const char* kFound = "Hangzhou (Asia/Shanghai)";

// Reading, parsing and folding every city, as the page's worker does.
void read_cities(benchmark::State& state)
{
    std::optional<ZoneTable> table = read_zone_table_file(ZONE_TABLE_FILE);
    if (!table) {
        state.SkipWithError("cannot read the zone table");
        return;
    }
    auto first = first_zone_ids(*table);
    std::size_t cities = 0;
    for (auto _ : state) {
        std::string xml, problem;
        if (!read_locations_file(kLocations, xml, problem)) {
            state.SkipWithError(("cannot read the cities: " + problem).c_str());
            return;
        }
        std::vector<City> read = parse_locations(xml, kChinese, {}, &problem);
        if (!problem.empty()) {
            state.SkipWithError(("the cities do not parse: " + problem).c_str());
            return;
        }
        benchmark::DoNotOptimize(make_city_choices(read, first));
        cities = read.size();
    }
    if (cities < 3000)
        state.SkipWithError("fewer than 3,000 cities read");
    state.counters["cities"] = double(cities);
}

// The search of one key over the table and every city.
void search_key(benchmark::State& state)
{
    std::optional<ZoneTable> table = read_zone_table_file(ZONE_TABLE_FILE);
    std::string xml, problem;
    if (!table || !read_locations_file(kLocations, xml, problem)) {
        state.SkipWithError("cannot read the zone table or the cities");
        return;
    }
    ZoneFinder finder;
    finder.set_table_choices(make_table_choices(*table));
    finder.set_city_choices(
        make_city_choices(parse_locations(xml, kChinese), first_zone_ids(*table)));
    std::string typed = kTyped;
    for (auto _ : state)
        for (std::size_t n = 1; n <= typed.size(); n++)
            benchmark::DoNotOptimize(finder.find(typed.substr(0, n), 40));
    auto best = finder.find(typed, 40);
    if (best.empty() || best.front()->text != kFound)
        state.SkipWithError("the search does not find the city first");
    state.counters["choices"] = double(finder.size());
    state.counters["per_key_us"] = benchmark::Counter(
        double(typed.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The main loop's longest stretch of work between two polls.
gint64 g_poll_return = 0;
gint64 g_longest_stall = 0;

gint timed_poll(GPollFD* fds, guint n, gint timeout)
{
    if (g_poll_return)
        g_longest_stall = std::max(g_longest_stall, g_get_monotonic_time() - g_poll_return);
    gint r = g_poll(fds, n, timeout);
    g_poll_return = g_get_monotonic_time();
    return r;
}

void run_for(double seconds)
{
    gint64 end = g_get_monotonic_time() + gint64(seconds * G_USEC_PER_SEC);
    while (g_get_monotonic_time() < end)
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(500);
}

// Typing the city key by key into the page's zone entry with the whole
// database read, the completion list popping up after each key; the
// longest main-loop stall of it all.
void type_city(benchmark::State& state)
{
    timedata = TimeData{};
    timedata.cancellable = g_cancellable_new();
    timedata.zone_table = init_timedb();
    locations_file = kLocations;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), entry);
    gtk_widget_show_all(window);
    if (!timedata.zone_table) {
        state.SkipWithError("cannot read the installed zone table");
        return;
    }
    attach_zone_search(GTK_ENTRY(entry));
    gtk_entry_set_text(GTK_ENTRY(entry), "h");
    gint64 give_up = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
    while (!zone_search_has_cities() && g_get_monotonic_time() < give_up)
        run_for(0.05);
    GtkEntryCompletion* completion = gtk_entry_get_completion(GTK_ENTRY(entry));
    GtkTreeModel* model = gtk_entry_completion_get_model(completion);
    g_main_context_set_poll_func(nullptr, timed_poll);
    g_longest_stall = 0;
    std::string typed = kTyped;
    for (auto _ : state) {
        for (std::size_t n = 1; n <= typed.size(); n++) {
            gtk_entry_set_text(GTK_ENTRY(entry), typed.substr(0, n).c_str());
            run_for(0.15);  // the completion pops up 100 ms after a key
        }
        gtk_entry_set_text(GTK_ENTRY(entry), "");
        run_for(0.05);
    }
    g_main_context_set_poll_func(nullptr, g_poll);
    gtk_entry_set_text(GTK_ENTRY(entry), typed.c_str());
    GtkTreeIter first;
    g_autofree char* text = nullptr;
    if (gtk_tree_model_get_iter_first(model, &first))
        gtk_tree_model_get(model, &first, 0, &text, -1);
    if (g_strcmp0(text, kFound) != 0)
        state.SkipWithError("the zone entry does not offer the city first");
    state.counters["longest_stall_ms"] = double(g_longest_stall) / 1000.0;
    gtk_widget_destroy(window);
    time_data_destory();
}

BENCHMARK(read_cities)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(search_key)->Unit(benchmark::kMicrosecond);

BENCHMARK(read_lines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(load_table)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of every run while printing as usual.
class Recorder : public benchmark::ConsoleReporter {
public:
    Recorder() : ConsoleReporter(OO_Tabular) {}
    std::map<std::string, double> seconds;
    double longest_stall_ms = -1;
    double choices = 0;
    int errors = 0;  // runs whose work went wrong
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                errors++;
                continue;
            }
            if (auto c = run.counters.find("longest_stall_ms"); c != run.counters.end())
                longest_stall_ms = c->second;
            if (auto c = run.counters.find("choices"); c != run.counters.end())
                choices = c->second;
        }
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

    benchmark::Initialize(&argc, argv);
    bool display = gtk_init_check(&argc, &argv);
    if (display)
    {
        benchmark::RegisterBenchmark("fill_combo", fill_combo)
            ->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("type_city", type_city)
            ->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    for (const std::string& f : g_files)
        g_remove(f.c_str());
    g_rmdir(dir);

    auto& s = recorder.seconds;
    if (s.count("read_lines/0") && s.count("load_table/0") && s.count("load_table/1")) {
        std::printf("ratio table+store/lines: %.2f (%zu lines)\n",
                    s["load_table/0"] / s["read_lines/0"], g_lines[0]);
        std::printf("ratio table+store/lines: %.2f (%zu lines)\n",
                    s["load_table/1"] / s["read_lines/1"], g_lines[1]);
        std::printf("growth %zu/%zu: %.2f (linear: %.0f)\n", g_lines[1], g_lines[0],
                    s["load_table/1"] / s["load_table/0"], double(g_lines[1]) / double(g_lines[0]));
    }
    if (recorder.longest_stall_ms >= 0)
        std::printf("typing a city with %.0f choices: longest stall %.1f ms (at most 16)\n",
                    recorder.choices, recorder.longest_stall_ms);
    if (s.count("fill_combo/0") && s.count("fill_combo/1"))
        std::printf("combo growth %zu/%zu: %.2f (linear: %.0f)\n", g_lines[1], g_lines[0],
                    s["fill_combo/1"] / s["fill_combo/0"], double(g_lines[1]) / double(g_lines[0]));
    benchmark::Shutdown();
    // Work that went wrong is an error, not a time.
    return recorder.errors ? 1 : 0;
}
