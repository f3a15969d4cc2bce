// The home page's search: the walk over a page's widgets that makes its
// entries in the index (a control by its names, the headings above it and
// its tooltip, in the shown language and in English; a notebook's tabs; the
// page itself).

#include <glib/gi18n.h>

#include <algorithm>

#include "config.h"
#include "home-search-private.h"
#include "message-catalogue.h"
#include "shell-pages.h"
#include "shell-window.h"

namespace tcc::home_search {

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

namespace {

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

// Adds the control; returns the name it is shown with (empty: none, and it
// was left out).
std::string add_control(GtkWidget* w, PageWalk& walk)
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
        return {};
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
    return shown_label(label);
}

// The name of the notebook tab a widget is on, or empty.
std::string tab_name(GtkWidget* w)
{
    for (GtkWidget* child = w; child; child = gtk_widget_get_parent(child)) {
        GtkWidget* parent = gtk_widget_get_parent(child);
        if (!parent || parent == notebook2)
            break;
        if (!GTK_IS_NOTEBOOK(parent))
            continue;
        GtkWidget* tab = gtk_notebook_get_tab_label(GTK_NOTEBOOK(parent), child);
        std::vector<GtkLabel*> labels;
        if (tab)
            collect_labels(tab, labels);
        if (!labels.empty())
            return shown_label(label_text(labels.front()));
    }
    return {};
}

// The text a row is shown with: the first text of its first column that
// shows one, as the list's own cell functions make it.
std::string row_text(GtkTreeView* view, GtkTreeModel* model, GtkTreeIter* iter)
{
    g_autoptr(GList) columns = gtk_tree_view_get_columns(view);
    for (GList* c = columns; c; c = c->next) {
        GtkTreeViewColumn* column = GTK_TREE_VIEW_COLUMN(c->data);
        if (!gtk_tree_view_column_get_visible(column))
            continue;
        gtk_tree_view_column_cell_set_cell_data(column, model, iter, FALSE, FALSE);
        g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
        for (GList* r = cells; r; r = r->next) {
            if (!GTK_IS_CELL_RENDERER_TEXT(r->data) || !gtk_cell_renderer_get_visible(GTK_CELL_RENDERER(r->data)))
                continue;
            g_autofree char* text = nullptr;
            g_object_get(r->data, "text", &text, nullptr);
            std::string shown = text ? trimmed(text) : std::string();
            if (has_letter(shown))
                return shown.substr(0, shown.find('\n'));
        }
    }
    return {};
}

void on_list_changed(GtkTreeModel*)
{
    state().lists_changed = true;
}

void on_list_gone(gpointer, GObject* model)
{
    state().watched.erase(reinterpret_cast<GtkTreeModel*>(model));
}

// The index is made again when rows of a list it holds come, go or change.
void watch_list(GtkTreeModel* model)
{
    Search& s = state();
    if (!s.watched.insert(model).second)
        return;
    g_object_weak_ref(G_OBJECT(model), on_list_gone, nullptr);
    for (const char* signal : {"row-inserted", "row-deleted", "row-changed", "rows-reordered"})
        g_signal_connect(model, signal, G_CALLBACK(on_list_changed), nullptr);
}

void add_rows(GtkTreeModel* model, GtkTreeIter* parent, GtkTreeView* view, const std::string& context,
              unsigned page, const std::shared_ptr<ListRef>& list)
{
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_iter_children(model, &iter, parent); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        std::string text = row_text(view, model, &iter);
        if (!text.empty()) {
            auto target = std::make_unique<Target>(nullptr, nullptr, nullptr, page);
            target->label = text;
            target->context = context;
            g_autofree char* path = gtk_tree_model_get_string_from_iter(model, &iter);
            target->row = true;
            target->row_path = path;
            target->list = list;
            std::vector<std::string> labels;
            add_with_english(labels, text);
            add_target(std::move(target), labels, {}, {});
        }
        add_rows(model, &iter, view, context, page, list);
    }
}

// Every row of a list, as it is now, each with the list (its tab's name, or
// the list's own) it is in.
void add_list_rows(GtkTreeView* view, const std::string& list_name, unsigned page)
{
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    if (!model)
        return;
    watch_list(model);
    std::string context = tab_name(GTK_WIDGET(view));
    add_rows(model, nullptr, view, context.empty() ? list_name : context, page,
             std::make_shared<ListRef>(GTK_WIDGET(view)));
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
        std::string name = add_control(w, walk);
        if (GTK_IS_TREE_VIEW(w))
            add_list_rows(GTK_TREE_VIEW(w), name, walk.page);
        return;
    }
    if (GTK_IS_CONTAINER(w))
        for (GtkWidget* child : reading_order(GTK_CONTAINER(w)))
            walk_widget(child, walk);
}

}  // namespace

GtkTreePath* row_at(const Target& t, GtkTreeView* view)
{
    GtkTreeModel* model = view ? gtk_tree_view_get_model(view) : nullptr;
    GtkTreeIter iter;
    if (!t.row || !model || !gtk_tree_model_get_iter_from_string(model, &iter, t.row_path.c_str()))
        return nullptr;
    // The row still shows the text it was found by.
    if (row_text(view, model, &iter) != t.label)
        return nullptr;
    return gtk_tree_model_get_path(model, &iter);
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

}  // namespace tcc::home_search
