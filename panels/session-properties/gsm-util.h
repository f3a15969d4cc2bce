#pragma once

#include <glib.h>

// Session utilities shared by the autostart code.

G_BEGIN_DECLS

// The autostart directories, highest priority first: the user's config
// directory joined with "autostart", then every system config directory
// joined with "autostart".  A new array ended by NULL (g_strfreev).
char** gsm_util_get_autostart_dirs(void);

// True when the text is NULL, empty, or only white space.
gboolean gsm_util_text_is_blank(const char* text);

G_END_DECLS
