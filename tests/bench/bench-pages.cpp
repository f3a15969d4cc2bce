// Page benchmark: from a click on a home-page button to the page drawn, for
// each page's first visit (its panel set up by the click) and a later one.
// The program starts as main() does, with panels set up only on demand.
// With --memory every page is visited once and nothing is printed: the
// start-up benchmark reads the peak memory of that run.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench-report.h"

#include "shell/page-table.h"
#include "shell/shell-startup.h"
#include "shell/shell-window.h"

namespace {

int g_paints = 0;

void on_after_paint(GdkFrameClock*, gpointer)
{
    g_paints++;
}

// Runs the main loop until the window has painted a frame after now (at
// most five seconds); returns the milliseconds from `start`, or a negative
// number when nothing was painted.
double wait_for_paint(gint64 start)
{
    int seen = g_paints;
    gtk_widget_queue_draw(window);
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (g_paints == seen && g_get_monotonic_time() < end)
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(200);
    if (g_paints == seen)
        return -1;
    return double(g_get_monotonic_time() - start) / 1000.0;
}

GtkWidget* widget(const std::string& id)
{
    GObject* object = gtk_builder_get_object(builder, id.c_str());
    return object && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

// Whether the page holds its controls.  The sound page makes them when the
// sound server has answered, after the click: until then it is drawn empty,
// and a visit lasts until it is drawn with them.
bool filled(const tcc::PageInfo& info)
{
    if (info.entry != "data_sound")
        return true;
    GtkWidget* place = widget("volume_control_viewport");
    return place && GTK_IS_BIN(place) && gtk_bin_get_child(GTK_BIN(place));
}

// A visit of the page behind a home button; a negative time when the button
// opened nothing or the page was not drawn with its controls.
double visit(GtkWidget* button, const tcc::PageInfo& info)
{
    show_mainpage();
    wait_for_paint(g_get_monotonic_time());
    gint64 start = g_get_monotonic_time();
    gtk_button_clicked(GTK_BUTTON(button));
    if (gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook1)) != 1 ||
        gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook2)) != int(info.page))
        return -1;
    GtkWidget* shown = gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook2), int(info.page));
    double ms = wait_for_paint(start);
    while (ms >= 0 && !filled(info) && ms < 5000)
        ms = wait_for_paint(start);
    return shown && gtk_widget_get_mapped(shown) && filled(info) ? ms : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    bool memory_only = argc > 1 && std::strcmp(argv[1], "--memory") == 0;
    if (memory_only)
        argv[--argc] = nullptr;
    tcc::bench::Report report("pages");
    g_setenv("TARVO_PANELS_ON_DEMAND", "1", TRUE);
    int status = 0;
    if (!tcc::shell_setup(&argc, &argv, &status))
        return 1;
    gtk_widget_show_all(window);
    gtk_widget_realize(window);
    GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
    g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), nullptr);
    wait_for_paint(g_get_monotonic_time());

    double worst_first = 0, worst_later = 0;
    std::string worst_first_page, worst_later_page;
    int visited = 0;
    for (const tcc::PageInfo& info : tcc::page_table()) {
        if (info.kind == tcc::PageKind::Network || info.kind == tcc::PageKind::Printer)
            continue;
        GtkWidget* button = widget(std::string(info.home_button));
        if (!button || !gtk_widget_get_visible(button))
            continue;
        std::string name(info.entry);
        double first = visit(button, info);
        if (!report.check(first >= 0, name + " opens and draws its page"))
            continue;
        visited++;
        if (memory_only)
            continue;
        std::vector<double> later;
        for (int i = 0; i < tcc::bench::rounds(5); i++)
            later.push_back(visit(button, info));
        std::sort(later.begin(), later.end());
        if (!report.check(later[0] >= 0, name + " opens and draws its page again"))
            continue;
        double median = later[later.size() / 2];
        printf("pages: %-24s first visit %6.1f ms, later visits %5.1f ms (median of %zu)\n",
               name.c_str(), first, median, later.size());
        if (first > worst_first) {
            worst_first = first;
            worst_first_page = name;
        }
        if (median > worst_later) {
            worst_later = median;
            worst_later_page = name;
        }
    }
    report.check(visited >= 10, "at least ten pages visited");
    if (memory_only)
        return report.failed() ? 1 : 0;
    report.at_most("slowest first visit (" + worst_first_page + ")", worst_first, 60, " ms");
    report.at_most("slowest later visit (" + worst_later_page + ")", worst_later, 30, " ms");
    return report.status();
}
