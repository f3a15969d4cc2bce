#include "gvc-level-bar.h"

#include <cstring>

struct Rgb {
    double r, g, b;
};

struct _GvcLevelBar {
    GtkBox parent_instance;

    GtkOrientation orientation;
    GtkAdjustment* peak_adjustment;
    GtkAdjustment* rms_adjustment;
    int scale;
    gdouble peak_fraction;
    gdouble rms_fraction;
    gdouble max_peak;
    guint max_peak_id;
    GvcLevelLayout layout;
    Rgb bg, border, fill;
};

enum { PROP_0, PROP_PEAK_ADJUSTMENT, PROP_RMS_ADJUSTMENT, PROP_SCALE, PROP_ORIENTATION, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(GvcLevelBar, gvc_level_bar, GTK_TYPE_BOX)

namespace {

gdouble fraction_of(GvcLevelBar* bar, GtkAdjustment* adj)
{
    return gvc_level_fraction(gtk_adjustment_get_value(adj), gtk_adjustment_get_lower(adj),
                              gtk_adjustment_get_upper(adj), bar->scale);
}

void queue_redraw(GvcLevelBar* bar)
{
    gtk_widget_queue_draw(GTK_WIDGET(bar));
}

// Recomputes the layout; redraws only when it changed.
void update_layout(GvcLevelBar* bar)
{
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(bar), &a);
    GvcLevelLayout next;
    gvc_level_layout_compute(a.width, a.height, bar->orientation == GTK_ORIENTATION_HORIZONTAL,
                             bar->peak_fraction, bar->max_peak, &next);
    if (memcmp(&next, &bar->layout, sizeof next) != 0) {
        bar->layout = next;
        queue_redraw(bar);
    }
}

gboolean on_max_peak_timeout(gpointer data)
{
    auto* bar = GVC_LEVEL_BAR(data);
    bar->max_peak_id = 0;
    bar->max_peak = bar->peak_adjustment ? gtk_adjustment_get_lower(bar->peak_adjustment) : 0;
    bar->layout.max_peak_num = 0;
    queue_redraw(bar);
    return G_SOURCE_REMOVE;
}

void update_peak(GvcLevelBar* bar)
{
    if (bar->peak_adjustment == nullptr)
        return;
    bar->peak_fraction = fraction_of(bar, bar->peak_adjustment);
    if (bar->peak_fraction > bar->max_peak) {
        g_clear_handle_id(&bar->max_peak_id, g_source_remove);
        bar->max_peak_id = g_timeout_add_seconds(1, on_max_peak_timeout, bar);
        bar->max_peak = bar->peak_fraction;
    }
    update_layout(bar);
}

void on_peak_changed(GtkAdjustment*, GvcLevelBar* bar)
{
    update_peak(bar);
}

void on_rms_changed(GtkAdjustment* adj, GvcLevelBar* bar)
{
    bar->rms_fraction = fraction_of(bar, adj);
}

void replace_adjustment(GvcLevelBar* bar, GtkAdjustment** field, GtkAdjustment* adj,
                        GCallback handler)
{
    if (*field) {
        g_signal_handlers_disconnect_by_func(*field, (gpointer)handler, bar);
        g_object_unref(*field);
    }
    *field = GTK_ADJUSTMENT(g_object_ref_sink(adj));
    g_signal_connect(adj, "value-changed", handler, bar);
}

}  // namespace

void gvc_level_bar_set_peak_adjustment(GvcLevelBar* bar, GtkAdjustment* adjustment)
{
    g_return_if_fail(GVC_IS_LEVEL_BAR(bar));
    g_return_if_fail(GTK_IS_ADJUSTMENT(adjustment));
    replace_adjustment(bar, &bar->peak_adjustment, adjustment, G_CALLBACK(on_peak_changed));
    update_peak(bar);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_PEAK_ADJUSTMENT]);
}

GtkAdjustment* gvc_level_bar_get_peak_adjustment(GvcLevelBar* bar)
{
    g_return_val_if_fail(GVC_IS_LEVEL_BAR(bar), nullptr);
    return bar->peak_adjustment;
}

void gvc_level_bar_set_rms_adjustment(GvcLevelBar* bar, GtkAdjustment* adjustment)
{
    g_return_if_fail(GVC_IS_LEVEL_BAR(bar));
    g_return_if_fail(GTK_IS_ADJUSTMENT(adjustment));
    replace_adjustment(bar, &bar->rms_adjustment, adjustment, G_CALLBACK(on_rms_changed));
    on_rms_changed(adjustment, bar);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_RMS_ADJUSTMENT]);
}

GtkAdjustment* gvc_level_bar_get_rms_adjustment(GvcLevelBar* bar)
{
    g_return_val_if_fail(GVC_IS_LEVEL_BAR(bar), nullptr);
    return bar->rms_adjustment;
}

