#include "scrollarea.h"

#include "scrollarea-accessible.h"

#include <initializer_list>

namespace {

enum InputKind { kInputFill = 0, kInputStroke = 1 };

// One registered path; the list of a region is newest first.
struct InputPath {
    // Selects the hit test in path_contains: the interior of the path, or its outline at
    // line_width.
    InputKind kind;
    cairo_fill_rule_t fill_rule;
    double line_width;
    cairo_path_t* path;  // canvas coordinates
    FooScrollAreaEventFunc func;
    // Borrowed: it is handed back to func and not released with the path, so it must stay valid
    // until the part of the picture is repainted.
    gpointer data;
    InputPath* next;
};

// The inputs of the part of the picture that one paint pass covered.
struct InputRegion {
    // Shrinks as later draws repaint parts of it; the paths stay whole, so a hit needs the point
    // to be in both the region and the path.
    cairo_region_t* region;  // canvas coordinates
    InputPath* paths;
};

// Free function of the input_regions array, so removing an element or dropping the array releases
// its paths and its region as well.
void input_region_free(gpointer p)
{
    auto* region = static_cast<InputRegion*>(p);
    InputPath* path = region->paths;
    while (path) {
        // Read before the node is freed, because the link lives inside it.
        InputPath* next = path->next;
        cairo_path_destroy(path->path);
        g_free(path);
        path = next;
    }
    cairo_region_destroy(region->region);
    g_free(region);
}

// N_SIGNALS is not a signal; it gives the length of the array of ids.
enum { SIGNAL_VIEWPORT_CHANGED, SIGNAL_PAINT, SIGNAL_SET_SCROLL_ADJUSTMENTS, N_SIGNALS };
guint signals[N_SIGNALS];

// PROP_0 takes up the value 0, which GObject does not accept as a property id.
enum { PROP_0, PROP_HADJUSTMENT, PROP_VADJUSTMENT, PROP_HSCROLL_POLICY, PROP_VSCROLL_POLICY };

}  // namespace

struct _FooScrollAreaPrivate {
    // Input-only child window that receives the pointer events; null except between realize and
    // unrealize.
    GdkWindow* input_window;
    // Size of the whole canvas, which sets the upper limits of the adjustments; the visible size
    // is in allocation.
    int width;
    int height;
    GtkAdjustment* hadj;
    GtkAdjustment* vadj;
    // Canvas position of the viewport's top left corner: the adjustment values cut to whole
    // numbers. Canvas coordinate = widget coordinate + offset.
    int x_offset;
    int y_offset;
    // Requested minimum size; -1 until one is set, which the size request reports as 0.
    int min_width;
    int min_height;
    // InputRegion elements, owned by the array. Their regions do not overlap, because a draw cuts
    // the repainted part out of the old ones before it adds a new one.
    GPtrArray* input_regions;
    // Non-null only while a draw is running, which lets the draw handler refuse a nested call.
    cairo_region_t* expose_region;
    // The region that receives new inputs; set only around the "paint" emission and owned by
    // input_regions.
    InputRegion* current_input;
    // While true, events go to grab_func wherever the pointer is, and the registered paths are not
    // consulted.
    gboolean grabbed;
    FooScrollAreaEventFunc grab_func;
    gpointer grab_data;
    // The picture of the viewport, with pixel (0, 0) at the viewport's top left corner. Scrolling
    // and resizing replace it with a new surface.
    cairo_surface_t* surface;
    // Canvas area waiting to be repainted. Invalidation adds to it, and a draw takes all of it and
    // leaves an empty region.
    cairo_region_t* update_region;

    // The allocation last stored (empty before the first one), so that the
    // first allocation invalidates the whole picture.
    GtkAllocation allocation;
    GtkScrollablePolicy hscroll_policy;
    GtkScrollablePolicy vscroll_policy;
    GPtrArray* accessible_children;
};

// The scrollable interface needs no init function here, since its four properties are overridden
// in class_init.
G_DEFINE_TYPE_WITH_CODE(FooScrollArea, foo_scroll_area, GTK_TYPE_CONTAINER,
                        G_ADD_PRIVATE(FooScrollArea)
                            G_IMPLEMENT_INTERFACE(GTK_TYPE_SCROLLABLE, nullptr))

namespace {

void emit_viewport_changed(FooScrollArea* area, GdkRectangle* new_viewport,
                           GdkRectangle* old_viewport)
{
    g_signal_emit(area, signals[SIGNAL_VIEWPORT_CHANGED], 0, new_viewport, old_viewport);
}

// Hands one event to a callback; presses and releases are preceded by a
// motion event at the same point.
void emit_input(FooScrollArea* area, FooScrollAreaEventType type, int x, int y,
                FooScrollAreaEventFunc func, gpointer data)
{
    // A grab or a path may have been registered without a callback; its events are then swallowed.
    if (!func)
        return;
    // Lets a callback update its hover state before it handles the button. Both calls go to the
    // same function, even if the motion call starts or ends a grab.
    if (type != FOO_MOTION_NOTIFY) {
        FooScrollAreaEvent motion = {FOO_MOTION_NOTIFY, x, y};
        func(area, &motion, data);
    }
    FooScrollAreaEvent event = {type, x, y};
    func(area, &event, data);
}

// A context for hit tests only; the paths are in canvas coordinates.
cairo_t* hit_test_context()
{
    // Created on first use and kept for the life of the process. One pixel is enough, because
    // cairo's fill and stroke tests ignore surface size and clipping.
    static cairo_t* cr = [] {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A1, 1, 1);
        cairo_t* c = cairo_create(surface);
        // The context holds its own reference, so the surface lives on with it.
        cairo_surface_destroy(surface);
        return c;
    }();
    return cr;
}

