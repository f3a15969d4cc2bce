#include "shell-fixture.h"

#include "shell/page-table.h"
#include "shell/settings-lock.h"
#include "shell/shell-window.h"
#include "wait.h"

namespace tcc::test {

GtkWidget* widget(const char* id)
{
    GObject* object = builder ? gtk_builder_get_object(builder, id) : nullptr;
    return object && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

GtkWidget* find_descendant(GtkWidget* root, const char* id)
{
    if (!root)
        return nullptr;
    if (g_strcmp0(gtk_buildable_get_name(GTK_BUILDABLE(root)), id) == 0)
        return root;
    struct Search {
        const char* id;
        GtkWidget* found;
    } search{id, nullptr};
    if (GTK_IS_CONTAINER(root))
        gtk_container_forall(
            GTK_CONTAINER(root),
            [](GtkWidget* child, gpointer data) {
                auto* s = static_cast<Search*>(data);
                if (!s->found)
                    s->found = find_descendant(child, s->id);
            },
            &search);
    return search.found;
}

std::vector<GtkWidget*> message_dialogs(const std::string& text)
{
    std::vector<GtkWidget*> found;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data)))
            continue;
        g_autofree char* shown = nullptr;
        g_object_get(w->data, "text", &shown, nullptr);
        // A dialog without text counts as having an empty one, so searching for "" finds it.
        if (text == (shown ? shown : ""))
            found.push_back(GTK_WIDGET(w->data));
    }
    g_list_free(windows);
    return found;
}

bool locked_with_note(GtkWidget* control)
{
    if (!control)
        return false;
    g_autofree char* tip = gtk_widget_get_tooltip_text(control);
    return !gtk_widget_get_sensitive(control) && g_strcmp0(tip, tcc::locked_note()) == 0;
}

bool write_refused_shown()
{
    return !message_dialogs("The setting was not changed").empty();
}

namespace {

// The controls a user reaches: focusable widgets and combos (whose focus is
// an inner button), shown; their parts are not walked.
void shown_controls(GtkWidget* widget, std::vector<GtkWidget*>& out)
{
    if (!gtk_widget_get_mapped(widget))
        return;
    bool leaf = GTK_IS_COMBO_BOX(widget) || GTK_IS_ENTRY(widget) || GTK_IS_TREE_VIEW(widget) ||
                GTK_IS_TEXT_VIEW(widget) || GTK_IS_RANGE(widget) || GTK_IS_BUTTON(widget);
    // Containers (scrolled windows, notebooks aside) pass the focus on.
    if (GTK_IS_COMBO_BOX(widget) || GTK_IS_NOTEBOOK(widget) ||
        (gtk_widget_get_can_focus(widget) && (leaf || !GTK_IS_CONTAINER(widget))))
        out.push_back(widget);
    if (!leaf && GTK_IS_CONTAINER(widget)) {
        g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* l = children; l; l = l->next)
            shown_controls(GTK_WIDGET(l->data), out);
    }
}

std::string describe(GtkWidget* widget)
{
    const char* id = GTK_IS_BUILDABLE(widget) ? gtk_buildable_get_name(GTK_BUILDABLE(widget)) : nullptr;
    return std::string(id ? id : "?") + " (" + G_OBJECT_TYPE_NAME(widget) + ")";
}

// What the control shows as its value, as a screen reader would read it.
std::string shown_value(GtkWidget* widget, AtkObject* accessible)
{
    if (GTK_IS_ENTRY(widget))
        return gtk_entry_get_text(GTK_ENTRY(widget));
    if (GTK_IS_COMBO_BOX(widget) && ATK_IS_SELECTION(accessible)) {
        g_autoptr(AtkObject) chosen = atk_selection_ref_selection(ATK_SELECTION(accessible), 0);
        const char* name = chosen ? atk_object_get_name(chosen) : nullptr;
        return name ? name : "";
    }
    return {};
}

}  // namespace

