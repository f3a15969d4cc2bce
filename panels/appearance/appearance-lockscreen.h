#pragma once

#include "appearance.h"
#include "mate-wp-item.h"

// The lock-screen background page: a grid of the lock-screen wallpaper
// table (lswp_view) with add and remove buttons; choosing a picture writes
// "background" of the screen locker's settings.

G_BEGIN_DECLS

void lswp_select_after_realize(GtkWidget* widget, AppearanceData* data);
gboolean lswp_load_stuffs(gpointer user_data);
void lswp_props_wp_selected(GtkIconView* view, AppearanceData* data);
void lswp_remove_wallpaper(GtkWidget* widget, AppearanceData* data);
void lswp_file_open_dialog(GtkWidget* widget, AppearanceData* data);
void lswp_create_filechooser(AppearanceData* data);
void lswp_update_preview(GtkFileChooser* chooser, AppearanceData* data);

G_END_DECLS
