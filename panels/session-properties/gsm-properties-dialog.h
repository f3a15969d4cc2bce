/*
 * Declares the state, list columns and callbacks of a GTK page that shows autostart entries. The
 * callbacks take the GsmPropertiesDialog as their last argument, the place where GObject passes
 * user data, so widgets, the manager and the entries can share one state. All of them have C
 * linkage; only properties_page sits in a C++ namespace.
 */
#pragma once

#include <gtk/gtk.h>

#include "gsp-app-manager.h"

// The autostart page: the programs that the session starts at login.

G_BEGIN_DECLS

enum {
    // Column numbers start at 0 and run to STORE_COL_SPACE at 7, so NUMBER_OF_COLUMNS is 8; a new
    // column must go before it to keep that count right.
    STORE_COL_VISIBLE = 0,
    STORE_COL_ENABLED,
    STORE_COL_GICON,
    STORE_COL_DESCRIPTION,
    STORE_COL_APP,
    STORE_COL_SEARCH,
    STORE_COL_LABEL,
    STORE_COL_SPACE,
    NUMBER_OF_COLUMNS
};

typedef struct {
    GtkBuilder* xml;
    GtkListStore* list_store;
    GtkTreeModel* tree_filter;
    GtkTreeView* treeview;
    GtkWidget* add_button;
    GtkWidget* delete_button;
    GtkWidget* edit_button;
    GspAppManager* manager;
} GsmPropertiesDialog;

void add_gsp_app(GtkBuilder* builder);
// Called by the shell when the window closes: writes the changes whose
// delayed save has not run yet.
void gsp_page_quit(void);
void gsm_properties_dialog_new(GtkBuilder* builder);

const char* tarvo_set_the_label(GspApp* app);
void append_app(GsmPropertiesDialog* dialog, GspApp* app);
void _fill_iter_from_app(GsmPropertiesDialog* dialog, GtkTreeIter* iter, GspApp* app);
gboolean find_by_app(GtkTreeModel* model, GspApp* app, GtkTreeIter* iter);

void on_row_activated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column,
                      GsmPropertiesDialog* dialog);
void on_edit_app_clicked(GtkWidget* button, GsmPropertiesDialog* dialog);
void on_selection_changed(GtkTreeSelection* selection, GsmPropertiesDialog* dialog);
void on_startup_enabled_toggled(GtkCellRendererToggle* cell, char* path,
                                GsmPropertiesDialog* dialog);
void on_add_app_clicked(GtkWidget* button, GsmPropertiesDialog* dialog);
void on_delete_app_clicked(GtkWidget* button, GsmPropertiesDialog* dialog);
void on_drag_begin(GtkWidget* widget, GdkDragContext* context, GsmPropertiesDialog* dialog);
void on_drag_data_get(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data,
                      guint info, guint time, GsmPropertiesDialog* dialog);
void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                           GtkSelectionData* data, guint info, guint time,
                           GsmPropertiesDialog* dialog);
// These two match the manager's "added" and "removed" signals, which pass the manager first and
// then the entry.
void _app_added(GspAppManager* manager, GspApp* app, GsmPropertiesDialog* dialog);
void _app_removed(GspAppManager* manager, GspApp* app, GsmPropertiesDialog* dialog);
// An entry emits "changed" itself and without arguments, so here the entry comes first and there
// is no manager.
void _app_changed(GspApp* app, GsmPropertiesDialog* dialog);

G_END_DECLS

namespace tcc::gsp {

// The page's state (null fields until the page is built).
GsmPropertiesDialog* properties_page();

}  // namespace tcc::gsp
