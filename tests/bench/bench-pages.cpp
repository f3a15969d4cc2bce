// Page benchmark: from a click on a home-page button to the page drawn, for
// each page's first visit (its panel set up by the click) and a later one.
// The program starts as main() does, with panels set up only on demand.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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
// most five seconds); returns the milliseconds from `start`.
double wait_for_paint(gint64 start)
{
    int seen = g_paints;
    gtk_widget_queue_draw(window);
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (g_paints == seen && g_get_monotonic_time() < end)
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(200);
    return double(g_get_monotonic_time() - start) / 1000.0;
}

GtkWidget* widget(const std::string& id)
{
    GObject* object = gtk_builder_get_object(builder, id.c_str());
    return object && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

// A visit of the page behind a home button; a negative time when the button
// opened nothing.
double visit(GtkWidget* button)
{
    show_mainpage();
    wait_for_paint(g_get_monotonic_time());
    gint64 start = g_get_monotonic_time();
    gtk_button_clicked(GTK_BUTTON(button));
    if (gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook1)) != 1)
        return -1;
    return wait_for_paint(start);
}

}  // namespace

int main(int argc, char** argv)
{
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
    for (const tcc::PageInfo& info : tcc::page_table()) {
        if (info.kind == tcc::PageKind::Network || info.kind == tcc::PageKind::Printer)
            continue;
        GtkWidget* button = widget(std::string(info.home_button));
        if (!button || !gtk_widget_get_visible(button))
            continue;
        double first = visit(button);
        if (first < 0) {
            printf("pages: %-24s opens nothing\n", std::string(info.entry).c_str());
            continue;
        }
        std::vector<double> later;
        for (int i = 0; i < 5; i++)
            later.push_back(visit(button));
        std::sort(later.begin(), later.end());
        printf("pages: %-24s first visit %6.1f ms, later visits %5.1f ms (median of 5)\n",
               std::string(info.entry).c_str(), first, later[2]);
        worst_first = std::max(worst_first, first);
        worst_later = std::max(worst_later, later[2]);
    }
    printf("pages: slowest first visit %.1f ms (goal <= 100), slowest later visit %.1f ms "
           "(goal <= 30)\n", worst_first, worst_later);
    return 0;
}
