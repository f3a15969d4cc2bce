#include "home-search.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "config.h"
#include "message-catalogue.h"
#include "page-table.h"
#include "panel-calls.h"
#include "search-index.h"
#include "shell-pages.h"
#include "shell-window.h"
#include "ui-util.h"

namespace tcc {

namespace {

constexpr std::size_t kMaxResults = 30;
constexpr guint kHighlightMs = 1500;
constexpr const char* kHighlightClass = "search-found";
constexpr const char* kTargetKey = "tcc-search-target";

// The home page's widgets that the results take the place of.
const char* const kGridIds[] = {
    "system_grid_title", "sys_line", "system_grid", "hardware_grid_title", "hard_line", "hardware_grid",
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
    // The control to scroll to once the page it is on has been laid out.
    GWeakRef scroll_target;
    GdkFrameClock* scroll_clock = nullptr;  // weak
    gulong scroll_id = 0;
    GtkCssProvider* highlight_css = nullptr;
};

Search& state()
{
    static Search* s = [] {
        auto* search = new Search;
        g_weak_ref_init(&search->scroll_target, nullptr);
        return search;
    }();
    return *s;
}

void set_weak(GtkWidget** slot, GtkWidget* widget)
{
    if (*slot)
        g_object_remove_weak_pointer(G_OBJECT(*slot), reinterpret_cast<gpointer*>(slot));
    *slot = widget;
    if (widget)
        g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(slot));
}

GtkWidget* object_widget(const char* id)
{
    Search& s = state();
    GObject* object = s.builder ? gtk_builder_get_object(s.builder, id) : nullptr;
    return object && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

std::string trimmed(std::string_view text)
{
    g_autofree char* copy = g_strndup(text.data(), text.size());
    return g_strstrip(copy);
}

bool has_letter(const std::string& text)
{
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p))
        if (g_unichar_isalpha(g_utf8_get_char(p)))
            return true;
    return false;
}

// The translations are read backwards once, from the catalogue that
// gettext uses for the first of the user's languages that has one.
const std::map<std::string, std::vector<std::string>>& english_table()
{
    Search& s = state();
    if (s.catalogue_read)
        return s.english;
    s.catalogue_read = true;
    for (const char* const* language = g_get_language_names(); *language; language++) {
        if (g_strcmp0(*language, "C") == 0 || g_strcmp0(*language, "POSIX") == 0)
            break;
        g_autofree char* path =
            g_build_filename(LOCALEDIR, *language, "LC_MESSAGES", GETTEXT_PACKAGE ".mo", nullptr);
        g_autofree char* bytes = nullptr;
        gsize length = 0;
        if (g_file_get_contents(path, &bytes, &length, nullptr)) {
            s.english = reverse_catalogue(std::string_view(bytes, length));
            break;
        }
    }
    return s.english;
}

const std::map<std::string, std::vector<std::string>>& keyword_table()
{
    Search& s = state();
    if (s.keywords_read)
        return s.keywords;
    s.keywords_read = true;
    g_autofree char* bytes = nullptr;
    gsize length = 0;
    g_autoptr(GError) error = nullptr;
    if (g_file_get_contents(PKGDATADIR "/search-keywords.txt", &bytes, &length, &error))
        s.keywords = parse_search_keywords(std::string_view(bytes, length));
    else
        g_debug("No search keywords: %s", error->message);
    return s.keywords;
}

// A shown text and, when the catalogue has it, its English originals.
void add_with_english(std::vector<std::string>& out, const std::string& text)
{
    if (text.empty())
        return;
    out.push_back(text);
    const auto& table = english_table();
    if (auto it = table.find(trimmed(text)); it != table.end())
        out.insert(out.end(), it->second.begin(), it->second.end());
}

// The text of a label as it is shown, without mnemonic marks.
std::string label_text(GtkLabel* label)
{
    if (gtk_label_get_use_markup(label) || !gtk_label_get_use_underline(label))
        return trimmed(gtk_label_get_text(label));
    return trimmed(strip_mnemonic(gtk_label_get_label(label)));
}

// Every label inside a widget, in order.
void collect_labels(GtkWidget* widget, std::vector<GtkLabel*>& out)
{
    if (GTK_IS_LABEL(widget)) {
        out.push_back(GTK_LABEL(widget));
    } else if (GTK_IS_CONTAINER(widget)) {
        g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* l = children; l; l = l->next)
            collect_labels(GTK_WIDGET(l->data), out);
    }
}

