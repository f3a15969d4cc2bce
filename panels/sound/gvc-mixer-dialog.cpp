#include "gvc-mixer-dialog.h"

#include <glib/gi18n-lib.h>
#include <pulse/pulseaudio.h>

#include <cstring>

#include "gvc-channel-bar.h"
#include "gvc-level-bar.h"
#include "gvc-mixer-dialog-internal.h"
#include "gvc-mixer-dialog-private.h"
#include "gvc-mixer-sink.h"
#include "gvc-mixer-source.h"

using namespace tcc::mixer_dialog;

// GObject reserves property id 0, so the real ids start at 1 and props[0] stays unused.
enum { PROP_0, PROP_MIXER_CONTROL, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(GvcMixerDialog, gvc_mixer_dialog, GTK_TYPE_DIALOG)

GtkBuilder* main_builder;

namespace {

void add_stream(GvcMixerDialog* dialog, GvcMixerStream* stream)
{
    guint id = gvc_mixer_stream_get_id(stream);
    if (g_hash_table_contains(dialog->bar_by_stream, GUINT_TO_POINTER(id))) {
        g_debug("Stream %u already has a bar", id);
        return;
    }
    const char* name = gvc_mixer_stream_get_name(stream);
    if (gvc_mixer_stream_is_event_stream(stream) || name == nullptr || strstr(name, "ALSA"))
        return;

    GtkWidget* bar = nullptr;
    if (stream == gvc_mixer_control_get_default_sink(dialog->control)) {
        bar = dialog->output_volume_bar;
        gtk_widget_set_sensitive(dialog->applications_box, !gvc_mixer_stream_get_is_muted(stream));
        update_output_settings(dialog);
    } else if (stream == gvc_mixer_control_get_default_source(dialog->control)) {
        bar = dialog->input_volume_bar;
        update_input_settings(dialog);
    } else if (stream == gvc_mixer_control_get_event_sink_input(dialog->control)) {
        bar = dialog->alert_volume_bar;
    } else {
        bar = add_application(dialog, stream);
    }

    if (GVC_IS_MIXER_SOURCE(stream)) {
        add_device_row(dialog, stream, FALSE);
    } else if (GVC_IS_MIXER_SINK(stream)) {
        add_device_row(dialog, stream, TRUE);
        refresh_output_choosers(dialog);
    }
    if (bar) {
        bar_set_stream(dialog, bar, stream);
        gtk_widget_show(bar);
    }
}

void on_control_stream_added(GvcMixerControl* control, guint id, GvcMixerDialog* dialog)
{
    GvcMixerStream* stream = gvc_mixer_control_lookup_stream_id(control, id);
    if (stream)
        add_stream(dialog, stream);
}

void on_control_stream_removed(GvcMixerControl*, guint id, GvcMixerDialog* dialog)
{
    auto* bar =
        static_cast<GtkWidget*>(g_hash_table_lookup(dialog->bar_by_stream, GUINT_TO_POINTER(id)));
    if (bar == dialog->output_volume_bar || bar == dialog->input_volume_bar ||
        bar == dialog->alert_volume_bar) {
        bar_set_stream(dialog, bar, nullptr);
    } else if (bar) {
        remove_application(dialog, bar);
    }
    remove_device_row(dialog->output_device_list, id);
    remove_device_row(dialog->input_device_list, id);
    refresh_output_choosers(dialog);
}

void on_control_default_sink_changed(GvcMixerControl* control, guint id, GvcMixerDialog* dialog)
{
    GvcMixerStream* stream =
        id == PA_INVALID_INDEX ? nullptr : gvc_mixer_control_lookup_stream_id(control, id);
    bar_set_stream(dialog, dialog->output_volume_bar, stream);
    if (stream)
        gtk_widget_set_sensitive(dialog->applications_box, !gvc_mixer_stream_get_is_muted(stream));
    update_output_settings(dialog);
    update_active_flags(dialog, dialog->output_device_list, stream, TRUE);
}

void on_control_default_source_changed(GvcMixerControl* control, guint id, GvcMixerDialog* dialog)
{
    GvcMixerStream* stream =
        id == PA_INVALID_INDEX ? nullptr : gvc_mixer_control_lookup_stream_id(control, id);
    bar_set_stream(dialog, dialog->input_volume_bar, stream);
    update_input_settings(dialog);
    update_active_flags(dialog, dialog->input_device_list, stream, FALSE);
}

gboolean on_pages_key_press(GtkWidget* pages, GdkEventKey* event, gpointer)
{
    if ((event->state & GDK_MOD1_MASK) && event->keyval >= GDK_KEY_1 &&
        event->keyval <= GDK_KEY_5) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(pages), event->keyval - GDK_KEY_1);
        return TRUE;
    }
    return FALSE;
}

