#include "gvc-mixer-dialog-internal.h"

#include <glib/gi18n-lib.h>
#include <pulse/pulseaudio.h>

#include "gvc-channel-bar.h"
#include "gvc-level-bar.h"
#include "gvc-mixer-control.h"
#include "sound-logic.h"

namespace tcc::mixer_dialog {

namespace {

void show_monitor_value(GvcMixerDialog* dialog, gdouble value)
{
    value = gvc_level_next_value(dialog->last_peak, value);
    dialog->last_peak = value;
    GtkAdjustment* adj = gvc_level_bar_get_peak_adjustment(GVC_LEVEL_BAR(dialog->level_meter));
    gtk_adjustment_set_value(adj, value >= 0 ? value : 0);
}

void on_monitor_read(pa_stream* s, size_t, void* userdata)
{
    auto* dialog = GVC_MIXER_DIALOG(userdata);
    const void* data = nullptr;
    size_t length = 0;
    if (pa_stream_peek(s, &data, &length) < 0) {
        g_warning("Failed to read data from stream");
        return;
    }
    float peak = 0;
    // a hole, or less than one float, leaves the meter as it is
    gboolean got = gvc_level_last_peak(data, length, &peak);
    if (length > 0)
        pa_stream_drop(s);
    if (!got)
        return;
    show_monitor_value(dialog, CLAMP((gdouble)peak, 0.0, 1.0));
}

void on_monitor_suspended(pa_stream* s, void* userdata)
{
    if (pa_stream_is_suspended(s))
        show_monitor_value(GVC_MIXER_DIALOG(userdata), -1);
}

// Whether the level meter's record stream listens to the source and has
// not failed or ended.
bool monitors(GvcMixerDialog* dialog, GvcMixerStream* source)
{
    GObject* meter = G_OBJECT(dialog->level_meter);
    auto* s = static_cast<pa_stream*>(g_object_get_data(meter, "pa_stream"));
    return s && g_object_get_data(meter, "stream") == source &&
           PA_STREAM_IS_GOOD(pa_stream_get_state(s));
}

void start_monitor(GvcMixerDialog* dialog, GvcMixerStream* source)
{
    pa_context* context = gvc_mixer_control_get_pa_context(dialog->control);
    if (context == nullptr || pa_context_get_server_protocol_version(context) < 13)
        return;
    if (g_object_get_data(G_OBJECT(source), "has-monitor"))
        return;
    pa_sample_spec sample_spec;
    sample_spec.format = PA_SAMPLE_FLOAT32;
    sample_spec.channels = 1;
    sample_spec.rate = 25;
    pa_buffer_attr attr = {};
    attr.maxlength = (uint32_t)-1;
    attr.fragsize = sizeof(float);
    pa_proplist* proplist = pa_proplist_new();
    pa_proplist_sets(proplist, PA_PROP_APPLICATION_ID, "org.mate.VolumeControl");
    pa_stream* s =
        pa_stream_new_with_proplist(context, _("Peak detect"), &sample_spec, nullptr, proplist);
    pa_proplist_free(proplist);
    if (s == nullptr) {
        g_warning("Failed to create monitoring stream");
        return;
    }
    pa_stream_set_read_callback(s, on_monitor_read, dialog);
    pa_stream_set_suspended_callback(s, on_monitor_suspended, dialog);
    char device[16];
    g_snprintf(device, sizeof device, "%u", gvc_mixer_stream_get_index(source));
    if (pa_stream_connect_record(s, device, &attr,
                                 (pa_stream_flags_t)(PA_STREAM_DONT_MOVE | PA_STREAM_PEAK_DETECT |
                                                     PA_STREAM_ADJUST_LATENCY)) < 0) {
        g_warning("Failed to connect monitoring stream");
        pa_stream_set_read_callback(s, nullptr, nullptr);
        pa_stream_set_suspended_callback(s, nullptr, nullptr);
        pa_stream_unref(s);
        return;
    }
    g_object_set_data(G_OBJECT(source), "has-monitor", GINT_TO_POINTER(TRUE));
    g_object_set_data(G_OBJECT(dialog->level_meter), "pa_stream", s);
    g_object_set_data_full(G_OBJECT(dialog->level_meter), "stream", g_object_ref(source),
                           g_object_unref);
}

}  // namespace

void stop_monitor(GvcMixerDialog* dialog)
{
    auto* s =
        static_cast<pa_stream*>(g_object_get_data(G_OBJECT(dialog->level_meter), "pa_stream"));
    if (s == nullptr)
        return;
    pa_stream_set_read_callback(s, nullptr, nullptr);
    pa_stream_set_suspended_callback(s, nullptr, nullptr);
    auto* source =
        static_cast<GObject*>(g_object_get_data(G_OBJECT(dialog->level_meter), "stream"));
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(s)))
        pa_stream_disconnect(s);
    // the stream is released either way, so the input can get a new one
    if (source)
        g_object_set_data(source, "has-monitor", nullptr);
    pa_stream_unref(s);
    g_object_set_data(G_OBJECT(dialog->level_meter), "pa_stream", nullptr);
    g_object_set_data(G_OBJECT(dialog->level_meter), "stream", nullptr);
}

