// The list of the user's keyboard layouts: a mirror of the "layouts" key,
// with buttons to add, remove, move and show a layout, and drag and drop.
#include "mate-keyboard-properties-xkb.h"

#include <glib/gi18n.h>
#include <libmatekbd/matekbd-keyboard-drawing.h>

#include <string>

#include "mate-keyboard-properties.h"
#include "shell/settings-lock.h"
#include "shell/ui-util.h"
#include "xkb-layout-list.h"

extern "C" {
// Highest number of layouts the X engine can hold at once, or -1 while there is no engine to ask.
gint max_selected_layouts = -1;
// Row to select after the next fill, or -1 for none. It is used once: the fill puts it back to -1.
gint idx2select = -1;
// Set while the rows are being rebuilt, so that selection signals do not update the buttons from a
// half-filled list.
gboolean disable_buttons_sensibility_update = FALSE;
}

namespace {

using tcc::keyboard::LayoutList;

// The order must match the column types given to gtk_list_store_new in
// xkb_layouts_prepare_selected_tree.
enum { SEL_LAYOUT_TREE_COL_DESCRIPTION, SEL_LAYOUT_TREE_COL_ID, SEL_LAYOUT_TREE_COL_ENABLED };

constexpr const char* kDndTarget = "xkb_layouts_selected";

GtkWidget* widget(GtkBuilder* dialog, const char* id)
{
    return tcc::builder_widget(dialog, id);
}

GtkTreeView* tree(GtkBuilder* dialog)
{
    // A missing widget and one of the wrong type both give null, so callers need a single check.
    GtkWidget* w = widget(dialog, "xkb_layouts_selected");
    return w && GTK_IS_TREE_VIEW(w) ? GTK_TREE_VIEW(w) : nullptr;
}

// A button locked with the layouts key stays insensitive.
void set_sensitive(GtkBuilder* dialog, const char* id, bool sensitive)
{
    tcc::set_sensitive_unless_locked(widget(dialog, id), sensitive);
}

LayoutList to_vector(GSList* list)
{
    LayoutList ids;
    // The strings are copied, so the vector stays valid after the caller frees the list.
    for (GSList* l = list; l; l = l->next)
        ids.emplace_back(static_cast<const char*>(l->data));
    return ids;
}

LayoutList selected_layouts()
{
    GSList* list = xkb_layouts_get_selected_list();
    LayoutList ids = to_vector(list);
    clear_xkb_elements_list(list);
    return ids;
}

void write_layouts(const LayoutList& ids)
{
    GSList* list = nullptr;
    // Walking backwards while prepending keeps the order without a reversal: for [us, de], de goes
    // in first and us lands in front of it.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        list = g_slist_prepend(list, g_strdup(it->c_str()));
    // The setter copies the strings into an array, so the list is still ours to free. The tree is
    // not touched here; it follows through the "changed::layouts" handler.
    xkb_layouts_set_selected_list(list);
    clear_xkb_elements_list(list);
}

// Before the catalogue is read the list waits for it: the descriptions come
// from there.  Showing the list reads it right after the page is drawn.
void selected_tree_mapped(GtkWidget*, GtkBuilder*)
{
    tcc::keyboard::schedule_catalogue_load(true);
}

}  // namespace

extern "C" {

gint find_selected_layout_idx(GtkBuilder* dialog)
{
    GtkTreeView* view = tree(dialog);
    if (!view)
        return -1;
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    // This call does not work in multiple-selection mode, so the view must keep to one selected
    // row at most.
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &iter))
        return -1;
    // The fill adds one top-level row per layout in the order of the key, so the first path index
    // is also the position in the stored list.
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
    return path ? gtk_tree_path_get_indices(path)[0] : -1;
}

void xkb_layouts_enable_disable_buttons(GtkBuilder* dialog)
{
    if (disable_buttons_sensibility_update)
        return;
    GtkTreeView* view = tree(dialog);
    if (!view)
        return;
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    // Counts the rows on screen, not the stored entries, so the count is 0 until the first fill
    // after the catalogue is read.
    int n = model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
    int s = gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(view));
    int k = find_selected_layout_idx(dialog);
    auto b = tcc::keyboard::layout_buttons(n, s, k, max_selected_layouts);
    set_sensitive(dialog, "xkb_layouts_add", b.add);
    set_sensitive(dialog, "xkb_layouts_remove", b.remove);
    set_sensitive(dialog, "xkb_layouts_show", b.show);
    set_sensitive(dialog, "xkb_layouts_move_up", b.move_up);
    set_sensitive(dialog, "xkb_layouts_move_down", b.move_down);
}