void gvc_level_bar_set_orientation(GvcLevelBar* bar, GtkOrientation orientation)
{
    g_return_if_fail(GVC_IS_LEVEL_BAR(bar));
    if (orientation == bar->orientation)
        return;
    bar->orientation = orientation;
    gtk_widget_queue_resize(GTK_WIDGET(bar));
    update_layout(bar);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_ORIENTATION]);
}

GtkOrientation gvc_level_bar_get_orientation(GvcLevelBar* bar)
{
    g_return_val_if_fail(GVC_IS_LEVEL_BAR(bar), GTK_ORIENTATION_HORIZONTAL);
    return bar->orientation;
}

void gvc_level_bar_set_scale(GvcLevelBar* bar, int scale)
{
    g_return_if_fail(GVC_IS_LEVEL_BAR(bar));
    if (scale == bar->scale)
        return;
    bar->scale = scale;
    update_peak(bar);
    if (bar->rms_adjustment)
        on_rms_changed(bar->rms_adjustment, bar);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_SCALE]);
}

namespace {

void rounded_rectangle(cairo_t* cr, double x0, double y0, double w, double h, double r)
{
    if (w < 1 || h < 1)
        return;
    double x1 = x0 + w, y1 = y0 + h;
    double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    bool narrow = r > w / 2, flat = r > h / 2;
    double left_y = flat ? ym : y0 + r;
    cairo_move_to(cr, x0, left_y);
    cairo_curve_to(cr, x0, y0, x0, y0, narrow ? xm : x0 + r, y0);
    if (!narrow)
        cairo_line_to(cr, x1 - r, y0);
    cairo_curve_to(cr, x1, y0, x1, y0, x1, flat ? ym : y0 + r);
    if (!flat)
        cairo_line_to(cr, x1, y1 - r);
    cairo_curve_to(cr, x1, y1, x1, y1, narrow ? xm : x1 - r, y1);
    if (!narrow)
        cairo_line_to(cr, x0 + r, y1);
    cairo_curve_to(cr, x0, y1, x0, y1, x0, flat ? ym : y1 - r);
    cairo_close_path(cr);
}

void read_colours(GvcLevelBar* bar)
{
    GtkStyleContext* style = gtk_widget_get_style_context(GTK_WIDGET(bar));
    GdkRGBA fg, selected;
    gtk_style_context_get_color(style, GTK_STATE_FLAG_NORMAL, &fg);
    GdkRGBA* sel = nullptr;
    gtk_style_context_get(style, GTK_STATE_FLAG_SELECTED, "background-color", &sel, nullptr);
    selected = sel ? *sel : GdkRGBA{0.2, 0.4, 0.8, 1};
    if (sel)
        gdk_rgba_free(sel);
    if (selected.alpha == 0)
        selected = GdkRGBA{0.2, 0.4, 0.8, 1};
    bar->bg = {0.85, 0.85, 0.85};
    bar->border = {fg.red * 0.6, fg.green * 0.6, fg.blue * 0.6};
    bar->fill = {0.5, selected.green, selected.blue};
}

}  // namespace

static gboolean gvc_level_bar_draw(GtkWidget* widget, cairo_t* cr)
{
    auto* bar = GVC_LEVEL_BAR(widget);
    read_colours(bar);
    const GvcLevelLayout& l = bar->layout;
    bool horizontal = bar->orientation == GTK_ORIENTATION_HORIZONTAL;
    for (int i = 0; i < GVC_LEVEL_BOXES; i++) {
        double x = horizontal ? i * l.delta + 0.5 : l.area_x + 0.5;
        double y = horizontal ? l.area_y + 0.5 : i * l.delta + 0.5;
        rounded_rectangle(cr, x, y, l.box_width - 1, l.box_height - 1, l.box_radius);
        if (i == l.max_peak_num - 1) {
            cairo_set_source_rgb(cr, bar->fill.r, bar->fill.g, bar->fill.b);
            cairo_fill_preserve(cr);
        } else if (i < l.peak_num) {
            cairo_set_source_rgb(cr, bar->bg.r, bar->bg.g, bar->bg.b);
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, bar->fill.r, bar->fill.g, bar->fill.b, 0.5);
            cairo_fill_preserve(cr);
        } else {
            cairo_set_source_rgb(cr, bar->bg.r, bar->bg.g, bar->bg.b);
            cairo_fill_preserve(cr);
        }
        cairo_set_source_rgb(cr, bar->border.r, bar->border.g, bar->border.b);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    return FALSE;
}

static void gvc_level_bar_size_allocate(GtkWidget* widget, GtkAllocation* allocation)
{
    GTK_WIDGET_CLASS(gvc_level_bar_parent_class)->size_allocate(widget, allocation);
    update_layout(GVC_LEVEL_BAR(widget));
}

static void gvc_level_bar_get_preferred_width(GtkWidget* widget, int* min, int* nat)
{
    *min = *nat = GVC_LEVEL_BAR(widget)->orientation == GTK_ORIENTATION_HORIZONTAL ? 150 : 6;
}

