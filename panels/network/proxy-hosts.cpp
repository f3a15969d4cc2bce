/*
 * Computes modes from button positions and edits the ignored-hosts list without needing a display
 * or settings. Hosts arrive as a string array, are changed in a list that owns its strings, and
 * leave as a new array that the caller frees. The editing functions take the address of the head,
 * since an edit can replace the first node.
 */
#include "proxy-hosts.h"

namespace tcc::proxy {

int creation_position(int index_in_group, int group_length)
{
    if (index_in_group < 0 || index_in_group >= group_length)
        return -1;
    return group_length - 1 - index_in_group;
}

bool manual_section_sensitive(int mode)
{
    return mode == int(Mode::Manual);
}

bool auto_section_sensitive(int mode)
{
    return mode == int(Mode::Auto);
}

GSList* hosts_from_strv(const char* const* hosts)
{
    GSList* list = nullptr;
    // Prepending and reversing once at the end avoids a walk to the tail for each host.
    for (const char* const* h = hosts; h && *h; h++)
        list = g_slist_prepend(list, g_strdup(*h));
    return g_slist_reverse(list);
}

char** hosts_to_strv(const GSList* hosts)
{
    g_autoptr(GStrvBuilder) strv = g_strv_builder_new();
    for (const GSList* l = hosts; l; l = l->next)
        g_strv_builder_add(strv, static_cast<const char*>(l->data));
    return g_strv_builder_end(strv);
}

bool append_host(GSList** hosts, const char* text)
{
    if (!hosts || !text || !*text)
        return false;
    *hosts = g_slist_append(*hosts, g_strdup(text));
    return true;
}

bool remove_first_host(GSList** hosts, const char* host)
{
    if (!hosts || !host)
        return false;
    for (GSList* l = *hosts; l; l = l->next) {
        if (g_strcmp0(static_cast<const char*>(l->data), host) == 0) {
            g_free(l->data);
            *hosts = g_slist_delete_link(*hosts, l);
            // The node l is freed by now, so the loop must not go on to l->next.
            return true;
        }
    }
    return false;
}

void free_hosts(GSList** hosts)
{
    if (hosts) {
        g_slist_free_full(*hosts, g_free);
        *hosts = nullptr;
    }
}

}  // namespace tcc::proxy