// A name as a result shows it: without the colon of a caption ("Delay:").
std::string shown_label(const std::string& text)
{
    std::string label = text;
    for (std::string_view colon : {":", "：", "∶"})
        if (label.size() > colon.size() && label.ends_with(colon))
            label.resize(label.size() - colon.size());
    return trimmed(label);
}

bool is_control(GtkWidget* w)
{
    if (GTK_IS_SCROLLBAR(w) || GTK_IS_LABEL(w))
        return false;
    if (GTK_IS_BUTTON(w) || GTK_IS_SWITCH(w) || GTK_IS_RANGE(w) || GTK_IS_COMBO_BOX(w) || GTK_IS_ENTRY(w) ||
        GTK_IS_TREE_VIEW(w) || GTK_IS_ICON_VIEW(w) || GTK_IS_TEXT_VIEW(w))
        return true;
    // The panels' own widgets that take the focus (the monitor canvas, ...).
    return gtk_widget_get_can_focus(w) && !GTK_IS_CONTAINER(w);
}

// The children of a container in reading order: a grid's by row, then
// column (a grid keeps them in no particular order).
std::vector<GtkWidget*> reading_order(GtkContainer* container)
{
    std::vector<GtkWidget*> children;
    g_autoptr(GList) list = gtk_container_get_children(container);
    for (GList* l = list; l; l = l->next)
        children.push_back(GTK_WIDGET(l->data));
    if (GTK_IS_GRID(container)) {
        auto place = [&](GtkWidget* child) {
            int left = 0, top = 0;
            gtk_container_child_get(container, child, "left-attach", &left, "top-attach", &top, nullptr);
            return std::pair(top, left);
        };
        std::stable_sort(children.begin(), children.end(),
                         [&](GtkWidget* a, GtkWidget* b) { return place(a) < place(b); });
    }
    return children;
}

struct PageWalk {
    unsigned page;
    // Labels that name no control of their own since the last control: the
    // headings and captions of the control that follows them.
    std::vector<std::string> captions;
};

std::size_t add_target(std::unique_ptr<Target> target, const std::vector<std::string>& labels,
                       const std::vector<std::string>& tooltips, const std::vector<std::string>& keywords)
{
    Search& s = state();
    target->texts = labels;
    target->texts.insert(target->texts.end(), tooltips.begin(), tooltips.end());
    target->texts.insert(target->texts.end(), keywords.begin(), keywords.end());
    std::size_t i = s.index.add(target->label, labels, tooltips, keywords);
    s.targets.push_back(std::move(target));
    return i;
}

void add_control(GtkWidget* w, PageWalk& walk)
{
    // The control's own names first: its accessible name when one was
    // given, its button text, the labels that name it.
    std::vector<std::string> names;
    AtkObject* accessible = gtk_widget_get_accessible(w);
    if (accessible && accessible->name && *accessible->name)
        names.push_back(trimmed(accessible->name));
    // (A colour or font button shows its value, not a name.)
    if (GTK_IS_BUTTON(w) && !GTK_IS_COLOR_BUTTON(w) && !GTK_IS_FONT_BUTTON(w)) {
        const char* text = gtk_button_get_label(GTK_BUTTON(w));
        if (text) {
            names.push_back(trimmed(gtk_button_get_use_underline(GTK_BUTTON(w)) ? strip_mnemonic(text) : text));
        } else if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(w))) {
            // A button of its own making: the label with the mnemonic names
            // it (not a sample text beside it), then the others.
            std::vector<GtkLabel*> inner;
            collect_labels(child, inner);
            std::stable_partition(inner.begin(), inner.end(),
                                  [](GtkLabel* l) { return gtk_label_get_use_underline(l); });
            for (GtkLabel* label : inner)
                names.push_back(label_text(label));
        }
    }
    g_autoptr(GList) mnemonics = gtk_widget_list_mnemonic_labels(w);
    for (GList* l = mnemonics; l; l = l->next)
        if (GTK_IS_LABEL(l->data))
            names.push_back(label_text(GTK_LABEL(l->data)));
    std::erase_if(names, [](const std::string& n) { return !has_letter(n); });

    std::vector<std::string> tooltips;
    g_autofree char* tooltip = gtk_widget_get_tooltip_text(w);
    if (tooltip)
        add_with_english(tooltips, trimmed(tooltip));
    if (GTK_IS_ENTRY(w))
        if (const char* placeholder = gtk_entry_get_placeholder_text(GTK_ENTRY(w)))
            add_with_english(tooltips, trimmed(placeholder));

    std::string label;
    if (!names.empty())
        label = names.front();
    else if (!walk.captions.empty())
        label = walk.captions.back();
    else if (tooltip)
        label = trimmed(std::string_view(tooltip).substr(0, std::string_view(tooltip).find('\n')));
    if (label.empty() || !has_letter(label)) {
        walk.captions.clear();
        return;
    }
    // The headings above a control with a name of its own find it as its
    // tooltip does; the one that is its only name, as a label.
    std::vector<std::string> labels;
    for (const std::string& n : names)
        add_with_english(labels, n);
    for (const std::string& c : walk.captions)
        add_with_english(names.empty() && c == label ? labels : tooltips, c);
    walk.captions.clear();

    auto target = std::make_unique<Target>(w, w, w, walk.page);
    target->label = shown_label(label);
    add_target(std::move(target), labels, tooltips, {});
}

