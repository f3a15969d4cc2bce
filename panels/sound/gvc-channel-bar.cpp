#include "gvc-channel-bar.h"

#include "gvc-channel-bar-private.h"
#include <canberra-gtk.h>
#include <glib/gi18n-lib.h>

#include <cstring>

#include "sound-logic.h"
#include "shell/value-text.h"

#define ADJUSTMENT_MAX_NORMAL ((gdouble)PA_VOLUME_NORM)
// One scroll step is a twentieth of the normal volume. With PA_VOLUME_NORM at 65536 that is
// 3276.8, so twenty steps go from silence to full.
#define SCROLL_STEP (ADJUSTMENT_MAX_NORMAL / 20.0)

// GObject reserves property id 0, so PROP_0 fills that slot. N_PROPS must stay last because it
// sizes props.
enum {
    PROP_0,
    PROP_ORIENTATION,
    PROP_IS_MUTED,
    PROP_SHOW_MUTE,
    PROP_ADJUSTMENT,
    PROP_NAME,
    PROP_ICON_NAME,
    PROP_LOW_ICON_NAME,
    PROP_HIGH_ICON_NAME,
    PROP_IS_AMPLIFIED,
    N_PROPS,
};
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(GvcChannelBar, gvc_channel_bar, GTK_TYPE_BOX)

namespace {

void update_mute_control(GvcChannelBar* bar)
{
    if (bar->show_mute) {
        gtk_widget_show(bar->mute_button);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(bar->mute_button), bar->is_muted);
        if (gtk_range_get_adjustment(GTK_RANGE(bar->scale)) != bar->adjustment)
            gtk_range_set_adjustment(GTK_RANGE(bar->scale), bar->adjustment);
        return;
    }
    gtk_widget_hide(bar->mute_button);
    // Without a check box a muted bar shows an empty slider.
    if (bar->is_muted) {
        gtk_adjustment_set_value(bar->zero_adjustment, 0);
        gtk_range_set_adjustment(GTK_RANGE(bar->scale), bar->zero_adjustment);
    } else {
        gtk_range_set_adjustment(GTK_RANGE(bar->scale), bar->adjustment);
    }
}

gboolean primary_button_warps(GtkWidget* widget)
{
    gboolean warps = TRUE;
    g_object_get(gtk_widget_get_settings(widget), "gtk-primary-button-warps-slider", &warps,
                 nullptr);
    return warps;
}

gboolean on_scale_button_press(GtkWidget* widget, GdkEventButton* event, GvcChannelBar* bar)
{
    // A left click moves the slider straight to the clicked point.
    if (event->button == 1 && !primary_button_warps(widget))
        event->button = 2;
    bar->click_lock = TRUE;
    return FALSE;
}

gboolean on_scale_button_release(GtkWidget* widget, GdkEventButton* event, GvcChannelBar* bar)
{
    if (event->button == 1 && !primary_button_warps(widget))
        event->button = 2;
    bar->click_lock = FALSE;
    gvc_channel_bar_set_is_muted(bar, gtk_adjustment_get_value(bar->adjustment) == 0.0);
    ca_gtk_play_for_widget(GTK_WIDGET(bar), 0, CA_PROP_EVENT_ID, "audio-volume-change",
                           CA_PROP_EVENT_DESCRIPTION, "foobar event happened",
                           CA_PROP_APPLICATION_ID, "org.mate.VolumeControl", nullptr);
    return FALSE;
}

}  // namespace

gboolean gvc_channel_bar_scroll(GvcChannelBar* bar, GdkScrollDirection direction)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_BAR(bar), FALSE);
    if (bar->orientation == GTK_ORIENTATION_VERTICAL) {
        if (direction != GDK_SCROLL_UP && direction != GDK_SCROLL_DOWN)
            return FALSE;
    } else {
        gboolean rtl = gtk_widget_get_direction(GTK_WIDGET(bar)) == GTK_TEXT_DIR_RTL;
        if (direction == GDK_SCROLL_RIGHT)
            direction = rtl ? GDK_SCROLL_DOWN : GDK_SCROLL_UP;
        else if (direction == GDK_SCROLL_LEFT)
            direction = rtl ? GDK_SCROLL_UP : GDK_SCROLL_DOWN;
    }
    GtkAdjustment* adj = bar->adjustment;
    gdouble value = gtk_adjustment_get_value(adj);
    if (direction == GDK_SCROLL_UP)
        value = MIN(value + SCROLL_STEP, ADJUSTMENT_MAX_NORMAL);
    else if (direction == GDK_SCROLL_DOWN)
        value = MAX(value - SCROLL_STEP, 0.0);
    else
        return FALSE;
    gvc_channel_bar_set_is_muted(bar, value == 0.0);
    gtk_adjustment_set_value(adj, value);
    return TRUE;
}

