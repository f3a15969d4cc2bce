#pragma once

#include "appearance.h"
#include "desktop-accounts.h"
#include "mate-wp-item.h"

// The desktop background page: the wallpaper grid wp_view, the placement
// combo, the add and remove buttons and the slide-show frame buttons.

G_BEGIN_DECLS

void wp_select_after_realize(GtkWidget* widget, AppearanceData* data);
gboolean wp_load_stuffs(gpointer user_data);
// Also called by the lock-screen page: lswp_load_stuffs() runs it before it loads its own list and
// fills its grid.
void compute_thumbnail_sizes(AppearanceData* data);
void load_wallpaper_and_show_now(MateWPItem* item, AppearanceData* data);
void wp_props_wp_selected(GtkIconView* view, AppearanceData* data);
void wp_selected_changed_cb(GtkIconView* view, AppearanceData* data);
gboolean wp_button_press_cb(GtkWidget* widget, GdkEventButton* event, AppearanceData* data);
void next_frame(AppearanceData* data, GtkCellRenderer* cr, gint direction);
// Has the shape of a GtkCellLayoutDataFunc, which GTK runs whenever it measures or draws a cell,
// so it must stay quick.
void buttons_cell_data_func(GtkCellLayout* layout, GtkCellRenderer* cell, GtkTreeModel* model,
                            GtkTreeIter* iter, gpointer user_data);
void wp_scale_type_changed(GtkComboBox* combobox, AppearanceData* data);
void wp_file_changed(GSettings* settings, gchar* key, AppearanceData* data);
void wp_options_changed(GSettings* settings, gchar* key, AppearanceData* data);
void wp_shading_changed(GSettings* settings, gchar* key, AppearanceData* data);
void wp_remove_wallpaper(GtkWidget* widget, AppearanceData* data);
void wp_file_open_dialog(GtkWidget* widget, AppearanceData* data);
void wp_create_filechooser(AppearanceData* data);
void wp_update_preview(GtkFileChooser* chooser, AppearanceData* data);
void wp_drag_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                      GtkSelectionData* selection_data, guint info, guint itime,
                      AppearanceData* data);
void wp_drag_get_data(GtkWidget* widget, GdkDragContext* context,
                      GtkSelectionData* selection_data, guint type, guint time,
                      AppearanceData* data);
gboolean wp_view_tooltip_cb(GtkWidget* widget, gint x, gint y, gboolean keyboard_mode,
                            GtkTooltip* tooltip, AppearanceData* data);
void screen_monitors_changed(GdkScreen* screen, AppearanceData* data);
// Unlike the handlers above, this one is given the single item and not the AppearanceData.
void on_item_changed(MateBG* bg, MateWPItem* item);

// Adds pictures (paths in the file-system encoding); returns the item.
MateWPItem* wp_add_image(AppearanceData* data, const gchar* filename);
void wp_add_images(AppearanceData* data, GSList* images);

G_END_DECLS
