#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <string>
#include <vector>

// The home page's search: an entry at the top of the home page that finds
// single controls of the pages (and the pages themselves), lists them in
// place of the panel grids, and leads to the control that is chosen.
//
// The index is made from the pages as they are: the widgets of each page
// whose panel is set up, walked in the shared builder's window after the
// window's first frame, one page per low-priority idle turn; a page set up
// later is added when the next query runs, and each new search (the entry
// was empty) walks the pages again, so that controls a panel adds while it
// runs are found too.  Each control is found by the
// text it is shown with and by that text's English original, read from the
// program's message catalogue backwards; data/search-keywords.txt adds a
// few words per page.
namespace tcc {

// Connects the entry and the result list of the home page (from the
// builder), Control+F on the window, and the building of the index after
// the window's first frame.  Builds nothing itself.
void home_search_init(GtkBuilder* builder, GtkWidget* window);

// Adds every page that is set up and not in the index yet; returns the
// number of entries.
std::size_t home_search_update_index(void);

// The texts of every entry (in the shown language and in English, the
// tooltips and keywords), as the index searches them.
std::vector<std::string> home_search_texts(void);

// The labels of the entries a query finds that can be reached now, best
// first, as the result list would show them (at most `limit`).
std::vector<std::string> home_search_labels(const char* query, std::size_t limit);

}  // namespace tcc