// Replays the stored path with the fill rule and line width it was registered with, then asks
// cairo whether the point hits it.
bool path_contains(const InputPath* path, int x, int y)
{
    cairo_t* cr = hit_test_context();
    cairo_new_path(cr);
    cairo_append_path(cr, path->path);
    cairo_set_fill_rule(cr, path->fill_rule);
    cairo_set_line_width(cr, path->line_width);
    bool inside = path->kind == kInputFill ? cairo_in_fill(cr, x, y) : cairo_in_stroke(cr, x, y);
    // The context is shared, so the path is dropped here and not left to mix with the next test.
    cairo_new_path(cr);
    return inside;
}

// x and y in canvas coordinates.
void process_event(FooScrollArea* area, FooScrollAreaEventType type, int x, int y)
{
    FooScrollAreaPrivate* priv = area->priv;
    // A grab comes before the hit test, so a drag keeps receiving events after the pointer has
    // left the shape, even at points with no region.
    if (priv->grabbed) {
        emit_input(area, type, x, y, priv->grab_func, priv->grab_data);
        return;
    }
    for (guint i = 0; i < priv->input_regions->len; i++) {
        auto* region = static_cast<InputRegion*>(g_ptr_array_index(priv->input_regions, i));
        if (!cairo_region_contains_point(region->region, x, y))
            continue;
        // The list is newest first, so where shapes overlap the one registered last, which is
        // normally painted on top, gets the event.
        for (InputPath* path = region->paths; path; path = path->next) {
            if (path_contains(path, x, y)) {
                // The function and data are passed by value and the search ends here, so the lists
                // are not read again after a callback that may have changed them.
                emit_input(area, type, x, y, path->func, path->data);
                return;
            }
        }
        // Regions do not overlap, so no other one can hold this point; a miss here means the event
        // goes to nobody.
        return;
    }
}

void process_window_event(FooScrollArea* area, FooScrollAreaEventType type, double x, double y)
{
    // Fractions are cut before the offset is added: x 12.7 with an x_offset of 100 becomes canvas
    // x 112.
    process_event(area, type, static_cast<int>(x) + area->priv->x_offset,
                  static_cast<int>(y) + area->priv->y_offset);
}

// A motion event at the pointer's position, so that callbacks see the
// pointer over the new picture.
void process_pointer_motion(FooScrollArea* area)
{
    // Null before realize and after unrealize, when there is no window to measure the pointer
    // against.
    GdkWindow* window = area->priv->input_window;
    if (!window)
        return;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return;
    double x = 0, y = 0;
    gdk_window_get_device_position_double(window, pointer, &x, &y, nullptr);
    process_window_event(area, FOO_MOTION_NOTIFY, x, y);
}

cairo_surface_t* make_surface(GtkWidget* widget, int width, int height)
{
    // An allocation can be 0 wide or high; at least one pixel keeps the surface usable.
    width = MAX(width, 1);
    height = MAX(height, 1);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window)
        return gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR_ALPHA, width, height);
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

// A copy of `source` moved by (dx, dy) on a new surface of the given size.
cairo_surface_t* moved_surface(GtkWidget* widget, cairo_surface_t* source, int width, int height,
                               int dx, int dy)
{
    // A separate target is needed because source and destination would overlap on one surface.
    // Parts that the shifted copy does not cover stay transparent until they are painted; a null
    // source gives a blank surface.
    cairo_surface_t* surface = make_surface(widget, width, height);
    if (source) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_surface(cr, source, dx, dy);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return surface;
}

// Keeps the value between 0 and upper - page_size, so that the viewport ends at the canvas edge.
// With upper 500 and page size 200, a value of 400 becomes 300. A canvas smaller than the page
// goes to 0.
void clamp_adjustment(GtkAdjustment* adj)
{
    double upper = gtk_adjustment_get_upper(adj);
    double page = gtk_adjustment_get_page_size(adj);
    double value = gtk_adjustment_get_value(adj);
    if (upper < page) {
        value = 0;
    } else {
        if (value > upper - page)
            value = upper - page;
        if (value < 0)
            value = 0;
    }
    // A changed value emits "value-changed", so this call can run on_adjustment_value_changed
    // before it returns.
    gtk_adjustment_set_value(adj, value);
}

// Sets the range for one axis: a page size of 300 gives steps of 30 and page jumps of 270, which
// leaves a tenth of the old view visible.
void configure_adjustment(GtkAdjustment* adj, int page_size, int upper)
{
    // Holding back the notifications lets listeners see one change with consistent limits, not one
    // for each setter.
    g_object_freeze_notify(G_OBJECT(adj));
    gtk_adjustment_set_page_size(adj, page_size);
    gtk_adjustment_set_step_increment(adj, 0.1 * page_size);
    gtk_adjustment_set_page_increment(adj, 0.9 * page_size);
    gtk_adjustment_set_lower(adj, 0);
    gtk_adjustment_set_upper(adj, upper);
    g_object_thaw_notify(G_OBJECT(adj));
    // Comes after the new limits are in place, since the clamping reads them back from the
    // adjustment.
    clamp_adjustment(adj);
}

