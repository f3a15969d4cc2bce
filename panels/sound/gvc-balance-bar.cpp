#include "gvc-balance-bar.h"

#include <glib/gi18n-lib.h>

#include <cstdlib>
#include <string>

#include "shell/value-text.h"

struct _GvcBalanceBar {
    GtkBox parent_instance;

    GvcChannelMap* channel_map;
    int balance_type;
    GtkWidget* scale_box;
    GtkWidget* start_box;
    GtkWidget* end_box;
    GtkWidget* label;
    GtkWidget* scale;
    // Owned reference beside the one the scale holds, dropped in dispose.
    GtkAdjustment* adjustment;
    GtkSizeGroup* size_group;
    gboolean symmetric;
    gboolean click_lock;
};

enum { PROP_0, PROP_CHANNEL_MAP, PROP_BALANCE_TYPE, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(GvcBalanceBar, gvc_balance_bar, GTK_TYPE_BOX)

namespace {

const char* type_name(int type)
{
    return type == GVC_BALANCE_TYPE_RIGHT  ? "Balance"
           : type == GVC_BALANCE_TYPE_REAR ? "Fade"
                                           : "LFE";
}

void on_adjustment_value_changed(GtkAdjustment* adjustment, GvcBalanceBar* bar);

// The slider's trough is drawn without side details.  The rule goes on each
// slider (its trough and highlight take their style from it), not on the
// screen: a provider added to the screen restyles every widget of every
// window, every page that was opened.
GtkCssProvider* trough_style()
{
    static GtkCssProvider* css = [] {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            provider, "#balance-bar-scale trough highlight { background: none; }", -1, nullptr);
        return provider;
    }();
    return css;
}

// Shows the map's value; nothing is sent back for it.
void show_value(GvcBalanceBar* bar)
{
    g_debug("Volume changed (for %s bar)", type_name(bar->balance_type));
    g_signal_handlers_block_by_func(bar->adjustment, (gpointer)on_adjustment_value_changed, bar);
    gtk_adjustment_set_value(bar->adjustment,
                             gvc_balance_value(bar->channel_map, bar->balance_type));
    g_signal_handlers_unblock_by_func(bar->adjustment, (gpointer)on_adjustment_value_changed, bar);
}

void on_map_volume_changed(GvcChannelMap*, gboolean, GvcBalanceBar* bar)
{
    show_value(bar);
}

void on_adjustment_value_changed(GtkAdjustment* adjustment, GvcBalanceBar* bar)
{
    if (bar->channel_map == nullptr)
        return;
    pa_cvolume cv;
    if (!gvc_balance_apply(bar->channel_map, bar->balance_type,
                           gtk_adjustment_get_value(adjustment), &cv))
        return;
    gvc_channel_map_volume_changed(bar->channel_map, &cv, TRUE);
}

void set_channel_map(GvcBalanceBar* bar, GvcChannelMap* map)
{
    if (map)
        g_object_ref(map);
    if (bar->channel_map) {
        g_signal_handlers_disconnect_by_func(bar->channel_map, (gpointer)on_map_volume_changed,
                                             bar);
        g_object_unref(bar->channel_map);
    }
    bar->channel_map = map;
    if (map) {
        show_value(bar);
        g_signal_connect(map, "volume-changed", G_CALLBACK(on_map_volume_changed), bar);
    }
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_CHANNEL_MAP]);
}

gboolean on_scroll(GtkWidget*, GdkEventScroll* event, GvcBalanceBar* bar)
{
    GdkScrollDirection direction = event->direction;
    if (direction == GDK_SCROLL_SMOOTH) {
        gdouble dx = 0, dy = 0;
        gdk_event_get_scroll_deltas((GdkEvent*)event, &dx, &dy);
        direction = dy < 0 ? GDK_SCROLL_UP : dy > 0 ? GDK_SCROLL_DOWN : GDK_SCROLL_LEFT;
    }
    gdouble value = gtk_adjustment_get_value(bar->adjustment);
    gboolean lfe = bar->balance_type == GVC_BALANCE_TYPE_SUBWOOFER;
    gdouble step = lfe ? PA_VOLUME_NORM / 100.0 : 0.01;
    gdouble lower = lfe ? 0.0 : -1.0;
    gdouble upper = lfe ? (gdouble)PA_VOLUME_NORM : 1.0;
    if (direction == GDK_SCROLL_UP)
        gtk_adjustment_set_value(bar->adjustment, MIN(value + step, upper));
    else if (direction == GDK_SCROLL_DOWN)
        gtk_adjustment_set_value(bar->adjustment, MAX(value - step, lower));
    return TRUE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton*, GvcBalanceBar* bar)
{
    bar->click_lock = TRUE;
    return FALSE;
}

