#include "shell-pages.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell-window.h"
#include "ui-fragment.h"

namespace tcc {

namespace {

constexpr const char* kPanelArea = "panel_area";
constexpr const char* kPanelSlot = "panel_slot";
constexpr const char* kHomeFile = "shell-home.ui";

const ShellPage* find_page(unsigned page)
{
    for (const ShellPage& p : shell_pages())
        if (p.page == page)
            return &p;
    return nullptr;
}

GtkNotebook* panel_notebook(GtkBuilder* builder)
{
    GObject* object = builder ? gtk_builder_get_object(builder, "notebook2") : nullptr;
    return object && GTK_IS_NOTEBOOK(object) ? GTK_NOTEBOOK(object) : nullptr;
}

// The file's text while pages are still to be loaded from it: each page's
// objects are parsed from memory instead of reading the file again.
struct CachedFile {
    std::string path;
    std::string text;
    std::optional<UiFragments> parts;  // of `text`
};

CachedFile& cached_file()
{
    static CachedFile cache;
    return cache;
}

bool add_objects(GtkBuilder* builder, const char* path, char** ids, GError** error)
{
    CachedFile& cache = cached_file();
    if (cache.path != path) {
        g_autofree char* text = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(path, &text, &length, error))
            return false;
        cache.path = path;
        cache.text.assign(text, length);
        cache.parts.emplace(cache.text);
    }
    // Only the objects' own part of the file is parsed.
    std::vector<std::string_view> wanted(ids, ids + g_strv_length(ids));
    if (std::optional<std::string> part = cache.parts->fragment(wanted))
        return gtk_builder_add_objects_from_string(builder, part->data(), part->size(), ids,
                                                   error) != 0;
    return gtk_builder_add_objects_from_string(builder, cache.text.data(), cache.text.size(), ids,
                                               error) != 0;
}

// Drops the text once the builder holds every page.
void forget_file_when_done(GtkBuilder* builder)
{
    for (const ShellPage& p : shell_pages())
        if (!loaded_page(builder, p.page))
            return;
    cached_file() = CachedFile{};
}

// Puts the home page's contents into their viewport, once (shell.ui keeps
// them apart: a viewport given its adjustments with a child measures it).
void put_home_in_viewport(GtkBuilder* builder)
{
    GObject* box = gtk_builder_get_object(builder, "home_box");
    GObject* viewport = gtk_builder_get_object(builder, "home_viewport");
    if (!box || !GTK_IS_WIDGET(box) || !viewport || !GTK_IS_CONTAINER(viewport) ||
        gtk_widget_get_parent(GTK_WIDGET(box)))
        return;
    gtk_container_add(GTK_CONTAINER(viewport), GTK_WIDGET(box));
}

// Puts the panel area into notebook1's second page, in place of its slot,
// once.
void put_area_in_slot(GtkBuilder* builder)
{
    GObject* area = gtk_builder_get_object(builder, kPanelArea);
    GObject* home = gtk_builder_get_object(builder, "notebook1");
    if (!area || !GTK_IS_WIDGET(area) || !home || !GTK_IS_NOTEBOOK(home) ||
        gtk_widget_get_parent(GTK_WIDGET(area)))
        return;
    GtkNotebook* notebook = GTK_NOTEBOOK(home);
    GtkWidget* slot = gtk_notebook_get_nth_page(notebook, 1);
    if (!slot || g_strcmp0(gtk_buildable_get_name(GTK_BUILDABLE(slot)), kPanelSlot) != 0) {
        g_warning("Could not find widget %s", kPanelSlot);
        return;
    }
    gtk_notebook_remove_page(notebook, 1);
    gtk_notebook_insert_page(notebook, GTK_WIDGET(area), nullptr, 1);
}

// Replaces the slot at the page's place by the page, once.
GtkWidget* put_in_slot(GtkBuilder* builder, unsigned page)
{
    GtkWidget* widget = loaded_page(builder, page);
    if (!widget)
        return nullptr;
    GtkNotebook* notebook = panel_notebook(builder);
    if (!notebook || gtk_widget_get_parent(widget))
        return widget;
    std::string slot_id = "page_slot_" + std::to_string(page);
    GtkWidget* slot = gtk_notebook_get_nth_page(notebook, int(page));
    if (!slot || g_strcmp0(gtk_buildable_get_name(GTK_BUILDABLE(slot)), slot_id.c_str()) != 0) {
        g_warning("Could not find widget %s", slot_id.c_str());
        return widget;
    }
    gtk_notebook_remove_page(notebook, int(page));
    gtk_notebook_insert_page(notebook, widget, nullptr, int(page));
    return widget;
}

}  // namespace