// Page sizes come from the stored allocation and upper limits from the canvas size, so both must
// be up to date before this call. It may scroll the area if an old value no longer fits.
void set_adjustment_values(FooScrollArea* area)
{
    FooScrollAreaPrivate* priv = area->priv;
    configure_adjustment(priv->hadj, priv->allocation.width, priv->width);
    configure_adjustment(priv->vadj, priv->allocation.height, priv->height);
}

// Turns a scroll into a shifted picture plus a small repaint: the stored surface is moved, only
// the newly visible part is invalidated, and then listeners and the pointer's callback are told.
void on_adjustment_value_changed(GtkAdjustment* adj, FooScrollArea* area)
{
    FooScrollAreaPrivate* priv = area->priv;
    GtkWidget* widget = GTK_WIDGET(area);
    GdkRectangle old_viewport;
    // Must be read before the offsets change, because it is later subtracted from the new
    // viewport.
    foo_scroll_area_get_viewport(area, &old_viewport);

    int value = static_cast<int>(gtk_adjustment_get_value(adj));
    int dx = 0, dy = 0;
    // One handler serves both axes; the adjustment that sent the signal tells which offset to
    // change.
    if (adj == priv->hadj) {
        dx = value - priv->x_offset;
        priv->x_offset = value;
    } else {
        dy = value - priv->y_offset;
        priv->y_offset = value;
    }
    // Values are cut to whole pixels, so a move from 10.2 to 10.8 changes nothing visible and ends
    // here.
    if (dx == 0 && dy == 0)
        return;

    GdkRectangle new_viewport;
    foo_scroll_area_get_viewport(area, &new_viewport);
    if (gtk_widget_get_realized(widget)) {
        // The picture moves against the scroll: going from x 0 to x 30 shifts it 30 pixels to the
        // left. Input regions need no shift, as they are in canvas coordinates.
        cairo_surface_t* surface = moved_surface(widget, priv->surface, priv->allocation.width,
                                                 priv->allocation.height, -dx, -dy);
        if (priv->surface)
            cairo_surface_destroy(priv->surface);
        priv->surface = surface;
        // The whole widget must be copied to the screen again because all pixels moved, though
        // only the uncovered part goes through "paint".
        gtk_widget_queue_draw(widget);

        // New viewport minus old one: with a width of 200 and a scroll from x 0 to x 30, this is
        // the strip from canvas x 200 to 230.
        cairo_region_t* uncovered = cairo_region_create_rectangle(&new_viewport);
        cairo_region_subtract_rectangle(uncovered, &old_viewport);
        foo_scroll_area_invalidate_region(area, uncovered);
        cairo_region_destroy(uncovered);
    }
    emit_viewport_changed(area, &new_viewport, &old_viewport);
    // The pointer stayed still but the canvas moved beneath it, so hover state has to be worked
    // out again.
    process_pointer_motion(area);
}

// Replaces one of the adjustments; nullptr gives a fresh one.
void set_one_adjustment(FooScrollArea* area, GtkAdjustment** slot, GtkAdjustment* adjustment)
{
    // Setting the current adjustment again must not disturb its reference or its signal
    // connection.
    if (adjustment && *slot == adjustment)
        return;
    if (!adjustment)
        adjustment = gtk_adjustment_new(0, 0, 0, 0, 0, 0);
    if (*slot) {
        // Disconnected before the reference is dropped, because the old adjustment may live on
        // with another owner and would still call into this area.
        g_signal_handlers_disconnect_by_func(*slot, (gpointer)on_adjustment_value_changed, area);
        g_object_unref(*slot);
    }
    *slot = GTK_ADJUSTMENT(g_object_ref_sink(adjustment));
    g_signal_connect(adjustment, "value-changed", G_CALLBACK(on_adjustment_value_changed), area);
}

// Copies the context's current path into the region being painted, together with its stroke and
// fill settings. The context's own path is left as it was, so the caller can still fill or stroke
// it.
void add_input(FooScrollArea* scroll_area, cairo_t* cr, InputKind kind,
               FooScrollAreaEventFunc func, gpointer data)
{
    g_return_if_fail(FOO_IS_SCROLL_AREA (scroll_area));
    g_return_if_fail(cr != NULL);
    // Set only while "paint" is being emitted; at other times the call is refused with a warning.
    g_return_if_fail(scroll_area->priv->current_input);

    cairo_path_t* path = cairo_copy_path(cr);
    // Each element is a header followed by its points, and length counts both: a move has length 2
    // and one point, a curve 4 and three, a closing element 1 and none.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        for (int j = 1; j < path->data[i].header.length; j++) {
            cairo_path_data_t* point = &path->data[i + j];
            // Applies the handler's own transformations. The device offset set by the draw is not
            // part of that matrix, so the result is in canvas coordinates and stays valid after
            // scrolling.
            cairo_user_to_device(cr, &point->point.x, &point->point.y);
        }
    }
    auto* input = g_new0(InputPath, 1);
    input->kind = kind;
    input->fill_rule = cairo_get_fill_rule(cr);
    input->line_width = cairo_get_line_width(cr);
    input->path = path;
    input->func = func;
    input->data = data;
    // Added at the head, which gives the newest-first order that the hit test relies on.
    input->next = scroll_area->priv->current_input->paths;
    scroll_area->priv->current_input->paths = input;
}

// Background of the picture: transparent, so that the parent's background
// shows, then the widget's own style background.
void paint_background(GtkWidget* widget, cairo_t* cr, const GdkRectangle& viewport)
{
    cairo_save(cr);
    // The source operator replaces pixels where the default one would blend; with a transparent
    // colour it erases the old picture inside the clip. The restore brings the default operator
    // back.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // Rendered for the whole viewport even if the clip is small, so that the style's background
    // lines up with the parts that are kept.
    gtk_render_background(gtk_widget_get_style_context(widget), cr, viewport.x, viewport.y,
                          viewport.width, viewport.height);
}

