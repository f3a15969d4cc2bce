#include "keybinding-tab.h"

#include <glib/gi18n-lib.h>

#include <string>

#include "accel-text.h"
#include "eggaccelerators.h"
#include "eggcellrendererkeys.h"
#include "shell/settings-lock.h"

// Capturing a shortcut's keys in the list and checking them against the
// other shortcuts and the keys used for typing.

using namespace tcc::keys::tab;

namespace {

bool capture_began = false;

// A refused combination: the message names the key and the reason, the
// box's title says what happened.
void refuse(const char* title, const char* primary, const char* secondary)
{
    GtkWidget* box = tcc::show_error(tree_toplevel(), primary, secondary);
    gtk_window_set_title(GTK_WINDOW(box), title);
}

// The entry of the row at a path of the view, or nullptr.
KeyEntry* entry_at_path(GtkTreeView* view, const char* path_string)
{
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_string(path_string);
    GtkTreeIter iter;
    if (!model || !path || !gtk_tree_model_get_iter(model, &iter, path))
        return nullptr;
    return entry_at(model, &iter);
}

// Writes the entry's accelerator; a refused write leaves the row as stored
// and says so.
void store_binding(KeyEntry* entry, const char* value)
{
    tcc::settings_set_checked(
        entry->settings, entry->gsettings_key.c_str(), g_variant_new_string(value),
        tree_toplevel(), [](gpointer data) { entry_changed(static_cast<KeyEntry*>(data)); },
        entry);
}

void reset_renderer(GtkCellRendererText* cell, const KeyEntry* entry)
{
    egg_cell_renderer_keys_set_accelerator(EGG_CELL_RENDERER_KEYS(cell), entry->keyval,
                                           entry->keycode, GdkModifierType(entry->mask));
}

GdkModifierType concrete(EggVirtualModifierType mods)
{
    GdkModifierType result = GdkModifierType(0);
    egg_keymap_resolve_virtual_modifiers(nullptr, mods, &result);
    return result;
}

// The same key: the same key value, or for keycode-only accelerators the
// same keycode.
bool same_key(guint keyval_a, guint keycode_a, guint keyval_b, guint keycode_b)
{
    if (keyval_b != 0)
        return keyval_a == keyval_b;
    return keyval_a == 0 && keycode_a == keycode_b;
}

struct EditingStart {
    GtkTreeView* view;
    GtkTreePath* path;
    GtkTreeViewColumn* column;
};

}  // namespace

extern "C" gboolean maybe_block_accels(GtkWidget* widget, GdkEventKey* event, gpointer)
{
    if (block_accels && GTK_IS_WINDOW(widget))
        return gtk_window_propagate_key_event(GTK_WINDOW(widget), event);
    return FALSE;
}

extern "C" gboolean real_start_editing_cb(gpointer user_data)
{
    auto* start = static_cast<EditingStart*>(user_data);
    capture_began = false;
    if (gtk_tree_view_get_model(start->view)) {
        gtk_widget_grab_focus(GTK_WIDGET(start->view));
        gtk_tree_view_set_cursor(start->view, start->path, start->column, TRUE);
    }
    // A key that cannot be written, or a grab that failed: no capture.
    if (!capture_began)
        block_accels = FALSE;
    gtk_tree_path_free(start->path);
    g_object_unref(start->view);
    delete start;
    return G_SOURCE_REMOVE;
}

extern "C" gboolean start_editing_cb(GtkTreeView* tree_view, GdkEventButton* event, gpointer)
{
    if (event->window != gtk_tree_view_get_bin_window(tree_view))
        return FALSE;
    if (event->type != GDK_BUTTON_PRESS)
        return TRUE;
    GtkTreePath* path = nullptr;
    GtkTreeViewColumn* column = nullptr;
    if (!gtk_tree_view_get_path_at_pos(tree_view, int(event->x), int(event->y), &path, &column,
                                       nullptr, nullptr))
        return TRUE;
    if (gtk_tree_path_get_depth(path) == 1) {
        gtk_tree_path_free(path);
        return FALSE;
    }
    GtkTreeModel* model = gtk_tree_view_get_model(tree_view);
    GtkTreeIter iter;
    gtk_tree_model_get_iter(model, &iter, path);
    KeyEntry* entry = entry_at(model, &iter);
    if (entry && entry->desc_editable && column == gtk_tree_view_get_column(tree_view, 0)) {
        gtk_widget_grab_focus(GTK_WIDGET(tree_view));
        gtk_tree_view_set_cursor(tree_view, path, column, FALSE);
        update_custom_shortcut(model, &iter);
        gtk_tree_path_free(path);
        return TRUE;
    }
    auto* start = new EditingStart{GTK_TREE_VIEW(g_object_ref(tree_view)), path,
                                   gtk_tree_view_get_column(tree_view, 1)};
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, real_start_editing_cb, start, nullptr);
    block_accels = TRUE;
    return TRUE;
}

// Enter or Space on a shortcut row waits for its new keys, whatever column
// the cursor is in (a custom shortcut's name and command have the Edit
// button); on a section row it folds or unfolds the section.
extern "C" void start_editing_kb_cb(GtkTreeView* treeview, GtkTreePath* path,
                                    GtkTreeViewColumn*, gpointer)
{
    GtkTreeModel* model = gtk_tree_view_get_model(treeview);
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter(model, &iter, path))
        return;
    KeyEntry* entry = entry_at(model, &iter);
    if (!entry) {
        if (gtk_tree_view_row_expanded(treeview, path))
            gtk_tree_view_collapse_row(treeview, path);
        else
            gtk_tree_view_expand_row(treeview, path, FALSE);
        return;
    }
    gtk_widget_grab_focus(GTK_WIDGET(treeview));
    gtk_tree_view_set_cursor(treeview, path, gtk_tree_view_get_column(treeview, 1), TRUE);
}

