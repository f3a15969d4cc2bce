#pragma once

// Small helpers of the keyboard page tests that the test library has not:
// outside commands, widgets of a dialog by their interface-file ids, and
// acting on a window that a nested main loop shows.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace kbdtest {

// Runs a command and returns its output without the final newlines.
inline std::string run(std::vector<std::string> args, bool check = true)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    g_autofree char* out = nullptr;
    g_autoptr(GError) error = nullptr;
    int status = 0;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                      nullptr, &status, &error)) {
        ADD_FAILURE() << args[0] << ": " << error->message;
        return {};
    }
    if (check) {
        EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << args[0];
    }
    std::string text = out ? out : "";
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The widget with this builder id below a widget (the builder names each
// widget after its id), or nullptr.
inline GtkWidget* find_by_id(GtkWidget* top, const char* id)
{
    if (!top)
        return nullptr;
    if (GTK_IS_BUILDABLE(top) && g_strcmp0(gtk_buildable_get_name(GTK_BUILDABLE(top)), id) == 0)
        return top;
    if (!GTK_IS_CONTAINER(top))
        return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(top));
    for (GList* l = children; l && !found; l = l->next)
        found = find_by_id(GTK_WIDGET(l->data), id);
    g_list_free(children);
    return found;
}

// A shown top-level window that satisfies the test, or nullptr.
inline GtkWindow* find_toplevel(const std::function<bool(GtkWindow*)>& test)
{
    GtkWindow* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l && !found; l = l->next)
        if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && test(GTK_WINDOW(l->data)))
            found = GTK_WINDOW(l->data);
    g_list_free(all);
    return found;
}

// Runs body once, from the main loop, as soon as a window that satisfies
// the test is shown; then returns.  Used around calls that run a dialog in
// a nested main loop.
inline void when_shown(const std::function<bool(GtkWindow*)>& test,
                       std::function<void(GtkWindow*)> body)
{
    struct Job {
        std::function<bool(GtkWindow*)> test;
        std::function<void(GtkWindow*)> body;
        gint64 deadline;
    };
    auto* job = new Job{test, std::move(body), g_get_monotonic_time() + 20 * G_USEC_PER_SEC};
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 20,
        [](gpointer data) -> gboolean {
            auto* j = static_cast<Job*>(data);
            if (GtkWindow* w = find_toplevel(j->test)) {
                j->body(w);
                return G_SOURCE_REMOVE;
            }
            if (g_get_monotonic_time() > j->deadline) {
                ADD_FAILURE() << "the window did not appear";
                return G_SOURCE_REMOVE;
            }
            return G_SOURCE_CONTINUE;
        },
        job, [](gpointer data) { delete static_cast<Job*>(data); });
}

}  // namespace kbdtest