void update_input_settings(GvcMixerDialog* dialog)
{
    GvcMixerStream* stream = gvc_mixer_control_get_default_source(dialog->control);
    // the meter that already listens to this source goes on
    if (stream == nullptr || !monitors(dialog, stream))
        stop_monitor(dialog);
    if (stream == nullptr) {
        g_debug("Default source stream not found");
        return;
    }
    gvc_channel_bar_set_base_volume(GVC_CHANNEL_BAR(dialog->input_volume_bar),
                                    gvc_mixer_stream_get_base_volume(stream));
    gvc_channel_bar_set_is_amplified(GVC_CHANNEL_BAR(dialog->input_volume_bar),
                                     gvc_mixer_stream_get_can_decibel(stream));
    start_monitor(dialog, stream);
}

void build_input_page(GvcMixerDialog* dialog)
{
    dialog->input_page = add_tab(dialog, _("Input"), 12, 12);
    dialog->input_volume_bar = create_bar(dialog, dialog->device_size_group, TRUE);
    gvc_channel_bar_set_name(GVC_CHANNEL_BAR(dialog->input_volume_bar), _("_Input volume: "));
    gvc_channel_bar_set_low_icon_name(GVC_CHANNEL_BAR(dialog->input_volume_bar),
                                      "audio-input-microphone-low");
    gvc_channel_bar_set_high_icon_name(GVC_CHANNEL_BAR(dialog->input_volume_bar),
                                       "audio-input-microphone-high");
    set_margins(dialog->input_volume_bar, 9, 0);
    gtk_box_pack_start(GTK_BOX(dialog->input_page), dialog->input_volume_bar, FALSE, FALSE, 0);
    GtkWidget* level_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(dialog->input_page), level_row, FALSE, FALSE, 6);
    GtkWidget* level_start = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* level_label = gtk_label_new(_("Input level:"));
    gtk_box_pack_start(GTK_BOX(level_start), level_label, FALSE, FALSE, 12);
    gtk_size_group_add_widget(dialog->device_size_group, level_start);
    gtk_box_pack_start(GTK_BOX(level_row), level_start, FALSE, FALSE, 0);
    dialog->level_meter = gvc_level_bar_new();
    gvc_level_bar_set_orientation(GVC_LEVEL_BAR(dialog->level_meter), GTK_ORIENTATION_HORIZONTAL);
    gvc_level_bar_set_scale(GVC_LEVEL_BAR(dialog->level_meter), GVC_LEVEL_SCALE_LINEAR);
    atk_object_set_name(gtk_widget_get_accessible(dialog->level_meter), _("Input level:"));
    gtk_box_pack_start(GTK_BOX(level_row), dialog->level_meter, TRUE, TRUE, 6);
    GtkWidget* level_end = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_size_group_add_widget(dialog->device_size_group, level_end);
    gtk_box_pack_start(GTK_BOX(level_row), level_end, FALSE, FALSE, 0);
    dialog->input_settings_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(dialog->input_page), dialog->input_settings_box, FALSE, FALSE, 0);
    dialog->input_device_list = create_device_list(dialog, FALSE, _("Input devices"));
    GtkWidget* frame =
        list_frame(_("C_hoose a device for sound input:"), dialog->input_device_list);
    gtk_box_pack_start(GTK_BOX(dialog->input_page), frame, TRUE, TRUE, 0);
}

}  // namespace tcc::mixer_dialog
