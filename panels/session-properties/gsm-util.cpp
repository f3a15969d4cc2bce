/*
 * Builds the list of autostart directories and tests text for being blank.
 */
#include "gsm-util.h"

extern "C" {

char** gsm_util_get_autostart_dirs(void)
{
    const char* const* system_dirs = g_get_system_config_dirs();
    GPtrArray* dirs = g_ptr_array_new();
    // The user's directory must come first: the manager uses the place in this array as the
    // priority, and 0 means the user's files.
    g_ptr_array_add(dirs, g_build_filename(g_get_user_config_dir(), "autostart", nullptr));
    for (const char* const* d = system_dirs; d && *d; d++)
        g_ptr_array_add(dirs, g_build_filename(*d, "autostart", nullptr));
    g_ptr_array_add(dirs, nullptr);
    return reinterpret_cast<char**>(g_ptr_array_free(dirs, FALSE));
}

gboolean gsm_util_text_is_blank(const char* text)
{
    if (!text)
        return TRUE;
    for (const char* p = text; *p; p++) {
        switch (*p) {
        case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
            continue;
        default:
            return FALSE;
        }
    }
    return TRUE;
}

}  // extern "C"
