// Filling the desktop background grid from a user list of N wallpapers
// whose thumbnails are in the thumbnail cache, against decoding those
// cached thumbnails alone; and the growth from 300 to 3000 wallpapers.  The
// lock-screen grid likewise, with the screen locker's schema file at its
// place in a private mount namespace.  Every fill of the desktop grid is
// watched from outside for the longest time the window did not answer.
// With --stalls only the desktop grid's fills are run (for `./dev bench
// stalls`): 300 and 3000 wallpapers three times each, against decoding the
// 300 thumbnails alone.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#define MATE_DESKTOP_USE_UNSTABLE_API
#include <libmate-desktop/mate-desktop-thumbnail.h>

#include "page-fixture.h"
#include "panels/appearance/appearance-desktop.h"
#include "panels/appearance/appearance-lockscreen.h"
#include "panels/appearance/appearance.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "stall-probe.h"
#include "support/wait.h"
#include "tests/bench/bench-report.h"
#include "tests/bench/median-reporter.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int kSmall = 300;
// Quick mode checks the fills at a size that makes the pictures fast.
const int kLarge = tcc::bench::quick() ? 600 : 3000;
tcc::bench::Report g_report("wallpaper-grid");

std::vector<std::string> g_pictures;
std::map<std::string, double> g_best;  // benchmark -> fastest iteration, seconds
std::map<int, double> g_stall_ms;       // wallpapers -> longest stall, milliseconds

// Keeps the minimum, as the fastest run is the one least disturbed by other work. The find is
// needed because operator[] would create a 0 that no time could beat.
void keep_best(const std::string& name, double seconds)
{
    auto it = g_best.find(name);
    if (it == g_best.end() || seconds < it->second)
        g_best[name] = seconds;
}

std::string user_list()
{
    g_autofree char* path = g_build_filename(g_get_user_config_dir(), "mate", "backgrounds.xml", nullptr);
    return path;
}

// The count may not exceed the number of pictures main has made, kLarge, as g_pictures is indexed
// without a check.
void write_user_list(int count)
{
    std::string body;
    for (int i = 0; i < count; i++)
        body += tcc::test::list_entry(g_pictures[i]);
    tcc::test::write_file(user_list(), tcc::test::list_document(body));
}

bool grid_laid_out()
{
    int rows = gtk_tree_model_iter_n_children(data->wp_model, nullptr);
    if (rows == 0)
        return false;
    g_autoptr(GtkTreePath) last = gtk_tree_path_new_from_indices(rows - 1, -1);
    GdkRectangle rect = {0, 0, 0, 0};
    return gtk_icon_view_get_cell_rect(data->wp_view, last, nullptr, &rect) && rect.width > 0;
}

// One fill: the panel is set up on the shown page, its table loaded from
// the user list and every row added, until the grid has laid out its last
// item.  Returns seconds.
double fill_grid(int count)
{
    write_user_list(count);
    tcc::bench::StallProbe probe(gdk_x11_window_get_xid(gtk_widget_get_window(window)));
    auto start = clock_type::now();
    add_appearance_app(builder);
    wp_load_stuffs(data);
    tcc::test::poll_until(grid_laid_out, 600);
    double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    g_stall_ms[count] = std::max(g_stall_ms[count], probe.stop());
    int rows = gtk_tree_model_iter_n_children(data->wp_model, nullptr);
    g_report.check(rows == count, "the grid has " + std::to_string(rows) + " rows, wanted " +
                                      std::to_string(count));
    destory_appearance_app();
    tcc::test::iterate();
    return seconds;
}

std::string lock_list()
{
    g_autofree char* path =
        g_build_filename(g_get_user_config_dir(), "mate", "lockscreenbackgrounds.xml", nullptr);
    return path;
}

bool lock_grid_laid_out()
{
    int rows = gtk_tree_model_iter_n_children(data->lswp_model, nullptr);
    if (rows == 0)
        return false;
    g_autoptr(GtkTreePath) last = gtk_tree_path_new_from_indices(rows - 1, -1);
    GdkRectangle rect = {0, 0, 0, 0};
    return gtk_icon_view_get_cell_rect(data->lswp_view, last, nullptr, &rect) && rect.width > 0;
}