void xkb_layouts_prepare_selected_tree(GtkBuilder* dialog)
{
    GtkTreeView* view = tree(dialog);
    if (!view)
        return;
    g_autoptr(GtkListStore) store =
        gtk_list_store_new(3, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_BOOLEAN);
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    // An id the catalogue does not know is shown as it is, at any length.
    g_object_set(renderer, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars",
                 kMaxCellChars, nullptr);
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
        _("Layout"), renderer, "text", SEL_LAYOUT_TREE_COL_DESCRIPTION, "sensitive",
        SEL_LAYOUT_TREE_COL_ENABLED, nullptr);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
    gtk_tree_view_column_set_resizable(column, TRUE);
    gtk_tree_view_column_set_expand(column, TRUE);
    gtk_tree_view_append_column(view, column);
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));

    g_signal_connect_swapped(gtk_tree_view_get_selection(view), "changed",
                             G_CALLBACK(xkb_layouts_enable_disable_buttons), dialog);

    max_selected_layouts = engine ? static_cast<gint>(xkl_engine_get_max_num_groups(engine)) : -1;

    GtkTargetEntry target = {const_cast<char*>(kDndTarget), GTK_TARGET_SAME_WIDGET, 0};
    gtk_tree_view_enable_model_drag_source(view, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_MOVE);
    gtk_tree_view_enable_model_drag_dest(view, &target, 1, GDK_ACTION_MOVE);
    gtk_drag_source_set_icon_name(GTK_WIDGET(view), "input-keyboard");
    g_signal_connect(view, "drag_data_get", G_CALLBACK(xkb_layouts_dnd_data_get), dialog);
    g_signal_connect(view, "drag_data_received", G_CALLBACK(xkb_layouts_dnd_data_received),
                     dialog);
    g_signal_connect(view, "map", G_CALLBACK(selected_tree_mapped), dialog);
}

void xkb_layouts_fill_selected_tree(GtkBuilder* dialog)
{
    GtkTreeView* view = tree(dialog);
    if (!view)
        return;
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(view));
    // Null when xkb_layouts_prepare_selected_tree has not run for this view.
    if (!store)
        return;
    // Building rows now would force the slow catalogue read through the description lookup. The
    // idle handler calls this function again after its load, and idx2select is left alone so that
    // a requested selection survives the wait.
    if (!tcc::keyboard::catalogue_loaded()) {
        tcc::keyboard::schedule_catalogue_load();
        xkb_layouts_enable_disable_buttons(dialog);
        return;
    }
    GSList* layouts = xkb_layouts_get_selected_list();
    disable_buttons_sensibility_update = TRUE;
    gtk_list_store_clear(store);
    int i = 0;
    for (GSList* l = layouts; l; l = l->next, i++) {
        const char* id = static_cast<const char*>(l->data);
        // The store copies the strings it is given, so the description can be freed at the end of
        // each pass and the layouts after the loop.
        g_autofree char* description = xkb_layout_description_utf8(id);
        gtk_list_store_insert_with_values(
            store, nullptr, -1, SEL_LAYOUT_TREE_COL_DESCRIPTION, description,
            SEL_LAYOUT_TREE_COL_ID, id, SEL_LAYOUT_TREE_COL_ENABLED,
            tcc::keyboard::layout_row_sensitive(i, max_selected_layouts), -1);
    }
    clear_xkb_elements_list(layouts);
    // Must be cleared before a row is selected below: that selection updates the buttons through
    // its "changed" signal, which would be ignored while the flag is set.
    disable_buttons_sensibility_update = FALSE;

    if (idx2select == -1) {
        xkb_layouts_enable_disable_buttons(dialog);
        return;
    }
    GtkTreeIter iter;
    // With idx2select at 1 and three rows, the second row is selected. If the index is beyond the
    // last row no signal comes, so the buttons are updated directly.
    if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &iter, nullptr, idx2select))
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(view), &iter);
    else
        xkb_layouts_enable_disable_buttons(dialog);
    idx2select = -1;
}

void xkb_layouts_update_list(GSettings*, gchar*, GtkBuilder* dialog)
{
    xkb_layouts_fill_selected_tree(dialog);
    enable_disable_restoring(dialog);
}