// The region of a draw call, from its clip, in widget coordinates.
cairo_region_t* clip_region(GtkWidget* widget, cairo_t* cr)
{
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_region_t* region = cairo_region_create();
    // Fails when the clip cannot be expressed as rectangles; the whole widget is then taken.
    if (list->status == CAIRO_STATUS_SUCCESS) {
        for (int i = 0; i < list->num_rectangles; i++) {
            const cairo_rectangle_t& r = list->rectangles[i];
            // Rounded outwards to whole pixels: x 10.4 with width 5.2 ends at 15.6 and gives the
            // span from 10 to 16.
            int x1 = static_cast<int>(r.x), y1 = static_cast<int>(r.y);
            int x2 = static_cast<int>(r.x + r.width + 0.999);
            int y2 = static_cast<int>(r.y + r.height + 0.999);
            cairo_rectangle_int_t rect = {x1, y1, x2 - x1, y2 - y1};
            cairo_region_union_rectangle(region, &rect);
        }
    } else {
        cairo_rectangle_int_t rect = {0, 0, gtk_widget_get_allocated_width(widget),
                                      gtk_widget_get_allocated_height(widget)};
        cairo_region_union_rectangle(region, &rect);
    }
    cairo_rectangle_list_destroy(list);
    return region;
}

// Brings the stored surface up to date, then copies it to the widget. Only the pending update
// region is repainted; an expose with nothing pending reuses the stored pixels.
gboolean foo_scroll_area_draw(GtkWidget* widget, cairo_t* widget_cr)
{
    FooScrollArea* scroll_area = FOO_SCROLL_AREA(widget);
    FooScrollAreaPrivate* priv = scroll_area->priv;
    // A draw started from inside a paint handler would disturb the state of the running one, so it
    // is refused.
    g_return_val_if_fail(!scroll_area->priv->expose_region, FALSE);
    if (!priv->surface)
        return FALSE;

    priv->expose_region = clip_region(widget, widget_cr);

    // The part of the viewport that is not repainted keeps its picture and
    // its inputs; inputs of the repainted part are made afresh.
    GdkRectangle viewport;
    foo_scroll_area_get_viewport(scroll_area, &viewport);
    cairo_region_t* kept = cairo_region_create_rectangle(&viewport);
    cairo_region_subtract(kept, priv->update_region);
    // Goes backwards because removing an element moves the later ones down. Removal also frees the
    // region with its paths, once no part of it is left.
    for (guint i = priv->input_regions->len; i-- > 0;) {
        auto* region = static_cast<InputRegion*>(g_ptr_array_index(priv->input_regions, i));
        cairo_region_intersect(region->region, kept);
        if (cairo_region_is_empty(region->region))
            g_ptr_array_remove_index(priv->input_regions, i);
    }
    cairo_region_destroy(kept);

    auto* input = g_new0(InputRegion, 1);
    input->region = cairo_region_copy(priv->update_region);
    g_ptr_array_add(priv->input_regions, input);
    priv->current_input = input;
    // Replaced before "paint" is emitted, so that areas invalidated by a handler are collected for
    // the next draw and not lost.
    cairo_region_destroy(priv->update_region);
    priv->update_region = cairo_region_create();

    // Makes canvas coordinates usable on a surface of viewport size: with an x_offset of 100,
    // canvas x 100 lands on pixel 0.
    cairo_surface_set_device_offset(priv->surface, -priv->x_offset, -priv->y_offset);
    cairo_t* cr = cairo_create(priv->surface);
    for (int i = 0, n = cairo_region_num_rectangles(input->region); i < n; i++) {
        cairo_rectangle_int_t rect;
        cairo_region_get_rectangle(input->region, i, &rect);
        cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
    }
    // Keeps handlers from drawing over the preserved parts. With no rectangles the clip is empty,
    // and the stored picture stays as it is.
    cairo_clip(cr);
    paint_background(widget, cr, viewport);

    cairo_rectangle_int_t extents;
    cairo_region_get_extents(input->region, &extents);
    GdkRectangle extents_rect = extents;
    // The context and region are lent for the duration of the emission; handlers must not keep
    // them. This is also the moment when they may add inputs.
    g_signal_emit(scroll_area, signals[SIGNAL_PAINT], 0, cr, &extents_rect, input->region);
    cairo_destroy(cr);
    // The offset would also apply when the surface is used as a source, here and in moved_surface,
    // and would shift the copy.
    cairo_surface_set_device_offset(priv->surface, 0, 0);
    priv->current_input = nullptr;

    // widget_cr is clipped to the draw's region already.
    cairo_set_source_surface(widget_cr, priv->surface, 0, 0);
    cairo_paint(widget_cr);
    cairo_region_destroy(priv->expose_region);
    priv->expose_region = nullptr;
    return TRUE;
}

void foo_scroll_area_get_preferred_width(GtkWidget* widget, int* minimum, int* natural)
{
    // An unset minimum of -1 becomes 0, because GTK needs a size request that is not negative.
    int width = MAX(FOO_SCROLL_AREA(widget)->priv->min_width, 0);
    *minimum = *natural = width;
}

