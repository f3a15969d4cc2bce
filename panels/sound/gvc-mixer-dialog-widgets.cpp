#include "gvc-mixer-dialog-internal.h"

#include <pulse/pulseaudio.h>

#include <cmath>

#include "gvc-channel-bar.h"
#include "gvc-mixer-source.h"
#include "sound-logic.h"
#include "shell/ui-util.h"

namespace tcc::mixer_dialog {

namespace {

void on_adjustment_value_changed(GtkAdjustment* adjustment, GvcMixerDialog* dialog);

void on_bar_is_muted_notify(GObject* object, GParamSpec*, GvcMixerDialog*)
{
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

GtkWidget* lookup_bar(GvcMixerDialog* dialog, GvcMixerStream* stream, const char* where)
{
    auto* bar = static_cast<GtkWidget*>(g_hash_table_lookup(
        dialog->bar_by_stream, GUINT_TO_POINTER(gvc_mixer_stream_get_id(stream))));
    if (bar == nullptr)
        g_warning("Unable to find bar for stream %s in %s()", gvc_mixer_stream_get_name(stream),
                  where);
    return bar;
}

void on_stream_volume_notify(GObject* object, GParamSpec*, GvcMixerDialog* dialog)
{
    auto* stream = GVC_MIXER_STREAM(object);
    GtkWidget* bar = lookup_bar(dialog, stream, "on_stream_volume_notify");
    if (bar == nullptr)
        return;
    GtkAdjustment* adj = gvc_channel_bar_get_adjustment(GVC_CHANNEL_BAR(bar));
    g_signal_handlers_block_by_func(adj, (gpointer)on_adjustment_value_changed, dialog);
    gtk_adjustment_set_value(adj, gvc_mixer_stream_get_volume(stream));
    g_signal_handlers_unblock_by_func(adj, (gpointer)on_adjustment_value_changed, dialog);
}

void on_stream_is_muted_notify(GObject* object, GParamSpec*, GvcMixerDialog* dialog)
{
    auto* stream = GVC_MIXER_STREAM(object);
    GtkWidget* bar = lookup_bar(dialog, stream, "on_stream_is_muted_notify");
    if (bar == nullptr)
        return;
    gboolean muted = gvc_mixer_stream_get_is_muted(stream);
    gvc_channel_bar_set_is_muted(GVC_CHANNEL_BAR(bar), muted);
    if (stream == gvc_mixer_control_get_default_sink(dialog->control))
        gtk_widget_set_sensitive(dialog->applications_box, !muted);
}

void on_adjustment_value_changed(GtkAdjustment* adjustment, GvcMixerDialog*)
{
    auto* stream =
        static_cast<GvcMixerStream*>(g_object_get_data(G_OBJECT(adjustment), kStreamKey));
    if (stream == nullptr)
        return;
    gdouble volume = gtk_adjustment_get_value(adjustment);
    pa_volume_t rounded = (pa_volume_t)lround(volume);
    // a bar at the very left mutes its stream, anywhere else unmutes it
    gvc_mixer_stream_set_is_muted(stream, volume == 0.0);
    if (gvc_mixer_stream_set_volume(stream, rounded))
        gvc_mixer_stream_push_volume(stream);
}

gboolean find_row(GtkTreeModel* model, guint id, GtkTreeIter* iter)
{
    return find_row_with(model, ID_COLUMN, id, iter);
}

void on_stream_description_notify(GObject* object, GParamSpec*, GvcMixerDialog* dialog)
{
    auto* stream = GVC_MIXER_STREAM(object);
    GtkWidget* list =
        GVC_IS_MIXER_SOURCE(stream) ? dialog->input_device_list : dialog->output_device_list;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter iter;
    if (find_row(model, gvc_mixer_stream_get_id(stream), &iter))
        gtk_list_store_set(GTK_LIST_STORE(model), &iter, NAME_COLUMN,
                           gvc_mixer_stream_get_description(stream), -1);
}

void on_device_toggled(GtkCellRendererToggle*, char* path, GvcMixerDialog* dialog, gboolean output)
{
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

void on_output_toggled(GtkCellRendererToggle* r, char* path, GvcMixerDialog* dialog)
{
    on_device_toggled(r, path, dialog, TRUE);
}

void on_input_toggled(GtkCellRendererToggle* r, char* path, GvcMixerDialog* dialog)
{
    on_device_toggled(r, path, dialog, FALSE);
}

void name_to_text(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                  gpointer)
{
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

}  // namespace

GvcMixerStream* bar_stream(GtkWidget* bar)
{
    return static_cast<GvcMixerStream*>(g_object_get_data(G_OBJECT(bar), kStreamKey));
}

GtkWidget* create_bar(GvcMixerDialog* dialog, GtkSizeGroup* group, gboolean symmetric)
{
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

void bar_set_stream(GvcMixerDialog* dialog, GtkWidget* bar, GvcMixerStream* stream)
{
    GtkAdjustment* adj = gvc_channel_bar_get_adjustment(GVC_CHANNEL_BAR(bar));
    GvcMixerStream* old = bar_stream(bar);
    if (old) {
        g_signal_handlers_disconnect_by_func(old, (gpointer)on_stream_is_muted_notify, dialog);
        g_signal_handlers_disconnect_by_func(old, (gpointer)on_stream_volume_notify, dialog);
        g_hash_table_remove(dialog->bar_by_stream, GUINT_TO_POINTER(gvc_mixer_stream_get_id(old)));
    }
    gtk_widget_set_sensitive(bar, stream != nullptr);
    g_signal_handlers_disconnect_by_func(adj, (gpointer)on_adjustment_value_changed, dialog);
    g_object_set_data(G_OBJECT(bar), kStreamKey, stream);
    g_object_set_data(G_OBJECT(adj), kStreamKey, stream);
    g_object_set_data(G_OBJECT(adj), kBarKey, bar);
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

void update_active_flags(GvcMixerDialog* dialog, GtkWidget* list, GvcMixerStream* current,
                         gboolean warn)
{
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

GtkWidget* create_device_list(GvcMixerDialog* dialog, gboolean output, const char* accessible_name)
{
    GCallback toggled = output ? G_CALLBACK(on_output_toggled) : G_CALLBACK(on_input_toggled);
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
    g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars", kListChars, nullptr);
    column = gtk_tree_view_column_new_with_attributes("名称", text, nullptr);
    gtk_tree_view_column_set_cell_data_func(column, text, name_to_text, nullptr, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    atk_object_set_name(gtk_widget_get_accessible(view), accessible_name);
    return view;
}

void add_device_row(GvcMixerDialog* dialog, GvcMixerStream* stream, gboolean output)
{
    GtkWidget* list = output ? dialog->output_device_list : dialog->input_device_list;
    GvcMixerStream* current = output ? gvc_mixer_control_get_default_sink(dialog->control)
                                     : gvc_mixer_control_get_default_source(dialog->control);
    const char* mapping = nullptr;
    if (output && gvc_mixer_stream_get_channel_map(stream))
        mapping = gvc_channel_map_get_mapping(gvc_mixer_stream_get_channel_map(stream));
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(list)));
    gtk_list_store_insert_with_values(
        store, nullptr, -1, NAME_COLUMN, gvc_mixer_stream_get_description(stream), DEVICE_COLUMN,
        "", ACTIVE_COLUMN, stream == current, ID_COLUMN, gvc_mixer_stream_get_id(stream),
        SPEAKERS_COLUMN, mapping, -1);
    g_signal_connect_object(stream, "notify::description", G_CALLBACK(on_stream_description_notify),
                            dialog, G_CONNECT_DEFAULT);
}

void remove_device_row(GtkWidget* list, guint id)
{
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
    GtkTreeIter iter;
    if (find_row(model, id, &iter))
        gtk_list_store_remove(GTK_LIST_STORE(model), &iter);
}

GtkWidget* tab_label(const char* text)
{
    GtkWidget* label = gtk_label_new(text);
    gtk_widget_set_size_request(label, 100, 30);
    return label;
}

GtkWidget* titled_frame(const char* title, GtkWidget* mnemonic_target)
{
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

GtkWidget* scrolled(GtkWidget* child)
{
    GtkWidget* sw = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(sw), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(sw), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(sw), child);
    return sw;
}

void set_margins(GtkWidget* w, int top, int start)
{
    gtk_widget_set_margin_top(w, top);
    gtk_widget_set_margin_start(w, start);
}

GtkWidget* separator_line()
{
    GtkWidget* separator = gtk_drawing_area_new();
    gtk_widget_set_size_request(separator, -1, 10);
    tcc::connect_separator(separator, 0, 5, 800, 5);
    return separator;
}

gboolean find_row_with(GtkTreeModel* model, int column, guint value, GtkTreeIter* iter)
{
    for (gboolean ok = gtk_tree_model_get_iter_first(model, iter); ok;
         ok = gtk_tree_model_iter_next(model, iter)) {
        guint row_value;
        gtk_tree_model_get(model, iter, column, &row_value, -1);
        if (row_value == value)
            return TRUE;
    }
    return FALSE;
}

GtkWidget* add_tab(GvcMixerDialog* dialog, const char* title, int spacing, int border)
{
    GtkWidget* page = gtk_box_new(GTK_ORIENTATION_VERTICAL, spacing);
    gtk_container_set_border_width(GTK_CONTAINER(page), border);
    gtk_notebook_append_page(GTK_NOTEBOOK(dialog->pages), page, tab_label(title));
    return page;
}

GtkWidget* list_frame(const char* title, GtkWidget* list)
{
    GtkWidget* frame = titled_frame(title, list);
    GtkWidget* sw = scrolled(list);
    // the scrolled pane takes the focus too: it is named as its list
    atk_object_set_name(gtk_widget_get_accessible(sw),
                        atk_object_get_name(gtk_widget_get_accessible(list)));
    set_margins(sw, 6, 0);
    gtk_container_add(GTK_CONTAINER(frame), sw);
    return frame;
}

}  // namespace tcc::mixer_dialog