namespace {

gboolean on_scale_scroll(GtkWidget*, GdkEventScroll* event, GvcChannelBar* bar)
{
    GdkScrollDirection direction = event->direction;
    if (direction == GDK_SCROLL_SMOOTH) {
        gdouble dx = 0, dy = 0;
        gdk_event_get_scroll_deltas((GdkEvent*)event, &dx, &dy);
        if (dy < 0)
            direction = GDK_SCROLL_UP;
        else if (dy > 0)
            direction = GDK_SCROLL_DOWN;
        else if (dx > 0)
            direction = GDK_SCROLL_RIGHT;
        else if (dx < 0)
            direction = GDK_SCROLL_LEFT;
        else
            return TRUE;
    }
    return gvc_channel_bar_scroll(bar, direction);
}

void on_mute_toggled(GtkToggleButton* button, GvcChannelBar* bar)
{
    gvc_channel_bar_set_is_muted(bar, gtk_toggle_button_get_active(button));
}

// Builds the slider box for the orientation, keeping the children.
void build_scale_box(GvcChannelBar* bar)
{
    gboolean horizontal = bar->orientation == GTK_ORIENTATION_HORIZONTAL;
    GtkWidget* children[] = {bar->image,      bar->label,    bar->low_image,
                             bar->high_image, bar->mute_box, bar->scale};
    for (GtkWidget* w : children) {
        g_object_ref(w);
        GtkWidget* parent = gtk_widget_get_parent(w);
        if (parent)
            gtk_container_remove(GTK_CONTAINER(parent), w);
    }
    if (bar->scale_box) {
        if (bar->size_group) {
            gtk_size_group_remove_widget(bar->size_group, bar->start_box);
            if (bar->symmetric)
                gtk_size_group_remove_widget(bar->size_group, bar->end_box);
        }
        gtk_container_remove(GTK_CONTAINER(bar->frame), bar->scale_box);
    }

    bar->scale_box = gtk_box_new(bar->orientation, 6);
    bar->start_box = gtk_box_new(bar->orientation, 6);
    bar->end_box = gtk_box_new(bar->orientation, 6);
    gtk_orientable_set_orientation(GTK_ORIENTABLE(bar->scale), bar->orientation);
    gtk_box_pack_start(GTK_BOX(bar->scale_box), bar->start_box, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bar->start_box), bar->image, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bar->start_box), bar->label, FALSE, FALSE, 0);
    if (horizontal) {
        gtk_widget_set_size_request(bar->scale, 128, -1);
        gtk_range_set_inverted(GTK_RANGE(bar->scale), FALSE);
        gtk_box_pack_end(GTK_BOX(bar->start_box), bar->low_image, FALSE, FALSE, 0);
        gtk_widget_show(bar->low_image);
        gtk_box_pack_start(GTK_BOX(bar->scale_box), bar->scale, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(bar->scale_box), bar->end_box, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(bar->end_box), bar->high_image, FALSE, FALSE, 0);
        gtk_widget_show(bar->high_image);
        gtk_box_pack_start(GTK_BOX(bar->end_box), bar->mute_box, FALSE, FALSE, 0);
    } else {
        gtk_widget_set_size_request(bar->scale, -1, 128);
        gtk_range_set_inverted(GTK_RANGE(bar->scale), TRUE);
        gtk_box_pack_start(GTK_BOX(bar->start_box), bar->high_image, FALSE, FALSE, 0);
        gtk_widget_hide(bar->high_image);
        gtk_box_pack_start(GTK_BOX(bar->scale_box), bar->scale, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(bar->scale_box), bar->end_box, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(bar->end_box), bar->low_image, FALSE, FALSE, 0);
        gtk_widget_hide(bar->low_image);
        gtk_box_pack_start(GTK_BOX(bar->end_box), bar->mute_box, FALSE, FALSE, 0);
    }
    for (GtkWidget* w : children)
        g_object_unref(w);
    if (bar->size_group) {
        gtk_size_group_add_widget(bar->size_group, bar->start_box);
        if (bar->symmetric)
            gtk_size_group_add_widget(bar->size_group, bar->end_box);
    }
    gtk_container_add(GTK_CONTAINER(bar->frame), bar->scale_box);
    gtk_widget_show(bar->scale_box);
    gtk_widget_show(bar->start_box);
    gtk_widget_show(bar->end_box);
    gtk_widget_show(bar->scale);
    gtk_widget_show(bar->mute_box);
}

