#include "panels/sound/gvc-mixer-dialog.h"

#include "config.h"

#include <glib/gi18n-lib.h>
#include <pulse/pulseaudio.h>

#include <cmath>
#include <cstring>

#include "panels/sound/gvc-balance-bar.h"
#include "panels/sound/gvc-channel-bar.h"
#include "panels/sound/gvc-combo-box.h"
#include "panels/sound/gvc-sound-theme-chooser.h"
#include "panels/sound/gvc-speaker-test.h"
#include "panels/sound/gvc-level-bar.h"
#include "panels/sound/gvc-mixer-dialog-private.h"
#include "panels/sound/gvc-mixer-sink-input.h"
#include "panels/sound/gvc-mixer-sink.h"
#include "panels/sound/gvc-mixer-source.h"
#include "panels/sound/sound-logic.h"

#define STREAM_KEY "gvc-mixer-dialog-stream"
#define BAR_KEY "gvc-mixer-dialog-bar"
#define ROW_KEY "gvc-mixer-dialog-row"
#define CHOOSER_KEY "gvc-mixer-dialog-chooser"

static GtkBuilder* main_builder;

struct _GvcMixerDialog {
    GtkDialog parent_instance;

    GvcMixerControl* control;
    GHashTable* bar_by_stream;
    GtkWidget* pages;
    GtkWidget* output_volume_bar;
    GtkWidget* input_volume_bar;
    GtkWidget* level_meter;
    GtkWidget* alert_volume_bar;
    GtkWidget* output_bar_row;
    GtkWidget* effects_page;
    GtkWidget* hardware_page;
    GtkWidget* card_list;
    GtkWidget* card_settings_box;
    GtkWidget* profile_chooser;
    GtkWidget* input_page;
    GtkWidget* output_page;
    GtkWidget* applications_box;
    GtkWidget* applications_scroller;
    GtkWidget* applications_page;
    GtkWidget* no_applications_label;
    GtkWidget* output_device_list;
    GtkWidget* output_settings_box;
    GtkWidget* balance_bar;
    GtkWidget* fade_bar;
    GtkWidget* subwoofer_bar;
    GtkWidget* input_device_list;
    GtkWidget* input_settings_box;
    GtkWidget* theme_chooser;
    GtkSizeGroup* device_size_group;
    GtkSizeGroup* application_size_group;
    gdouble last_peak;
    guint application_count;
    GSList* output_choosers;
};