// The same for the lock-screen grid, shown on its tab.
double fill_lock_grid(int count)
{
    std::string body;
    for (int i = 0; i < count; i++)
        body += tcc::test::list_entry(g_pictures[i]);
    tcc::test::write_file(lock_list(), tcc::test::list_document(body));
    auto start = clock_type::now();
    add_appearance_app(builder);
    auto* notebook = GTK_NOTEBOOK(gtk_builder_get_object(builder, "appearance_notebook"));
    GtkWidget* page = tcc::builder_widget(builder, "lockscreen_page");
    if (data->lswp_view && notebook && page)
        gtk_notebook_set_current_page(notebook, gtk_notebook_page_num(notebook, page));
    lswp_load_stuffs(data);
    if (data->lswp_view)
        tcc::test::poll_until(lock_grid_laid_out, 600);
    double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    int rows = data->lswp_model ? gtk_tree_model_iter_n_children(data->lswp_model, nullptr) : 0;
    g_report.check(rows == count, "the lock-screen grid has " + std::to_string(rows) +
                                      " rows, wanted " + std::to_string(count));
    destory_appearance_app();
    if (notebook)
        gtk_notebook_set_current_page(notebook, 0);
    tcc::test::iterate();
    return seconds;
}

bool g_lock_screen = false;

// Works out where the thumbnails belong from the picture URIs, in the order of g_pictures, without
// looking whether the files exist; main does that after the first fill.
std::vector<std::string> cached_thumbnails(int count)
{
    std::vector<std::string> paths;
    for (int i = 0; i < count; i++) {
        g_autofree char* uri = g_filename_to_uri(g_pictures[i].c_str(), nullptr, nullptr);
        g_autofree char* path =
            mate_desktop_thumbnail_path_for_uri(uri, MATE_DESKTOP_THUMBNAIL_SIZE_NORMAL);
        paths.emplace_back(path);
    }
    return paths;
}

