#include "mate-keybinding-properties.h"

#include <glib/gi18n-lib.h>

#include "eggcellrendererkeys.h"
#include "keybinding-tab.h"
#include "mate-keyboard-properties.h"
#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"
#include "wm-common.h"

// The shortcut tab's set-up and tear-down.

extern "C" {
GSettings* wm_settings = nullptr;
// Set when a click queues a capture; while it is set, maybe_block_accels sends key presses
// straight to the focused widget. An edit, a clearing or the loss of the editor widget resets it.
gboolean block_accels = FALSE;
GtkBuilder* shortcut_builder = nullptr;
// The dialog and its two entry fields are either set together or null together, as load_dialog
// arranges, so testing the dialog alone is enough.
GtkWidget* custom_shortcut_dialog = nullptr;
GtkWidget* custom_shortcut_name_entry = nullptr;
GtkWidget* custom_shortcut_command_entry = nullptr;
GtkWidget* shorcut_tip_label = nullptr;
}

using namespace tcc::keys::tab;

namespace {

bool wm_change_registered = false;

// Matches on the callback alone, so it removes the handler whatever user data it was connected
// with, and does nothing when there is none.
void disconnect_func(gpointer instance, gpointer func)
{
    g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, func,
                                         nullptr);
}

}  // namespace

extern "C" void on_window_manager_change(const char*, gpointer user_data)
{
    // Registered once for the life of the program; only a set-up tab follows.
    if (page.builder && page.builder == user_data)
        reload_key_entries(page.builder);
}

namespace {

// The reload evaluates should_show_key again, so entries whose rule depends on the workspace count
// appear or vanish.
void on_num_workspaces_changed(GSettings*, gchar*, gpointer builder)
{
    reload_key_entries(GTK_BUILDER(builder));
}

// Registered without user data and reads page.builder when called, so one registration serves
// whichever builder is set up. With none set up, nothing happens.
void wm_change_trampoline(const char* wm_name, gpointer)
{
    on_window_manager_change(wm_name, page.builder);
}

// A shortcut whose key an administrator locked says so when pointed at (its
// row is shown in italics and cannot be captured).
gboolean locked_row_tooltip(GtkWidget* widget, gint x, gint y, gboolean keyboard,
                            GtkTooltip* tooltip, gpointer)
{
    auto* view = GTK_TREE_VIEW(widget);
    GtkTreeModel* model = nullptr;
    GtkTreePath* path = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_view_get_tooltip_context(view, &x, &y, keyboard, &model, &path, &iter))
        return FALSE;
    KeyEntry* entry = entry_at(model, &iter);
    bool locked = entry && !entry->editable;
    if (locked) {
        gtk_tooltip_set_text(tooltip, tcc::locked_note());
        gtk_tree_view_set_tooltip_row(view, tooltip, path);
    }
    gtk_tree_path_free(path);
    return locked;
}

GtkWidget* header(const char* title, int width, double xalign)
{
    GtkWidget* viewport = gtk_viewport_new(nullptr, nullptr);
    gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
    gtk_widget_set_size_request(viewport, width, 30);
    gtk_widget_set_hexpand(viewport, TRUE);
    tcc::set_widget_background(viewport, "#f0f0f0");
    GtkWidget* label = gtk_label_new(title);
    gtk_label_set_xalign(GTK_LABEL(label), float(xalign));
    gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
    gtk_container_add(GTK_CONTAINER(viewport), label);
    gtk_widget_show_all(viewport);
    return viewport;
}

}  // namespace

