#include "home-search.h"

#include "home-search-private.h"
#include "shell-pages.h"
#include "shell-window.h"

namespace tcc::home_search {

Search& state()
{
    static Search* s = [] {
        auto* search = new Search;
        g_weak_ref_init(&search->scroll_target, nullptr);
        return search;
    }();
    return *s;
}

namespace {

void set_weak(GtkWidget** slot, GtkWidget* widget)
{
    if (*slot)
        g_object_remove_weak_pointer(G_OBJECT(*slot), reinterpret_cast<gpointer*>(slot));
    *slot = widget;
    if (widget)
        g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(slot));
}

}  // namespace

GtkWidget* object_widget(const char* id)
{
    Search& s = state();
    GObject* object = s.builder ? gtk_builder_get_object(s.builder, id) : nullptr;
    return object && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

void drop_index(Search& s)
{
    s.targets.clear();
    s.index = SearchIndex();
    s.indexed.clear();
    s.lists_changed = false;
}

namespace {

// Once the panels are set up (they may take the focus for a page that is
// not shown): the focus back in the search while the home page is shown,
// and a query typed meanwhile run again over every page.
void after_panels_set_up(Search& s)
{
    if (!s.entry)
        return;
    GtkWidget* home = object_widget("home_scroll");
    GtkWidget* focus = s.window ? gtk_window_get_focus(GTK_WINDOW(s.window)) : nullptr;
    bool home_shown = notebook1 && gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook1)) == 0;
    if (home_shown && home && (!focus || !gtk_widget_is_ancestor(focus, home)))
        gtk_entry_grab_focus_without_selecting(GTK_ENTRY(s.entry));
    if (*gtk_entry_get_text(GTK_ENTRY(s.entry)))
        run_query();
}

gboolean index_next_page(gpointer)
{
    Search& s = state();
    if (!s.settled) {
        s.settled = true;
        after_panels_set_up(s);
    }
    for (const PageInfo& info : page_table()) {
        if (s.indexed.count(info.page) || !loaded_page(s.builder, info.page))
            continue;
        index_page(info.page);
        return G_SOURCE_CONTINUE;
    }
    s.pending.idle_id = 0;
    return G_SOURCE_REMOVE;
}

void reset(Search& s)
{
    cancel_after_first_frame(s.pending);
    cancel_scroll(s);
    drop_index(s);
    s.settled = false;
    s.searching = false;
    s.stale = false;
}

}  // namespace

}  // namespace tcc::home_search

namespace tcc {

using namespace home_search;

void home_search_init(GtkBuilder* shell_builder, GtkWidget* main_window)
{
    Search& s = state();
    reset(s);
    if (s.builder)
        g_object_remove_weak_pointer(G_OBJECT(s.builder), reinterpret_cast<gpointer*>(&s.builder));
    s.builder = shell_builder;
    if (s.builder)
        g_object_add_weak_pointer(G_OBJECT(s.builder), reinterpret_cast<gpointer*>(&s.builder));
    if (!main_window)
        main_window = object_widget("window1");
    set_weak(&s.window, main_window);
    set_weak(&s.entry, object_widget("home_search_entry"));
    set_weak(&s.results, object_widget("home_search_results"));
    set_weak(&s.none, object_widget("home_search_none"));
    if (!s.entry || !GTK_IS_SEARCH_ENTRY(s.entry) || !s.results || !GTK_IS_LIST_BOX(s.results)) {
        g_warning("Could not find widget %s", "home_search_entry");
        set_weak(&s.entry, nullptr);
        set_weak(&s.results, nullptr);
        return;
    }
    connect_result_list(s);
    if (s.window) {
        // The index is made after the first frame, below the panels' set-up
        // (which runs at the default idle priority, so this waits until it
        // is done).
        run_after_first_frame(s.pending, s.window, G_PRIORITY_LOW, index_next_page);
    }
}

std::size_t home_search_update_index(void)
{
    Search& s = state();
    for (const PageInfo& info : page_table())
        if (!s.indexed.count(info.page) && loaded_page(s.builder, info.page))
            index_page(info.page);
    return s.index.size();
}

std::vector<std::string> home_search_texts(void)
{
    std::vector<std::string> texts;
    for (const auto& t : state().targets)
        texts.insert(texts.end(), t->texts.begin(), t->texts.end());
    return texts;
}

std::vector<std::string> home_search_labels(const char* query, std::size_t limit)
{
    std::vector<std::string> labels;
    for (std::size_t i : reachable_matches(query, limit))
        labels.push_back(state().targets[i]->label);
    return labels;
}


}  // namespace tcc