static void gvc_level_bar_get_preferred_height(GtkWidget* widget, int* min, int* nat)
{
    *min = *nat = GVC_LEVEL_BAR(widget)->orientation == GTK_ORIENTATION_HORIZONTAL ? 6 : 400;
}

static void gvc_level_bar_set_property(GObject* object, guint prop_id, const GValue* value,
                                       GParamSpec* pspec)
{
    auto* bar = GVC_LEVEL_BAR(object);
    switch (prop_id) {
    case PROP_PEAK_ADJUSTMENT:
        gvc_level_bar_set_peak_adjustment(bar, GTK_ADJUSTMENT(g_value_get_object(value)));
        break;
    case PROP_RMS_ADJUSTMENT:
        gvc_level_bar_set_rms_adjustment(bar, GTK_ADJUSTMENT(g_value_get_object(value)));
        break;
    case PROP_SCALE:
        gvc_level_bar_set_scale(bar, g_value_get_int(value));
        break;
    case PROP_ORIENTATION:
        gvc_level_bar_set_orientation(bar, (GtkOrientation)g_value_get_enum(value));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_level_bar_get_property(GObject* object, guint prop_id, GValue* value,
                                       GParamSpec* pspec)
{
    auto* bar = GVC_LEVEL_BAR(object);
    switch (prop_id) {
    case PROP_PEAK_ADJUSTMENT:
        g_value_set_object(value, bar->peak_adjustment);
        break;
    case PROP_RMS_ADJUSTMENT:
        g_value_set_object(value, bar->rms_adjustment);
        break;
    case PROP_SCALE:
        g_value_set_int(value, bar->scale);
        break;
    case PROP_ORIENTATION:
        g_value_set_enum(value, bar->orientation);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_level_bar_dispose(GObject* object)
{
    auto* bar = GVC_LEVEL_BAR(object);
    g_clear_handle_id(&bar->max_peak_id, g_source_remove);
    if (bar->peak_adjustment) {
        g_signal_handlers_disconnect_by_func(bar->peak_adjustment, (gpointer)on_peak_changed, bar);
        g_clear_object(&bar->peak_adjustment);
    }
    if (bar->rms_adjustment) {
        g_signal_handlers_disconnect_by_func(bar->rms_adjustment, (gpointer)on_rms_changed, bar);
        g_clear_object(&bar->rms_adjustment);
    }
    G_OBJECT_CLASS(gvc_level_bar_parent_class)->dispose(object);
}

static void gvc_level_bar_class_init(GvcLevelBarClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    object_class->set_property = gvc_level_bar_set_property;
    object_class->get_property = gvc_level_bar_get_property;
    object_class->dispose = gvc_level_bar_dispose;
    widget_class->draw = gvc_level_bar_draw;
    widget_class->size_allocate = gvc_level_bar_size_allocate;
    widget_class->get_preferred_width = gvc_level_bar_get_preferred_width;
    widget_class->get_preferred_height = gvc_level_bar_get_preferred_height;

    const auto rw = (GParamFlags)(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    props[PROP_PEAK_ADJUSTMENT] = g_param_spec_object("peak-adjustment", "peak adjustment",
                                                      "Level shown", GTK_TYPE_ADJUSTMENT, rw);
    props[PROP_RMS_ADJUSTMENT] = g_param_spec_object("rms-adjustment", "rms adjustment",
                                                     "Second level", GTK_TYPE_ADJUSTMENT, rw);
    props[PROP_SCALE] = g_param_spec_int("scale", "scale", "Linear or logarithmic", 0, G_MAXINT, 0,
                                         (GParamFlags)(rw | G_PARAM_CONSTRUCT));
    props[PROP_ORIENTATION] =
        g_param_spec_enum("orientation", "orientation", "Orientation", GTK_TYPE_ORIENTATION,
                          GTK_ORIENTATION_HORIZONTAL, rw);
    g_object_class_install_properties(object_class, N_PROPS, props);
    gtk_widget_class_set_accessible_role(widget_class, ATK_ROLE_LEVEL_BAR);
}

static void gvc_level_bar_init(GvcLevelBar* bar)
{
    bar->orientation = GTK_ORIENTATION_HORIZONTAL;
    gtk_widget_set_has_window(GTK_WIDGET(bar), FALSE);
    bar->peak_adjustment =
        GTK_ADJUSTMENT(g_object_ref_sink(gtk_adjustment_new(0, 0, 1, 0.05, 0.1, 0.1)));
    g_signal_connect(bar->peak_adjustment, "value-changed", G_CALLBACK(on_peak_changed), bar);
    bar->rms_adjustment =
        GTK_ADJUSTMENT(g_object_ref_sink(gtk_adjustment_new(0, 0, 1, 0.05, 0.1, 0.1)));
    g_signal_connect(bar->rms_adjustment, "value-changed", G_CALLBACK(on_rms_changed), bar);
}

GtkWidget* gvc_level_bar_new(void)
{
    return GTK_WIDGET(g_object_new(GVC_TYPE_LEVEL_BAR, nullptr));
}
