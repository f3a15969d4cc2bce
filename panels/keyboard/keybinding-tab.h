#pragma once

// What the files of the shortcut tab share: the tab's state and the helpers
// over its rows and their settings.  Not exported.
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "mate-keybinding-properties.h"

namespace tcc::keys::tab {

inline constexpr const char* kWmPreferences = "org.gnome.desktop.wm.preferences";
inline constexpr const char* kWmKeybindings = "org.gnome.desktop.wm.keybindings";

// The rest of the page's state.
struct Page {
    GtkBuilder* builder = nullptr;  // the shared builder while the tab is set up
    GtkTreeView* treeview = nullptr;
    GtkWidget* swindow = nullptr;
    GtkWidget* key_window = nullptr;  // the window whose key presses are filtered
    GtkCellRenderer* accel_renderer = nullptr;
    GtkWidget* remove_button = nullptr;
    GtkWidget* edit_button = nullptr;
    gulong edit_selection_handler = 0;
    gulong cursor_selection_handler = 0;
    gulong workspaces_handler = 0;
    bool have_system_entries = false;
    std::vector<KeyEntrySystem> system_entries;
    // schema, settings path and key of every listed shortcut
    std::unordered_set<std::string> listed;
    int row_count = 0;
};

extern Page page;

// Rows and their entries (keybinding-tree.cpp).
std::string identity(const std::string& schema, const std::optional<std::string>& path,
                     const std::string& key);
std::string identity(const KeyEntry* entry);
KeyEntry* entry_at(GtkTreeModel* model, GtkTreeIter* iter);
GtkWidget* toplevel_of(GtkWidget* widget);
GtkWidget* tree_toplevel();
std::optional<std::string> read_string(GSettings* settings, const std::optional<std::string>& key);
bool writable(GSettings* settings, const std::optional<std::string>& key);
void read_accelerator(KeyEntry* entry);
void connect_entry(KeyEntry* entry);
void free_entry(KeyEntry* entry);
// Emits row-changed for the row that holds the entry.
void entry_changed(KeyEntry* entry);
void add_section_row(GtkTreeStore* store, const char* title, GtkTreeIter* parent);
int count_rows(GtkTreeModel* model);
void update_vbox_visibility();
void read_system_entries();

// Capture (keybinding-capture.cpp): connected to the accelerator
// renderer's "editing-started".
void capture_started(GtkCellRenderer*, GtkCellEditable* editable, gchar*, gpointer);
// A row selected from elsewhere (the home page's search) gets the cursor
// too, so that Enter acts on it.
void cursor_follows_selection(GtkTreeSelection* selection, gpointer);

// The custom-shortcut dialog (custom-shortcut-dialog.cpp), from its
// interface file, made transient for the main window (when first needed:
// ensure_custom_shortcut_dialog()).
void load_dialog();
// The Edit button: opens the dialog on the selected custom shortcut.
void edit_selected(GtkWidget*, gpointer);
// The remove and edit buttons follow the selection and the writability of
// the selected shortcut's keys.
void update_buttons();

}  // namespace tcc::keys::tab
