// Scanning the autostart folders against parsing the same files with
// GKeyFile alone, for 200 and 2,000 entries spread over the user folder and
// three system folders; and, in a session, the autostart page filling its
// list from them, with the longest time the window left a _NET_WM_PING
// unanswered meanwhile.  Prints the ratios and the growth from 200 to 2,000.
// With --stalls only the page fills are run (for `./dev bench stalls`).
#include <benchmark/benchmark.h>
#include <gdk/gdkx.h>
#include <glib/gstdio.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "panels/session-properties/gsm-properties-dialog.h"
#include "panels/session-properties/gsp-app-manager.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "stall-probe.h"
#include "support/wait.h"
#include "tests/bench/bench-report.h"
#include "tests/bench/median-reporter.h"

namespace {

std::string g_root;
std::vector<std::string> g_dirs;
std::vector<std::string> g_files;

// Must run before GLib reads the XDG variables.
const bool g_env_ready = [] {
    g_autofree char* root = g_dir_make_tmp("tarvo-autostart-bench-XXXXXX", nullptr);
    g_root = root;
    std::string config_dirs;
    for (const char* d : {"sys1", "sys2", "sys3"}) {
        if (!config_dirs.empty())
            config_dirs += ":";
        config_dirs += g_root + "/" + d;
    }
    g_setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), TRUE);
    g_setenv("XDG_CONFIG_DIRS", config_dirs.c_str(), TRUE);
    g_dirs = {g_root + "/config/autostart", g_root + "/sys1/autostart",
              g_root + "/sys2/autostart", g_root + "/sys3/autostart"};
    for (const auto& d : g_dirs)
        g_mkdir_with_parents(d.c_str(), 0700);
    return true;
}();

// A desktop file of the usual size, with a few translations.
std::string contents(int i)
{
    char text[1024];
    snprintf(text, sizeof text,
             "[Desktop Entry]\nType=Application\nName=Program %d\nName[de]=Programm %d\n"
             "Name[fr]=Programme %d\nName[zh_CN]=程序 %d\nComment=Starts program %d at login\n"
             "Comment[de]=Startet Programm %d\nExec=/usr/bin/program-%d --session\n"
             "Icon=program-%d\nOnlyShowIn=MATE;GNOME;\nX-MATE-Autostart-enabled=%s\n"
             "NoDisplay=false\n",
             i, i, i, i, i, i, i, i, i % 7 ? "true" : "false");
    return text;
}

// Puts n entries into the folders, one after the other, unless they are
// there already.
void populate(int n)
{
    if (int(g_files.size()) == n)
        return;
    for (const auto& f : g_files)
        g_unlink(f.c_str());
    g_files.clear();
    for (int i = 0; i < n; i++) {
        char name[64];
        snprintf(name, sizeof name, "program-%05d.desktop", i);
        std::string path = g_dirs[size_t(i) % g_dirs.size()] + "/" + name;
        std::string text = contents(i);
        g_file_set_contents(path.c_str(), text.data(), gssize(text.size()), nullptr);
        g_files.push_back(path);
    }
}

void BM_Scan(benchmark::State& state)
{
    populate(int(state.range(0)));
    for (auto _ : state) {
        GspAppManager* manager = gsp_app_manager_get();
        gsp_app_manager_fill(manager);
        state.PauseTiming();
        GSList* apps = gsp_app_manager_get_apps(manager);
        if (int(g_slist_length(apps)) != state.range(0))
            state.SkipWithError("wrong number of entries");
        g_slist_free(apps);
        g_object_unref(manager);
        state.ResumeTiming();
    }
}

void BM_KeyFile(benchmark::State& state)
{
    populate(int(state.range(0)));
    for (auto _ : state) {
        for (const auto& path : g_files) {
            GKeyFile* keyfile = g_key_file_new();
            bool ok = g_key_file_load_from_file(keyfile, path.c_str(), G_KEY_FILE_NONE, nullptr);
            benchmark::DoNotOptimize(ok);
            g_key_file_unref(keyfile);
        }
    }
}

bool g_have_window = false;
std::map<int, double> g_stall_ms;  // entries -> longest stall, milliseconds
std::map<int, double> g_fill_s;    // entries -> fastest page fill, seconds
tcc::bench::Report g_report("autostart");

// Drops what the page's set-up made, so that the next one starts afresh
// (with a new manager, which scans the folders again).
void reset_page()
{
    GsmPropertiesDialog* page = tcc::gsp::properties_page();
    if (page->treeview) {
        gtk_tree_view_set_model(page->treeview, nullptr);
        while (GtkTreeViewColumn* column = gtk_tree_view_get_column(page->treeview, 0))
            gtk_tree_view_remove_column(page->treeview, column);
    }
    if (page->manager) {
        g_signal_handlers_disconnect_by_data(page->manager, page);
        g_clear_object(&page->manager);
    }
    g_clear_object(&page->tree_filter);
    page->list_store = nullptr;
    tcc::test::iterate();
}