void set_string(char** field, const char* value)
{
    g_free(*field);
    *field = g_strdup(value);
}

void update_accessible_name(GvcChannelBar* bar)
{
    AtkObject* a = gtk_widget_get_accessible(bar->scale);
    if (a == nullptr)
        return;
    AtkObject* mute = bar->mute_button ? gtk_widget_get_accessible(bar->mute_button) : nullptr;
    if (bar->name) {
        g_autofree char* plain = nullptr;
        pango_parse_markup(bar->name, -1, '_', nullptr, &plain, nullptr, nullptr);
        atk_object_set_name(a, plain ? plain : bar->name);
        // each bar's "Mute" says what it mutes ("Mute Firefox")
        g_autofree char* what = g_strdup(plain ? plain : bar->name);
        g_strstrip(what);
        if (g_str_has_suffix(what, ":"))
            what[strlen(what) - 1] = '\0';
        g_autofree char* mute_name = g_strdup_printf(_("Mute %s"), g_strstrip(what));
        if (mute)
            atk_object_set_name(mute, mute_name);
    } else {
        atk_object_set_name(a, _("Volume"));
        if (mute)
            atk_object_set_name(mute, _("Mute"));
    }
}

}  // namespace

void gvc_channel_bar_set_name(GvcChannelBar* bar, const char* name)
{
    g_return_if_fail(GVC_IS_CHANNEL_BAR(bar));
    set_string(&bar->name, name);
    if (name) {
        gtk_label_set_text_with_mnemonic(GTK_LABEL(bar->label), name);
        gtk_widget_show(bar->label);
    } else {
        gtk_label_set_text(GTK_LABEL(bar->label), "");
        gtk_widget_hide(bar->label);
    }
    update_accessible_name(bar);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_NAME]);
}

void gvc_channel_bar_set_icon_name(GvcChannelBar* bar, const char* icon_name)
{
    g_return_if_fail(GVC_IS_CHANNEL_BAR(bar));
    set_string(&bar->icon_name, icon_name);
    gtk_image_set_from_icon_name(GTK_IMAGE(bar->image), icon_name, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_visible(bar->image, icon_name != nullptr);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_ICON_NAME]);
}

void gvc_channel_bar_set_low_icon_name(GvcChannelBar* bar, const char* icon_name)
{
    g_return_if_fail(GVC_IS_CHANNEL_BAR(bar));
    if (icon_name == nullptr || g_strcmp0(icon_name, bar->low_icon_name) == 0)
        return;
    set_string(&bar->low_icon_name, icon_name);
    gtk_image_set_from_icon_name(GTK_IMAGE(bar->low_image), icon_name, GTK_ICON_SIZE_BUTTON);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_LOW_ICON_NAME]);
}

void gvc_channel_bar_set_high_icon_name(GvcChannelBar* bar, const char* icon_name)
{
    g_return_if_fail(GVC_IS_CHANNEL_BAR(bar));
    if (icon_name == nullptr || g_strcmp0(icon_name, bar->high_icon_name) == 0)
        return;
    set_string(&bar->high_icon_name, icon_name);
    gtk_image_set_from_icon_name(GTK_IMAGE(bar->high_image), icon_name, GTK_ICON_SIZE_BUTTON);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_HIGH_ICON_NAME]);
}

