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
