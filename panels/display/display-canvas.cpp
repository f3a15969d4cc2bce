// The arrangement canvas of the display page: the connected outputs drawn
// to scale on the scroll area, selected by a click and moved by dragging,
// snapping to the edges and corners of the others.
#include <glib/gi18n.h>

#include <string>
#include <vector>

#include "display-canvas.h"
#include "display-logic.h"
#include "display-output-accessible.h"

namespace {

using namespace tcc::display;

constexpr int kMoveCursor = GDK_FLEUR;  // the four-way move cursor (52)
// A marker of this page: set_cursor() tests for it before casting to a GdkCursorType.
constexpr int kDefaultCursor = -2;

// Where a drag started: the pointer (canvas pixels) and the output (screen
// pixels), attached to the output as "grab-info".
struct GrabInfo {
    // Written once at the press and only read while dragging. Each step is measured from the
    // start, so rounding and snapping do not add up from one step to the next.
    int grab_x;
    int grab_y;
    int output_x;
    int output_y;
};

const char* tooltip_text()
{
    return _("Select a monitor to change its properties; drag it to rearrange its placement.");
}

// Keeps the configuration's order and returns borrowed pointers, valid as long as the
// configuration. Without a configuration the list is empty.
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

// The rectangle as the configuration stores it. Drawing uses only its position and takes the size
// from get_geometry().
Rect geometry_of(MateRROutputInfo* output)
{
    Rect r;
    mate_rr_output_info_get_geometry(output, &r.x, &r.y, &r.width, &r.height);
    return r;
}

// The style's dark shade of the selection colour.
void set_outline_colour(GtkWidget* widget, cairo_t* cr)
{
    // Used when the theme does not define the named colour.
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
        // The keyboard works on the current output.
        if (gtk_widget_has_focus(widget) && r.width > 16 && r.height > 16)
            gtk_render_focus(gtk_widget_get_style_context(widget), cr, r.x + 7, r.y + 7,
                             r.width - 14, r.height - 14);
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

// Computes the output's position for one pointer event and writes it straight into the
// configuration; the caller repaints.
void drag_step(App* app, FooScrollArea* area, FooScrollAreaEvent* event,
               MateRROutputInfo* output)
{
    auto* info = static_cast<GrabInfo*>(g_object_get_data(G_OBJECT(output), "grab-info"));
    if (!info)
        return;
    // unsnapped_position() divides by the scale, and a viewport smaller than its margins gives a
    // value of zero or less.
    double scale = compute_scale(app);
    if (scale <= 0)
        return;
    Point unsnapped = unsnapped_position(event->x, event->y, info->grab_x, info->grab_y,
                                         info->output_x, info->output_y, scale);
    std::vector<MateRROutputInfo*> outputs = connected(app);
    std::vector<Rect> rects;
    int dragged = -1;
    // rects and outputs run in parallel, so the index found here names the dragged output in both.
    for (size_t i = 0; i < outputs.size(); i++) {
        rects.push_back(geometry_of(outputs[i]));
        if (outputs[i] == output)
            dragged = int(i);
    }
    if (dragged < 0)
        return;
    // The position at the press is passed as the fallback when no snapped place is acceptable.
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

// Collects the viewport and the totals, then leaves the arithmetic to the function of the same
// name in tcc::display.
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

// The caller frees the list but not its elements, which belong to the configuration. The sizes are
// summed in both directions: two outputs of 1920x1080 give 3840 and 2160, room enough to place
// them side by side or stacked. Either total may be null.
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
    // Prepending and reversing once at the end avoids walking the list for each append.
    if (total_w)
        *total_w = w_sum;
    if (total_h)
        *total_h = h_sum;
    return g_list_reverse(list);
}

// Compares with the other connected outputs, active or not. Outputs that merely share an edge do
// not overlap.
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
    // There is no window until the widget is realized.
    if (!window)
        return;
    if (cursor == kDefaultCursor) {
        // A null cursor makes the window use its parent's.
        gdk_window_set_cursor(window, nullptr);
        return;
    }
    GdkCursor* c = gdk_cursor_new_for_display(gtk_widget_get_display(widget),
                                              static_cast<GdkCursorType>(cursor));
    gdk_window_set_cursor(window, c);
    // The window holds its own reference. The test is needed because creating a cursor can fail.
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
    // Registered while the path still exists. The fill then preserves it for the outline.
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
        // Mirrored outputs show the same picture, so the first one stands for them all.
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
    // Takes back the move cursor once the pointer has left an output for the background.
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
        gtk_widget_grab_focus(GTK_WIDGET(area));
        app->current_output = output;
        if (app->canvas_hooks.output_chosen)
            app->canvas_hooks.output_chosen(app);
        tcc::display::canvas_update(app);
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
        tcc::display::canvas_update(app);
    }
    foo_scroll_area_invalidate(area);
}

