#pragma once

#include "mate-wp-item.h"
#include "wp-values.h"

// Fields of a wallpaper item, for the panel's own code (list files and
// pages).  Other code uses the functions of mate-wp-item.h.

struct _MateWPItem {
    GObject parent_instance;

    MateBG* bg;  // made on first need
    char* name;
    char* filename;
    char* description;
    int options;
    int shade_type;
    GtkTreeRowReference* rowref;
    GdkRGBA* pcolor;
    GdkRGBA* scolor;
    MateWPInfo* fileinfo;
    gboolean deleted;
    char* artist;
    int width;
    int height;
    // A list entry's item is made cheaply when the list is read; its file
    // information, renderer and description are added when its row is
    // first shown (mate_wp_item_complete).
    gboolean completed;
    // The thumbnail came from the cache without the picture's size: the
    // description asks the renderer for it when it is first wanted.
    gboolean size_pending;
    MateDesktopThumbnailFactory* size_thumbs;  // with the sizes asked for
    int size_width;
    int size_height;
    // What the shown thumbnail was drawn from (file time, placement,
    // shading, colours), so that a renderer's "changed" that changes none
    // of it draws nothing again.
    guint drawn_key;
};

G_BEGIN_DECLS

// Adds what a cheaply made item lacks (file information, renderer,
// description); does nothing for a complete one.
void mate_wp_item_complete(MateWPItem* item, MateDesktopThumbnailFactory* thumbs);
// The name of a list entry without one: the file's own name when it exists,
// else its display name.
char* mate_wp_item_name_for_file(const char* filename);
// True for a slide show whose picture changes with time.  A picture (an
// image type) never does: its renderer is not asked.
gboolean mate_wp_item_changes_with_time(MateWPItem* item);
// What the item's thumbnail is drawn from (see drawn_key).
guint mate_wp_item_thumbnail_key(MateWPItem* item);

G_END_DECLS

namespace tcc::wp {

// org.mate.background: the panel's own settings object while it is set up,
// else one opened once; nullptr when the schema is not installed.
GSettings* background_settings();

// A colour as the list files and settings store it (none: black).
Colour16 colour16_of(const GdkRGBA* colour);

}  // namespace tcc::wp