void foo_scroll_area_get_preferred_height(GtkWidget* widget, int* minimum, int* natural)
{
    int height = MAX(FOO_SCROLL_AREA(widget)->priv->min_height, 0);
    *minimum = *natural = height;
}

void foo_scroll_area_realize(GtkWidget* widget)
{
    FooScrollArea* area = FOO_SCROLL_AREA(widget);
    FooScrollAreaPrivate* priv = area->priv;
    gtk_widget_set_realized(widget, TRUE);
    GdkWindow* parent = gtk_widget_get_parent_window(widget);
    // The widget draws on its parent's window. The extra reference is needed because
    // gtk_widget_set_window takes ownership of the one it is given.
    gtk_widget_set_window(widget, GDK_WINDOW(g_object_ref(parent)));

    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    GdkWindowAttr attributes = {};
    // Receives events without covering what is drawn on the parent window below it.
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.x = allocation.x;
    attributes.y = allocation.y;
    attributes.width = MAX(allocation.width, 1);
    attributes.height = MAX(allocation.height, 1);
    attributes.event_mask = gtk_widget_get_events(widget) | GDK_POINTER_MOTION_MASK |
                            GDK_BUTTON_MOTION_MASK | GDK_BUTTON1_MOTION_MASK |
                            GDK_BUTTON2_MOTION_MASK | GDK_BUTTON3_MOTION_MASK |
                            GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                            GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK;
    priv->input_window = gdk_window_new(parent, &attributes, GDK_WA_X | GDK_WA_Y);
    // Ties the window to this widget, so that GTK delivers its events to the handlers below.
    gtk_widget_register_window(widget, priv->input_window);

    if (priv->surface)
        cairo_surface_destroy(priv->surface);
    priv->surface = make_surface(widget, allocation.width, allocation.height);
}

// Releases what realize created, then chains up so that the base class can drop the parent window.
// Offsets, adjustments and input regions survive.
void foo_scroll_area_unrealize(GtkWidget* widget)
{
    FooScrollAreaPrivate* priv = FOO_SCROLL_AREA(widget)->priv;
    if (priv->input_window) {
        gtk_widget_unregister_window(widget, priv->input_window);
        gdk_window_destroy(priv->input_window);
        priv->input_window = nullptr;
    }
    if (priv->surface) {
        cairo_surface_destroy(priv->surface);
        priv->surface = nullptr;
    }
    GTK_WIDGET_CLASS(foo_scroll_area_parent_class)->unrealize(widget);
}

// The input window is separate from the widget's own window, so GTK does not show it by itself.
void foo_scroll_area_map(GtkWidget* widget)
{
    GTK_WIDGET_CLASS(foo_scroll_area_parent_class)->map(widget);
    GdkWindow* window = FOO_SCROLL_AREA(widget)->priv->input_window;
    if (window)
        gdk_window_show(window);
}

void foo_scroll_area_unmap(GtkWidget* widget)
{
    GdkWindow* window = FOO_SCROLL_AREA(widget)->priv->input_window;
    if (window)
        gdk_window_hide(window);
    GTK_WIDGET_CLASS(foo_scroll_area_parent_class)->unmap(widget);
}

// Stores the new size in an order the later steps depend on: invalidate against the old size,
// store the allocation, resize window and surface, then update the adjustments and tell listeners.
void foo_scroll_area_size_allocate(GtkWidget* widget, GtkAllocation* allocation)
{
    FooScrollArea* area = FOO_SCROLL_AREA(widget);
    FooScrollAreaPrivate* priv = area->priv;

    GdkRectangle old_viewport;
    foo_scroll_area_get_viewport(area, &old_viewport);

    // What the new size uncovers or takes away is painted afresh.
    cairo_rectangle_int_t old_rect = {0, 0, priv->allocation.width, priv->allocation.height};
    // Both rectangles start at 0, so the exclusive-or leaves just the changed strips: growing from
    // 300 to 350 wide gives a strip of 50, an equal size gives nothing, and the first allocation
    // gives the full area.
    cairo_rectangle_int_t new_rect = {0, 0, allocation->width, allocation->height};
    cairo_region_t* changed = cairo_region_create_rectangle(&old_rect);
    cairo_region_xor_rectangle(changed, &new_rect);
    // The strips were built in widget coordinates, while the update region is in canvas
    // coordinates.
    cairo_region_translate(changed, priv->x_offset, priv->y_offset);
    foo_scroll_area_invalidate_region(area, changed);
    cairo_region_destroy(changed);

    gtk_widget_set_allocation(widget, allocation);
    bool resized = allocation->width != priv->allocation.width ||
                   allocation->height != priv->allocation.height;
    priv->allocation = *allocation;
    if (priv->input_window) {
        // Done even when only the position changed, because the input window does not follow the
        // allocation by itself.
        gdk_window_move_resize(priv->input_window, allocation->x, allocation->y,
                               MAX(allocation->width, 1), MAX(allocation->height, 1));
        if (resized) {
            // The top left part of the picture is carried over unshifted; the strips invalidated
            // above are painted by the next draw.
            cairo_surface_t* surface = moved_surface(widget, priv->surface, allocation->width,
                                                     allocation->height, 0, 0);
            if (priv->surface)
                cairo_surface_destroy(priv->surface);
            priv->surface = surface;
        }
    }
    // Needs the stored allocation and the resized surface in place, since clamping a value can
    // scroll at once and copy that surface.
    set_adjustment_values(area);

    GdkRectangle new_viewport;
    foo_scroll_area_get_viewport(area, &new_viewport);
    emit_viewport_changed(area, &new_viewport, &old_viewport);
    process_pointer_motion(area);
}

