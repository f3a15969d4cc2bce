// The arrangement canvas of the display page: the connected outputs drawn
// to scale on the scroll area, selected by a click and moved by dragging,
// snapping to the edges and corners of the others.
#include <glib/gi18n.h>

#include <vector>

#include "display-canvas.h"
#include "display-logic.h"

namespace {

using namespace tcc::display;

constexpr int kMoveCursor = GDK_FLEUR;  // the four-way move cursor (52)
constexpr int kDefaultCursor = -2;

// Where a drag started: the pointer (canvas pixels) and the output (screen
// pixels), attached to the output as "grab-info".
struct GrabInfo {
    int grab_x;
    int grab_y;
    int output_x;
    int output_y;
};

const char* tooltip_text()
{
    return _("Select a monitor to change its properties; drag it to rearrange its placement.");
}

std::vector<MateRROutputInfo*> connected(App* app)
{
    std::vector<MateRROutputInfo*> list;
    if (!app->current_configuration)
        return list;
    MateRROutputInfo** outputs = mate_rr_config_get_outputs(app->current_configuration);
    for (int i = 0; outputs && outputs[i]; i++)
        if (mate_rr_output_info_is_connected(outputs[i]))
            list.push_back(outputs[i]);
    return list;
}

Rect geometry_of(MateRROutputInfo* output)
{
    Rect r;
    mate_rr_output_info_get_geometry(output, &r.x, &r.y, &r.width, &r.height);
    return r;
}

// The style's dark shade of the selection colour.
void set_outline_colour(GtkWidget* widget, cairo_t* cr)
{
    GdkRGBA colour = {0.29, 0.56, 0.85, 1.0};
    GtkStyleContext* context = gtk_widget_get_style_context(widget);
    GdkRGBA found;
    if (context && gtk_style_context_lookup_color(context, "theme_selected_bg_color", &found))
        colour = found;
    cairo_set_source_rgb(cr, colour.red * 0.7, colour.green * 0.7, colour.blue * 0.7);
}

void draw_output(App* app, FooScrollArea* area, cairo_t* cr, MateRROutputInfo* output,
                 const GdkRectangle& viewport, double scale, int total_w, int total_h)
{
    GtkWidget* widget = GTK_WIDGET(area);
    bool mirrored = mate_rr_config_get_clone(app->current_configuration);
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, nullptr);
    if (mirrored) {
        pango_layout_set_text(layout, _("Mirror Screens"), -1);
    } else {
        const char* display_name = mate_rr_output_info_get_display_name(output);
        const char* name = mate_rr_output_info_get_name(output);
        g_autofree char* markup =
            g_markup_printf_escaped("<b>%s</b>\n<small>%s</small>", display_name ? display_name : "",
                                    name ? name : "");
        pango_layout_set_markup(layout, markup, -1);
    }
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);

    cairo_save(cr);
    Rect g = geometry_of(output);
    int w = 0, h = 0;
    get_geometry(output, &w, &h);
    CanvasRect r = output_rect_on_canvas(viewport.width, viewport.height, scale, total_w, total_h,
                                         g.x, g.y, w, h);

    double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    cairo_translate(cr, cx, cy);
    MateRRRotation rotation = mate_rr_output_info_get_rotation(output);
    if (rotation & MATE_RR_REFLECT_X)
        cairo_scale(cr, -1, 1);
    if (rotation & MATE_RR_REFLECT_Y)
        cairo_scale(cr, 1, -1);
    cairo_translate(cr, -cx, -cy);

    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip_preserve(cr);

    bool active = mate_rr_output_info_is_active(output);
    double factor = active ? 1.0 : 0.2;
    cairo_set_source_rgba(cr, factor * 0x1144 / 65535.0, factor * 0x9933 / 65535.0,
                          factor * 0xdd55 / 65535.0, 1.0);
    foo_scroll_area_add_input_from_fill(area, cr, on_output_event, output);
    cairo_fill(cr);

    if (output == app->current_output) {
        cairo_rectangle(cr, r.x + 2, r.y + 2, r.width - 4, r.height - 4);
        cairo_set_line_width(cr, 4);
        cairo_set_source_rgba(cr, 0.33, 0.43, 0.57, 1.0);
        cairo_stroke(cr);
    }

    cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 1.0);
    cairo_stroke(cr);

    PangoFontDescription* font = pango_font_description_from_string("Sans 12");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    double f = label_factor(r.width, ink.width);
    cairo_move_to(cr, r.x + (r.width - f * logical.width) / 2,
                  r.y + (r.height - f * logical.height) / 2);
    cairo_scale(cr, f, f);
    if (active)
        cairo_set_source_rgb(cr, 0, 0, 0);
    else
        cairo_set_source_rgb(cr, 1, 1, 1);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