std::vector<std::string> unnamed_controls(GtkWidget* root)
{
    std::vector<GtkWidget*> controls;
    if (root)
        shown_controls(root, controls);
    std::vector<std::string> found;
    for (GtkWidget* w : controls) {
        AtkObject* accessible = gtk_widget_get_accessible(w);
        if (GTK_IS_NOTEBOOK(w) && !gtk_notebook_get_show_tabs(GTK_NOTEBOOK(w)))
            continue;  // no tabs: nothing of its own to reach
        if (GTK_IS_NOTEBOOK(w)) {
            // A reader is on one of its tabs, named by their labels.
            for (int i = 0; i < atk_object_get_n_accessible_children(accessible); i++) {
                g_autoptr(AtkObject) tab = atk_object_ref_accessible_child(accessible, i);
                const char* tab_name = tab ? atk_object_get_name(tab) : nullptr;
                if (!tab_name || !*tab_name)
                    found.push_back(describe(w) + " tab " + std::to_string(i) + " unnamed");
            }
            continue;
        }
        const char* name = accessible ? atk_object_get_name(accessible) : nullptr;
        // Readers take a control's label from its relation too.
        g_autoptr(AtkRelationSet) relations =
            accessible ? atk_object_ref_relation_set(accessible) : nullptr;
        AtkRelation* labelled =
            relations ? atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY)
                      : nullptr;
        GPtrArray* labels = labelled ? atk_relation_get_target(labelled) : nullptr;
        if ((!name || !*name) && labels && labels->len)
            name = atk_object_get_name(ATK_OBJECT(g_ptr_array_index(labels, 0)));
        std::string value = shown_value(w, accessible);
        if (!name || !*name || (!value.empty() && value == name))
            found.push_back(describe(w) + " named '" + (name ? name : "") + "'");
    }
    return found;
}

std::vector<std::string> controls_without_value_text(GtkWidget* root)
{
    std::vector<GtkWidget*> controls;
    if (root)
        shown_controls(root, controls);
    std::vector<std::string> found;
    for (GtkWidget* w : controls) {
        if (!GTK_IS_SCALE(w))
            continue;
        AtkObject* accessible = gtk_widget_get_accessible(w);
        gdouble value = 0;
        g_autofree char* text = nullptr;
        if (ATK_IS_VALUE(accessible))
            atk_value_get_value_and_text(ATK_VALUE(accessible), &value, &text);
        if (!text || !*text)
            found.push_back(describe(w));
    }
    return found;
}

bool fits_page_room(GtkWidget* page, int* min_width)
{
    int minimum = 0, natural = 0;
    if (page)
        gtk_widget_get_preferred_width(page, &minimum, &natural);
    if (min_width)
        *min_width = minimum;
    return page && minimum <= kPageRoomWidth;
}

Drawing draw_widget(GtkWidget* w)
{
    Drawing drawing(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gtk_widget_get_allocated_width(w),
                                               gtk_widget_get_allocated_height(w)),
                    cairo_surface_destroy);
    cairo_t* cr = cairo_create(drawing.get());
    gtk_widget_draw(w, cr);
    cairo_destroy(cr);
    cairo_surface_flush(drawing.get());
    return drawing;
}

void close_message_dialogs(int response)
{
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            gtk_dialog_response(GTK_DIALOG(w->data), response);
    g_list_free(windows);
    iterate();
}

void ShellFixture::start_shell(const ShellStart& start)
{
    stop_shell();
    // Set before the assertions below, which return early on failure, so that TearDown still
    // cleans up a half-started shell.
    started_ = true;
    tear_down_ = start.tear_down;
    init_mainwindow();
    ASSERT_NE(builder, nullptr);
    window = widget("window1");
    ASSERT_NE(window, nullptr) << "the installed interface file has no window1";
    if (start.set_up)
        start.set_up(builder);
    if (start.signals)
        init_signals();
    gtk_widget_show_all(window);
    if (!start.page.empty()) {
        const tcc::PageInfo* info = tcc::find_page_entry(start.page);
        ASSERT_NE(info, nullptr) << "no page entry " << start.page;
        if (start.signals) {
            show_next_page(nullptr, tcc::page_entry_by_name(start.page.c_str()));
        } else {
            // Without signals no button handler is used: both notebooks are switched directly, the
            // inner one to the page number from the table.
            gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook1")), 1);
            gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook2")), int(info->page));
        }
    }
    iterate();
}

void ShellFixture::stop_shell()
{
    if (!started_)
        return;
    started_ = false;
    // Dialogs are answered while the panel and builder still exist, since their response handlers
    // may use them.
    close_message_dialogs();
    if (tear_down_)
        tear_down_();
    tear_down_ = nullptr;
    if (window)
        gtk_widget_destroy(window);
    window = nullptr;
    g_clear_object(&builder);
    iterate();
}

}  // namespace tcc::test