// The time comes from fill_grid, so writing the list and taking the panel down stay out of the
// figure.
void BM_FillGrid(benchmark::State& state)
{
    int count = int(state.range(0));
    for (auto _ : state) {
        double seconds = fill_grid(count);
        state.SetIterationTime(seconds);
        keep_best("grid/" + std::to_string(count), seconds);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FillLockScreenGrid(benchmark::State& state)
{
    if (!g_lock_screen) {
        state.SkipWithError("no private mount namespace for the screen locker's schema");
        return;
    }
    int count = int(state.range(0));
    for (auto _ : state) {
        double seconds = fill_lock_grid(count);
        state.SetIterationTime(seconds);
        keep_best("lockgrid/" + std::to_string(count), seconds);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Decodes the cached thumbnails of the first `count` pictures; seconds, or
// a negative number when some are missing.
double decode_thumbnails(const std::vector<std::string>& paths)
{
    auto start = clock_type::now();
    std::size_t decoded = 0;
    for (const auto& path : paths) {
        g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
        decoded += pixbuf != nullptr;
        benchmark::DoNotOptimize(pixbuf);
    }
    double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    return decoded == paths.size() ? seconds : -1;
}

void BM_DecodeThumbnails(benchmark::State& state)
{
    int count = int(state.range(0));
    auto paths = cached_thumbnails(count);
    for (auto _ : state) {
        double seconds = decode_thumbnails(paths);
        if (seconds < 0) {
            state.SkipWithError("thumbnails missing from the cache");
            break;
        }
        state.SetIterationTime(seconds);
        keep_best("decode/" + std::to_string(count), seconds);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

using tcc::bench::once_when_quick;
BENCHMARK(BM_DecodeThumbnails)->Arg(kSmall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(once_when_quick);
BENCHMARK(BM_FillGrid)->Arg(kSmall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(once_when_quick);
BENCHMARK(BM_FillGrid)->Arg(kLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)->Apply(once_when_quick);
BENCHMARK(BM_FillLockScreenGrid)->Arg(kSmall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(once_when_quick);
BENCHMARK(BM_FillLockScreenGrid)->Arg(kLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)->Apply(once_when_quick);

}  // namespace

int main(int argc, char** argv)
{
    XInitThreads();
    bool stalls_only = tcc::bench::take_stalls_switch(argc, argv);
    // Before any thread starts: a mount namespace of our own with the
    // screen locker's schema file at its place.
    std::string message;
    const char* schema = g_getenv("TARVO_SCREENSAVER_SCHEMA_FILE");
    g_lock_screen = schema && tcc::test::mount_system_list(message) &&
                    tcc::test::mount_screensaver_schema(schema, message);
    if (!g_lock_screen)
        g_printerr("lock-screen grid left out: %s\n", message.c_str());
    g_setenv("LANG", "C.UTF-8", TRUE);
    gtk_init(&argc, &argv);
    // Without the namespace the lock-screen grid is left out, not an error.
    std::vector<char*> args(argv, argv + argc);
    char skip_lock_screen[] = "--benchmark_filter=-BM_FillLockScreenGrid";
    if (!g_lock_screen)
        args.push_back(skip_lock_screen);
    int n_args = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n_args, args.data());

    std::string dir = tcc::test::picture_dir() + "/bench";
    g_pictures = tcc::test::make_numbered_pictures(dir, kLarge, 320, 180);

    init_mainwindow();
    window = tcc::builder_widget(builder, "window1");
    if (!window) {
        g_report.error("no main window");
        return g_report.status();
    }
    gtk_widget_show_all(window);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(gtk_builder_get_object(builder, "notebook1")), 1);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(gtk_builder_get_object(builder, "notebook2")), 2);
    tcc::test::iterate();

    // Once through, so that every thumbnail is in the session's cache.
    fill_grid(kLarge);
    for (const auto& path : cached_thumbnails(kLarge))
        if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
            g_report.error("thumbnail " + path + " was not cached");
            return g_report.status();
        }

    if (stalls_only) {
        auto paths = cached_thumbnails(kSmall);
        for (int i = 0; i < tcc::bench::rounds(3); i++) {
            double seconds = decode_thumbnails(paths);
            g_report.check(seconds >= 0, "every thumbnail decodes");
            if (seconds >= 0)
                keep_best("decode/" + std::to_string(kSmall), seconds);
            for (int count : {kSmall, kLarge})
                keep_best("grid/" + std::to_string(count), fill_grid(count));
        }
    } else {
        tcc::bench::MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.report_errors(g_report);
        benchmark::Shutdown();
    }
    for (int count : {kSmall, kLarge})
        if (g_best.count("grid/" + std::to_string(count)))
            std::printf("wallpaper grid, %d wallpapers: filled in %.0f ms, longest stall %.0f ms\n",
                        count, 1000 * g_best["grid/" + std::to_string(count)], g_stall_ms[count]);

    auto ratio = [](const std::string& a, const std::string& b) {
        return g_best.count(a) && g_best.count(b) ? g_best[a] / g_best[b]
                                                  : std::numeric_limits<double>::quiet_NaN();
    };
    std::printf("ratio grid/decode: %.2f\n",
                ratio("grid/" + std::to_string(kSmall), "decode/" + std::to_string(kSmall)));
    std::printf("growth %d/%d: %.1f (linear: %d)\n", kLarge, kSmall,
                ratio("grid/" + std::to_string(kLarge), "grid/" + std::to_string(kSmall)),
                kLarge / kSmall);
    if (g_lock_screen && !stalls_only) {
        std::printf("ratio lock-screen grid/decode: %.2f\n",
                    ratio("lockgrid/" + std::to_string(kSmall), "decode/" + std::to_string(kSmall)));
        std::printf("lock-screen growth %d/%d: %.1f (linear: %d)\n", kLarge, kSmall,
                    ratio("lockgrid/" + std::to_string(kLarge), "lockgrid/" + std::to_string(kSmall)),
                    kLarge / kSmall);
    }

    gtk_widget_destroy(window);
    if (g_lock_screen)
        tcc::test::unmount_screensaver_schema();
    g_autofree char* quoted = g_shell_quote(tcc::test::picture_dir().c_str());
    g_autofree char* command = g_strdup_printf("rm -rf %s", quoted);
    if (system(command) != 0)
        g_report.error("could not remove the pictures");
    return g_report.status();
}
