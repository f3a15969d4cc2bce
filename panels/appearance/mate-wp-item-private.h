#pragma once

#include "mate-wp-item.h"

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
};

namespace tcc::wp {

// org.mate.background, opened once for all items; nullptr when the schema
// is not installed.
GSettings* background_settings();

// True when background_settings() exists and has the key (nothing logged).
bool background_has_key(const char* key);

}  // namespace tcc::wp
