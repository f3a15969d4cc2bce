// The home page's search: the result list that takes the panel grids'
// place while the entry holds a query, and its keys.

#include <glib/gi18n.h>

#include <algorithm>

#include "config.h"
#include "home-search-private.h"
#include "home-search.h"
#include "panel-calls.h"
#include "settings-lock.h"
#include "shell-pages.h"
#include "shell-window.h"

namespace tcc::home_search {

namespace {

constexpr std::size_t kMaxResults = 30;
constexpr const char* kTargetKey = "tcc-search-target";

// The home page's widgets that the results take the place of.
const char* const kGridIds[] = {
    "system_grid_title", "sys_line", "system_grid", "hardware_grid_title", "hard_line", "hardware_grid",
};

}  // namespace

namespace {

// Whether a widget is shown on its page: it and everything above it up to
// the page are visible.  (The panel area itself is not shown while the home
// page is.)
bool shown_on_page(GtkWidget* w, unsigned page)
{
    GtkWidget* root = loaded_page(state().builder, page);
    for (; w; w = gtk_widget_get_parent(w)) {
        if (!gtk_widget_get_visible(w))
            return false;
        if (w == root)
            return true;
    }
    return false;
}

// Whether the user can open the page: its home-page button and its
// navigation entry are shown (the security module's and the edition's rules
// hide them), and the display page only when its panel came up.
bool page_reachable(unsigned page)
{
    const PageInfo* info = page_info(page);
    if (!info || !indexable(*info))
        return false;
    if (info->kind == PageKind::Display && !dispalyIsOk)
        return false;
    for (std::string_view id : {info->home_button, info->nav_button, info->viewport}) {
        GtkWidget* w = object_widget(std::string(id).c_str());
        if (!w || !gtk_widget_get_visible(w))
            return false;
    }
    GtkWidget* home = object_widget(std::string(info->home_button).c_str());
    GtkWidget* cell = gtk_widget_get_parent(home);
    return !cell || gtk_widget_get_visible(cell);
}

}  // namespace

bool reachable(Target& t)
{
    if (!page_reachable(t.page))
        return false;
    g_autoptr(GtkWidget) show = t.shown();
    if (!show || !shown_on_page(show, t.page))
        return false;
    // A row while it is in its list.
    if (t.row) {
        g_autoptr(GtkTreePath) path = GTK_IS_TREE_VIEW(show) ? row_at(t, GTK_TREE_VIEW(show)) : nullptr;
        if (!path)
            return false;
    }
    // A notebook tab is offered when its label is shown as well.
    g_autoptr(GtkWidget) highlight = t.marked();
    return !highlight || highlight == show || gtk_widget_get_visible(highlight);
}

std::vector<std::size_t> reachable_matches(const char* query, std::size_t limit)
{
    Search& s = state();
    // A list whose rows changed is read again, as the page is now.
    if (s.lists_changed)
        drop_index(s);
    home_search_update_index();
    std::vector<std::size_t> found;
    for (const SearchMatch& m : s.index.query(query ? query : "")) {
        if (found.size() >= limit)
            break;
        if (reachable(*s.targets[m.entry]))
            found.push_back(m.entry);
    }
    return found;
}

namespace {

void show_grids(bool show)
{
    for (const char* id : kGridIds)
        if (GtkWidget* w = object_widget(id))
            gtk_widget_set_visible(w, show);
}

void clear_rows()
{
    Search& s = state();
    if (!s.results)
        return;
    g_autoptr(GList) rows = gtk_container_get_children(GTK_CONTAINER(s.results));
    for (GList* l = rows; l; l = l->next)
        gtk_widget_destroy(GTK_WIDGET(l->data));
}

GtkWidget* make_row(std::size_t i)
{
    Search& s = state();
    Target& t = *s.targets[i];
    g_autoptr(GtkWidget) shows = t.shown();
    bool whole_page = shows && shows == loaded_page(s.builder, t.page);
    std::string where = whole_page ? _("Page") : page_name(t.page);
    // A row of a list says which list it is in.
    std::string shown_where = where;
    if (t.row && !t.context.empty()) {
        // TRANSLATORS: where a row of a list is: the list (a tab's name) and
        // the page.
        g_autofree char* in = g_strdup_printf(_("in %s on the page %s"), t.context.c_str(), where.c_str());
        shown_where = in;
    }
    // A control an administrator locked is found all the same, marked.
    g_autoptr(GtkWidget) focus = t.focused();
    bool locked = focus && widget_locked(focus);
    GtkWidget* row = gtk_list_box_row_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    g_object_set(box, "margin-start", 12, "margin-end", 12, "margin-top", 6, "margin-bottom", 6, nullptr);
    GtkWidget* name = gtk_label_new(t.label.c_str());
    gtk_label_set_xalign(GTK_LABEL(name), 0);
    gtk_label_set_ellipsize(GTK_LABEL(name), PANGO_ELLIPSIZE_END);
    gtk_widget_set_hexpand(name, TRUE);
    GtkWidget* page = gtk_label_new(shown_where.c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(page), "dim-label");
    gtk_container_add(GTK_CONTAINER(box), name);
    if (locked) {
        GtkWidget* lock = gtk_image_new_from_icon_name("changes-prevent-symbolic", GTK_ICON_SIZE_MENU);
        gtk_widget_set_tooltip_text(lock, locked_note());
        gtk_container_add(GTK_CONTAINER(box), lock);
    }
    gtk_container_add(GTK_CONTAINER(box), page);
    gtk_container_add(GTK_CONTAINER(row), box);
    // TRANSLATORS: search results read by a screen reader: a control's
    // name and the page it is on; a row of a list, the list and the page;
    // a page's name.
    g_autofree char* accessible =
        whole_page ? g_strdup_printf(_("The page %s"), t.label.c_str())
        : t.row && !t.context.empty()
            ? g_strdup_printf(_("%s, in %s on the page %s"), t.label.c_str(), t.context.c_str(), where.c_str())
            : g_strdup_printf(_("%s, on the page %s"), t.label.c_str(), where.c_str());
    if (locked) {
        // TRANSLATORS: a search result whose control is locked: the result
        // and the note "Set by the system administrator".
        g_autofree char* marked = g_strdup_printf(_("%s (%s)"), accessible, locked_note());
        g_free(accessible);
        accessible = g_strdup(marked);
    }
    atk_object_set_name(gtk_widget_get_accessible(row), accessible);
    g_object_set_data(G_OBJECT(row), kTargetKey, GSIZE_TO_POINTER(i + 1));
    gtk_widget_show_all(row);
    return row;
}

}  // namespace

void run_query()
{
    Search& s = state();
    if (!s.entry || !s.results)
        return;
    clear_rows();
    std::string query = trimmed(gtk_entry_get_text(GTK_ENTRY(s.entry)));
    // Each search starts from the pages as they are now (a panel may have
    // added controls since, a sound device that came): the index made at
    // idle time serves the first one, later ones make it again (about a
    // millisecond with every page).
    if (!query.empty() && !s.searching && s.stale)
        drop_index(s);
    s.searching = !query.empty();
    s.stale = s.stale || s.searching;
    if (query.empty()) {
        gtk_widget_hide(s.results);
        if (s.none)
            gtk_widget_hide(s.none);
        show_grids(true);
        return;
    }
    std::vector<std::size_t> found = reachable_matches(query.c_str(), kMaxResults);
    for (std::size_t i : found)
        gtk_container_add(GTK_CONTAINER(s.results), make_row(i));
    show_grids(false);
    gtk_widget_set_visible(s.results, !found.empty());
    if (s.none)
        gtk_widget_set_visible(s.none, found.empty());
    if (GtkListBoxRow* first = gtk_list_box_get_row_at_index(GTK_LIST_BOX(s.results), 0))
        gtk_list_box_select_row(GTK_LIST_BOX(s.results), first);
}

void clear_search()
{
    Search& s = state();
    if (s.entry)
        gtk_entry_set_text(GTK_ENTRY(s.entry), "");
    run_query();
}

namespace {

void activate_row(GtkListBoxRow* row)
{
    if (!row)
        return;
    gsize i = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(row), kTargetKey));
    if (i > 0)
        activate_target(i - 1);
}

