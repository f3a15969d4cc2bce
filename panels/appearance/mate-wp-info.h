#pragma once

#include <gio/gio.h>

#define MATE_DESKTOP_USE_UNSTABLE_API
#include <libmate-desktop/mate-desktop-thumbnail.h>

// File information of a wallpaper: name, size, content type, modification
// time and the thumbnail that the desktop thumbnail cache already holds.

G_BEGIN_DECLS

typedef struct _MateWPInfo {
    char* uri;       // the path as given
    char* thumburi;  // cached thumbnail of the file, or NULL
    char* name;      // base name
    char* mime_type;
    goffset size;
    guint64 mtime;
} MateWPInfo;

// NULL when the file cannot be queried or has no content type, except for
// the path "(none)", which gives the "No Desktop Background" info.
MateWPInfo* mate_wp_info_new(const char* uri, MateDesktopThumbnailFactory* thumbs);
void mate_wp_info_free(MateWPInfo* info);

G_DEFINE_AUTOPTR_CLEANUP_FUNC(MateWPInfo, mate_wp_info_free)

G_END_DECLS