enum { NAME_COLUMN, DEVICE_COLUMN, ACTIVE_COLUMN, ID_COLUMN, SPEAKERS_COLUMN, NUM_COLUMNS };
enum { PROP_0, PROP_MIXER_CONTROL, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(GvcMixerDialog, gvc_mixer_dialog, GTK_TYPE_DIALOG)

static void on_adjustment_value_changed(GtkAdjustment* adjustment, GvcMixerDialog* dialog);
static void update_output_settings(GvcMixerDialog* dialog);
static void update_input_settings(GvcMixerDialog* dialog);
static void refresh_output_choosers(GvcMixerDialog* dialog);

// -- volume bars ---------------------------------------------------------------

static GvcMixerStream* bar_stream(GtkWidget* bar) {
    return static_cast<GvcMixerStream*>(g_object_get_data(G_OBJECT(bar), STREAM_KEY));
}

static void on_bar_is_muted_notify(GObject* object, GParamSpec*, GvcMixerDialog*) {
    GvcMixerStream* stream = bar_stream(GTK_WIDGET(object));
    gboolean muted = gvc_channel_bar_get_is_muted(GVC_CHANNEL_BAR(object));
    if (stream == nullptr) {
        g_autofree char* name = nullptr;
        g_object_get(object, "name", &name, nullptr);
        g_warning("Unable to find stream for bar '%s'", name ? name : "");
        return;
    }
    gvc_mixer_stream_change_is_muted(stream, muted);
}

static GtkWidget* create_bar(GvcMixerDialog* dialog, GtkSizeGroup* group, gboolean symmetric) {
    GtkWidget* bar = gvc_channel_bar_new();
    gtk_widget_set_sensitive(bar, FALSE);
    if (group)
        gvc_channel_bar_set_size_group(GVC_CHANNEL_BAR(bar), group, symmetric);
    gvc_channel_bar_set_orientation(GVC_CHANNEL_BAR(bar), GTK_ORIENTATION_HORIZONTAL);
    gvc_channel_bar_set_show_mute(GVC_CHANNEL_BAR(bar), TRUE);
    g_signal_connect_object(bar, "notify::is-muted", G_CALLBACK(on_bar_is_muted_notify), dialog,
                            G_CONNECT_DEFAULT);
    return bar;
}

static GtkWidget* lookup_bar(GvcMixerDialog* dialog, GvcMixerStream* stream, const char* where) {
    auto* bar = static_cast<GtkWidget*>(g_hash_table_lookup(
        dialog->bar_by_stream, GUINT_TO_POINTER(gvc_mixer_stream_get_id(stream))));
    if (bar == nullptr)
        g_warning("Unable to find bar for stream %s in %s()", gvc_mixer_stream_get_name(stream),
                  where);
    return bar;
}

static void on_stream_volume_notify(GObject* object, GParamSpec*, GvcMixerDialog* dialog) {
    auto* stream = GVC_MIXER_STREAM(object);
    GtkWidget* bar = lookup_bar(dialog, stream, "on_stream_volume_notify");
    if (bar == nullptr)
        return;
    GtkAdjustment* adj = gvc_channel_bar_get_adjustment(GVC_CHANNEL_BAR(bar));
    g_signal_handlers_block_by_func(adj, (gpointer)on_adjustment_value_changed, dialog);
    gtk_adjustment_set_value(adj, gvc_mixer_stream_get_volume(stream));
    g_signal_handlers_unblock_by_func(adj, (gpointer)on_adjustment_value_changed, dialog);
}

static void on_stream_is_muted_notify(GObject* object, GParamSpec*, GvcMixerDialog* dialog) {
    auto* stream = GVC_MIXER_STREAM(object);
    GtkWidget* bar = lookup_bar(dialog, stream, "on_stream_is_muted_notify");
    if (bar == nullptr)
        return;
    gboolean muted = gvc_mixer_stream_get_is_muted(stream);
    gvc_channel_bar_set_is_muted(GVC_CHANNEL_BAR(bar), muted);
    if (stream == gvc_mixer_control_get_default_sink(dialog->control))
        gtk_widget_set_sensitive(dialog->applications_box, !muted);
}

static void on_adjustment_value_changed(GtkAdjustment* adjustment, GvcMixerDialog*) {
    auto* stream = static_cast<GvcMixerStream*>(g_object_get_data(G_OBJECT(adjustment), STREAM_KEY));
    if (stream == nullptr)
        return;
    gdouble volume = gtk_adjustment_get_value(adjustment);
    pa_volume_t rounded = (pa_volume_t)lround(volume);
    // a bar at the very left mutes its stream, anywhere else unmutes it
    gvc_mixer_stream_set_is_muted(stream, volume == 0.0);
    if (gvc_mixer_stream_set_volume(stream, rounded))
        gvc_mixer_stream_push_volume(stream);
}

static void bar_set_stream(GvcMixerDialog* dialog, GtkWidget* bar, GvcMixerStream* stream) {
    GtkAdjustment* adj = gvc_channel_bar_get_adjustment(GVC_CHANNEL_BAR(bar));
    GvcMixerStream* old = bar_stream(bar);
    if (old) {
        g_signal_handlers_disconnect_by_func(old, (gpointer)on_stream_is_muted_notify, dialog);
        g_signal_handlers_disconnect_by_func(old, (gpointer)on_stream_volume_notify, dialog);
        g_hash_table_remove(dialog->bar_by_stream, GUINT_TO_POINTER(gvc_mixer_stream_get_id(old)));
    }
    gtk_widget_set_sensitive(bar, stream != nullptr);
    g_signal_handlers_disconnect_by_func(adj, (gpointer)on_adjustment_value_changed, dialog);
    g_object_set_data(G_OBJECT(bar), STREAM_KEY, stream);
    g_object_set_data(G_OBJECT(adj), STREAM_KEY, stream);
    g_object_set_data(G_OBJECT(adj), BAR_KEY, bar);
    if (stream == nullptr)
        return;
    gvc_channel_bar_set_is_muted(GVC_CHANNEL_BAR(bar), gvc_mixer_stream_get_is_muted(stream));
    g_hash_table_insert(dialog->bar_by_stream, GUINT_TO_POINTER(gvc_mixer_stream_get_id(stream)),
                        bar);
    gtk_adjustment_set_value(adj, gvc_mixer_stream_get_volume(stream));
    g_signal_connect_object(stream, "notify::is-muted", G_CALLBACK(on_stream_is_muted_notify),
                            dialog, G_CONNECT_DEFAULT);
    g_signal_connect_object(stream, "notify::volume", G_CALLBACK(on_stream_volume_notify), dialog,
                            G_CONNECT_DEFAULT);
    g_signal_connect_object(adj, "value-changed", G_CALLBACK(on_adjustment_value_changed), dialog,
                            G_CONNECT_DEFAULT);
}

// -- device lists --------------------------------------------------------------

static gboolean find_row(GtkTreeModel* model, guint id, GtkTreeIter* iter) {
    for (gboolean ok = gtk_tree_model_get_iter_first(model, iter); ok;
         ok = gtk_tree_model_iter_next(model, iter)) {
        guint row_id;
        gtk_tree_model_get(model, iter, ID_COLUMN, &row_id, -1);
        if (row_id == id)
            return TRUE;
    }
    return FALSE;
}

static void on_stream_description_notify(GObject* object, GParamSpec*, GvcMixerDialog* dialog) {
    auto* stream = GVC_MIXER_STREAM(object);
    GtkWidget* list = GVC_IS_MIXER_SOURCE(stream) ? dialog->input_device_list
                                                  : dialog->output_device_list;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter iter;
    if (find_row(model, gvc_mixer_stream_get_id(stream), &iter))
        gtk_list_store_set(GTK_LIST_STORE(model), &iter, NAME_COLUMN,
                           gvc_mixer_stream_get_description(stream), -1);
}

static void update_active_flags(GvcMixerDialog* dialog, GtkWidget* list, GvcMixerStream* current,
                                gboolean warn) {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_first(model, &iter)) {
        if (!warn)
            g_debug("No devices in the list");
        return;
    }
    do {
        guint id;
        gtk_tree_model_get(model, &iter, ID_COLUMN, &id, -1);
        GvcMixerStream* stream = gvc_mixer_control_lookup_stream_id(dialog->control, id);
        if (stream == nullptr) {
            g_warning("Unable to find stream for id: %u", id);
            continue;
        }
        gtk_list_store_set(GTK_LIST_STORE(model), &iter, ACTIVE_COLUMN, stream == current, -1);
    } while (gtk_tree_model_iter_next(model, &iter));
}