namespace {

// What one accessible item says of its output: its size and place, and
// whether it is the primary one or off.
std::string describe(MateRROutputInfo* output)
{
    Rect g = geometry_of(output);
    int w = 0, h = 0;
    get_geometry(output, &w, &h);
    g_autofree char* text = g_strdup_printf(_("%d x %d at (%d, %d)"), w, h, g.x, g.y);
    std::string description = text;
    if (mate_rr_output_info_get_primary(output))
        description += std::string(", ") + _("primary");
    if (!mate_rr_output_info_is_active(output))
        description += std::string(", ") + _("off");
    return description;
}

// The outputs the canvas shows (in mirror mode the first one only).
std::vector<MateRROutputInfo*> shown_outputs(App* app)
{
    std::vector<MateRROutputInfo*> outputs = connected(app);
    if (app->current_configuration && mate_rr_config_get_clone(app->current_configuration) &&
        outputs.size() > 1)
        outputs.resize(1);
    return outputs;
}

// Makes `output` the current output, as a click on it does.
void choose(App* app, MateRROutputInfo* output)
{
    if (!output || output == app->current_output)
        return;
    app->current_output = output;
    if (app->canvas_hooks.output_chosen)
        app->canvas_hooks.output_chosen(app);
    tcc::display::canvas_update(app);
}

// The places of `outputs`, and the index of the current one among them (-1).
int places_of(App* app, const std::vector<MateRROutputInfo*>& outputs, std::vector<Rect>* rects)
{
    int current = -1;
    for (size_t i = 0; i < outputs.size(); i++) {
        rects->push_back(geometry_of(outputs[i]));
        if (outputs[i] == app->current_output)
            current = int(i);
    }
    return current;
}

// Moves the current output one step in direction (dx, dy), snapping as a
// drag does.
void move_current(App* app, int dx, int dy)
{
    std::vector<Rect> rects;
    int moved = places_of(app, connected(app), &rects);
    double scale = compute_scale(app);
    if (moved < 0 || scale <= 0)
        return;
    // A step is what a drag of ten canvas pixels moves.
    constexpr double kStepPixels = 10;
    Point p = keyboard_move(rects, moved, dx, dy, std::max(1, int(kStepPixels / scale)));
    Rect g = rects[moved];
    if (p.x == g.x && p.y == g.y) {
        gtk_widget_error_bell(app->area);
        return;
    }
    mate_rr_output_info_set_geometry(app->current_output, p.x, p.y, g.width, g.height);
    if (app->canvas_hooks.output_moved)
        app->canvas_hooks.output_moved(app);
    tcc::display::canvas_update(app);
}

gboolean on_canvas_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!app->current_configuration || foo_scroll_area_is_grabbed(FOO_SCROLL_AREA(widget)))
        return FALSE;
    GdkModifierType mods = GdkModifierType(
        event->state & gtk_accelerator_get_default_mod_mask());
    int dx = 0, dy = 0;
    switch (event->keyval) {
    case GDK_KEY_Left: case GDK_KEY_KP_Left: dx = -1; break;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: dx = 1; break;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: dy = -1; break;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: dy = 1; break;
    case GDK_KEY_Tab: case GDK_KEY_KP_Tab: case GDK_KEY_ISO_Left_Tab: {
        if (mods & ~GDK_SHIFT_MASK)
            return FALSE;
        // Tab goes through the outputs, then on to the next control.
        std::vector<MateRROutputInfo*> outputs = shown_outputs(app);
        int at = -1;
        for (size_t i = 0; i < outputs.size(); i++)
            if (outputs[i] == app->current_output)
                at = int(i);
        int next = at + ((mods & GDK_SHIFT_MASK) || event->keyval == GDK_KEY_ISO_Left_Tab ? -1 : 1);
        if (at < 0 || next < 0 || next >= int(outputs.size()))
            return FALSE;
        choose(app, outputs[next]);
        return TRUE;
    }
    default:
        return FALSE;
    }
    bool mirrored = mate_rr_config_get_clone(app->current_configuration);
    if (mods == GDK_SHIFT_MASK) {
        if (!mirrored && get_n_connected(app) > 1 && app->current_output)
            move_current(app, dx, dy);
        return TRUE;
    }
    if (mods != 0)
        return FALSE;
    std::vector<MateRROutputInfo*> outputs = shown_outputs(app);
    std::vector<Rect> rects;
    int at = places_of(app, outputs, &rects);
    int next = output_in_direction(rects, at, dx, dy);
    if (next < 0)
        gtk_widget_error_bell(widget);
    else
        choose(app, outputs[next]);
    return TRUE;
}