void build(GvcMixerDialog* dialog)
{
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(content), 0);
    dialog->device_size_group = gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL);
    dialog->application_size_group = gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL);

    dialog->pages = gtk_notebook_new();
    atk_object_set_name(gtk_widget_get_accessible(dialog->pages), _("Sound Preferences"));
    gtk_box_pack_start(GTK_BOX(content), dialog->pages, TRUE, TRUE, 0);
    g_signal_connect(dialog->pages, "key-press-event", G_CALLBACK(on_pages_key_press), nullptr);
    build_applications_page(dialog);
    build_effects_page(dialog);
    build_input_page(dialog);
    build_output_page(dialog);
    build_hardware_page(dialog);
}

void connect_control(GvcMixerDialog* dialog)
{
    GvcMixerControl* c = dialog->control;
    g_signal_connect(c, "stream-added", G_CALLBACK(on_control_stream_added), dialog);
    g_signal_connect(c, "stream-removed", G_CALLBACK(on_control_stream_removed), dialog);
    g_signal_connect(c, "default-sink-changed", G_CALLBACK(on_control_default_sink_changed),
                     dialog);
    g_signal_connect(c, "default-source-changed", G_CALLBACK(on_control_default_source_changed),
                     dialog);
    g_signal_connect(c, "card-added", G_CALLBACK(on_control_card_added), dialog);
    g_signal_connect(c, "card-removed", G_CALLBACK(on_control_card_removed), dialog);
}

void disconnect_control(GvcMixerDialog* dialog)
{
    if (dialog->control == nullptr)
        return;
    g_signal_handlers_disconnect_by_data(dialog->control, dialog);
    // the streams: volume, mute, description, output moves
    g_autoptr(GSList) streams = gvc_mixer_control_get_streams(dialog->control);
    for (GSList* l = streams; l; l = l->next)
        g_signal_handlers_disconnect_by_data(l->data, dialog);
}

}  // namespace

static void gvc_mixer_dialog_constructed(GObject* object)
{
    G_OBJECT_CLASS(gvc_mixer_dialog_parent_class)->constructed(object);
    auto* dialog = GVC_MIXER_DIALOG(object);
    build(dialog);
    g_return_if_fail(dialog->control != nullptr);
    connect_control(dialog);

    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_widget_show_all(content);
    GtkWidget* viewport =
        main_builder ? GTK_WIDGET(gtk_builder_get_object(main_builder, "volume_control_viewport"))
                     : nullptr;
    if (viewport && GTK_IS_CONTAINER(viewport)) {
        g_object_ref(content);
        gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(content)), content);
        gtk_container_add(GTK_CONTAINER(viewport), content);
        g_object_unref(content);
    } else {
        g_warning("Unable to find the sound page's place \"volume_control_viewport\"");
    }

    g_autoptr(GSList) streams = gvc_mixer_control_get_streams(dialog->control);
    for (GSList* l = streams; l; l = l->next)
        add_stream(dialog, GVC_MIXER_STREAM(l->data));
    GvcMixerStream* sink = gvc_mixer_control_get_default_sink(dialog->control);
    if (sink)
        on_control_default_sink_changed(dialog->control, gvc_mixer_stream_get_id(sink), dialog);
    GvcMixerStream* source = gvc_mixer_control_get_default_source(dialog->control);
    if (source)
        on_control_default_source_changed(dialog->control, gvc_mixer_stream_get_id(source), dialog);
    g_autoptr(GSList) cards = gvc_mixer_control_get_cards(dialog->control);
    for (GSList* l = cards; l; l = l->next)
        on_control_card_added(dialog->control, gvc_mixer_card_get_index(GVC_MIXER_CARD(l->data)),
                              dialog);
}

