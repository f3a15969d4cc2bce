// The home page's search: leading to the control a result stands for (its
// page and the tabs above it brought forward, focused, scrolled into view
// and marked for a moment).

#include <glib/gi18n.h>

#include <algorithm>

#include "config.h"
#include "home-search-private.h"
#include "panel-calls.h"
#include "shell-pages.h"
#include "shell-window.h"

namespace tcc::home_search {

namespace {

constexpr guint kHighlightMs = 1500;
constexpr const char* kHighlightClass = "search-found";

// Makes the widget's part of its page the shown one: the page of every
// notebook above it, the child of every stack, open expanders.
void bring_forward(GtkWidget* w)
{
    for (GtkWidget* child = w; child; child = gtk_widget_get_parent(child)) {
        GtkWidget* parent = gtk_widget_get_parent(child);
        if (!parent || parent == notebook2)
            break;
        if (GTK_IS_NOTEBOOK(parent)) {
            int n = gtk_notebook_page_num(GTK_NOTEBOOK(parent), child);
            if (n >= 0)
                gtk_notebook_set_current_page(GTK_NOTEBOOK(parent), n);
        } else if (GTK_IS_STACK(parent)) {
            gtk_stack_set_visible_child(GTK_STACK(parent), child);
        } else if (GTK_IS_EXPANDER(parent)) {
            gtk_expander_set_expanded(GTK_EXPANDER(parent), TRUE);
        }
    }
}

void scroll_into_view(GtkWidget* w)
{
    GtkAllocation box;
    gtk_widget_get_allocation(w, &box);
    for (GtkWidget* a = gtk_widget_get_parent(w); a; a = gtk_widget_get_parent(a)) {
        if (!GTK_IS_SCROLLED_WINDOW(a))
            continue;
        GtkWidget* view = gtk_bin_get_child(GTK_BIN(a));
        int x = 0, y = 0;
        if (!view || !gtk_widget_translate_coordinates(w, view, 0, 0, &x, &y))
            continue;
        constexpr int kMargin = 12;
        GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(a));
        double top = gtk_adjustment_get_value(v) + y;
        gtk_adjustment_clamp_page(v, top - kMargin, top + box.height + kMargin);
        GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(a));
        double left = gtk_adjustment_get_value(h) + x;
        gtk_adjustment_clamp_page(h, left - kMargin, left + std::min(box.width, 200) + kMargin);
    }
}

void on_after_paint(GdkFrameClock* clock, gpointer)
{
    Search& s = state();
    g_clear_signal_handler(&s.scroll_id, clock);
    s.scroll_clock = nullptr;
    g_autoptr(GtkWidget) w = GTK_WIDGET(g_weak_ref_get(&s.scroll_target));
    g_weak_ref_set(&s.scroll_target, nullptr);
    if (w && gtk_widget_get_mapped(w))
        scroll_into_view(w);
}

// Scrolls to the widget after the next frame, when the page it was brought
// onto has its size.
void scroll_after_layout(GtkWidget* w)
{
    Search& s = state();
    GdkFrameClock* clock = s.window ? gtk_widget_get_frame_clock(s.window) : nullptr;
    if (!clock)
        return;
    g_weak_ref_set(&s.scroll_target, w);
    if (s.scroll_clock != clock) {
        if (s.scroll_clock)
            g_clear_signal_handler(&s.scroll_id, s.scroll_clock);
        s.scroll_clock = clock;
        s.scroll_id = g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), nullptr);
    }
    gtk_widget_queue_draw(s.window);
}

gboolean end_highlight(gpointer data)
{
    auto* ref = static_cast<GWeakRef*>(data);
    if (GtkWidget* w = GTK_WIDGET(g_weak_ref_get(ref))) {
        gtk_style_context_remove_class(gtk_widget_get_style_context(w), kHighlightClass);
        g_object_unref(w);
    }
    g_weak_ref_clear(ref);
    delete ref;
    return G_SOURCE_REMOVE;
}

void highlight(GtkWidget* w)
{
    Search& s = state();
    if (!s.highlight_css) {
        s.highlight_css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(s.highlight_css,
                                        ".search-found { background-color: " TCC_VP_BLUE "; background-image: none;"
                                        " outline: 2px solid " TCC_BUTTON_TEXT "; outline-offset: 2px; }",
                                        -1, nullptr);
        gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(w), GTK_STYLE_PROVIDER(s.highlight_css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(w), kHighlightClass);
    auto* ref = new GWeakRef;
    g_weak_ref_init(ref, w);
    g_timeout_add(kHighlightMs, end_highlight, ref);
}

}  // namespace

void activate_target(std::size_t i)
{
    Search& s = state();
    if (i >= s.targets.size())
        return;
    Target& t = *s.targets[i];
    // The page may have changed since the results were listed.
    if (!reachable(t))
        return;
    const PageInfo* info = page_info(t.page);
    if (info->kind == PageKind::Display && !display_panel_usable())
        return;
    PageEntry* entry = page_entry_by_name(std::string(info->entry).c_str());
    if (!entry)
        return;
    show_next_page(nullptr, entry);
    g_autoptr(GtkWidget) show = t.shown();
    g_autoptr(GtkWidget) focus = t.focused();
    g_autoptr(GtkWidget) mark = t.marked();
    bring_forward(show);
    // A row: selected, scrolled to and the list's cursor on it.
    if (t.row && GTK_IS_TREE_VIEW(show))
        if (g_autoptr(GtkTreePath) path = row_at(t, GTK_TREE_VIEW(show))) {
            GtkTreeView* view = GTK_TREE_VIEW(show);
            gtk_tree_view_expand_to_path(view, path);
            gtk_tree_view_set_cursor(view, path, nullptr, FALSE);
            gtk_tree_view_scroll_to_cell(view, path, nullptr, TRUE, 0.5, 0);
        }
    // A combo box passes the focus on to its button.
    if (focus && gtk_widget_is_sensitive(focus))
        gtk_widget_grab_focus(focus);
    if (mark)
        highlight(mark);
    scroll_after_layout(mark ? mark : show);
}

void cancel_scroll(Search& s)
{
    if (s.scroll_clock)
        g_clear_signal_handler(&s.scroll_id, s.scroll_clock);
    s.scroll_clock = nullptr;
    s.scroll_id = 0;
    g_weak_ref_set(&s.scroll_target, nullptr);
}

}  // namespace tcc::home_search
