#include "gvc-mixer-dialog-internal.h"

#include <glib/gi18n-lib.h>
#include <pulse/pulseaudio.h>

#include "gvc-balance-bar.h"
#include "gvc-channel-bar.h"
#include "gvc-channel-map.h"

namespace tcc::mixer_dialog {

namespace {

void clear_bar(GtkWidget** bar)
{
    if (*bar) {
        gtk_widget_destroy(*bar);
        *bar = nullptr;
    }
}

GtkWidget* add_balance_bar(GvcMixerDialog* dialog, GvcChannelMap* map, int type)
{
    GtkWidget* bar = gvc_balance_bar_new(map, type);
    gvc_balance_bar_set_size_group(GVC_BALANCE_BAR(bar), dialog->device_size_group, TRUE);
    gtk_box_pack_start(GTK_BOX(dialog->output_settings_box), bar, FALSE, FALSE, 6);
    gtk_widget_show(bar);
    return bar;
}

bool shows_map(GvcMixerDialog* dialog, GvcChannelMap* map)
{
    if (dialog->balance_bar == nullptr)
        return false;
    g_autoptr(GvcChannelMap) shown = nullptr;
    g_object_get(dialog->balance_bar, "channel-map", &shown, nullptr);
    return shown == map;
}

void update_output_volume_bar(GvcMixerDialog* dialog, GvcMixerStream* stream)
{
    gvc_channel_bar_set_base_volume(GVC_CHANNEL_BAR(dialog->output_volume_bar),
                                    gvc_mixer_stream_get_base_volume(stream));
    gvc_channel_bar_set_is_amplified(GVC_CHANNEL_BAR(dialog->output_volume_bar),
                                     gvc_mixer_stream_get_can_decibel(stream));
}

}  // namespace

void update_output_settings(GvcMixerDialog* dialog)
{
    GvcMixerStream* stream = gvc_mixer_control_get_default_sink(dialog->control);
    GvcChannelMap* map = stream ? gvc_mixer_stream_get_channel_map(stream) : nullptr;
    // A stream keeps its map for its whole life and the bars follow its
    // values: bars made for the same map stay.
    if (map && shows_map(dialog, map)) {
        update_output_volume_bar(dialog, stream);
        return;
    }
    clear_bar(&dialog->balance_bar);
    clear_bar(&dialog->fade_bar);
    clear_bar(&dialog->subwoofer_bar);
    if (stream == nullptr) {
        g_warning("Default sink stream not found");
        return;
    }
    update_output_volume_bar(dialog, stream);
    if (map == nullptr) {
        g_warning("Default sink stream has no channel map");
        return;
    }
    dialog->balance_bar = add_balance_bar(dialog, map, GVC_BALANCE_TYPE_RIGHT);
    if (gvc_channel_map_can_fade(map))
        dialog->fade_bar = add_balance_bar(dialog, map, GVC_BALANCE_TYPE_REAR);
    if (gvc_channel_map_has_position(map, PA_CHANNEL_POSITION_LFE))
        dialog->subwoofer_bar = add_balance_bar(dialog, map, GVC_BALANCE_TYPE_SUBWOOFER);
    gtk_widget_set_sensitive(dialog->balance_bar, gvc_channel_map_can_balance(map));
}

void build_output_page(GvcMixerDialog* dialog)
{
    dialog->output_page = add_tab(dialog, _("Output"), 12, 20);
    dialog->output_device_list = create_device_list(dialog, TRUE, _("Output devices"));
    GtkWidget* frame =
        list_frame(_("C_hoose a device for sound output:"), dialog->output_device_list);
    gtk_box_pack_start(GTK_BOX(dialog->output_page), frame, TRUE, TRUE, 0);
    frame = titled_frame(_("Settings for the selected device:"), nullptr);
    dialog->output_settings_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(frame), dialog->output_settings_box);
    gtk_box_pack_start(GTK_BOX(dialog->output_page), frame, FALSE, FALSE, 12);
}

}  // namespace tcc::mixer_dialog