void on_search_changed(GtkSearchEntry*, gpointer)
{
    run_query();
}

void on_entry_activate(GtkEntry*, gpointer)
{
    Search& s = state();
    if (!s.results)
        return;
    // The query may not have run yet (the entry waits a moment after a key).
    run_query();
    GtkListBox* list = GTK_LIST_BOX(s.results);
    GtkListBoxRow* row = gtk_list_box_get_selected_row(list);
    activate_row(row ? row : gtk_list_box_get_row_at_index(list, 0));
}

void on_stop_search(GtkSearchEntry*, gpointer)
{
    clear_search();
}

gboolean on_entry_key(GtkWidget*, GdkEventKey* event, gpointer)
{
    Search& s = state();
    if (event->keyval != GDK_KEY_Down && event->keyval != GDK_KEY_KP_Down)
        return FALSE;
    if (!s.results || !gtk_widget_get_visible(s.results))
        return FALSE;
    GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(s.results));
    if (!row)
        row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(s.results), 0);
    if (!row)
        return FALSE;
    gtk_list_box_select_row(GTK_LIST_BOX(s.results), row);
    gtk_widget_grab_focus(GTK_WIDGET(row));
    return TRUE;
}

gboolean on_results_keynav_failed(GtkWidget*, GtkDirectionType direction, gpointer)
{
    Search& s = state();
    if (direction != GTK_DIR_UP || !s.entry)
        return FALSE;
    gtk_entry_grab_focus_without_selecting(GTK_ENTRY(s.entry));
    return TRUE;
}