static void on_device_toggled(GtkCellRendererToggle*, char* path, GvcMixerDialog* dialog,
                              gboolean output) {
    GtkWidget* list = output ? dialog->output_device_list : dialog->input_device_list;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_from_string(model, &iter, path))
        return;
    guint id;
    gboolean active;
    gtk_tree_model_get(model, &iter, ID_COLUMN, &id, ACTIVE_COLUMN, &active, -1);
    if (active)
        return;
    GvcMixerStream* stream = gvc_mixer_control_lookup_stream_id(dialog->control, id);
    if (stream == nullptr) {
        g_warning("Unable to find stream for id: %u", id);
        return;
    }
    // the mark moves when the server reports its new default
    if (output)
        gvc_mixer_control_set_default_sink(dialog->control, stream);
    else
        gvc_mixer_control_set_default_source(dialog->control, stream);
}

static void on_output_toggled(GtkCellRendererToggle* r, char* path, GvcMixerDialog* dialog) {
    on_device_toggled(r, path, dialog, TRUE);
}

static void on_input_toggled(GtkCellRendererToggle* r, char* path, GvcMixerDialog* dialog) {
    on_device_toggled(r, path, dialog, FALSE);
}

static void name_to_text(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model,
                         GtkTreeIter* iter, gpointer) {
    g_autofree char* name = nullptr;
    g_autofree char* mapping = nullptr;
    gtk_tree_model_get(model, iter, NAME_COLUMN, &name, SPEAKERS_COLUMN, &mapping, -1);
    g_autofree char* text = gvc_break_name(name ? name : "");
    if (mapping && *mapping) {
        g_autofree char* markup = g_markup_printf_escaped("%s\n<i>%s</i>", text, mapping);
        g_object_set(cell, "markup", markup, nullptr);
    } else {
        g_object_set(cell, "text", text, nullptr);
    }
}

static GtkWidget* create_device_list(GvcMixerDialog* dialog, GCallback toggled,
                                     const char* accessible_name) {
    GtkListStore* store = gtk_list_store_new(NUM_COLUMNS, G_TYPE_STRING, G_TYPE_STRING,
                                             G_TYPE_BOOLEAN, G_TYPE_UINT, G_TYPE_STRING);
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)),
                                GTK_SELECTION_SINGLE);
    GtkCellRenderer* radio = gtk_cell_renderer_toggle_new();
    gtk_cell_renderer_toggle_set_radio(GTK_CELL_RENDERER_TOGGLE(radio), TRUE);
    GtkTreeViewColumn* column =
        gtk_tree_view_column_new_with_attributes(nullptr, radio, "active", ACTIVE_COLUMN, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    g_signal_connect_object(radio, "toggled", toggled, dialog, G_CONNECT_DEFAULT);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    column = gtk_tree_view_column_new_with_attributes("名称", text, nullptr);
    gtk_tree_view_column_set_cell_data_func(column, text, name_to_text, nullptr, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    atk_object_set_name(gtk_widget_get_accessible(view), accessible_name);
    return view;
}

static void add_device_row(GvcMixerDialog* dialog, GvcMixerStream* stream, gboolean output) {
    GtkWidget* list = output ? dialog->output_device_list : dialog->input_device_list;
    GvcMixerStream* current = output ? gvc_mixer_control_get_default_sink(dialog->control)
                                     : gvc_mixer_control_get_default_source(dialog->control);
    const char* mapping = nullptr;
    if (output && gvc_mixer_stream_get_channel_map(stream))
        mapping = gvc_channel_map_get_mapping(gvc_mixer_stream_get_channel_map(stream));
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(list)));
    gtk_list_store_insert_with_values(store, nullptr, -1, NAME_COLUMN,
                                      gvc_mixer_stream_get_description(stream), DEVICE_COLUMN, "",
                                      ACTIVE_COLUMN, stream == current, ID_COLUMN,
                                      gvc_mixer_stream_get_id(stream), SPEAKERS_COLUMN, mapping,
                                      -1);
    g_signal_connect_object(stream, "notify::description",
                            G_CALLBACK(on_stream_description_notify), dialog, G_CONNECT_DEFAULT);
}

static void remove_device_row(GtkWidget* list, guint id) {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter iter;
    if (find_row(model, id, &iter))
        gtk_list_store_remove(GTK_LIST_STORE(model), &iter);
}

// -- application rows: bar and output chooser -------------------------------------

static void fill_output_chooser(GvcMixerDialog* dialog, GtkWidget* chooser);