extern "C" void init_keybinding_tabs(GtkBuilder* builder)
{
    g_return_if_fail(GTK_IS_BUILDER(builder));
    if (page.builder)
        destroy_keybinding_tabs(page.builder);
    page.builder = builder;
    if (!wm_change_registered) {
        wm_common_register_window_manager_change(wm_change_trampoline, nullptr);
        wm_change_registered = true;
    }
    wm_settings = tcc::settings_new_checked(kWmPreferences);

    page.treeview = GTK_TREE_VIEW(tcc::builder_widget(builder, "shortcut_treeview"));
    page.swindow = tcc::builder_widget(builder, "actions_swindow");
    if (page.treeview && !GTK_IS_TREE_VIEW(page.treeview))
        page.treeview = nullptr;
    if (page.swindow && !GTK_IS_SCROLLED_WINDOW(page.swindow))
        page.swindow = nullptr;

    if (page.treeview) {
        GtkTreeView* view = page.treeview;
        gtk_tree_view_set_headers_clickable(view, FALSE);
        g_signal_connect(view, "button_press_event", G_CALLBACK(start_editing_cb), builder);
        g_signal_connect(view, "row-activated", G_CALLBACK(start_editing_kb_cb), nullptr);
        g_signal_connect(view, "query-tooltip", G_CALLBACK(locked_row_tooltip), nullptr);
        gtk_widget_set_has_tooltip(GTK_WIDGET(view), TRUE);

        GtkCellRenderer* text = gtk_cell_renderer_text_new();
        // A custom shortcut's name may be of any length.
        g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars", kMaxCellChars,
                     nullptr);
        GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
            _("Function description"), text, "text", DESCRIPTION_COLUMN, nullptr);
        gtk_tree_view_column_set_cell_data_func(column, text, description_set_func, nullptr,
                                                nullptr);
        gtk_tree_view_column_set_widget(column, header(_("Function description"), 300, 0.08));
        gtk_tree_view_column_set_min_width(column, 300);
        gtk_tree_view_column_set_resizable(column, FALSE);
        gtk_tree_view_append_column(view, column);

        GtkCellRenderer* keys = GTK_CELL_RENDERER(
            g_object_new(EGG_TYPE_CELL_RENDERER_KEYS, "accel_mode",
                         EGG_CELL_RENDERER_KEYS_MODE_X, nullptr));
        gtk_cell_renderer_set_padding(keys, 0, 6);
        g_signal_connect(keys, "accel_edited", G_CALLBACK(accel_edited_callback), view);
        g_signal_connect(keys, "accel_cleared", G_CALLBACK(accel_cleared_callback), view);
        g_signal_connect(keys, "editing-started", G_CALLBACK(capture_started), nullptr);
        page.accel_renderer = keys;
        column = gtk_tree_view_column_new_with_attributes(_("Hotkey"), keys, nullptr);
        gtk_tree_view_column_set_cell_data_func(column, keys, accel_set_func, nullptr, nullptr);
        // The header is as wide as the column's least width, so that the page
        // fits a small screen; the column takes the room there is.
        gtk_tree_view_column_set_widget(column, header(_("Hotkey"), 200, 0.05));
        gtk_tree_view_column_set_min_width(column, 200);
        gtk_tree_view_column_set_resizable(column, FALSE);
        gtk_tree_view_append_column(view, column);
    }

    if (wm_settings)
        page.workspaces_handler = g_signal_connect(wm_settings, "changed::num-workspaces",
                                                   G_CALLBACK(on_num_workspaces_changed), builder);
    reload_key_entries(builder);

    shorcut_tip_label = tcc::builder_widget(builder, "shorcutTipLabel");
    if (shorcut_tip_label) {
        gtk_widget_hide(shorcut_tip_label);
        gtk_widget_set_no_show_all(shorcut_tip_label, TRUE);
    }
    // Key presses during a capture skip the window's accelerators and mnemonics.
    GObject* key_window = gtk_builder_get_object(builder, "shortcut_dialog");
    if (!GTK_IS_WINDOW(key_window))
        key_window = gtk_builder_get_object(builder, "window1");
    if (GTK_IS_WINDOW(key_window)) {
        page.key_window = GTK_WIDGET(key_window);
        g_signal_connect(key_window, "key_press_event", G_CALLBACK(maybe_block_accels), nullptr);
    }

    GtkWidget* add = tcc::builder_widget(builder, "add-button");
    GtkWidget* remove = tcc::builder_widget(builder, "remove-button");
    page.remove_button = remove;
    page.edit_button = tcc::builder_widget(builder, "edit-button");
    if (add)
        g_signal_connect(add, "clicked", G_CALLBACK(cb_add_button_clicked), builder);
    if (remove)
        g_signal_connect(remove, "clicked", G_CALLBACK(cb_remove_button_clicked), builder);
    if (page.edit_button)
        g_signal_connect(page.edit_button, "clicked", G_CALLBACK(edit_selected), nullptr);
    if (page.treeview && remove) {
        g_signal_connect(gtk_tree_view_get_selection(page.treeview), "changed",
                         G_CALLBACK(selection_changed), remove);
        gtk_widget_set_sensitive(remove, FALSE);
    }
    if (page.treeview)
        page.cursor_selection_handler =
            g_signal_connect(gtk_tree_view_get_selection(page.treeview), "changed",
                             G_CALLBACK(cursor_follows_selection), nullptr);
    if (page.treeview && page.edit_button) {
        page.edit_selection_handler = g_signal_connect(
            gtk_tree_view_get_selection(page.treeview), "changed",
            G_CALLBACK(+[](GtkTreeSelection*, gpointer) { update_buttons(); }), nullptr);
        gtk_widget_set_sensitive(page.edit_button, FALSE);
    }
}

