#pragma once

#include <gtk/gtk.h>

#define MATE_DESKTOP_USE_UNSTABLE_API
#include <libmate-desktop/mate-bg.h>
#include <libmate-desktop/mate-desktop-thumbnail.h>

#include "mate-wp-info.h"

// One wallpaper of a page's grid: its file, placement, shading, colours,
// names, a background renderer that draws its thumbnails, and the mark that
// the user removed it.  Items live in their page's wallpaper table, a hash
// table of filename -> item that owns one reference of each.

G_BEGIN_DECLS

#define MATE_TYPE_WP_ITEM (mate_wp_item_get_type())
G_DECLARE_FINAL_TYPE(MateWPItem, mate_wp_item, MATE, WP_ITEM, GObject)

// A new item for a picture or background XML that the user adds; inserted
// into `table` under its filename.  NULL (nothing inserted) for a file that
// does not exist, cannot be queried or is neither an image nor
// application/xml.  The returned item belongs to the table.
MateWPItem* mate_wp_item_new(const char* filename, GHashTable* wallpapers,
                             MateDesktopThumbnailFactory* thumbnails);

// An empty item, to be filled from a list file.
MateWPItem* mate_wp_item_new_empty(void);

// Placement, shading and colours from org.mate.background.
void mate_wp_item_update(MateWPItem* item);
void mate_wp_item_ensure_mate_bg(MateWPItem* item);
void set_bg_properties(MateWPItem* item);
GdkPixbuf* mate_wp_item_get_thumbnail(MateWPItem* item, MateDesktopThumbnailFactory* thumbs,
                                      gint width, gint height);
GdkPixbuf* mate_wp_item_get_frame_thumbnail(MateWPItem* item,
                                            MateDesktopThumbnailFactory* thumbs, gint width,
                                            gint height, gint frame);
void mate_wp_item_update_description(MateWPItem* item);
// Drops a reference; accepts NULL.
void mate_wp_item_free(MateWPItem* item);

// The table of a page: filename -> item (owned).
GHashTable* mate_wp_table_new(void);

const char* mate_wp_item_get_filename(MateWPItem* item);
const char* mate_wp_item_get_name(MateWPItem* item);
const char* mate_wp_item_get_description(MateWPItem* item);
gboolean mate_wp_item_get_deleted(MateWPItem* item);
void mate_wp_item_set_deleted(MateWPItem* item, gboolean deleted);
gint mate_wp_item_get_options(MateWPItem* item);
void mate_wp_item_set_options(MateWPItem* item, gint options);
gint mate_wp_item_get_shade_type(MateWPItem* item);
void mate_wp_item_set_shade_type(MateWPItem* item, gint shade_type);
MateBG* mate_wp_item_get_bg(MateWPItem* item);
gboolean mate_wp_item_is_none(MateWPItem* item);

G_END_DECLS
