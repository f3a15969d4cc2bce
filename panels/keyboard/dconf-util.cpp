/*
 * Lists and resets dconf directories through one client that is created on first use and then
 * kept. A listing from dconf is filtered down to the entries that end in a slash.
 */
#include "dconf-util.h"

#include <dconf.h>

#include <cstring>

namespace tcc::dconf {

gchar** subdirs_of_listing(const gchar* const* names, gboolean strip_slash)
{
    GPtrArray* dirs = g_ptr_array_new();
    for (int i = 0; names && names[i]; i++) {
        if (!g_str_has_suffix(names[i], "/"))
            continue;
        size_t length = strlen(names[i]);
        g_ptr_array_add(dirs, strip_slash ? g_strndup(names[i], length - 1) : g_strdup(names[i]));
    }
    // The closing null makes this a string vector, so no match or null names gives an empty
    // vector. The caller frees it with g_strfreev.
    g_ptr_array_add(dirs, nullptr);
    return reinterpret_cast<gchar**>(g_ptr_array_free(dirs, FALSE));
}

namespace {

DConfClient* client()
{
    static DConfClient* shared = dconf_client_new();
    return shared;
}

}  // namespace

}  // namespace tcc::dconf

extern "C" gchar** dconf_util_list_subdirs(const gchar* dir, gboolean strip_slash)
{
    g_return_val_if_fail(dir != nullptr, g_new0(gchar*, 1));
    g_auto(GStrv) names = dconf_client_list(tcc::dconf::client(), dir, nullptr);
    return tcc::dconf::subdirs_of_listing(names, strip_slash);
}

extern "C" gboolean dconf_util_recursive_reset(const gchar* dir, GError** error)
{
    g_return_val_if_fail(dir != nullptr, FALSE);
    g_autoptr(GError) local = nullptr;
    // The null value asks for a reset, which dconf applies to everything below a path ending in a
    // slash.
    gboolean ok = dconf_client_write_sync(tcc::dconf::client(), dir, nullptr, nullptr, nullptr,
                                          &local);
    if (!ok) {
        g_warning("Could not reset %s: %s", dir, local->message);
        // Logged first, because stealing empties local.
        g_propagate_error(error, g_steal_pointer(&local));
    }
    return ok;
}
