#include "gvc-mixer-dialog-internal.h"

#include <glib/gi18n-lib.h>

#include "gvc-channel-bar.h"
#include "gvc-mixer-sink-input.h"
#include "gvc-mixer-sink.h"
#include "gvc-mixer-source.h"
#include "sound-logic.h"

namespace tcc::mixer_dialog {

namespace {

void fill_output_chooser(GvcMixerDialog* dialog, GtkWidget* chooser);

void on_output_chooser_changed(GtkComboBox* combo, GvcMixerDialog* dialog)
{
    auto* stream = static_cast<GvcMixerStream*>(g_object_get_data(G_OBJECT(combo), kStreamKey));
    const char* id = gtk_combo_box_get_active_id(combo);
    if (stream == nullptr || id == nullptr)
        return;
    guint index = (guint)g_ascii_strtoull(id, nullptr, 10);
    if (index == gvc_mixer_sink_input_get_sink_index(GVC_MIXER_SINK_INPUT(stream)))
        return;
    g_autoptr(GSList) sinks = gvc_mixer_control_get_sinks(dialog->control);
    for (GSList* l = sinks; l; l = l->next)
        if (gvc_mixer_stream_get_index(GVC_MIXER_STREAM(l->data)) == index) {
            gvc_mixer_control_move_sink_input(dialog->control, stream, GVC_MIXER_STREAM(l->data));
            return;
        }
}

void show_output_of(GtkWidget* chooser)
{
    auto* stream = static_cast<GvcMixerStream*>(g_object_get_data(G_OBJECT(chooser), kStreamKey));
    if (stream == nullptr)
        return;
    g_autofree char* id =
        g_strdup_printf("%u", gvc_mixer_sink_input_get_sink_index(GVC_MIXER_SINK_INPUT(stream)));
    g_signal_handlers_block_matched(chooser, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                    (gpointer)on_output_chooser_changed, nullptr);
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(chooser), id);
    g_signal_handlers_unblock_matched(chooser, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                      (gpointer)on_output_chooser_changed, nullptr);
}

void on_sink_index_notify(GObject*, GParamSpec*, GtkWidget* chooser)
{
    show_output_of(chooser);
}

void fill_output_chooser(GvcMixerDialog* dialog, GtkWidget* chooser)
{
    g_signal_handlers_block_matched(chooser, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                    (gpointer)on_output_chooser_changed, nullptr);
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(chooser));
    g_autoptr(GSList) sinks = gvc_mixer_control_get_sinks(dialog->control);
    for (GSList* l = sinks; l; l = l->next) {
        auto* sink = GVC_MIXER_STREAM(l->data);
        g_autofree char* id = g_strdup_printf("%u", gvc_mixer_stream_get_index(sink));
        gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(chooser), id,
                                  gvc_mixer_stream_get_description(sink));
    }
    g_signal_handlers_unblock_matched(chooser, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                      (gpointer)on_output_chooser_changed, nullptr);
    show_output_of(chooser);
}

GtkWidget* add_application_row(GvcMixerDialog* dialog, GvcMixerStream* stream, GtkWidget* bar)
{
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(row), bar, TRUE, TRUE, 0);
    if (GVC_IS_MIXER_SINK_INPUT(stream)) {
        GtkWidget* chooser = gtk_combo_box_text_new();
        // a long output name is shortened, never widens the page
        g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(chooser));
        for (GList* l = cells; l; l = l->next)
            g_object_set(l->data, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars",
                         kChooserChars, nullptr);
        g_object_set_data(G_OBJECT(chooser), kStreamKey, stream);
        g_autofree char* name =
            g_strdup_printf(_("Output of %s"), gvc_mixer_stream_get_name(stream));
        atk_object_set_name(gtk_widget_get_accessible(chooser), name);
        gtk_widget_set_tooltip_text(chooser, _("The output this application plays on"));
        gtk_widget_set_valign(chooser, GTK_ALIGN_CENTER);
        fill_output_chooser(dialog, chooser);
        g_signal_connect_object(chooser, "changed", G_CALLBACK(on_output_chooser_changed), dialog,
                                G_CONNECT_DEFAULT);
        g_signal_connect_object(stream, "notify::sink-index", G_CALLBACK(on_sink_index_notify),
                                chooser, G_CONNECT_DEFAULT);
        gtk_box_pack_start(GTK_BOX(row), chooser, FALSE, FALSE, 0);
        g_object_set_data(G_OBJECT(bar), kChooserKey, chooser);
        dialog->output_choosers = g_slist_prepend(dialog->output_choosers, chooser);
    }
    g_object_set_data(G_OBJECT(bar), kRowKey, row);
    gtk_box_pack_start(GTK_BOX(dialog->applications_box), row, FALSE, FALSE, 12);
    gtk_widget_show_all(row);
    return row;
}