static void gvc_mixer_dialog_set_property(GObject* object, guint prop_id, const GValue* value,
                                          GParamSpec* pspec)
{
    auto* dialog = GVC_MIXER_DIALOG(object);
    switch (prop_id) {
    case PROP_MIXER_CONTROL: {
        auto* control = GVC_MIXER_CONTROL(g_value_get_object(value));
        if (control == dialog->control)
            break;
        if (control)
            g_object_ref(control);
        if (dialog->control) {
            disconnect_control(dialog);
            g_object_unref(dialog->control);
        }
        dialog->control = control;
        if (control && dialog->pages)
            connect_control(dialog);
        g_object_notify_by_pspec(object, props[PROP_MIXER_CONTROL]);
        break;
    }
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_dialog_get_property(GObject* object, guint prop_id, GValue* value,
                                          GParamSpec* pspec)
{
    switch (prop_id) {
    case PROP_MIXER_CONTROL:
        g_value_set_object(value, GVC_MIXER_DIALOG(object)->control);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_dialog_dispose(GObject* object)
{
    auto* dialog = GVC_MIXER_DIALOG(object);
    if (dialog->level_meter)
        stop_monitor(dialog);
    dialog->level_meter = nullptr;
    disconnect_control(dialog);
    g_clear_object(&dialog->control);
    g_clear_pointer(&dialog->bar_by_stream, g_hash_table_destroy);
    g_clear_pointer(&dialog->output_choosers, g_slist_free);
    g_clear_object(&dialog->device_size_group);
    g_clear_object(&dialog->application_size_group);
    G_OBJECT_CLASS(gvc_mixer_dialog_parent_class)->dispose(object);
}

static void gvc_mixer_dialog_class_init(GvcMixerDialogClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->constructed = gvc_mixer_dialog_constructed;
    object_class->set_property = gvc_mixer_dialog_set_property;
    object_class->get_property = gvc_mixer_dialog_get_property;
    object_class->dispose = gvc_mixer_dialog_dispose;
    props[PROP_MIXER_CONTROL] = g_param_spec_object(
        "mixer-control", "mixer control", "The mixer control", GVC_TYPE_MIXER_CONTROL,
        (GParamFlags)(G_PARAM_READWRITE | G_PARAM_CONSTRUCT | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void gvc_mixer_dialog_init(GvcMixerDialog* dialog)
{
    dialog->bar_by_stream = g_hash_table_new(nullptr, nullptr);
}

GvcMixerDialog* gvc_mixer_dialog_new(GvcMixerControl* control, GtkBuilder* builder)
{
    main_builder = builder;
    return GVC_MIXER_DIALOG(
        g_object_new(GVC_TYPE_MIXER_DIALOG, "icon-name", "multimedia-volume-control", "title",
                     _("Sound Preferences"), "mixer-control", control, nullptr));
}

gboolean gvc_mixer_dialog_set_page(GvcMixerDialog* dialog, const char* page)
{
    g_return_val_if_fail(GVC_IS_MIXER_DIALOG(dialog), FALSE);
    int num = 0;
    if (page) {
        const char* names[] = {"applications", "effects", "input", "output", "hardware"};
        for (int i = 0; i < 5; i++)
            if (strcmp(page, names[i]) == 0)
                num = i;
    }
    gtk_notebook_set_current_page(GTK_NOTEBOOK(dialog->pages), num);
    return TRUE;
}