gboolean on_results_key(GtkWidget*, GdkEventKey* event, gpointer)
{
    Search& s = state();
    // Typing in the list goes on with the query: a character without
    // Control or Alt (Return, Space and the arrows stay the list's).
    if (event->keyval != GDK_KEY_Escape) {
        gunichar c = gdk_keyval_to_unicode(event->keyval);
        GdkModifierType mods = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
        if (!s.entry || !c || !g_unichar_isgraph(c) || (mods & ~GDK_SHIFT_MASK))
            return FALSE;
        gtk_editable_set_position(GTK_EDITABLE(s.entry), -1);
        if (gtk_search_entry_handle_event(GTK_SEARCH_ENTRY(s.entry), reinterpret_cast<GdkEvent*>(event)) !=
                            GDK_EVENT_STOP)
            return FALSE;
        gtk_entry_grab_focus_without_selecting(GTK_ENTRY(s.entry));
        gtk_editable_set_position(GTK_EDITABLE(s.entry), -1);
        return TRUE;
    }
    clear_search();
    if (s.entry)
        gtk_widget_grab_focus(s.entry);
    return TRUE;
}

void on_row_activated(GtkListBox*, GtkListBoxRow* row, gpointer)
{
    activate_row(row);
}

// Control+F from any page: the home page, the focus in the search.

gboolean on_window_key(GtkWidget*, GdkEventKey* event, gpointer)
{
    Search& s = state();
    GdkModifierType mods = GdkModifierType(event->state & gtk_accelerator_get_default_mod_mask());
    if (mods != GDK_CONTROL_MASK || gdk_keyval_to_lower(event->keyval) != GDK_KEY_f || !s.entry)
        return FALSE;
    if (notebook1 && gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook1)) != 0)
        show_mainpage();
    gtk_widget_grab_focus(s.entry);
    return TRUE;
}

}  // namespace

void connect_result_list(Search& s)
{
    g_signal_connect(s.entry, "search-changed", G_CALLBACK(on_search_changed), nullptr);
    g_signal_connect(s.entry, "activate", G_CALLBACK(on_entry_activate), nullptr);
    g_signal_connect(s.entry, "stop-search", G_CALLBACK(on_stop_search), nullptr);
    g_signal_connect(s.entry, "key-press-event", G_CALLBACK(on_entry_key), nullptr);
    g_signal_connect(s.results, "row-activated", G_CALLBACK(on_row_activated), nullptr);
    g_signal_connect(s.results, "keynav-failed", G_CALLBACK(on_results_keynav_failed), nullptr);
    g_signal_connect(s.results, "key-press-event", G_CALLBACK(on_results_key), nullptr);
    if (s.window)
        g_signal_connect(s.window, "key-press-event", G_CALLBACK(on_window_key), nullptr);
}

}  // namespace tcc::home_search