gboolean is_own_application(GvcMixerStream* stream)
{
    const char* id = gvc_mixer_stream_get_application_id(stream);
    return g_strcmp0(id, "org.mate.VolumeControl") == 0 ||
           g_strcmp0(id, "org.PulseAudio.pavucontrol") == 0;
}

}  // namespace

void refresh_output_choosers(GvcMixerDialog* dialog)
{
    for (GSList* l = dialog->output_choosers; l; l = l->next)
        fill_output_chooser(dialog, GTK_WIDGET(l->data));
}

GtkWidget* add_application(GvcMixerDialog* dialog, GvcMixerStream* stream)
{
    if (GVC_IS_MIXER_SOURCE(stream) || GVC_IS_MIXER_SINK(stream) ||
        gvc_mixer_stream_is_virtual(stream) || is_own_application(stream))
        return nullptr;
    GtkWidget* bar = create_bar(dialog, dialog->application_size_group, FALSE);
    g_autofree char* escaped = gvc_escape_mnemonic(gvc_mixer_stream_get_name(stream));
    gvc_channel_bar_set_name(GVC_CHANNEL_BAR(bar), escaped);
    gvc_channel_bar_set_icon_name(GVC_CHANNEL_BAR(bar), gvc_mixer_stream_get_icon_name(stream));
    add_application_row(dialog, stream, bar);
    dialog->application_count++;
    gtk_widget_hide(dialog->no_applications_label);
    return bar;
}

void remove_application(GvcMixerDialog* dialog, GtkWidget* bar)
{
    // unbind first: no handler keeps pointing at the bar or at the stream
    bar_set_stream(dialog, bar, nullptr);
    auto* chooser = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(bar), kChooserKey));
    if (chooser)
        dialog->output_choosers = g_slist_remove(dialog->output_choosers, chooser);
    auto* row = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(bar), kRowKey));
    gtk_widget_destroy(row ? row : bar);
    if (dialog->application_count > 0 && --dialog->application_count == 0)
        gtk_widget_show(dialog->no_applications_label);
}

void build_applications_page(GvcMixerDialog* dialog)
{
    dialog->applications_page = add_tab(dialog, _("Applications"), 15, 10);
    dialog->output_bar_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    set_margins(dialog->output_bar_row, 12, 0);
    gtk_box_pack_start(GTK_BOX(dialog->applications_page), dialog->output_bar_row, FALSE, FALSE, 0);
    dialog->output_volume_bar = create_bar(dialog, dialog->device_size_group, TRUE);
    gvc_channel_bar_set_name(GVC_CHANNEL_BAR(dialog->output_volume_bar), _("Sound Output Volume"));
    gtk_box_pack_start(GTK_BOX(dialog->output_bar_row), dialog->output_volume_bar, TRUE, TRUE, 10);
    gtk_box_pack_start(GTK_BOX(dialog->applications_page), separator_line(), FALSE, FALSE, 0);
    dialog->applications_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(dialog->applications_box), 12);
    dialog->applications_scroller = scrolled(dialog->applications_box);
    atk_object_set_name(gtk_widget_get_accessible(dialog->applications_scroller),
                        _("Applications"));
    set_margins(dialog->applications_scroller, 12, 0);
    gtk_box_pack_start(GTK_BOX(dialog->applications_page), dialog->applications_scroller, TRUE,
                       TRUE, 0);
    dialog->no_applications_label =
        gtk_label_new(_("No application is currently playing or recording audio."));
    gtk_box_pack_start(GTK_BOX(dialog->applications_box), dialog->no_applications_label, TRUE, TRUE,
                       0);
}

}  // namespace tcc::mixer_dialog