GtkAdjustment* gvc_channel_bar_get_adjustment(GvcChannelBar* bar)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_BAR(bar), nullptr);
    return bar->adjustment;
}

namespace {

void set_adjustment(GvcChannelBar* bar, GtkAdjustment* adjustment)
{
    g_return_if_fail(GTK_IS_ADJUSTMENT(adjustment));
    g_object_ref_sink(adjustment);
    if (bar->adjustment)
        g_object_unref(bar->adjustment);
    bar->adjustment = adjustment;
    gtk_range_set_adjustment(GTK_RANGE(bar->scale), adjustment);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_ADJUSTMENT]);
}

}  // namespace

void gvc_channel_bar_set_orientation(GvcChannelBar* bar, GtkOrientation orientation)
{
    g_return_if_fail(GVC_IS_CHANNEL_BAR(bar));
    if (orientation == bar->orientation)
        return;
    bar->orientation = orientation;
    build_scale_box(bar);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_ORIENTATION]);
}

GtkOrientation gvc_channel_bar_get_orientation(GvcChannelBar* bar)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_BAR(bar), GTK_ORIENTATION_VERTICAL);
    return bar->orientation;
}

void gvc_channel_bar_set_size_group(GvcChannelBar* bar, GtkSizeGroup* group, gboolean symmetric)
{
    g_return_if_fail(GVC_IS_CHANNEL_BAR(bar));
    bar->size_group = group;
    bar->symmetric = symmetric;
    if (group) {
        gtk_size_group_add_widget(group, bar->start_box);
        if (symmetric)
            gtk_size_group_add_widget(group, bar->end_box);
    }
    gtk_widget_queue_draw(GTK_WIDGET(bar));
}

void gvc_channel_bar_set_show_mute(GvcChannelBar* bar, gboolean show_mute)
{
    g_return_if_fail(GVC_IS_CHANNEL_BAR(bar));
    show_mute = !!show_mute;
    if (show_mute == bar->show_mute)
        return;
    bar->show_mute = show_mute;
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_SHOW_MUTE]);
    update_mute_control(bar);
}

gboolean gvc_channel_bar_get_show_mute(GvcChannelBar* bar)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_BAR(bar), FALSE);
    return bar->show_mute;
}

void gvc_channel_bar_set_is_muted(GvcChannelBar* bar, gboolean is_muted)
{
    g_return_if_fail(GVC_IS_CHANNEL_BAR(bar));
    is_muted = !!is_muted;
    if (is_muted == bar->is_muted)
        return;
    bar->is_muted = is_muted;
    update_mute_control(bar);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_IS_MUTED]);
}

gboolean gvc_channel_bar_get_is_muted(GvcChannelBar* bar)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_BAR(bar), FALSE);
    return bar->is_muted;
}

