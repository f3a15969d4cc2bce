#pragma once

#include <glib.h>

// Key-file helpers of the autostart entries.  All of them work on the group
// "Desktop Entry".

G_BEGIN_DECLS

gboolean gsp_key_file_get_boolean(GKeyFile* keyfile, const char* key, gboolean default_value);
gboolean gsp_key_file_get_shown(GKeyFile* keyfile, const char* current_desktop);
void gsp_key_file_set_locale_string(GKeyFile* keyfile, const char* key, const char* value);
void gsp_key_file_ensure_C_key(GKeyFile* keyfile, const char* key);
void gsp_key_file_populate(GKeyFile* keyfile);
gboolean gsp_key_file_to_file(GKeyFile* keyfile, const char* path, GError** error);

G_END_DECLS

namespace tcc::gsp {

inline constexpr const char* kDesktopGroup = "Desktop Entry";

// Desktop files larger than this are not loaded.
inline constexpr goffset kMaxDesktopFileSize = 1 << 20;

// The key's value in the group "Desktop Entry", or null.  The localized
// form looks the key up for each of the process's language names, most
// specific first, and then untranslated, as g_key_file_get_locale_string()
// does; neither builds an error for a missing key.
char* plain_string(GKeyFile* keyfile, const char* key);
char* locale_string(GKeyFile* keyfile, const char* key);

// Loads a desktop file into the key file.  Only a regular file of at most
// kMaxDesktopFileSize bytes that parses and has the group "Desktop Entry"
// loads; anything else fails with an error.  Never blocks on special files.
bool load_desktop_file(GKeyFile* keyfile, const char* path, GKeyFileFlags flags, GError** error);

// Reads at most kMaxDesktopFileSize bytes of the file behind a URI (local or
// not); fails for anything larger.
bool read_desktop_uri(const char* uri, char** contents, gsize* length, GError** error);

// Writes a new file at path in one step: the data goes to a temporary file
// in the same folder, which is then renamed to path without replacing
// anything.  Fails with G_IO_ERROR_EXISTS when path exists.
bool write_new_file(const char* path, const char* data, gsize length, GError** error);

}  // namespace tcc::gsp