static void on_output_chooser_changed(GtkComboBox* combo, GvcMixerDialog* dialog) {
    auto* stream = static_cast<GvcMixerStream*>(g_object_get_data(G_OBJECT(combo), STREAM_KEY));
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

static void show_output_of(GtkWidget* chooser) {
    auto* stream = static_cast<GvcMixerStream*>(g_object_get_data(G_OBJECT(chooser), STREAM_KEY));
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

static void on_sink_index_notify(GObject*, GParamSpec*, GtkWidget* chooser) {
    show_output_of(chooser);
}

static void fill_output_chooser(GvcMixerDialog* dialog, GtkWidget* chooser) {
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

static void refresh_output_choosers(GvcMixerDialog* dialog) {
    for (GSList* l = dialog->output_choosers; l; l = l->next)
        fill_output_chooser(dialog, GTK_WIDGET(l->data));
}

static GtkWidget* add_application_row(GvcMixerDialog* dialog, GvcMixerStream* stream,
                                      GtkWidget* bar) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(row), bar, TRUE, TRUE, 0);
    if (GVC_IS_MIXER_SINK_INPUT(stream)) {
        GtkWidget* chooser = gtk_combo_box_text_new();
        g_object_set_data(G_OBJECT(chooser), STREAM_KEY, stream);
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
        g_object_set_data(G_OBJECT(bar), CHOOSER_KEY, chooser);
        dialog->output_choosers = g_slist_prepend(dialog->output_choosers, chooser);
    }
    g_object_set_data(G_OBJECT(bar), ROW_KEY, row);
    gtk_box_pack_start(GTK_BOX(dialog->applications_box), row, FALSE, FALSE, 12);
    gtk_widget_show_all(row);
    return row;
}

// -- streams -------------------------------------------------------------------

static gboolean is_own_application(GvcMixerStream* stream) {
    const char* id = gvc_mixer_stream_get_application_id(stream);
    return g_strcmp0(id, "org.mate.VolumeControl") == 0 ||
           g_strcmp0(id, "org.PulseAudio.pavucontrol") == 0;
}

static void add_stream(GvcMixerDialog* dialog, GvcMixerStream* stream) {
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
    } else if (!GVC_IS_MIXER_SOURCE(stream) && !GVC_IS_MIXER_SINK(stream) &&
               !gvc_mixer_stream_is_virtual(stream) && !is_own_application(stream)) {
        bar = create_bar(dialog, dialog->application_size_group, FALSE);
        g_autofree char* escaped = gvc_escape_mnemonic(name);
        gvc_channel_bar_set_name(GVC_CHANNEL_BAR(bar), escaped);
        gvc_channel_bar_set_icon_name(GVC_CHANNEL_BAR(bar), gvc_mixer_stream_get_icon_name(stream));
        add_application_row(dialog, stream, bar);
        dialog->application_count++;
        gtk_widget_hide(dialog->no_applications_label);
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

static void on_control_stream_added(GvcMixerControl* control, guint id, GvcMixerDialog* dialog) {
    GvcMixerStream* stream = gvc_mixer_control_lookup_stream_id(control, id);
    if (stream)
        add_stream(dialog, stream);
}

static void on_control_stream_removed(GvcMixerControl*, guint id, GvcMixerDialog* dialog) {
    auto* bar = static_cast<GtkWidget*>(g_hash_table_lookup(dialog->bar_by_stream,
                                                            GUINT_TO_POINTER(id)));
    if (bar == dialog->output_volume_bar || bar == dialog->input_volume_bar ||
        bar == dialog->alert_volume_bar) {
        bar_set_stream(dialog, bar, nullptr);
    } else if (bar) {
        // unbind first: no handler keeps pointing at the bar or at the stream
        bar_set_stream(dialog, bar, nullptr);
        auto* chooser = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(bar), CHOOSER_KEY));
        if (chooser)
            dialog->output_choosers = g_slist_remove(dialog->output_choosers, chooser);
        auto* row = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(bar), ROW_KEY));
        gtk_widget_destroy(row ? row : bar);
        if (dialog->application_count > 0 && --dialog->application_count == 0)
            gtk_widget_show(dialog->no_applications_label);
    }
    remove_device_row(dialog->output_device_list, id);
    remove_device_row(dialog->input_device_list, id);
    refresh_output_choosers(dialog);
}

static void on_control_default_sink_changed(GvcMixerControl* control, guint id,
                                            GvcMixerDialog* dialog) {
    GvcMixerStream* stream =
        id == PA_INVALID_INDEX ? nullptr : gvc_mixer_control_lookup_stream_id(control, id);
    bar_set_stream(dialog, dialog->output_volume_bar, stream);
    if (stream)
        gtk_widget_set_sensitive(dialog->applications_box, !gvc_mixer_stream_get_is_muted(stream));
    update_output_settings(dialog);
    update_active_flags(dialog, dialog->output_device_list, stream, TRUE);
}

static void on_control_default_source_changed(GvcMixerControl* control, guint id,
                                              GvcMixerDialog* dialog) {
    GvcMixerStream* stream =
        id == PA_INVALID_INDEX ? nullptr : gvc_mixer_control_lookup_stream_id(control, id);
    bar_set_stream(dialog, dialog->input_volume_bar, stream);
    update_input_settings(dialog);
    update_active_flags(dialog, dialog->input_device_list, stream, FALSE);
}

// -- output and input settings ----------------------------------------------------

static void clear_bar(GtkWidget** bar) {
    if (*bar) {
        gtk_widget_destroy(*bar);
        *bar = nullptr;
    }
}

static GtkWidget* add_balance_bar(GvcMixerDialog* dialog, GvcChannelMap* map, int type) {
    GtkWidget* bar = gvc_balance_bar_new(map, type);
    gvc_balance_bar_set_size_group(GVC_BALANCE_BAR(bar), dialog->device_size_group, TRUE);
    gtk_box_pack_start(GTK_BOX(dialog->output_settings_box), bar, FALSE, FALSE, 6);
    gtk_widget_show(bar);
    return bar;
}