void xkb_layouts_register_gsettings_listener(GtkBuilder* dialog)
{
    if (xkb_kbd_settings)
        tcc::keyboard::track_settings_handler(
            xkb_kbd_settings, g_signal_connect(xkb_kbd_settings, "changed::layouts",
                                               G_CALLBACK(xkb_layouts_update_list), dialog));
}

void add_selected_layout(GtkWidget*, GtkBuilder* dialog)
{
    xkb_layout_choose(dialog);
}

void show_selected_layout(GtkWidget*, GtkBuilder* dialog)
{
    int k = find_selected_layout_idx(dialog);
    if (k < 0)
        return;
    LayoutList ids = selected_layouts();
    // The index comes from the tree but the list is read afresh from the settings, which may have
    // become shorter in the meantime.
    if (k >= static_cast<int>(ids.size()))
        return;
    g_autofree char* description = xkb_layout_description_utf8(ids[k].c_str());
    // The position in the list doubles as the keyboard group number to draw.
    GtkWidget* drawing = matekbd_keyboard_drawing_new_dialog(k, description);
    if (!drawing)
        return;
    if (GTK_IS_WINDOW(drawing))
        gtk_window_set_skip_taskbar_hint(GTK_WINDOW(drawing), TRUE);
    gtk_widget_show(drawing);
}

void remove_selected_layout(GtkWidget*, GtkBuilder* dialog)
{
    // Without a selection the index passed is -1. An empty result means there is nothing to store,
    // so the key is not written.
    if (auto rest = tcc::keyboard::remove_layout(selected_layouts(),
                                                 find_selected_layout_idx(dialog)))
        write_layouts(*rest);
}

static void move_selected_layout(GtkBuilder* dialog, int delta)
{
    auto moved =
        tcc::keyboard::move_layout(selected_layouts(), find_selected_layout_idx(dialog), delta);
    if (!moved)
        return;
    // Has to be set before the write, because the resulting change signal refills the tree and
    // uses the index there. In the reverse order the refill could run first and the moved row
    // would lose its selection.
    idx2select = moved->index;
    write_layouts(moved->list);
}

void move_up_selected_layout(GtkWidget*, GtkBuilder* dialog)
{
    move_selected_layout(dialog, -1);
}

void move_down_selected_layout(GtkWidget*, GtkBuilder* dialog)
{
    move_selected_layout(dialog, +1);
}

void xkb_layouts_dnd_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint,
                              guint, GtkBuilder* dialog)
{
    // Sends the row index as the payload, or -1 when no row is selected.
    gint32 idx = find_selected_layout_idx(dialog);
    gtk_selection_data_set(data, GDK_SELECTION_TYPE_INTEGER, 32,
                           reinterpret_cast<const guchar*>(&idx), sizeof idx);
}

void xkb_layouts_dnd_data_received(GtkWidget* widget, GdkDragContext*, gint x, gint y,
                                   GtkSelectionData*, guint, guint, GtkBuilder* dialog)
{
    // The payload is not read. The drag can come just from this same list, so the selected row is
    // taken as the dragged one.
    int k = find_selected_layout_idx(dialog);
    if (k < 0)
        return;
    // Stays unset when the drop lands outside the rows, which keeps that case apart from a drop on
    // row 0.
    std::optional<int> d;
    GtkTreePath* path = nullptr;
    if (gtk_tree_view_get_dest_row_at_pos(GTK_TREE_VIEW(widget), x, y, &path, nullptr) && path) {
        // The path is allocated for the caller, so its index is copied out before it is freed.
        d = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    if (auto list = tcc::keyboard::drop_layout(selected_layouts(), k, d))
        write_layouts(*list);
}

void xkb_layouts_register_buttons_handlers(GtkBuilder* dialog)
{
    struct {
        const char* id;
        GCallback handler;
    } const buttons[] = {
        {"xkb_layouts_add", G_CALLBACK(add_selected_layout)},
        {"xkb_layouts_show", G_CALLBACK(show_selected_layout)},
        {"xkb_layouts_remove", G_CALLBACK(remove_selected_layout)},
        {"xkb_layouts_move_up", G_CALLBACK(move_up_selected_layout)},
        {"xkb_layouts_move_down", G_CALLBACK(move_down_selected_layout)},
    };
    // A button absent from the builder is skipped. Each handler receives the dialog as user data,
    // from which it looks up the tree again.
    for (const auto& b : buttons)
        if (GtkWidget* w = widget(dialog, b.id))
            g_signal_connect(w, "clicked", b.handler, dialog);
}

}  // extern "C"