gboolean on_canvas_focus_changed(GtkWidget* widget, GdkEventFocus* event, gpointer data)
{
    tcc::display::canvas_update(static_cast<App*>(data));
    return FALSE;
}

}  // namespace

namespace tcc::display {

GtkWidget* canvas_new(App* app)
{
    app->area = GTK_WIDGET(foo_scroll_area_new());
    g_object_ref_sink(app->area);
    g_object_set_data(G_OBJECT(app->area), "app", app);
    gtk_widget_set_tooltip_text(app->area, tooltip_text());
    AtkObject* accessible = gtk_widget_get_accessible(app->area);
    atk_object_set_name(accessible, _("Monitor arrangement"));
    atk_object_set_description(
        accessible, _("Arrow keys or Tab choose a monitor; Shift with the arrow keys moves it."));
    atk_object_set_role(accessible, ATK_ROLE_LIST);
    gtk_widget_set_can_focus(app->area, TRUE);
    foo_scroll_area_set_min_size(FOO_SCROLL_AREA(app->area), -1, 200);
    gtk_widget_show(app->area);
    g_signal_connect(app->area, "paint", G_CALLBACK(on_area_paint), app);
    g_signal_connect(app->area, "viewport_changed", G_CALLBACK(on_viewport_changed), app);
    g_signal_connect(app->area, "key-press-event", G_CALLBACK(on_canvas_key_press), app);
    g_signal_connect(app->area, "focus-in-event", G_CALLBACK(on_canvas_focus_changed), app);
    g_signal_connect(app->area, "focus-out-event", G_CALLBACK(on_canvas_focus_changed), app);
    return app->area;
}

void canvas_update(App* app)
{
    if (!app->area)
        return;
    auto* area = FOO_SCROLL_AREA(app->area);
    foo_scroll_area_invalidate(area);
    std::vector<MateRROutputInfo*> outputs = shown_outputs(app);
    GPtrArray* items = foo_scroll_area_get_accessible_children(area);
    bool same = items && items->len == outputs.size();
    for (size_t i = 0; same && i < outputs.size(); i++)
        same = tcc_output_accessible_get_output(
                   TCC_OUTPUT_ACCESSIBLE(g_ptr_array_index(items, i))) == outputs[i];
    if (!same) {
        g_autoptr(GPtrArray) made = g_ptr_array_new_with_free_func(g_object_unref);
        for (size_t i = 0; i < outputs.size(); i++)
            g_ptr_array_add(made, tcc_output_accessible_new(outputs[i], int(i)));
        foo_scroll_area_set_accessible_children(area, made);
        items = made;
    }
    bool mirrored =
        app->current_configuration && mate_rr_config_get_clone(app->current_configuration);
    gboolean focused = gtk_widget_has_focus(app->area);
    AtkObject* current = nullptr;
    for (size_t i = 0; i < outputs.size(); i++) {
        auto* item = TCC_OUTPUT_ACCESSIBLE(g_ptr_array_index(items, i));
        const char* display_name = mate_rr_output_info_get_display_name(outputs[i]);
        const char* name = mate_rr_output_info_get_name(outputs[i]);
        std::string label = mirrored ? _("Mirror Screens")
                                     : output_text(display_name ? display_name : "",
                                                   name ? name : "");
        tcc_output_accessible_set_texts(item, label.c_str(), describe(outputs[i]).c_str());
        bool is_current = outputs[i] == app->current_output || (mirrored && app->current_output);
        if (is_current)
            current = ATK_OBJECT(item);
    }
    // The focus leaves the old item before it reaches the new one.
    for (int pass = 0; pass < 2; pass++)
        for (size_t i = 0; i < outputs.size(); i++) {
            auto* item = TCC_OUTPUT_ACCESSIBLE(g_ptr_array_index(items, i));
            bool is_current = ATK_OBJECT(item) == current;
            if (is_current == (pass == 1))
                tcc_output_accessible_set_current(item, is_current, focused);
        }
    // Told once per new current item while the canvas has the focus.
    gpointer told = g_object_get_data(G_OBJECT(app->area), "tcc-told-current");
    if (!focused)
        current = nullptr;
    if (current && current != told)
        g_signal_emit_by_name(gtk_widget_get_accessible(app->area), "active-descendant-changed",
                              current);
    g_object_set_data(G_OBJECT(app->area), "tcc-told-current", current);
}

}  // namespace tcc::display