static void update_output_settings(GvcMixerDialog* dialog) {
    clear_bar(&dialog->balance_bar);
    clear_bar(&dialog->fade_bar);
    clear_bar(&dialog->subwoofer_bar);
    GvcMixerStream* stream = gvc_mixer_control_get_default_sink(dialog->control);
    if (stream == nullptr) {
        g_warning("Default sink stream not found");
        return;
    }
    gvc_channel_bar_set_base_volume(GVC_CHANNEL_BAR(dialog->output_volume_bar),
                                    gvc_mixer_stream_get_base_volume(stream));
    gvc_channel_bar_set_is_amplified(GVC_CHANNEL_BAR(dialog->output_volume_bar),
                                     gvc_mixer_stream_get_can_decibel(stream));
    GvcChannelMap* map = gvc_mixer_stream_get_channel_map(stream);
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

// -- level monitor -------------------------------------------------------------

static void show_monitor_value(GvcMixerDialog* dialog, gdouble value) {
    value = gvc_level_next_value(dialog->last_peak, value);
    dialog->last_peak = value;
    GtkAdjustment* adj = gvc_level_bar_get_peak_adjustment(GVC_LEVEL_BAR(dialog->level_meter));
    gtk_adjustment_set_value(adj, value >= 0 ? value : 0);
}

static void on_monitor_read(pa_stream* s, size_t, void* userdata) {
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

static void on_monitor_suspended(pa_stream* s, void* userdata) {
    if (pa_stream_is_suspended(s))
        show_monitor_value(GVC_MIXER_DIALOG(userdata), -1);
}

static void stop_monitor(GvcMixerDialog* dialog) {
    auto* s = static_cast<pa_stream*>(g_object_get_data(G_OBJECT(dialog->level_meter), "pa_stream"));
    if (s == nullptr)
        return;
    pa_stream_set_read_callback(s, nullptr, nullptr);
    pa_stream_set_suspended_callback(s, nullptr, nullptr);
    auto* source = static_cast<GObject*>(g_object_get_data(G_OBJECT(dialog->level_meter), "stream"));
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(s)))
        pa_stream_disconnect(s);
    // the stream is released either way, so the input can get a new one
    if (source)
        g_object_set_data(source, "has-monitor", nullptr);
    pa_stream_unref(s);
    g_object_set_data(G_OBJECT(dialog->level_meter), "pa_stream", nullptr);
    g_object_set_data(G_OBJECT(dialog->level_meter), "stream", nullptr);
}

static void start_monitor(GvcMixerDialog* dialog, GvcMixerStream* source) {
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
    pa_stream* s = pa_stream_new_with_proplist(context, _("Peak detect"), &sample_spec, nullptr, proplist);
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

static void update_input_settings(GvcMixerDialog* dialog) {
    stop_monitor(dialog);
    GvcMixerStream* stream = gvc_mixer_control_get_default_source(dialog->control);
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


// -- hardware tab -------------------------------------------------------------------

enum {
    CARD_INDEX_COLUMN,
    CARD_ICON_COLUMN,
    CARD_NAME_COLUMN,
    CARD_STATUS_COLUMN,
    CARD_PROFILE_COLUMN,
    CARD_HUMAN_PROFILE_COLUMN,
    CARD_SENSITIVE_COLUMN,
    CARD_NUM_COLUMNS,
};

static gboolean find_card_row(GtkTreeModel* model, guint index, GtkTreeIter* iter) {
    for (gboolean ok = gtk_tree_model_get_iter_first(model, iter); ok;
         ok = gtk_tree_model_iter_next(model, iter)) {
        guint row_index;
        gtk_tree_model_get(model, iter, CARD_INDEX_COLUMN, &row_index, -1);
        if (row_index == index)
            return TRUE;
    }
    return FALSE;
}

static gboolean profile_has_one_output(const GvcMixerCardProfile* profile) {
    return profile && profile->n_sinks == 1;
}

static void on_profile_changed(GvcComboBox* chooser, const char* profile, GvcMixerDialog*) {
    auto* card = static_cast<GvcMixerCard*>(g_object_get_data(G_OBJECT(chooser), "card"));
    if (card == nullptr) {
        g_warning("Could not find card for combobox");
        return;
    }
    gvc_mixer_card_change_profile(card, profile);
}

static void on_test_speakers_clicked(GvcComboBox* chooser, GvcMixerDialog* dialog) {
    auto* card = static_cast<GvcMixerCard*>(g_object_get_data(G_OBJECT(chooser), "card"));
    if (card == nullptr) {
        g_warning("Could not find card for combobox");
        return;
    }
    g_autofree char* title =
        g_strdup_printf(_("Speaker Testing for %s"), gvc_mixer_card_get_name(card));
    GtkWidget* top = gtk_widget_get_toplevel(dialog->pages);
    GtkWidget* window = gtk_dialog_new_with_buttons(
        title, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
        (GtkDialogFlags)(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), nullptr, nullptr);
    gtk_window_set_icon_from_file(GTK_WINDOW(window), ICONSDIR "/声音.png", nullptr);
    gtk_widget_set_name(window, "tarvocc");
    GtkWidget* test = gvc_speaker_test_new(dialog->control, card);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(window))), test, TRUE, TRUE,
                       0);
    gtk_widget_show(test);
    g_signal_connect(window, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    g_object_set_data(G_OBJECT(dialog), "speaker-test", window);
    g_signal_connect_object(window, "destroy", G_CALLBACK(+[](GtkWidget*, GObject* d) {
                                g_object_set_data(d, "speaker-test", nullptr);
                            }),
                            dialog, G_CONNECT_DEFAULT);
    gtk_window_present(GTK_WINDOW(window));
}

static void on_card_selection_changed(GtkTreeSelection* selection, GvcMixerDialog* dialog) {
    if (dialog->profile_chooser) {
        gtk_widget_destroy(dialog->profile_chooser);
        dialog->profile_chooser = nullptr;
    }
    GtkTreeModel* model;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return;
    guint index;
    gtk_tree_model_get(model, &iter, CARD_INDEX_COLUMN, &index, -1);
    GvcMixerCard* card = gvc_mixer_control_lookup_card_id(dialog->control, index);
    if (card == nullptr) {
        g_warning("Unable to find card for id: %u", index);
        return;
    }
    const GvcMixerCardProfile* active =
        gvc_mixer_card_get_profiles(card) ? gvc_mixer_card_get_profile(card) : nullptr;
    dialog->profile_chooser = gvc_combo_box_new(_("_Profiles:"));
    g_object_set(dialog->profile_chooser, "button-label", _("Test Speakers"), nullptr);
    gvc_combo_box_set_profiles(GVC_COMBO_BOX(dialog->profile_chooser),
                               gvc_mixer_card_get_profiles(card));
    if (active)
        gvc_combo_box_set_active(GVC_COMBO_BOX(dialog->profile_chooser), active->profile);
    gtk_box_pack_start(GTK_BOX(dialog->card_settings_box), dialog->profile_chooser, TRUE, TRUE, 6);
    g_object_set(dialog->profile_chooser, "show-button", profile_has_one_output(active), nullptr);
    gtk_widget_show(dialog->profile_chooser);
    g_object_set_data_full(G_OBJECT(dialog->profile_chooser), "card", g_object_ref(card),
                           g_object_unref);
    g_signal_connect_object(dialog->profile_chooser, "changed", G_CALLBACK(on_profile_changed),
                            dialog, G_CONNECT_DEFAULT);
    g_signal_connect_object(dialog->profile_chooser, "button-clicked",
                            G_CALLBACK(on_test_speakers_clicked), dialog, G_CONNECT_DEFAULT);
}