namespace {

struct Uniqueness {
    KeyEntry* orig;
    guint keyval;
    guint keycode;
    EggVirtualModifierType mask;
    const char* conflict;
};

}  // namespace

extern "C" gboolean cb_check_for_uniqueness(GtkTreeModel* model, GtkTreePath*, GtkTreeIter* iter,
                                            gpointer data)
{
    auto* check = static_cast<Uniqueness*>(data);
    KeyEntry* element = entry_at(model, iter);
    if (!element || element == check->orig || key_match(element, check->orig))
        return FALSE;
    if (concrete(element->mask) != concrete(check->mask))
        return FALSE;
    if (!same_key(element->keyval, element->keycode, check->keyval, check->keycode))
        return FALSE;
    check->conflict = element->description ? element->description->c_str()
                                           : element->gsettings_key.c_str();
    return TRUE;
}

extern "C" void accel_edited_callback(GtkCellRendererText* cell, const char* path_string,
                                      guint keyval, EggVirtualModifierType mask, guint keycode,
                                      gpointer data)
{
    auto* view = GTK_TREE_VIEW(data);
    block_accels = FALSE;
    KeyEntry* entry = entry_at_path(view, path_string);
    if (!entry)
        return;
    mask = EggVirtualModifierType(mask & ~EGG_VIRTUAL_LOCK_MASK);

    if (keyval != 0 || keycode != 0) {
        Uniqueness check{entry, keyval, keycode, mask, nullptr};
        gtk_tree_model_foreach(gtk_tree_view_get_model(view), cb_check_for_uniqueness, &check);
        std::string conflict = check.conflict ? check.conflict : "";
        if (!check.conflict) {
            // A window-manager binding takes the key only with its own modifiers.
            for (const KeyEntrySystem& record : page.system_entries) {
                if (same_key(record.keyval, record.keycode, keyval, keycode) &&
                    concrete(record.mask) == concrete(mask))
                    conflict = record.name;
            }
        }

        if (mask == 0 && keycode != 0 && tcc::accel::is_typing_key(keyval)) {
            g_autofree char* label = binding_name(keyval, keycode, mask, TRUE);
            g_autofree char* text = g_strdup_printf(
                _("The shortcut \"%s\" cannot be used because it will become impossible to type "
                  "using this key."),
                label);
            refuse(_("Shortcut not changed"), text,
                   _("Please try with a key such as Control, Alt or Shift at the same time."));
            reset_renderer(cell, entry);
            return;
        }
        if (!conflict.empty()) {
            g_autofree char* label = binding_name(keyval, keycode, mask, TRUE);
            g_autofree char* text = g_strdup_printf(
                _("The shortcut \"%s\" is already used for \"%s\"."), label, conflict.c_str());
            refuse(_("Shortcut already in use"), text,
                   _("Choose another key combination, or change the other shortcut first."));
            reset_renderer(cell, entry);
            return;
        }
        if (const char* action = tcc::accel::common_application_shortcut(
                keyval, guint(concrete(mask)) & ~guint(EGG_VIRTUAL_LOCK_MASK))) {
            g_autofree char* label = binding_name(keyval, keycode, mask, TRUE);
            g_autofree char* text = g_strdup_printf(
                _("The shortcut \"%s\" is the \"%s\" command of most programs."), label,
                _(action));
            if (!tcc::ask_question(
                    tree_toplevel(), _("Shortcut used by programs"), text,
                    _("Programs will no longer get this key while the shortcut uses it."),
                    _("_Cancel"), _("_Use anyway"))) {
                reset_renderer(cell, entry);
                return;
            }
        }
    }
    g_autofree char* name = binding_name(keyval, keycode, mask, FALSE);
    store_binding(entry, name);
}

extern "C" void accel_cleared_callback(GtkCellRendererText*, const char* path_string,
                                       gpointer data)
{
    block_accels = FALSE;
    if (KeyEntry* entry = entry_at_path(GTK_TREE_VIEW(data), path_string))
        store_binding(entry, "disabled");
}

namespace tcc::keys::tab {

void clear_block_accels(GtkWidget*, gpointer)
{
    block_accels = FALSE;
}

// However a capture ends, its editor goes away.
void capture_started(GtkCellRenderer*, GtkCellEditable* editable, gchar*, gpointer)
{
    capture_began = true;
    g_signal_connect(editable, "unrealize", G_CALLBACK(clear_block_accels), nullptr);
}

void cursor_follows_selection(GtkTreeSelection* selection, gpointer)
{
    GtkTreeView* view = gtk_tree_selection_get_tree_view(selection);
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!view || !gtk_tree_selection_get_selected(selection, &model, &iter))
        return;
    g_autoptr(GtkTreePath) selected = gtk_tree_model_get_path(model, &iter);
    GtkTreePath* cursor = nullptr;
    gtk_tree_view_get_cursor(view, &cursor, nullptr);
    bool same = cursor && gtk_tree_path_compare(cursor, selected) == 0;
    if (cursor)
        gtk_tree_path_free(cursor);
    if (!same)
        gtk_tree_view_set_cursor(view, selected, nullptr, FALSE);
}

}  // namespace tcc::keys::tab
