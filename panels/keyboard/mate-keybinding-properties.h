#pragma once

// The shortcut tab of the keyboard page: system shortcuts from the
// definition files and the user's custom shortcuts in one two-level list,
// capture of new accelerators in the list, and the custom-shortcut dialog.
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

#include "accel-text.h"
#include "keybinding-defs.h"

// One shortcut row; owned by the row.
struct KeyEntry {
    GSettings* settings = nullptr;
    // An unset optional means the row has no such value, which differs from a value that is
    // present but empty.
    std::optional<std::string> gsettings_path;
    std::string gsettings_key;
    std::string schema;
    guint keyval = 0;
    // X keycodes start at 8, so 0 can never be a real key.
    guint keycode = 0;
    // The cast is needed because C++ does not convert an integer to an enum implicitly.
    EggVirtualModifierType mask = EggVirtualModifierType(0);
    gboolean editable = FALSE;
    GtkTreeModel* model = nullptr;
    std::optional<std::string> description;
    std::optional<std::string> desc_gsettings_key;
    gboolean desc_editable = FALSE;
    std::optional<std::string> command;  // set for custom shortcuts
    std::optional<std::string> cmd_gsettings_key;
    gboolean cmd_editable = FALSE;
    // GObject handler ids are never 0 for a live connection, so 0 means not connected. The three
    // change callbacks below take the KeyEntry as user data, so a connection must not outlive its
    // entry.
    gulong gsettings_cnxn = 0;
    gulong gsettings_cnxn_desc = 0;
    gulong gsettings_cnxn_cmd = 0;
};

// A window-manager binding, only used for conflict checks.
struct KeyEntrySystem {
    std::string schema;
    std::string name;
    guint keyval = 0;
    guint keycode = 0;
    EggVirtualModifierType mask = EggVirtualModifierType(0);
};

// Enumerators count from 0, so N_COLUMNS is 2 and must stay last.
enum { DESCRIPTION_COLUMN, KEYENTRY_COLUMN, N_COLUMNS };

#define CUSTOM_KEYS_BASENAME "/org/mate/desktop/keybindings"
#define CUSTOM_SHORTCUT_SCHEMA "org.tarvo.control-center.keybinding"
#define MAX_CUSTOM_SHORTCUTS 1000

extern "C" {

void init_keybinding_tabs(GtkBuilder* builder);
void destroy_keybinding_tabs(GtkBuilder* builder);
void reload_key_entries(GtkBuilder* builder);

extern GSettings* wm_settings;
extern gboolean block_accels;
extern GtkBuilder* shortcut_builder;
extern GtkWidget* custom_shortcut_dialog;
extern GtkWidget* custom_shortcut_name_entry;
extern GtkWidget* custom_shortcut_command_entry;
extern GtkWidget* shorcut_tip_label;

gboolean binding_from_string(const char* str, guint* accelerator_key, guint* keycode,
                             EggVirtualModifierType* accelerator_mods);
char* binding_name(guint keyval, guint keycode, EggVirtualModifierType mask, gboolean translate);

void clear_old_model(GtkBuilder* builder);
// Follows the GTK sort contract: negative, zero or positive as a sorts before, with or after b.
gint keyentry_sort_func(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer user_data);
void append_keys_to_tree(GtkBuilder* builder, const gchar* title, const gchar* schema,
                         const gchar* package, const std::vector<KeyListEntry>& entries);
gboolean find_section(GtkTreeModel* model, GtkTreeIter* iter, const char* title);
gboolean key_match(const KeyEntry* a, const KeyEntry* b);
void ensure_scrollbar(GtkBuilder* builder, int i);

void description_set_func(GtkTreeViewColumn* column, GtkCellRenderer* renderer,
                          GtkTreeModel* model, GtkTreeIter* iter, gpointer data);
void accel_set_func(GtkTreeViewColumn* column, GtkCellRenderer* renderer, GtkTreeModel* model,
                    GtkTreeIter* iter, gpointer data);

// The key argument comes from the GSettings "changed" signal, the entry from the connection's user
// data.
void keybinding_key_changed(GSettings* settings, gchar* key, KeyEntry* entry);
void keybinding_description_changed(GSettings* settings, gchar* key, KeyEntry* entry);
void keybinding_command_changed(GSettings* settings, gchar* key, KeyEntry* entry);

void selection_changed(GtkTreeSelection* selection, gpointer data);
gboolean maybe_block_accels(GtkWidget* widget, GdkEventKey* event, gpointer user_data);

gboolean start_editing_cb(GtkTreeView* tree_view, GdkEventButton* event, gpointer user_data);
// Has the shape of a GSourceFunc: returning FALSE removes the source, returning TRUE runs it
// again.
gboolean real_start_editing_cb(gpointer user_data);
void start_editing_kb_cb(GtkTreeView* treeview, GtkTreePath* path, GtkTreeViewColumn* column,
                         gpointer user_data);

// The mask comes before the keycode here, while binding_from_string and binding_name take the
// keycode first. Both are integer-like, so check the order when passing values on.
void accel_edited_callback(GtkCellRendererText* cell, const char* path_string, guint keyval,
                           EggVirtualModifierType mask, guint keycode, gpointer data);
void accel_cleared_callback(GtkCellRendererText* cell, const char* path_string, gpointer data);
// As a tree-model foreach callback, returning TRUE ends the walk and FALSE goes on to the next
// row.
gboolean cb_check_for_uniqueness(GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter,
                                 gpointer data);

void cb_add_button_clicked(GtkWidget* button, GtkBuilder* builder);
void cb_remove_button_clicked(GtkWidget* button, GtkBuilder* builder);
// The custom-shortcut dialog is made when it is first needed (it is no part
// of the page); this makes it now.
void ensure_custom_shortcut_dialog(void);
gboolean edit_custom_shortcut(KeyEntry* entry);
void update_custom_shortcut(GtkTreeModel* model, GtkTreeIter* iter);
gboolean remove_custom_shortcut(GtkTreeModel* model, GtkTreeIter* iter);
void filechoose_result(GtkButton* button, gpointer user_data);

void on_window_manager_change(const char* wm_name, gpointer user_data);

}  // extern "C"

namespace tcc::keys {

// The window-manager bindings read at the last reload.
const std::vector<KeyEntrySystem>& system_entries();

}  // namespace tcc::keys