static void on_control_card_added(GvcMixerControl* control, guint index, GvcMixerDialog* dialog) {
    GvcMixerCard* card = gvc_mixer_control_lookup_card_id(control, index);
    if (card == nullptr)
        return;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(dialog->card_list));
    GtkTreeIter iter;
    if (!find_card_row(model, index, &iter))
        gtk_list_store_append(GTK_LIST_STORE(model), &iter);
    const GvcMixerCardProfile* active =
        gvc_mixer_card_get_profiles(card) ? gvc_mixer_card_get_profile(card) : nullptr;
    const char* icon_name = gvc_mixer_card_get_icon_name(card);
    g_autoptr(GIcon) icon = g_themed_icon_new_with_default_fallbacks(icon_name ? icon_name : "audio-card");
    gtk_list_store_set(GTK_LIST_STORE(model), &iter, CARD_INDEX_COLUMN, index, CARD_ICON_COLUMN,
                       icon, CARD_NAME_COLUMN, gvc_mixer_card_get_name(card), CARD_STATUS_COLUMN,
                       active ? active->status : "", CARD_PROFILE_COLUMN,
                       active ? active->profile : "", CARD_HUMAN_PROFILE_COLUMN,
                       active ? active->human_profile : "", CARD_SENSITIVE_COLUMN,
                       active == nullptr || g_strcmp0(active->profile, "off") != 0, -1);

    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(dialog->card_list));
    if (gtk_tree_selection_get_selected(selection, nullptr, nullptr)) {
        if (dialog->profile_chooser &&
            g_object_get_data(G_OBJECT(dialog->profile_chooser), "card") == card && active) {
            g_signal_handlers_block_by_func(dialog->profile_chooser, (gpointer)on_profile_changed,
                                            dialog);
            gvc_combo_box_set_active(GVC_COMBO_BOX(dialog->profile_chooser), active->profile);
            g_signal_handlers_unblock_by_func(dialog->profile_chooser,
                                              (gpointer)on_profile_changed, dialog);
            g_object_set(dialog->profile_chooser, "show-button", profile_has_one_output(active),
                         nullptr);
        }
    } else {
        gtk_tree_selection_select_iter(selection, &iter);
    }
}

static void on_control_card_removed(GvcMixerControl*, guint index, GvcMixerDialog* dialog) {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(dialog->card_list));
    GtkTreeIter iter;
    if (find_card_row(model, index, &iter))
        gtk_list_store_remove(GTK_LIST_STORE(model), &iter);
}

static void card_to_text(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model,
                         GtkTreeIter* iter, gpointer) {
    g_autofree char* name = nullptr;
    g_autofree char* status = nullptr;
    g_autofree char* human = nullptr;
    gboolean sensitive;
    gtk_tree_model_get(model, iter, CARD_NAME_COLUMN, &name, CARD_STATUS_COLUMN, &status,
                       CARD_HUMAN_PROFILE_COLUMN, &human, CARD_SENSITIVE_COLUMN, &sensitive, -1);
    g_autofree char* broken = gvc_break_name(name ? name : "");
    g_autofree char* markup = g_markup_printf_escaped("%s\n<i>%s</i>\n<i>%s</i>", broken,
                                                      status ? status : "", human ? human : "");
    g_object_set(cell, "markup", markup, "sensitive", sensitive, nullptr);
}

static GtkWidget* create_card_list(GvcMixerDialog* dialog) {
    GtkListStore* store = gtk_list_store_new(CARD_NUM_COLUMNS, G_TYPE_UINT, G_TYPE_ICON,
                                             G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                                             G_TYPE_STRING, G_TYPE_BOOLEAN);
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
    g_signal_connect_object(selection, "changed", G_CALLBACK(on_card_selection_changed), dialog,
                            G_CONNECT_DEFAULT);
    GtkCellRenderer* pixbuf = gtk_cell_renderer_pixbuf_new();
    g_object_set(pixbuf, "stock-size", GTK_ICON_SIZE_DIALOG, nullptr);
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
        nullptr, pixbuf, "gicon", CARD_ICON_COLUMN, "sensitive", CARD_SENSITIVE_COLUMN, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    column = gtk_tree_view_column_new_with_attributes(_("Name"), text, nullptr);
    gtk_tree_view_column_set_cell_data_func(column, text, card_to_text, nullptr, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    atk_object_set_name(gtk_widget_get_accessible(view), _("Sound cards"));
    return view;
}

// -- construction ------------------------------------------------------------------

static GtkWidget* tab_label(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    gtk_widget_set_size_request(label, 100, 30);
    return label;
}

static GtkWidget* titled_frame(const char* title, GtkWidget* mnemonic_target) {
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_NONE);
    g_autofree char* markup = g_markup_printf_escaped("<b>%s</b>", title);
    GtkWidget* label = gtk_label_new(nullptr);
    if (mnemonic_target) {
        gtk_label_set_markup_with_mnemonic(GTK_LABEL(label), markup);
        gtk_label_set_mnemonic_widget(GTK_LABEL(label), mnemonic_target);
    } else {
        gtk_label_set_markup(GTK_LABEL(label), markup);
    }
    gtk_frame_set_label_widget(GTK_FRAME(frame), label);
    return frame;
}

