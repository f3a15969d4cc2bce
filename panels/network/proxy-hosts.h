#pragma once

#include <glib.h>

// Display-free pieces of the network proxy page: the proxy modes, which
// section each mode enables, and the ignored-hosts list (a GSList of owned
// strings, in the order of the "ignore-hosts" key).
namespace tcc::proxy {

// Values of the "mode" key of org.gnome.system.proxy.
enum class Mode : int { None = 0, Manual = 1, Auto = 2 };

// The mode a radio button stands for: its position in the group in creation
// order.  GTK keeps a radio group newest first, so the button at
// `index_in_group` of a group of `group_length` buttons was created as
// number group_length - 1 - index_in_group.  -1 for an index outside it.
int creation_position(int index_in_group, int group_length);

bool manual_section_sensitive(int mode);
bool auto_section_sensitive(int mode);

// A new list holding copies of the strings, in order (nullptr gives an empty list).
GSList* hosts_from_strv(const char* const* hosts);

// A new NULL-terminated array of copies of the list's strings, in order.
char** hosts_to_strv(const GSList* hosts);

// Appends a copy of `text` (duplicates included); an empty or missing text
// changes nothing and gives false.
bool append_host(GSList** hosts, const char* text);

// Removes the first entry equal to `host`; false when there is none.
bool remove_first_host(GSList** hosts, const char* host);

void free_hosts(GSList** hosts);

}  // namespace tcc::proxy