void drag_step(App* app, FooScrollArea* area, FooScrollAreaEvent* event,
               MateRROutputInfo* output)
{
    auto* info = static_cast<GrabInfo*>(g_object_get_data(G_OBJECT(output), "grab-info"));
    if (!info)
        return;
    double scale = compute_scale(app);
    if (scale <= 0)
        return;
    Point unsnapped = unsnapped_position(event->x, event->y, info->grab_x, info->grab_y,
                                         info->output_x, info->output_y, scale);
    std::vector<MateRROutputInfo*> outputs = connected(app);
    std::vector<Rect> rects;
    int dragged = -1;
    for (size_t i = 0; i < outputs.size(); i++) {
        rects.push_back(geometry_of(outputs[i]));
        if (outputs[i] == output)
            dragged = int(i);
    }
    if (dragged < 0)
        return;
    Point p = drag_position(rects, dragged, unsnapped, {info->output_x, info->output_y});
    Rect g = rects[dragged];
    mate_rr_output_info_set_geometry(output, p.x, p.y, g.width, g.height);
}

}  // namespace

int get_n_connected(App* app)
{
    return int(connected(app).size());
}

void get_geometry(MateRROutputInfo* output, int* w, int* h)
{
    if (mate_rr_output_info_is_active(output)) {
        int x = 0, y = 0;
        mate_rr_output_info_get_geometry(output, &x, &y, w, h);
    } else {
        *w = mate_rr_output_info_get_preferred_width(output);
        *h = mate_rr_output_info_get_preferred_height(output);
    }
    MateRRRotation rotation = mate_rr_output_info_get_rotation(output);
    if ((rotation & MATE_RR_ROTATION_90) || (rotation & MATE_RR_ROTATION_270)) {
        int tmp = *w;
        *w = *h;
        *h = tmp;
    }
}

double compute_scale(App* app)
{
    GdkRectangle viewport;
    foo_scroll_area_get_viewport(FOO_SCROLL_AREA(app->area), &viewport);
    int total_w = 0, total_h = 0;
    GList* outputs = list_connected_outputs(app, &total_w, &total_h);
    int n = int(g_list_length(outputs));
    g_list_free(outputs);
    return tcc::display::compute_scale(viewport.width, viewport.height, n, total_w, total_h);
}

GList* list_connected_outputs(App* app, int* total_w, int* total_h)
{
    int w_sum = 0, h_sum = 0;
    GList* list = nullptr;
    for (MateRROutputInfo* o : connected(app)) {
        int w = 0, h = 0;
        get_geometry(o, &w, &h);
        w_sum += w;
        h_sum += h;
        list = g_list_prepend(list, o);
    }
    if (total_w)
        *total_w = w_sum;
    if (total_h)
        *total_h = h_sum;
    return g_list_reverse(list);
}

gboolean output_overlaps(MateRROutputInfo* output, MateRRConfig* config)
{
    Rect r = geometry_of(output);
    MateRROutputInfo** outputs = mate_rr_config_get_outputs(config);
    for (int i = 0; outputs && outputs[i]; i++) {
        MateRROutputInfo* other = outputs[i];
        if (other == output || !mate_rr_output_info_is_connected(other))
            continue;
        if (rects_overlap(r, geometry_of(other)))
            return TRUE;
    }
    return FALSE;
}

void set_cursor(GtkWidget* widget, int cursor)
{
    GdkWindow* window = FOO_IS_SCROLL_AREA(widget)
                            ? foo_scroll_area_get_input_window(FOO_SCROLL_AREA(widget))
                            : gtk_widget_get_window(widget);
    if (!window)
        return;
    if (cursor == kDefaultCursor) {
        gdk_window_set_cursor(window, nullptr);
        return;
    }
    GdkCursor* c = gdk_cursor_new_for_display(gtk_widget_get_display(widget),
                                              static_cast<GdkCursorType>(cursor));
    gdk_window_set_cursor(window, c);
    if (c)
        g_object_unref(c);
}

