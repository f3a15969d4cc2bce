#pragma once

// What the files of the home page's search share: the index with what its
// entries lead to, and the calls between the walk that makes it
// (home-search-walk.cpp), the result list (home-search-results.cpp) and
// leading to a control (home-search-lead.cpp).

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "page-table.h"
#include "search-index.h"
#include "ui-util.h"

namespace tcc::home_search {

// One weak reference for all the rows of a list: GLib keeps the weak
// references of an object in a plain list, so that thousands of them to one
// list would make each as dear as all the others.
struct ListRef {
    GWeakRef view;
    explicit ListRef(GtkWidget* w) { g_weak_ref_init(&view, w); }
    ~ListRef() { g_weak_ref_clear(&view); }
    ListRef(const ListRef&) = delete;
    ListRef& operator=(const ListRef&) = delete;
};

// What an entry of the index leads to.  The widgets are held weakly: a
// panel may replace its widgets while it runs.
struct Target {
    GWeakRef show;       // has to be on screen: the notebooks above it are switched to it
    GWeakRef focus;      // gets the keyboard focus (may be empty)
    GWeakRef highlight;  // marked for a moment (may be empty)
    unsigned page = 0;
    std::string label;
    std::vector<std::string> texts;
    // A row of a list (the list is `show`): where it is in the list's model,
    // and the part of the page it is in (a tab's name, or the list's own).
    // No row references: a list holds its references in one list of its own
    // that every change of the list walks.  The index is made again when the
    // list changes, so the place stays right.
    bool row = false;
    std::string row_path;
    std::string context;
    std::shared_ptr<ListRef> list;  // a row's list: it stands for show, focus and highlight

    // New references to the widgets, or nullptr.
    GtkWidget* shown() { return get(show); }
    GtkWidget* focused() { return get(focus); }
    GtkWidget* marked() { return get(highlight); }

    Target(GtkWidget* s, GtkWidget* f, GtkWidget* h, unsigned p)
        : page(p)
    {
        g_weak_ref_init(&show, s);
        g_weak_ref_init(&focus, f);
        g_weak_ref_init(&highlight, h);
    }
    ~Target()
    {
        g_weak_ref_clear(&show);
        g_weak_ref_clear(&focus);
        g_weak_ref_clear(&highlight);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

private:
    GtkWidget* get(GWeakRef& ref)
    {
        return GTK_WIDGET(g_weak_ref_get(list ? &list->view : &ref));
    }
};

struct Search {
    GtkBuilder* builder = nullptr;  // weak
    GtkWidget* window = nullptr;    // weak
    GtkWidget* entry = nullptr;     // weak
    GtkWidget* results = nullptr;   // weak
    GtkWidget* none = nullptr;      // weak
    SearchIndex index;
    std::vector<std::unique_ptr<Target>> targets;
    std::set<unsigned> indexed;
    bool catalogue_read = false;
    std::map<std::string, std::vector<std::string>> english;
    bool keywords_read = false;
    std::map<std::string, std::vector<std::string>> keywords;
    AfterFirstFrame pending;
    bool settled = false;    // the panels' set-up is over
    bool searching = false;  // the entry has a query
    bool stale = false;      // a search has used the index
    bool lists_changed = false;  // rows of an indexed list came, went or changed
    std::set<GtkTreeModel*> watched;  // weak: the lists whose changes are followed
    // The control to scroll to once the page it is on has been laid out.
    GWeakRef scroll_target;
    GdkFrameClock* scroll_clock = nullptr;  // weak
    gulong scroll_id = 0;
    GtkCssProvider* highlight_css = nullptr;
};

Search& state();

// The shell builder's widget with this id, or nullptr.
GtkWidget* object_widget(const char* id);

std::string trimmed(std::string_view text);
bool has_letter(const std::string& text);

// The walk (home-search-walk.cpp).
const PageInfo* page_info(unsigned page);
std::string page_name(unsigned page);
bool indexable(const PageInfo& info);
// Adds the page, its controls and its tabs to the index, once.
void index_page(unsigned page);

// Forgets the index: the next query makes it again from the pages.
void drop_index(Search& s);

// The path of a row target's row in the list, or nullptr when the list no
// longer has it (home-search-walk.cpp).
GtkTreePath* row_at(const Target& t, GtkTreeView* view);

// The result list (home-search-results.cpp).
bool reachable(Target& t);
std::vector<std::size_t> reachable_matches(const char* query, std::size_t limit);
void run_query();
void clear_search();
void connect_result_list(Search& s);

// Leading to a control (home-search-lead.cpp).
void activate_target(std::size_t i);
// Stops a scroll that waits for the next frame.
void cancel_scroll(Search& s);

}  // namespace tcc::home_search
