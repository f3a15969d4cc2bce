#pragma once

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

// The accessible of the wallpaper grid: GTK's icon view accessible, whose
// items also get a name.  GTK names the items of an icon view after its text
// cells only, and the grid has pictures only; a grid marked with
// wp_view_accessible_name_items() names each item by the given function.
G_BEGIN_DECLS

#define TCC_TYPE_WP_VIEW_ACCESSIBLE (tcc_wp_view_accessible_get_type())
G_DECLARE_FINAL_TYPE(TccWpViewAccessible, tcc_wp_view_accessible, TCC, WP_VIEW_ACCESSIBLE,
                     GtkIconViewAccessible)

G_END_DECLS

namespace tcc::wp {

// The accessible name of the item at `iter` (a new string), or null.
using ItemNameFunc = char* (*)(GtkTreeModel* model, GtkTreeIter* iter, gpointer data);

// Makes icon views use TccWpViewAccessible (it behaves as GTK's own for
// views that are not marked) and marks `view`.  Call before anything asks
// for the view's accessible, which is made once.
void wp_view_accessible_name_items(GtkIconView* view, ItemNameFunc name, gpointer data);

}  // namespace tcc::wp