gboolean foo_scroll_area_button_press(GtkWidget* widget, GdkEventButton* event)
{
    FooScrollArea* area = FOO_SCROLL_AREA(widget);
    // GDK also sends double and triple press events after the plain ones; taking only the plain
    // type gives one press for each click. The window test makes sure that the coordinates are
    // relative to the input window.
    if (event->type == GDK_BUTTON_PRESS && event->window == area->priv->input_window)
        process_window_event(area, FOO_BUTTON_PRESS, event->x, event->y);
    return TRUE;
}

gboolean foo_scroll_area_button_release(GtkWidget* widget, GdkEventButton* event)
{
    FooScrollArea* area = FOO_SCROLL_AREA(widget);
    if (event->window == area->priv->input_window)
        process_window_event(area, FOO_BUTTON_RELEASE, event->x, event->y);
    // Lets the release travel on to other handlers, unlike presses and motions, which stop here.
    return FALSE;
}

gboolean foo_scroll_area_motion(GtkWidget* widget, GdkEventMotion* event)
{
    FooScrollArea* area = FOO_SCROLL_AREA(widget);
    if (event->window == area->priv->input_window)
        process_window_event(area, FOO_MOTION_NOTIFY, event->x, event->y);
    return TRUE;
}

void foo_scroll_area_set_property(GObject* object, guint id, const GValue* value,
                                  GParamSpec* pspec)
{
    FooScrollArea* area = FOO_SCROLL_AREA(object);
    FooScrollAreaPrivate* priv = area->priv;
    switch (id) {
    case PROP_HADJUSTMENT:
        // The other axis passes its current adjustment, which set_one_adjustment recognises and
        // leaves alone. A null value installs a fresh adjustment.
        foo_scroll_area_set_scroll_adjustments(area, GTK_ADJUSTMENT(g_value_get_object(value)),
                                               priv->vadj);
        break;
    case PROP_VADJUSTMENT:
        foo_scroll_area_set_scroll_adjustments(area, priv->hadj,
                                               GTK_ADJUSTMENT(g_value_get_object(value)));
        break;
    case PROP_HSCROLL_POLICY:
        priv->hscroll_policy = static_cast<GtkScrollablePolicy>(g_value_get_enum(value));
        break;
    case PROP_VSCROLL_POLICY:
        priv->vscroll_policy = static_cast<GtkScrollablePolicy>(g_value_get_enum(value));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void foo_scroll_area_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    FooScrollAreaPrivate* priv = FOO_SCROLL_AREA(object)->priv;
    switch (id) {
    case PROP_HADJUSTMENT: g_value_set_object(value, priv->hadj); break;
    case PROP_VADJUSTMENT: g_value_set_object(value, priv->vadj); break;
    case PROP_HSCROLL_POLICY: g_value_set_enum(value, priv->hscroll_policy); break;
    case PROP_VSCROLL_POLICY: g_value_set_enum(value, priv->vscroll_policy); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

void foo_scroll_area_finalize(GObject* object)
{
    FooScrollArea* area = FOO_SCROLL_AREA(object);
    FooScrollAreaPrivate* priv = area->priv;
    for (GtkAdjustment** adj : {&priv->hadj, &priv->vadj}) {
        if (*adj) {
            g_signal_handlers_disconnect_by_func(*adj, (gpointer)on_adjustment_value_changed,
                                                 area);
            g_clear_object(adj);
        }
    }
    g_ptr_array_unref(priv->input_regions);
    g_clear_pointer(&priv->accessible_children, g_ptr_array_unref);
    cairo_region_destroy(priv->update_region);
    if (priv->surface)
        cairo_surface_destroy(priv->surface);
    G_OBJECT_CLASS(foo_scroll_area_parent_class)->finalize(object);
}

}  // namespace

static void foo_scroll_area_class_init(FooScrollAreaClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);

    object_class->finalize = foo_scroll_area_finalize;
    object_class->set_property = foo_scroll_area_set_property;
    object_class->get_property = foo_scroll_area_get_property;

    widget_class->draw = foo_scroll_area_draw;
    widget_class->get_preferred_width = foo_scroll_area_get_preferred_width;
    widget_class->get_preferred_height = foo_scroll_area_get_preferred_height;
    widget_class->realize = foo_scroll_area_realize;
    widget_class->size_allocate = foo_scroll_area_size_allocate;
    widget_class->button_press_event = foo_scroll_area_button_press;
    widget_class->unrealize = foo_scroll_area_unrealize;
    widget_class->motion_notify_event = foo_scroll_area_motion;
    widget_class->button_release_event = foo_scroll_area_button_release;
    widget_class->map = foo_scroll_area_map;
    widget_class->unmap = foo_scroll_area_unmap;

    klass->set_scroll_adjustments = foo_scroll_area_set_scroll_adjustments;
    gtk_widget_class_set_accessible_type(widget_class, FOO_TYPE_SCROLL_AREA_ACCESSIBLE);

    g_object_class_override_property(object_class, PROP_HADJUSTMENT, "hadjustment");
    g_object_class_override_property(object_class, PROP_VADJUSTMENT, "vadjustment");
    g_object_class_override_property(object_class, PROP_HSCROLL_POLICY, "hscroll-policy");
    g_object_class_override_property(object_class, PROP_VSCROLL_POLICY, "vscroll-policy");

    auto flags = static_cast<GSignalFlags>(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION);
    signals[SIGNAL_VIEWPORT_CHANGED] = g_signal_new(
        "viewport_changed", G_OBJECT_CLASS_TYPE(object_class), flags,
        G_STRUCT_OFFSET(FooScrollAreaClass, viewport_changed), nullptr, nullptr, nullptr,
        G_TYPE_NONE, 2, GDK_TYPE_RECTANGLE | G_SIGNAL_TYPE_STATIC_SCOPE,
        GDK_TYPE_RECTANGLE | G_SIGNAL_TYPE_STATIC_SCOPE);
    signals[SIGNAL_PAINT] = g_signal_new(
        "paint", G_OBJECT_CLASS_TYPE(object_class), flags,
        G_STRUCT_OFFSET(FooScrollAreaClass, paint), nullptr, nullptr, nullptr, G_TYPE_NONE, 3,
        G_TYPE_POINTER, GDK_TYPE_RECTANGLE | G_SIGNAL_TYPE_STATIC_SCOPE, G_TYPE_POINTER);
    signals[SIGNAL_SET_SCROLL_ADJUSTMENTS] = g_signal_new(
        "set_scroll_adjustments", G_OBJECT_CLASS_TYPE(object_class), flags,
        G_STRUCT_OFFSET(FooScrollAreaClass, set_scroll_adjustments), nullptr, nullptr, nullptr,
        G_TYPE_NONE, 2, GTK_TYPE_ADJUSTMENT, GTK_TYPE_ADJUSTMENT);
}

static void foo_scroll_area_init(FooScrollArea* area)
{
    GtkWidget* widget = GTK_WIDGET(area);
    gtk_widget_set_has_window(widget, FALSE);
    // GTK would otherwise redraw everything on each new size; size_allocate invalidates the
    // changed strips itself.
    gtk_widget_set_redraw_on_allocate(widget, FALSE);
    // Private data starts zero-filled, so only fields with another starting value are set below.
    area->priv = static_cast<FooScrollAreaPrivate*>(foo_scroll_area_get_instance_private(area));
    FooScrollAreaPrivate* priv = area->priv;
    priv->min_width = -1;
    priv->min_height = -1;
    priv->input_regions = g_ptr_array_new_with_free_func(input_region_free);
    priv->update_region = cairo_region_create();
    // Both adjustments exist from the start, so the sizing code can use them without null checks.
    set_one_adjustment(area, &priv->hadj, nullptr);
    set_one_adjustment(area, &priv->vadj, nullptr);
}

FooScrollArea* foo_scroll_area_new(void)
{
    return FOO_SCROLL_AREA(g_object_new(FOO_TYPE_SCROLL_AREA, nullptr));
}

// Affects only the size the widget asks its parent for; the canvas size is set by
// foo_scroll_area_set_size.
void foo_scroll_area_set_min_size(FooScrollArea* scroll_area, int min_width, int min_height)
{
    g_return_if_fail(FOO_IS_SCROLL_AREA (scroll_area));
    scroll_area->priv->min_width = min_width;
    scroll_area->priv->min_height = min_height;
    gtk_widget_queue_resize(GTK_WIDGET(scroll_area));
}

// Changes the scroll range without invalidating anything. A smaller canvas can scroll the view: at
// offset 400 with a viewport of 200, a new width of 500 moves it to 300.
void foo_scroll_area_set_size(FooScrollArea* scroll_area, int width, int height)
{
    g_return_if_fail(FOO_IS_SCROLL_AREA (scroll_area));
    scroll_area->priv->width = width;
    scroll_area->priv->height = height;
    set_adjustment_values(scroll_area);
}

// Gives the visible part in canvas coordinates; its size is 0 x 0 before the first allocation.
void foo_scroll_area_get_viewport(FooScrollArea* scroll_area, GdkRectangle* viewport)
{
    g_return_if_fail(FOO_IS_SCROLL_AREA (scroll_area));
    if (!viewport)
        return;
    FooScrollAreaPrivate* priv = scroll_area->priv;
    viewport->x = priv->x_offset;
    viewport->y = priv->y_offset;
    viewport->width = priv->allocation.width;
    viewport->height = priv->allocation.height;
}

void foo_scroll_area_add_input_from_fill(FooScrollArea* scroll_area, cairo_t* cr,
                                         FooScrollAreaEventFunc func, gpointer data)
{
    add_input(scroll_area, cr, kInputFill, func, data);
}

void foo_scroll_area_add_input_from_stroke(FooScrollArea* scroll_area, cairo_t* cr,
                                           FooScrollAreaEventFunc func, gpointer data)
{
    add_input(scroll_area, cr, kInputStroke, func, data);
}

// Covers just the visible part of the canvas; parts outside it are invalidated when they scroll
// into view.
void foo_scroll_area_invalidate(FooScrollArea* scroll_area)
{
    g_return_if_fail(FOO_IS_SCROLL_AREA (scroll_area));
    FooScrollAreaPrivate* priv = scroll_area->priv;
    foo_scroll_area_invalidate_rect(scroll_area, priv->x_offset, priv->y_offset,
                                    priv->allocation.width, priv->allocation.height);
}

void foo_scroll_area_invalidate_rect(FooScrollArea* scroll_area, int x, int y, int width,
                                     int height)
{
    g_return_if_fail(FOO_IS_SCROLL_AREA (scroll_area));
    cairo_rectangle_int_t rect = {x, y, width, height};
    cairo_region_t* region = cairo_region_create_rectangle(&rect);
    foo_scroll_area_invalidate_region(scroll_area, region);
    cairo_region_destroy(region);
}

// Takes canvas coordinates, and the caller keeps ownership of the region. The repaint is only
// queued, so several calls before a draw merge into one "paint".
void foo_scroll_area_invalidate_region(FooScrollArea* area, cairo_region_t* region)
{
    g_return_if_fail(FOO_IS_SCROLL_AREA (area));
    g_return_if_fail(region != NULL);
    FooScrollAreaPrivate* priv = area->priv;
    cairo_region_union(priv->update_region, region);
    // Before realize the area is just remembered, and the first draw picks it up.
    if (gtk_widget_get_realized(GTK_WIDGET(area))) {
        cairo_region_t* window_region = cairo_region_copy(region);
        // GTK wants widget coordinates: with an x_offset of 100, canvas x 130 becomes 30. The work
        // is done on a copy so that the caller's region stays unchanged.
        cairo_region_translate(window_region, -priv->x_offset, -priv->y_offset);
        gtk_widget_queue_draw_region(GTK_WIDGET(area), window_region);
        cairo_region_destroy(window_region);
    }
}

// Redirects later events to one callback until foo_scroll_area_end_grab, typically from a press
// callback that starts a drag. It is internal to this widget and does not grab the pointer from
// the display.
void foo_scroll_area_begin_grab(FooScrollArea* scroll_area, FooScrollAreaEventFunc func,
                                gpointer input_data)
{
    g_return_if_fail(FOO_IS_SCROLL_AREA (scroll_area));
    // Grabs do not nest; a second one is refused and the first stays in force.
    g_return_if_fail(!scroll_area->priv->grabbed);
    scroll_area->priv->grabbed = TRUE;
    scroll_area->priv->grab_func = func;
    scroll_area->priv->grab_data = input_data;
}

// Events go back to the hit test from the next one on. Without a grab it changes nothing.
void foo_scroll_area_end_grab(FooScrollArea* scroll_area)
{
    g_return_if_fail(FOO_IS_SCROLL_AREA (scroll_area));
    scroll_area->priv->grabbed = FALSE;
    scroll_area->priv->grab_func = nullptr;
    scroll_area->priv->grab_data = nullptr;
}

gboolean foo_scroll_area_is_grabbed(FooScrollArea* scroll_area)
{
    g_return_val_if_fail(FOO_IS_SCROLL_AREA (scroll_area), FALSE);
    return scroll_area->priv->grabbed;
}

// The window is lent, without a new reference, and is null while the widget is not realized.
GdkWindow* foo_scroll_area_get_input_window(FooScrollArea* scroll_area)
{
    g_return_val_if_fail(FOO_IS_SCROLL_AREA (scroll_area), nullptr);
    return scroll_area->priv->input_window;
}

void foo_scroll_area_set_scroll_adjustments(FooScrollArea* scroll_area,
                                            GtkAdjustment* hadjustment,
                                            GtkAdjustment* vadjustment)
{
    g_return_if_fail(FOO_IS_SCROLL_AREA (scroll_area));
    // Both arguments are checked before either is installed, so a wrong second one leaves the area
    // unchanged. Null is allowed and means a fresh adjustment.
    GtkAdjustment* adjustment = hadjustment;
    if (adjustment)
        g_return_if_fail(GTK_IS_ADJUSTMENT (adjustment));
    adjustment = vadjustment;
    if (adjustment)
        g_return_if_fail(GTK_IS_ADJUSTMENT (adjustment));
    FooScrollAreaPrivate* priv = scroll_area->priv;
    GtkAdjustment* old_h = priv->hadj;
    GtkAdjustment* old_v = priv->vadj;
    set_one_adjustment(scroll_area, &priv->hadj, hadjustment);
    set_one_adjustment(scroll_area, &priv->vadj, vadjustment);
    // Only the pointers are compared. A replacement exists before the old adjustment is released,
    // so the two addresses always differ after a real change.
    if (priv->hadj != old_h)
        g_object_notify(G_OBJECT(scroll_area), "hadjustment");
    if (priv->vadj != old_v)
        g_object_notify(G_OBJECT(scroll_area), "vadjustment");
    // A newly installed adjustment still has its owner's limits, so it is given this area's range
    // and its value is clamped.
    set_adjustment_values(scroll_area);
}

void foo_scroll_area_set_accessible_children(FooScrollArea* scroll_area, GPtrArray* children)
{
    g_return_if_fail(FOO_IS_SCROLL_AREA(scroll_area));
    FooScrollAreaPrivate* priv = scroll_area->priv;
    AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(scroll_area));
    GPtrArray* old = priv->accessible_children;
    priv->accessible_children = children ? g_ptr_array_ref(children) : nullptr;
    for (guint i = old ? old->len : 0; i > 0; i--)
        g_signal_emit_by_name(accessible, "children-changed::remove", i - 1,
                              g_ptr_array_index(old, i - 1));
    for (guint i = 0; children && i < children->len; i++) {
        atk_object_set_parent(ATK_OBJECT(g_ptr_array_index(children, i)), accessible);
        g_signal_emit_by_name(accessible, "children-changed::add", i,
                              g_ptr_array_index(children, i));
    }
    if (old)
        g_ptr_array_unref(old);
}

GPtrArray* foo_scroll_area_get_accessible_children(FooScrollArea* scroll_area)
{
    g_return_val_if_fail(FOO_IS_SCROLL_AREA(scroll_area), nullptr);
    return scroll_area->priv->accessible_children;
}