static GtkWidget* scrolled(GtkWidget* child) {
    GtkWidget* sw = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(sw), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(sw), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(sw), child);
    return sw;
}

static void set_margins(GtkWidget* w, int top, int start) {
    gtk_widget_set_margin_top(w, top);
    gtk_widget_set_margin_start(w, start);
}

static gboolean on_separator_draw(GtkWidget*, cairo_t* cr, gpointer) {
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    cairo_set_line_width(cr, 0.2);
    cairo_move_to(cr, 0, 5);
    cairo_line_to(cr, 800, 5);
    cairo_stroke(cr);
    return FALSE;
}

static gboolean on_pages_key_press(GtkWidget* pages, GdkEventKey* event, gpointer) {
    if ((event->state & GDK_MOD1_MASK) && event->keyval >= GDK_KEY_1 && event->keyval <= GDK_KEY_5) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(pages), event->keyval - GDK_KEY_1);
        return TRUE;
    }
    return FALSE;
}

static void build(GvcMixerDialog* dialog) {
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_container_set_border_width(GTK_CONTAINER(content), 0);
    dialog->device_size_group = gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL);
    dialog->application_size_group = gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL);

    dialog->pages = gtk_notebook_new();
    gtk_box_pack_start(GTK_BOX(content), dialog->pages, TRUE, TRUE, 0);
    g_signal_connect(dialog->pages, "key-press-event", G_CALLBACK(on_pages_key_press), nullptr);

    // Applications
    dialog->applications_page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 15);
    gtk_container_set_border_width(GTK_CONTAINER(dialog->applications_page), 10);
    gtk_notebook_append_page(GTK_NOTEBOOK(dialog->pages), dialog->applications_page,
                             tab_label(_("Applications")));
    dialog->output_bar_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    set_margins(dialog->output_bar_row, 12, 0);
    gtk_box_pack_start(GTK_BOX(dialog->applications_page), dialog->output_bar_row, FALSE, FALSE, 0);
    dialog->output_volume_bar = create_bar(dialog, dialog->device_size_group, TRUE);
    gvc_channel_bar_set_name(GVC_CHANNEL_BAR(dialog->output_volume_bar), _("Sound Output Volume"));
    gtk_box_pack_start(GTK_BOX(dialog->output_bar_row), dialog->output_volume_bar, TRUE, TRUE, 10);
    GtkWidget* separator = gtk_drawing_area_new();
    gtk_widget_set_size_request(separator, -1, 10);
    g_signal_connect(separator, "draw", G_CALLBACK(on_separator_draw), nullptr);
    gtk_box_pack_start(GTK_BOX(dialog->applications_page), separator, FALSE, FALSE, 0);
    dialog->applications_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(dialog->applications_box), 12);
    dialog->applications_scroller = scrolled(dialog->applications_box);
    set_margins(dialog->applications_scroller, 12, 0);
    gtk_box_pack_start(GTK_BOX(dialog->applications_page), dialog->applications_scroller, TRUE,
                       TRUE, 0);
    dialog->no_applications_label =
        gtk_label_new(_("No application is currently playing or recording audio."));
    gtk_box_pack_start(GTK_BOX(dialog->applications_box), dialog->no_applications_label, TRUE,
                       TRUE, 0);

    // Sound Effects
    dialog->effects_page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 20);
    gtk_container_set_border_width(GTK_CONTAINER(dialog->effects_page), 20);
    gtk_notebook_append_page(GTK_NOTEBOOK(dialog->pages), dialog->effects_page,
                             tab_label(_("Sound Effects")));
    dialog->alert_volume_bar = create_bar(dialog, dialog->device_size_group, TRUE);
    gvc_channel_bar_set_name(GVC_CHANNEL_BAR(dialog->alert_volume_bar), _("_Alert volume: "));
    gtk_box_pack_start(GTK_BOX(dialog->effects_page), dialog->alert_volume_bar, FALSE, FALSE, 0);
    dialog->theme_chooser = gvc_sound_theme_chooser_new();
    set_margins(dialog->theme_chooser, 12, 0);
    gtk_box_pack_start(GTK_BOX(dialog->effects_page), dialog->theme_chooser, TRUE, TRUE, 0);

    // Input
    dialog->input_page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(dialog->input_page), 12);
    gtk_notebook_append_page(GTK_NOTEBOOK(dialog->pages), dialog->input_page, tab_label(_("Input")));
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
    dialog->input_device_list =
        create_device_list(dialog, G_CALLBACK(on_input_toggled), _("Input devices"));
    GtkWidget* frame = titled_frame(_("C_hoose a device for sound input:"), dialog->input_device_list);
    GtkWidget* sw = scrolled(dialog->input_device_list);
    set_margins(sw, 6, 0);
    gtk_container_add(GTK_CONTAINER(frame), sw);
    gtk_box_pack_start(GTK_BOX(dialog->input_page), frame, TRUE, TRUE, 0);

    // Output
    dialog->output_page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(dialog->output_page), 20);
    gtk_notebook_append_page(GTK_NOTEBOOK(dialog->pages), dialog->output_page,
                             tab_label(_("Output")));
    dialog->output_device_list =
        create_device_list(dialog, G_CALLBACK(on_output_toggled), _("Output devices"));
    frame = titled_frame(_("C_hoose a device for sound output:"), dialog->output_device_list);
    sw = scrolled(dialog->output_device_list);
    set_margins(sw, 6, 0);
    gtk_container_add(GTK_CONTAINER(frame), sw);
    gtk_box_pack_start(GTK_BOX(dialog->output_page), frame, TRUE, TRUE, 0);
    frame = titled_frame(_("Settings for the selected device:"), nullptr);
    dialog->output_settings_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(frame), dialog->output_settings_box);
    gtk_box_pack_start(GTK_BOX(dialog->output_page), frame, FALSE, FALSE, 12);

    // Hardware
    dialog->hardware_page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(dialog->hardware_page), 20);
    gtk_notebook_append_page(GTK_NOTEBOOK(dialog->pages), dialog->hardware_page,
                             tab_label(_("Hardware")));
    dialog->card_list = create_card_list(dialog);
    frame = titled_frame(_("C_hoose a device to configure:"), dialog->card_list);
    sw = scrolled(dialog->card_list);
    set_margins(sw, 6, 0);
    gtk_container_add(GTK_CONTAINER(frame), sw);
    gtk_box_pack_start(GTK_BOX(dialog->hardware_page), frame, TRUE, TRUE, 0);
    frame = titled_frame(_("Settings for the selected device:"), nullptr);
    dialog->card_settings_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    set_margins(dialog->card_settings_box, 6, 0);
    gtk_container_add(GTK_CONTAINER(frame), dialog->card_settings_box);
    gtk_box_pack_start(GTK_BOX(dialog->hardware_page), frame, FALSE, TRUE, 12);
}