void gvc_channel_bar_set_is_amplified(GvcChannelBar* bar, gboolean)
{
    g_return_if_fail(GVC_IS_CHANNEL_BAR(bar));
    // The scale never goes beyond the normal volume.
    bar->is_amplified = FALSE;
    gtk_adjustment_set_upper(bar->adjustment, ADJUSTMENT_MAX_NORMAL);
    gtk_adjustment_set_upper(bar->zero_adjustment, ADJUSTMENT_MAX_NORMAL);
    gtk_scale_clear_marks(GTK_SCALE(bar->scale));
    gtk_widget_set_halign(bar->mute_button, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(bar->mute_button, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(bar->low_image, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(bar->high_image, GTK_ALIGN_CENTER);
    gtk_label_set_xalign(GTK_LABEL(bar->label), 0.0);
    gtk_label_set_yalign(GTK_LABEL(bar->label), 0.5);
    g_object_notify_by_pspec(G_OBJECT(bar), props[PROP_IS_AMPLIFIED]);
}

void gvc_channel_bar_set_base_volume(GvcChannelBar* bar, pa_volume_t base_volume)
{
    g_return_if_fail(GVC_IS_CHANNEL_BAR(bar));
    bar->base_volume = base_volume == 0 ? PA_VOLUME_NORM : base_volume;
}
static void gvc_channel_bar_set_property(GObject* object, guint prop_id, const GValue* value,
                                         GParamSpec* pspec)
{
    auto* bar = GVC_CHANNEL_BAR(object);
    switch (prop_id) {
    case PROP_ORIENTATION:
        gvc_channel_bar_set_orientation(bar, (GtkOrientation)g_value_get_enum(value));
        break;
    case PROP_IS_MUTED:
        gvc_channel_bar_set_is_muted(bar, g_value_get_boolean(value));
        break;
    case PROP_SHOW_MUTE:
        gvc_channel_bar_set_show_mute(bar, g_value_get_boolean(value));
        break;
    case PROP_ADJUSTMENT:
        set_adjustment(bar, GTK_ADJUSTMENT(g_value_get_object(value)));
        break;
    case PROP_NAME:
        gvc_channel_bar_set_name(bar, g_value_get_string(value));
        break;
    case PROP_ICON_NAME:
        gvc_channel_bar_set_icon_name(bar, g_value_get_string(value));
        break;
    case PROP_LOW_ICON_NAME:
        gvc_channel_bar_set_low_icon_name(bar, g_value_get_string(value));
        break;
    case PROP_HIGH_ICON_NAME:
        gvc_channel_bar_set_high_icon_name(bar, g_value_get_string(value));
        break;
    case PROP_IS_AMPLIFIED:
        gvc_channel_bar_set_is_amplified(bar, g_value_get_boolean(value));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_channel_bar_get_property(GObject* object, guint prop_id, GValue* value,
                                         GParamSpec* pspec)
{
    auto* bar = GVC_CHANNEL_BAR(object);
    switch (prop_id) {
    case PROP_ORIENTATION:
        g_value_set_enum(value, bar->orientation);
        break;
    case PROP_IS_MUTED:
        g_value_set_boolean(value, bar->is_muted);
        break;
    case PROP_SHOW_MUTE:
        g_value_set_boolean(value, bar->show_mute);
        break;
    case PROP_ADJUSTMENT:
        g_value_set_object(value, bar->adjustment);
        break;
    case PROP_NAME:
        g_value_set_string(value, bar->name);
        break;
    case PROP_ICON_NAME:
        g_value_set_string(value, bar->icon_name);
        break;
    case PROP_LOW_ICON_NAME:
        g_value_set_string(value, bar->low_icon_name);
        break;
    case PROP_HIGH_ICON_NAME:
        g_value_set_string(value, bar->high_icon_name);
        break;
    case PROP_IS_AMPLIFIED:
        g_value_set_boolean(value, bar->is_amplified);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_channel_bar_finalize(GObject* object)
{
    auto* bar = GVC_CHANNEL_BAR(object);
    g_free(bar->name);
    g_free(bar->icon_name);
    g_free(bar->low_icon_name);
    g_free(bar->high_icon_name);
    G_OBJECT_CLASS(gvc_channel_bar_parent_class)->finalize(object);
}

static void gvc_channel_bar_dispose(GObject* object)
{
    auto* bar = GVC_CHANNEL_BAR(object);
    g_clear_object(&bar->adjustment);
    g_clear_object(&bar->zero_adjustment);
    G_OBJECT_CLASS(gvc_channel_bar_parent_class)->dispose(object);
}

static void gvc_channel_bar_class_init(GvcChannelBarClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = gvc_channel_bar_set_property;
    object_class->get_property = gvc_channel_bar_get_property;
    object_class->dispose = gvc_channel_bar_dispose;
    object_class->finalize = gvc_channel_bar_finalize;

    const auto rw = (GParamFlags)(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    const auto rwc = (GParamFlags)(rw | G_PARAM_CONSTRUCT);
    props[PROP_ORIENTATION] = g_param_spec_enum("orientation", "orientation", "Orientation",
                                                GTK_TYPE_ORIENTATION, GTK_ORIENTATION_VERTICAL, rw);
    props[PROP_IS_MUTED] = g_param_spec_boolean("is-muted", "is muted", "Muted", FALSE, rwc);
    props[PROP_SHOW_MUTE] =
        g_param_spec_boolean("show-mute", "show mute", "Mute check box shown", FALSE, rwc);
    props[PROP_ADJUSTMENT] =
        g_param_spec_object("adjustment", "adjustment", "Volume", GTK_TYPE_ADJUSTMENT, rw);
    props[PROP_NAME] = g_param_spec_string("name", "name", "Name", nullptr, rwc);
    props[PROP_ICON_NAME] = g_param_spec_string("icon-name", "icon name", "Icon", nullptr, rwc);
    props[PROP_LOW_ICON_NAME] =
        g_param_spec_string("low-icon-name", "low icon name", "Low icon", "audio-volume-low", rwc);
    props[PROP_HIGH_ICON_NAME] = g_param_spec_string("high-icon-name", "high icon name",
                                                     "High icon", "audio-volume-high", rwc);
    props[PROP_IS_AMPLIFIED] =
        g_param_spec_boolean("is-amplified", "is amplified", "Above 100 %", FALSE, rwc);
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void gvc_channel_bar_init(GvcChannelBar* bar)
{
    gtk_orientable_set_orientation(GTK_ORIENTABLE(bar), GTK_ORIENTATION_HORIZONTAL);
    bar->orientation = GTK_ORIENTATION_VERTICAL;
    bar->base_volume = PA_VOLUME_NORM;
    bar->adjustment = GTK_ADJUSTMENT(g_object_ref_sink(
        gtk_adjustment_new(0, 0, ADJUSTMENT_MAX_NORMAL, ADJUSTMENT_MAX_NORMAL / 100.0,
                           ADJUSTMENT_MAX_NORMAL / 10.0, 0)));
    bar->zero_adjustment = GTK_ADJUSTMENT(g_object_ref_sink(
        gtk_adjustment_new(0, 0, ADJUSTMENT_MAX_NORMAL, ADJUSTMENT_MAX_NORMAL / 100.0,
                           ADJUSTMENT_MAX_NORMAL / 10.0, 0)));

    bar->mute_button = gtk_check_button_new_with_label(_("Mute"));
    gtk_widget_set_no_show_all(bar->mute_button, TRUE);
    g_signal_connect(bar->mute_button, "toggled", G_CALLBACK(on_mute_toggled), bar);
    bar->mute_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_halign(bar->mute_button, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(bar->mute_button, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(bar->mute_box), bar->mute_button, TRUE, FALSE, 0);

    bar->image = gtk_image_new();
    gtk_widget_set_no_show_all(bar->image, TRUE);
    bar->label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(bar->label), 0.0);
    gtk_label_set_yalign(GTK_LABEL(bar->label), 0.5);
    gtk_widget_set_no_show_all(bar->label, TRUE);
    bar->low_image = gtk_image_new_from_icon_name("audio-volume-low", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_no_show_all(bar->low_image, TRUE);
    bar->high_image = gtk_image_new_from_icon_name("audio-volume-high", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_no_show_all(bar->high_image, TRUE);

    bar->scale = gtk_scale_new(GTK_ORIENTATION_VERTICAL, bar->adjustment);
    gtk_scale_set_draw_value(GTK_SCALE(bar->scale), FALSE);
    // a screen reader says "65 %", not 42598
    tcc::set_value_text(bar->scale, tcc::percent_of(PA_VOLUME_NORM));
    gtk_widget_add_events(bar->scale, GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    g_signal_connect(bar->scale, "button-press-event", G_CALLBACK(on_scale_button_press), bar);
    g_signal_connect(bar->scale, "button-release-event", G_CALLBACK(on_scale_button_release), bar);
    g_signal_connect(bar->scale, "scroll-event", G_CALLBACK(on_scale_scroll), bar);
    gtk_label_set_mnemonic_widget(GTK_LABEL(bar->label), bar->scale);
    update_accessible_name(bar);

    bar->frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(bar->frame), GTK_SHADOW_NONE);
    gtk_box_pack_start(GTK_BOX(bar), bar->frame, TRUE, TRUE, 0);
    gtk_widget_show(bar->frame);
    build_scale_box(bar);
    update_mute_control(bar);
}

GtkWidget* gvc_channel_bar_new(void)
{
    return GTK_WIDGET(g_object_new(GVC_TYPE_CHANNEL_BAR, nullptr));
}