// One set-up of the page on the shown window, until the list is drawn.
double fill_page(int count)
{
    populate(count);
    reset_page();
    // Pinged often: the fill is short, a long turn must not fall between pings.
    tcc::bench::StallProbe probe(gdk_x11_window_get_xid(gtk_widget_get_window(window)), 5);
    auto start = g_get_monotonic_time();
    gsm_properties_dialog_new(builder);
    // Filled and drawn: every entry has its row and the list shows them.
    GsmPropertiesDialog* page = tcc::gsp::properties_page();
    bool filled = tcc::test::poll_until([&] {
        return page->tree_filter && gtk_tree_model_iter_n_children(GTK_TREE_MODEL(page->list_store),
                                                                   nullptr) == count;
    }, 30);
    tcc::test::iterate();
    double seconds = double(g_get_monotonic_time() - start) / 1e6;
    double stall = probe.stop();
    g_report.check(filled, "the list holds a row for each of the " + std::to_string(count) +
                               " entries");
    g_report.check(page->tree_filter &&
                       gtk_tree_model_iter_n_children(page->tree_filter, nullptr) == count,
                   "every one of the " + std::to_string(count) + " entries is listed");
    g_stall_ms[count] = std::max(g_stall_ms[count], stall);
    if (!g_fill_s.count(count) || seconds < g_fill_s[count])
        g_fill_s[count] = seconds;
    return seconds;
}

void BM_PageFill(benchmark::State& state)
{
    if (!g_have_window) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(fill_page(int(state.range(0))));
}

bool show_window()
{
    if (!gtk_init_check(nullptr, nullptr))
        return false;
    init_mainwindow();
    window = tcc::builder_widget(builder, "window1");
    if (!window)
        return false;
    gtk_widget_show_all(window);
    show_next_page(nullptr, &data_start);
    tcc::test::iterate();
    return gtk_widget_get_window(window) != nullptr;
}

// The machines are noisy: the medians of five runs are compared.
BENCHMARK(BM_Scan)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true)->Apply(tcc::bench::timed<5, 300>);
BENCHMARK(BM_KeyFile)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true)->Apply(tcc::bench::timed<5, 300>);
BENCHMARK(BM_PageFill)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->Apply(tcc::bench::once_when_quick);

using RatioReporter = tcc::bench::MedianReporter;

void remove_tree(const std::string& dir)
{
    g_autoptr(GDir) d = g_dir_open(dir.c_str(), 0, nullptr);
    while (d) {
        const char* name = g_dir_read_name(d);
        if (!name)
            break;
        std::string path = dir + "/" + name;
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR))
            remove_tree(path);
        else
            g_unlink(path.c_str());
    }
    g_rmdir(dir.c_str());
}

}  // namespace

void print_page_fills()
{
    for (int count : {200, 2000})
        if (g_fill_s.count(count))
            printf("autostart page, %d entries: filled in %.0f ms, longest stall %.0f ms\n", count,
                   1000 * g_fill_s[count], g_stall_ms[count]);
    if (!g_report.check(g_fill_s.count(200) && g_fill_s.count(2000), "both page fills ran"))
        return;
    printf("autostart page growth 2000/200: %.1f (linear: 10)\n", g_fill_s[2000] / g_fill_s[200]);
    g_report.at_most("longest stall filling the page with 2000 entries", g_stall_ms[2000], 50, " ms");
}

int main(int argc, char** argv)
{
    XInitThreads();
    bool stalls_only = tcc::bench::take_stalls_switch(argc, argv);
    g_have_window = g_getenv("DISPLAY") && show_window();
    if (stalls_only) {
        if (!g_have_window) {
            g_report.error("no display");
            return g_report.status();
        }
        for (int count : {200, 2000})
            for (int i = 0; i < tcc::bench::rounds(3); i++)
                fill_page(count);
        print_page_fills();
        reset_page();
        for (const auto& f : g_files)
            g_unlink(f.c_str());
        remove_tree(g_root);
        return g_report.status();
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.report_errors(g_report);
    auto& t = reporter.times;
    auto get = [&](const char* name) {
        auto it = t.find(name);
        return it == t.end() ? 0.0 : it->second;
    };
    double scan_small = get("BM_Scan/200"), scan_large = get("BM_Scan/2000");
    double floor_small = get("BM_KeyFile/200"), floor_large = get("BM_KeyFile/2000");
    if (g_report.check(scan_small > 0 && scan_large > 0 && floor_small > 0 && floor_large > 0,
                       "every scan and parse was timed")) {
        printf("ratio scan/keyfile (2000 entries): %.2f\n", scan_large / floor_large);
        printf("ratio scan/keyfile (200 entries): %.2f\n", scan_small / floor_small);
        printf("growth 2000/200: %.1f (linear: 10; keyfile alone: %.1f)\n",
               scan_large / scan_small, floor_large / floor_small);
    }
    print_page_fills();
    reset_page();
    for (const auto& f : g_files)
        g_unlink(f.c_str());
    remove_tree(g_root);
    return g_report.status();
}