void walk_widget(GtkWidget* w, PageWalk& walk);

void walk_notebook(GtkNotebook* notebook, PageWalk& walk)
{
    for (int i = 0; i < gtk_notebook_get_n_pages(notebook); i++) {
        GtkWidget* child = gtk_notebook_get_nth_page(notebook, i);
        GtkWidget* tab = gtk_notebook_get_tab_label(notebook, child);
        std::vector<GtkLabel*> tab_labels;
        if (tab)
            collect_labels(tab, tab_labels);
        if (!tab_labels.empty()) {
            GtkLabel* tab_label = tab_labels.front();
            std::string text = label_text(tab_label);
            if (has_letter(text)) {
                auto target = std::make_unique<Target>(child, GTK_WIDGET(notebook), tab, walk.page);
                target->label = shown_label(text);
                std::vector<std::string> labels;
                add_with_english(labels, text);
                add_target(std::move(target), labels, {}, {});
            }
        }
        walk.captions.clear();
        walk_widget(child, walk);
    }
    walk.captions.clear();
}

void walk_widget(GtkWidget* w, PageWalk& walk)
{
    if (GTK_IS_LABEL(w)) {
        GtkLabel* label = GTK_LABEL(w);
        if (!gtk_label_get_mnemonic_widget(label)) {
            std::string text = label_text(label);
            if (has_letter(text))
                walk.captions.push_back(text);
        }
        return;
    }
    if (GTK_IS_NOTEBOOK(w)) {
        walk_notebook(GTK_NOTEBOOK(w), walk);
        return;
    }
    if (is_control(w)) {
        add_control(w, walk);
        return;
    }
    if (GTK_IS_CONTAINER(w))
        for (GtkWidget* child : reading_order(GTK_CONTAINER(w)))
            walk_widget(child, walk);
}

const PageInfo* page_info(unsigned page)
{
    const auto& table = page_table();
    return page < table.size() ? &table[page] : nullptr;
}

// The page's name as its home-page button shows it.
std::string page_name(unsigned page)
{
    const PageInfo* info = page_info(page);
    if (!info)
        return {};
    GtkWidget* button = object_widget(std::string(info->home_button).c_str());
    if (button && GTK_IS_BUTTON(button))
        if (const char* text = gtk_button_get_label(GTK_BUTTON(button)))
            return trimmed(strip_mnemonic(text));
    std::string title(info->title);
    return info->translate_title ? _(title.c_str()) : title;
}

bool indexable(const PageInfo& info)
{
    return !info.entry.empty() && info.kind != PageKind::Printer && info.kind != PageKind::Network;
}

void index_page(unsigned page)
{
    Search& s = state();
    const PageInfo* info = page_info(page);
    GtkWidget* root = loaded_page(s.builder, page);
    if (!info || !root || !s.indexed.insert(page).second || !indexable(*info))
        return;

    // The page itself, by its name, its home-button tooltip and its keywords.
    std::string name = page_name(page);
    std::vector<std::string> labels, tooltips, keywords;
    add_with_english(labels, name);
    if (info->translate_title) {
        std::string title(info->title);
        add_with_english(labels, _(title.c_str()));
    }
    std::string tip(info->tooltip);
    add_with_english(tooltips, trimmed(_(tip.c_str())));
    if (auto it = keyword_table().find(std::string(info->entry)); it != keyword_table().end())
        keywords = it->second;
    auto target = std::make_unique<Target>(root, nullptr, nullptr, page);
    target->label = name;
    add_target(std::move(target), labels, tooltips, keywords);

    PageWalk walk{page, {}};
    walk_widget(root, walk);
}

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

