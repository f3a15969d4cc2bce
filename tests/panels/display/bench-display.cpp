// ./dev bench display, under Xorg with three outputs:
//  - one repaint of the arrangement canvas (the scroll area's whole path:
//    invalidate, paint into the backing surface, copy) against painting the
//    same rectangles and labels on a bare cairo surface;
//  - choosing another output and changing a mode through the lists, and
//    rebuilding the page (rebuild_gui), for the session's three outputs,
//    each against its budget (the benchmark fails when one is missed, and
//    gives an error instead of a time when the lists went wrong);
//  - the drag step (snap search and arrangement tests) for 3 and for 16
//    outputs in a row, which is what grows with the number of outputs.
// Medians of many runs; the ratios are measured in the same run.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "panels/display/display-logic.h"
#include "panels/display/xrandr-capplet.h"
#include "display-test-hooks.h"
#include "panels/display/display-page-private.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "tests/bench/bench-report.h"

namespace {

double median_us(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; i++) {
        gint64 start = g_get_monotonic_time();
        work();
        times.push_back(double(g_get_monotonic_time() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void iterate()
{
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// The same picture as the canvas, without the widget: white background,
// outlined, then per output a filled and outlined rectangle with its label.
void bare_paint(cairo_t* cr, GtkWidget* widget, int width, int height,
                const std::vector<tcc::display::CanvasRect>& rects)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
    cairo_stroke(cr);
    for (const auto& r : rects) {
        PangoLayout* layout = gtk_widget_create_pango_layout(widget, nullptr);
        pango_layout_set_markup(layout, "<b>Unknown</b>\n<small>DUMMY0</small>", -1);
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        cairo_save(cr);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip_preserve(cr);
        cairo_set_source_rgb(cr, 0x1144 / 65535.0, 0x9933 / 65535.0, 0xdd55 / 65535.0);
        cairo_fill(cr);
        cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        PangoFontDescription* font = pango_font_description_from_string("Sans 12");
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        cairo_move_to(cr, r.x, r.y);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        g_object_unref(layout);
    }
}

std::vector<tcc::display::Rect> row_of(int n)
{
    std::vector<tcc::display::Rect> rects;
    for (int i = 0; i < n; i++)
        rects.push_back({i * 1920, 0, 1920, 1080});
    return rects;
}

}  // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    tcc::bench::Report report("display");
    init_mainwindow();
    window = tcc::builder_widget(builder, "window1");
    if (!window || add_display_app(builder) != 1) {
        report.error("the display page could not be set up");
        return report.status();
    }
    gtk_notebook_set_current_page(GTK_NOTEBOOK(tcc::builder_widget(builder, "notebook1")), 1);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(tcc::builder_widget(builder, "notebook2")), 11);
    gtk_widget_show_all(window);
    App* app = tcc::display::page_for_tests();
    gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (gtk_widget_get_allocated_width(app->area) < 100 && g_get_monotonic_time() < deadline) {
        iterate();
        g_usleep(1000);
    }
    iterate();

    GtkWidget* area = app->area;
    int width = gtk_widget_get_allocated_width(area);
    int height = gtk_widget_get_allocated_height(area);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(target);

    double canvas = median_us(tcc::bench::rounds(301), [&] {
        foo_scroll_area_invalidate(FOO_SCROLL_AREA(area));
        gtk_widget_draw(area, cr);
    });

    int total_w = 0, total_h = 0;
    GList* outputs = list_connected_outputs(app, &total_w, &total_h);
    double scale = compute_scale(app);
    std::vector<tcc::display::CanvasRect> rects;
    for (GList* l = outputs; l; l = l->next) {
        auto* o = static_cast<MateRROutputInfo*>(l->data);
        int x = 0, y = 0, w = 0, h = 0;
        mate_rr_output_info_get_geometry(o, &x, &y, &w, &h);
        rects.push_back(tcc::display::output_rect_on_canvas(width, height, scale, total_w,
                                                            total_h, x, y, w, h));
    }
    g_list_free(outputs);
    double bare = median_us(tcc::bench::rounds(301), [&] { bare_paint(cr, area, width, height, rects); });

    // Choosing another output and changing a mode, as the user does it
    // through the lists; each checked, so that a list that went wrong gives
    // an error rather than a time.  What the screen takes is asked afresh
    // each time (as for an arrangement not seen before).
    GtkComboBox* outputs_combo = GTK_COMBO_BOX(tcc::builder_widget(builder, "combobox_display"));
    GtkComboBox* modes_combo = GTK_COMBO_BOX(tcc::builder_widget(builder, "resolution_combo"));
    int n_outputs = get_n_connected(app);
    int turn = 0;
    bool right = report.check(n_outputs == 3, "the session has three outputs");
    double choose = median_us(tcc::bench::rounds(31), [&] {
        int index = ++turn % n_outputs;
        tcc::display::forget_applicable();
        gtk_combo_box_set_active(outputs_combo, index);
        GList* connected = list_connected_outputs(app, nullptr, nullptr);
        auto* wanted = static_cast<MateRROutputInfo*>(g_list_nth_data(connected, guint(index)));
        g_list_free(connected);
        right = right && report.check(app->current_output == wanted &&
                                          gtk_combo_box_get_active(modes_combo) >= 0,
                                      "choosing output " + std::to_string(index) +
                                          " shows its lists");
    });
    double change = median_us(tcc::bench::rounds(31), [&] {
        int row = ++turn % 2;
        tcc::display::forget_applicable();
        gtk_combo_box_set_active(modes_combo, row);
        GtkTreeIter iter;
        int width = 0;
        if (gtk_combo_box_get_active_iter(modes_combo, &iter))
            gtk_tree_model_get(gtk_combo_box_get_model(modes_combo), &iter, 2, &width, -1);
        int x = 0, y = 0, w = 0, h = 0;
        mate_rr_output_info_get_geometry(app->current_output, &x, &y, &w, &h);
        right = right && report.check(width != 0 && w == width,
                                      "the mode of row " + std::to_string(row) + " is taken");
    });
    double rebuild = median_us(tcc::bench::rounds(31), [&] {
        tcc::display::forget_applicable();
        rebuild_gui(app);
    });

    auto drag = [](int n) {
        auto rects = row_of(n);
        int dragged = n / 2;
        return median_us(tcc::bench::rounds(51), [&] {
            tcc::display::drag_position(rects, dragged, {rects[dragged].x + 7, 30},
                                        {rects[dragged].x, 0});
        });
    };
    double drag3 = drag(3), drag16 = drag(16);

    report.note("canvas repaint (3 outputs)", canvas, " us");
    report.note("bare cairo, same picture", bare, " us");
    report.note("canvas / bare", canvas / bare);
    // The lists' budget: one frame.
    constexpr double kListsBudgetMs = 16;
    if (right) {
        report.at_most("choosing another output (3 outputs)", choose / 1000, kListsBudgetMs, " ms");
        report.at_most("changing a mode (3 outputs)", change / 1000, kListsBudgetMs, " ms");
        report.at_most("rebuild_gui (3 outputs)", rebuild / 1000, kListsBudgetMs, " ms");
    }
    report.note("drag step, 3 outputs", drag3, " us");
    report.note("drag step, 16 outputs", drag16, " us");
    // Quadratic growth would be (16/3)^2 = 28, cubic 152.
    report.note("drag step growth 3 -> 16 outputs", drag16 / drag3);

    cairo_destroy(cr);
    cairo_surface_destroy(target);
    tcc::display::reset_page_for_tests();
    gtk_widget_destroy(window);
    return report.status();
}