gboolean on_button_release(GtkWidget*, GdkEventButton*, GvcBalanceBar* bar)
{
    bar->click_lock = FALSE;
    return FALSE;
}

// "Centre", or the side the value leans to and how far ("Left 50 %").
std::string balance_text(double value, bool fade)
{
    int percent = tcc::sound::balance_percent(value);
    if (percent == 0)
        return g_dpgettext2(nullptr, "balance", "Centre");
    const char* side = percent < 0 ? (fade ? g_dpgettext2(nullptr, "balance", "Rear")
                                           : g_dpgettext2(nullptr, "balance", "Left"))
                                   : (fade ? g_dpgettext2(nullptr, "balance", "Front")
                                           : g_dpgettext2(nullptr, "balance", "Right"));
    // TRANSLATORS: a balance bar's value for screen readers, e.g. "Left 50 %"
    g_autofree char* text = g_strdup_printf(_("%s %d %%"), side, std::abs(percent));
    return text;
}

void setup(GvcBalanceBar* bar)
{
    struct Type {
        double lower, upper, step, page;
        const char* label;
        const char* low_mark;
        const char* high_mark;
        bool centre;
    };
    static const Type types[] = {
        {-1.0, 1.0, 0.5, 0.5, N_("_Balance(_B):"), NC_("balance", "Left"), NC_("balance", "Right"),
         true},
        {-1.0, 1.0, 0.5, 0.5, N_("_Fade(_F):"), NC_("balance", "Rear"), NC_("balance", "Front"),
         true},
        {0.0, (double)PA_VOLUME_NORM, PA_VOLUME_NORM / 100.0, PA_VOLUME_NORM / 10.0,
         N_("_Subwoofer(_S):"), NC_("balance", "Minimum"), NC_("balance", "Maximum"), false},
    };
    const Type& t = types[CLAMP(bar->balance_type, 0, 2)];

    bar->adjustment = GTK_ADJUSTMENT(
        g_object_ref_sink(gtk_adjustment_new(0, t.lower, t.upper, t.step, t.page, 0)));
    g_signal_connect(bar->adjustment, "value-changed", G_CALLBACK(on_adjustment_value_changed),
                     bar);

    bar->label = gtk_label_new_with_mnemonic(_(t.label));
    gtk_label_set_xalign(GTK_LABEL(bar->label), 0.0);
    gtk_label_set_yalign(GTK_LABEL(bar->label), 0.0);
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_NONE);
    gtk_box_pack_start(GTK_BOX(bar), frame, TRUE, TRUE, 0);

    bar->scale_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    bar->start_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    bar->end_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_container_add(GTK_CONTAINER(frame), bar->scale_box);
    gtk_box_pack_start(GTK_BOX(bar->scale_box), bar->start_box, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bar->start_box), bar->label, FALSE, FALSE, 0);
    bar->scale = gtk_scale_new(GTK_ORIENTATION_HORIZONTAL, bar->adjustment);
    gtk_widget_set_size_request(bar->scale, 128, -1);
    gtk_widget_set_name(bar->scale, "balance-bar-scale");
    gtk_style_context_add_provider(gtk_widget_get_style_context(bar->scale),
                                   GTK_STYLE_PROVIDER(trough_style()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_box_pack_start(GTK_BOX(bar->scale_box), bar->scale, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(bar->scale_box), bar->end_box, FALSE, FALSE, 0);

    g_autofree char* low =
        g_strdup_printf("<small>%s</small>", g_dpgettext2(nullptr, "balance", t.low_mark));
    g_autofree char* high =
        g_strdup_printf("<small>%s</small>", g_dpgettext2(nullptr, "balance", t.high_mark));
    gtk_scale_add_mark(GTK_SCALE(bar->scale), t.lower, GTK_POS_BOTTOM, low);
    if (t.centre)
        gtk_scale_add_mark(GTK_SCALE(bar->scale), t.lower + (t.upper - t.lower) * 0.5,
                           GTK_POS_BOTTOM, nullptr);
    gtk_scale_add_mark(GTK_SCALE(bar->scale), t.upper, GTK_POS_BOTTOM, high);
    gtk_scale_set_draw_value(GTK_SCALE(bar->scale), FALSE);
    if (bar->balance_type == GVC_BALANCE_TYPE_SUBWOOFER) {
        tcc::set_value_text(bar->scale, tcc::percent_of(PA_VOLUME_NORM));
    } else {
        bool fade = bar->balance_type == GVC_BALANCE_TYPE_REAR;
        tcc::set_value_text(bar->scale, [fade](double value) { return balance_text(value, fade); });
    }
    gtk_widget_add_events(bar->scale, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    g_signal_connect(bar->scale, "scroll-event", G_CALLBACK(on_scroll), bar);
    g_signal_connect(bar->scale, "button-press-event", G_CALLBACK(on_button_press), bar);
    g_signal_connect(bar->scale, "button-release-event", G_CALLBACK(on_button_release), bar);
    // left to right also in right-to-left languages
    gtk_widget_set_direction(bar->scale, GTK_TEXT_DIR_LTR);
    gtk_label_set_mnemonic_widget(GTK_LABEL(bar->label), bar->scale);
    AtkObject* a = gtk_widget_get_accessible(bar->scale);
    if (a) {
        g_autofree char* plain = nullptr;
        pango_parse_markup(_(t.label), -1, '_', nullptr, &plain, nullptr, nullptr);
        atk_object_set_name(a, plain ? plain : type_name(bar->balance_type));
    }
    gtk_widget_show_all(frame);
}

}  // namespace

static void gvc_balance_bar_set_property(GObject* object, guint prop_id, const GValue* value,
                                         GParamSpec* pspec)
{
    auto* bar = GVC_BALANCE_BAR(object);
    switch (prop_id) {
    case PROP_CHANNEL_MAP:
        set_channel_map(bar, GVC_CHANNEL_MAP(g_value_get_object(value)));
        break;
    case PROP_BALANCE_TYPE:
        bar->balance_type = g_value_get_int(value);
        setup(bar);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_balance_bar_get_property(GObject* object, guint prop_id, GValue* value,
                                         GParamSpec* pspec)
{
    auto* bar = GVC_BALANCE_BAR(object);
    switch (prop_id) {
    case PROP_CHANNEL_MAP:
        g_value_set_object(value, bar->channel_map);
        break;
    case PROP_BALANCE_TYPE:
        g_value_set_int(value, bar->balance_type);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_balance_bar_dispose(GObject* object)
{
    auto* bar = GVC_BALANCE_BAR(object);
    if (bar->channel_map) {
        g_signal_handlers_disconnect_by_func(bar->channel_map, (gpointer)on_map_volume_changed,
                                             bar);
        g_clear_object(&bar->channel_map);
    }
    if (bar->adjustment) {
        g_signal_handlers_disconnect_by_func(bar->adjustment, (gpointer)on_adjustment_value_changed,
                                             bar);
        g_clear_object(&bar->adjustment);
    }
    G_OBJECT_CLASS(gvc_balance_bar_parent_class)->dispose(object);
}

static void gvc_balance_bar_class_init(GvcBalanceBarClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = gvc_balance_bar_set_property;
    object_class->get_property = gvc_balance_bar_get_property;
    object_class->dispose = gvc_balance_bar_dispose;
    props[PROP_CHANNEL_MAP] =
        g_param_spec_object("channel-map", "channel map", "Channel map", GVC_TYPE_CHANNEL_MAP,
                            (GParamFlags)(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS));
    props[PROP_BALANCE_TYPE] = g_param_spec_int(
        "balance-type", "balance type", "Balance, fade or subwoofer", 0, 2, 0,
        (GParamFlags)(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void gvc_balance_bar_init(GvcBalanceBar* bar)
{
    gtk_orientable_set_orientation(GTK_ORIENTABLE(bar), GTK_ORIENTATION_HORIZONTAL);
}

GtkWidget* gvc_balance_bar_new(GvcChannelMap* channel_map, int balance_type)
{
    return GTK_WIDGET(g_object_new(GVC_TYPE_BALANCE_BAR, "balance-type", balance_type,
                                   "channel-map", channel_map, nullptr));
}

void gvc_balance_bar_set_size_group(GvcBalanceBar* bar, GtkSizeGroup* group, gboolean symmetric)
{
    g_return_if_fail(GVC_IS_BALANCE_BAR(bar));
    bar->size_group = group;
    bar->symmetric = symmetric;
    if (group) {
        gtk_size_group_add_widget(group, bar->start_box);
        if (symmetric)
            gtk_size_group_add_widget(group, bar->end_box);
    }
    gtk_widget_queue_draw(GTK_WIDGET(bar));
}

GtkAdjustment* gvc_balance_bar_get_adjustment(GvcBalanceBar* bar)
{
    g_return_val_if_fail(GVC_IS_BALANCE_BAR(bar), nullptr);
    return bar->adjustment;
}

int gvc_balance_bar_get_balance_type(GvcBalanceBar* bar)
{
    g_return_val_if_fail(GVC_IS_BALANCE_BAR(bar), 0);
    return bar->balance_type;
}