bool reachable(Target& t)
{
    if (!page_reachable(t.page))
        return false;
    g_autoptr(GtkWidget) show = GTK_WIDGET(g_weak_ref_get(&t.show));
    if (!show || !shown_on_page(show, t.page))
        return false;
    // A notebook tab is offered when its label is shown as well.
    g_autoptr(GtkWidget) highlight = GTK_WIDGET(g_weak_ref_get(&t.highlight));
    return !highlight || highlight == show || gtk_widget_get_visible(highlight);
}

std::vector<std::size_t> reachable_matches(const char* query, std::size_t limit)
{
    Search& s = state();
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
    const Target& t = *s.targets[i];
    g_autoptr(GtkWidget) shows = GTK_WIDGET(g_weak_ref_get(const_cast<GWeakRef*>(&t.show)));
    bool whole_page = shows && shows == loaded_page(s.builder, t.page);
    std::string where = whole_page ? _("Page") : page_name(t.page);
    GtkWidget* row = gtk_list_box_row_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    g_object_set(box, "margin-start", 12, "margin-end", 12, "margin-top", 6, "margin-bottom", 6, nullptr);
    GtkWidget* name = gtk_label_new(t.label.c_str());
    gtk_label_set_xalign(GTK_LABEL(name), 0);
    gtk_label_set_ellipsize(GTK_LABEL(name), PANGO_ELLIPSIZE_END);
    gtk_widget_set_hexpand(name, TRUE);
    GtkWidget* page = gtk_label_new(where.c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(page), "dim-label");
    gtk_container_add(GTK_CONTAINER(box), name);
    gtk_container_add(GTK_CONTAINER(box), page);
    gtk_container_add(GTK_CONTAINER(row), box);
    // TRANSLATORS: search results read by a screen reader: a control's
    // name and the page it is on; a page's name.
    g_autofree char* accessible = whole_page ? g_strdup_printf(_("The page %s"), t.label.c_str())
                                             : g_strdup_printf(_("%s, on the page %s"), t.label.c_str(), where.c_str());
    atk_object_set_name(gtk_widget_get_accessible(row), accessible);
    g_object_set_data(G_OBJECT(row), kTargetKey, GSIZE_TO_POINTER(i + 1));
    gtk_widget_show_all(row);
    return row;
}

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
    if (!query.empty() && !s.searching && s.stale) {
        s.targets.clear();
        s.index = SearchIndex();
        s.indexed.clear();
    }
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
    g_signal_handler_disconnect(clock, s.scroll_id);
    s.scroll_id = 0;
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
        if (s.scroll_clock && s.scroll_id)
            g_signal_handler_disconnect(s.scroll_clock, s.scroll_id);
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
    g_autoptr(GtkWidget) show = GTK_WIDGET(g_weak_ref_get(&t.show));
    g_autoptr(GtkWidget) focus = GTK_WIDGET(g_weak_ref_get(&t.focus));
    g_autoptr(GtkWidget) mark = GTK_WIDGET(g_weak_ref_get(&t.highlight));
    bring_forward(show);
    // A combo box passes the focus on to its button.
    if (focus && gtk_widget_is_sensitive(focus))
        gtk_widget_grab_focus(focus);
    if (mark)
        highlight(mark);
    scroll_after_layout(mark ? mark : show);
}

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
    if (s.scroll_clock && s.scroll_id)
        g_signal_handler_disconnect(s.scroll_clock, s.scroll_id);
    s.scroll_clock = nullptr;
    s.scroll_id = 0;
    g_weak_ref_set(&s.scroll_target, nullptr);
    s.targets.clear();
    s.index = SearchIndex();
    s.indexed.clear();
    s.settled = false;
    s.searching = false;
    s.stale = false;
}

}  // namespace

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
    g_signal_connect(s.entry, "search-changed", G_CALLBACK(on_search_changed), nullptr);
    g_signal_connect(s.entry, "activate", G_CALLBACK(on_entry_activate), nullptr);
    g_signal_connect(s.entry, "stop-search", G_CALLBACK(on_stop_search), nullptr);
    g_signal_connect(s.entry, "key-press-event", G_CALLBACK(on_entry_key), nullptr);
    g_signal_connect(s.results, "row-activated", G_CALLBACK(on_row_activated), nullptr);
    g_signal_connect(s.results, "keynav-failed", G_CALLBACK(on_results_keynav_failed), nullptr);
    g_signal_connect(s.results, "key-press-event", G_CALLBACK(on_results_key), nullptr);
    if (s.window) {
        g_signal_connect(s.window, "key-press-event", G_CALLBACK(on_window_key), nullptr);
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