GtkWidget* loaded_page(GtkBuilder* builder, unsigned page)
{
    std::string id = "page_scroll_" + std::to_string(page);
    GObject* object = builder ? gtk_builder_get_object(builder, id.c_str()) : nullptr;
    return object && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

bool load_shell_objects(GtkBuilder* builder, const char* path, GError** error)
{
    // The same objects alone in an interface of their own (assemble-ui.py):
    // only they are parsed before the first frame.
    g_autofree char* folder = g_path_get_dirname(path);
    g_autofree char* home = g_build_filename(folder, kHomeFile, nullptr);
    g_autofree char* text = nullptr;
    gsize length = 0;
    bool loaded;
    if (g_file_get_contents(home, &text, &length, nullptr)) {
        loaded = gtk_builder_add_from_string(builder, text, length, error) != 0;
    } else {
        // Without it, from the whole file.
        std::vector<char*> ids;
        for (const char* const* id = shell_objects(); *id; id++)
            if (g_strcmp0(*id, kPanelArea) != 0)
                ids.push_back(const_cast<char*>(*id));
        ids.push_back(nullptr);
        loaded = add_objects(builder, path, ids.data(), error);
    }
    if (loaded)
        put_home_in_viewport(builder);
    return loaded;
}

bool panel_area_attached(GtkBuilder* builder)
{
    GObject* area = builder ? gtk_builder_get_object(builder, kPanelArea) : nullptr;
    return area && GTK_IS_WIDGET(area) && gtk_widget_get_parent(GTK_WIDGET(area));
}

GtkWidget* attach_panel_area(GtkBuilder* builder, const char* path)
{
    if (!builder)
        return nullptr;
    if (!gtk_builder_get_object(builder, kPanelArea)) {
        char* ids[] = {const_cast<char*>(kPanelArea), nullptr};
        g_autoptr(GError) error = nullptr;
        if (!add_objects(builder, path, ids, &error)) {
            g_warning("Could not load user interface file: %s", error->message);
            return nullptr;
        }
    }
    put_area_in_slot(builder);
    GObject* area = gtk_builder_get_object(builder, kPanelArea);
    return area && GTK_IS_WIDGET(area) ? GTK_WIDGET(area) : nullptr;
}

GtkWidget* load_page(GtkBuilder* builder, const char* path, unsigned page)
{
    const ShellPage* p = find_page(page);
    if (!builder || !p)
        return nullptr;
    if (!loaded_page(builder, page)) {
        std::vector<char*> ids;
        for (const char* const* id = p->objects; *id; id++)
            ids.push_back(const_cast<char*>(*id));
        ids.push_back(nullptr);
        g_autoptr(GError) error = nullptr;
        if (!add_objects(builder, path, ids.data(), &error)) {
            g_warning("Could not load user interface file: %s", error->message);
            return nullptr;
        }
        forget_file_when_done(builder);
    }
    return loaded_page(builder, page);
}

GtkWidget* place_page(GtkBuilder* builder, const char* path, unsigned page)
{
    attach_panel_area(builder, path);
    return put_in_slot(builder, page);
}

GtkWidget* attach_page(GtkBuilder* builder, const char* path, unsigned page)
{
    if (!load_page(builder, path, page))
        return nullptr;
    return place_page(builder, path, page);
}

void attach_loaded_pages(GtkBuilder* builder)
{
    put_home_in_viewport(builder);
    put_area_in_slot(builder);
    for (const ShellPage& p : shell_pages())
        put_in_slot(builder, p.page);
}

}  // namespace tcc