extern "C" void destroy_keybinding_tabs(GtkBuilder* builder)
{
    if (!page.builder)
        return;
    (void)builder;
    if (page.treeview) {
        GtkTreeModel* model = gtk_tree_view_get_model(page.treeview);
        if (model) {
            gtk_tree_model_foreach(
                model,
                [](GtkTreeModel* m, GtkTreePath*, GtkTreeIter* iter, gpointer) -> gboolean {
                    free_entry(entry_at(m, iter));
                    gtk_tree_store_set(GTK_TREE_STORE(m), iter, KEYENTRY_COLUMN, nullptr, -1);
                    return FALSE;
                },
                nullptr);
            gtk_tree_store_clear(GTK_TREE_STORE(model));
        }
        disconnect_func(page.treeview, (gpointer)start_editing_cb);
        disconnect_func(page.treeview, (gpointer)start_editing_kb_cb);
        disconnect_func(page.treeview, (gpointer)locked_row_tooltip);
        GtkTreeSelection* selection = gtk_tree_view_get_selection(page.treeview);
        disconnect_func(selection, (gpointer)selection_changed);
        g_clear_signal_handler(&page.edit_selection_handler, selection);
        g_clear_signal_handler(&page.cursor_selection_handler, selection);
        while (GtkTreeViewColumn* column = gtk_tree_view_get_column(page.treeview, 0))
            gtk_tree_view_remove_column(page.treeview, column);
        gtk_tree_view_set_model(page.treeview, nullptr);
    }
    if (page.key_window)
        disconnect_func(page.key_window, (gpointer)maybe_block_accels);
    for (const char* id : {"add-button", "remove-button", "edit-button"}) {
        if (GObject* button = gtk_builder_get_object(page.builder, id)) {
            disconnect_func(button, (gpointer)cb_add_button_clicked);
            disconnect_func(button, (gpointer)cb_remove_button_clicked);
            disconnect_func(button, (gpointer)edit_selected);
        }
    }
    if (wm_settings)
        g_clear_signal_handler(&page.workspaces_handler, wm_settings);
    g_clear_object(&wm_settings);
    if (custom_shortcut_dialog)
        gtk_widget_destroy(custom_shortcut_dialog);
    custom_shortcut_dialog = custom_shortcut_name_entry = custom_shortcut_command_entry = nullptr;
    g_clear_object(&shortcut_builder);
    shorcut_tip_label = nullptr;
    page = Page{};
    block_accels = FALSE;
}