static void connect_control(GvcMixerDialog* dialog) {
    GvcMixerControl* c = dialog->control;
    g_signal_connect(c, "stream-added", G_CALLBACK(on_control_stream_added), dialog);
    g_signal_connect(c, "stream-removed", G_CALLBACK(on_control_stream_removed), dialog);
    g_signal_connect(c, "default-sink-changed", G_CALLBACK(on_control_default_sink_changed), dialog);
    g_signal_connect(c, "default-source-changed", G_CALLBACK(on_control_default_source_changed),
                     dialog);
    g_signal_connect(c, "card-added", G_CALLBACK(on_control_card_added), dialog);
    g_signal_connect(c, "card-removed", G_CALLBACK(on_control_card_removed), dialog);
}

static void disconnect_control(GvcMixerDialog* dialog) {
    if (dialog->control == nullptr)
        return;
    g_signal_handlers_disconnect_by_data(dialog->control, dialog);
    // the streams: volume, mute, description, output moves
    g_autoptr(GSList) streams = gvc_mixer_control_get_streams(dialog->control);
    for (GSList* l = streams; l; l = l->next)
        g_signal_handlers_disconnect_by_data(l->data, dialog);
}

static void gvc_mixer_dialog_constructed(GObject* object) {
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
                                          GParamSpec* pspec) {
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
                                          GParamSpec* pspec) {
    switch (prop_id) {
    case PROP_MIXER_CONTROL:
        g_value_set_object(value, GVC_MIXER_DIALOG(object)->control);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_dialog_dispose(GObject* object) {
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

static void gvc_mixer_dialog_class_init(GvcMixerDialogClass* klass) {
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

static void gvc_mixer_dialog_init(GvcMixerDialog* dialog) {
    dialog->bar_by_stream = g_hash_table_new(nullptr, nullptr);
}

GvcMixerDialog* gvc_mixer_dialog_new(GvcMixerControl* control, GtkBuilder* builder) {
    main_builder = builder;
    return GVC_MIXER_DIALOG(g_object_new(GVC_TYPE_MIXER_DIALOG, "icon-name",
                                         "multimedia-volume-control", "title",
                                         _("Sound Preferences"), "mixer-control", control,
                                         nullptr));
}

gboolean gvc_mixer_dialog_set_page(GvcMixerDialog* dialog, const char* page) {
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

void gvc_mixer_dialog_get_parts(GvcMixerDialog* d, GvcMixerDialogParts* p) {
    g_return_if_fail(GVC_IS_MIXER_DIALOG(d));
    *p = {d->pages, d->output_volume_bar, d->input_volume_bar, d->alert_volume_bar,
          d->level_meter, d->applications_box, d->no_applications_label, d->output_device_list,
          d->input_device_list, d->output_settings_box, d->balance_bar, d->fade_bar,
          d->subwoofer_bar, d->effects_page, d->hardware_page, d->card_list, d->profile_chooser,
          d->theme_chooser};
}

GtkWidget* gvc_mixer_dialog_get_bar(GvcMixerDialog* dialog, guint stream_id) {
    g_return_val_if_fail(GVC_IS_MIXER_DIALOG(dialog), nullptr);
    return static_cast<GtkWidget*>(
        g_hash_table_lookup(dialog->bar_by_stream, GUINT_TO_POINTER(stream_id)));
}

GtkWidget* gvc_mixer_dialog_get_output_chooser(GvcMixerDialog* dialog, guint stream_id) {
    GtkWidget* bar = gvc_mixer_dialog_get_bar(dialog, stream_id);
    return bar ? static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(bar), CHOOSER_KEY)) : nullptr;
}

guint gvc_mixer_dialog_get_application_count(GvcMixerDialog* dialog) {
    g_return_val_if_fail(GVC_IS_MIXER_DIALOG(dialog), 0);
    return dialog->application_count;
}

gpointer gvc_mixer_dialog_get_monitor(GvcMixerDialog* dialog) {
    g_return_val_if_fail(GVC_IS_MIXER_DIALOG(dialog), nullptr);
    return dialog->level_meter ? g_object_get_data(G_OBJECT(dialog->level_meter), "pa_stream")
                               : nullptr;
}