gboolean on_area_paint(FooScrollArea* area, cairo_t* cr, GdkRectangle* extent,
                       cairo_region_t* region, gpointer data)
{
    auto* app = static_cast<App*>(data);
    GdkRectangle viewport;
    foo_scroll_area_get_viewport(area, &viewport);

    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, viewport.x, viewport.y, viewport.width, viewport.height);
    foo_scroll_area_add_input_from_fill(area, cr, on_canvas_event, nullptr);
    cairo_fill_preserve(cr);
    set_outline_colour(GTK_WIDGET(area), cr);
    cairo_stroke(cr);

    if (!app->current_configuration)
        return FALSE;
    int total_w = 0, total_h = 0;
    GList* outputs = list_connected_outputs(app, &total_w, &total_h);
    double scale = compute_scale(app);
    bool mirrored = mate_rr_config_get_clone(app->current_configuration);
    for (GList* l = outputs; l; l = l->next) {
        draw_output(app, area, cr, static_cast<MateRROutputInfo*>(l->data), viewport, scale,
                    total_w, total_h);
        if (mirrored)
            break;
    }
    g_list_free(outputs);
    return FALSE;
}

void on_viewport_changed(FooScrollArea* scroll_area, GdkRectangle* new_viewport,
                         GdkRectangle* old_viewport, gpointer data)
{
    foo_scroll_area_set_size(scroll_area, old_viewport->width, old_viewport->height);
    foo_scroll_area_invalidate(scroll_area);
}

void on_canvas_event(FooScrollArea* area, FooScrollAreaEvent* event, gpointer data)
{
    set_cursor(GTK_WIDGET(area), kDefaultCursor);
}

void on_output_event(FooScrollArea* area, FooScrollAreaEvent* event, gpointer data)
{
    auto* output = static_cast<MateRROutputInfo*>(data);
    auto* app = static_cast<App*>(g_object_get_data(G_OBJECT(area), "app"));
    if (!app || !app->current_configuration)
        return;
    bool mirrored = mate_rr_config_get_clone(app->current_configuration);
    int n = get_n_connected(app);
    if (!mirrored && n > 1)
        set_cursor(GTK_WIDGET(area), kMoveCursor);

    if (event->type == FOO_BUTTON_PRESS) {
        if (foo_scroll_area_is_grabbed(area))
            return;
        app->current_output = output;
        if (app->canvas_hooks.output_chosen)
            app->canvas_hooks.output_chosen(app);
        gtk_widget_set_tooltip_text(GTK_WIDGET(area), nullptr);
        if (mirrored) {
            foo_scroll_area_invalidate(area);
            return;
        }
        if (n > 1) {
            foo_scroll_area_begin_grab(area, on_output_event, output);
            auto* info = g_new0(GrabInfo, 1);
            info->grab_x = event->x;
            info->grab_y = event->y;
            Rect g = geometry_of(output);
            info->output_x = g.x;
            info->output_y = g.y;
            g_object_set_data_full(G_OBJECT(output), "grab-info", info, g_free);
        }
        foo_scroll_area_invalidate(area);
        return;
    }

    if (!foo_scroll_area_is_grabbed(area))
        return;
    drag_step(app, area, event, output);
    if (event->type == FOO_BUTTON_RELEASE) {
        foo_scroll_area_end_grab(area);
        gtk_widget_set_tooltip_text(GTK_WIDGET(area), tooltip_text());
        g_object_set_data(G_OBJECT(output), "grab-info", nullptr);
    }
    foo_scroll_area_invalidate(area);
}

namespace tcc::display {

GtkWidget* canvas_new(App* app)
{
    app->area = GTK_WIDGET(foo_scroll_area_new());
    g_object_ref_sink(app->area);
    g_object_set_data(G_OBJECT(app->area), "app", app);
    gtk_widget_set_tooltip_text(app->area, tooltip_text());
    AtkObject* accessible = gtk_widget_get_accessible(app->area);
    if (accessible)
        atk_object_set_name(accessible, _("Monitor arrangement"));
    foo_scroll_area_set_min_size(FOO_SCROLL_AREA(app->area), -1, 200);
    gtk_widget_show(app->area);
    g_signal_connect(app->area, "paint", G_CALLBACK(on_area_paint), app);
    g_signal_connect(app->area, "viewport_changed", G_CALLBACK(on_viewport_changed), app);
    return app->area;
}

void canvas_outputs_changed(App* app)
{
}

}  // namespace tcc::display
