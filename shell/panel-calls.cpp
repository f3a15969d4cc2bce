#include "panel-calls.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config.h"
#include "home-search.h"
#include "panel-registry.h"
#include "panels-module.h"
#include "shell-pages.h"
#include "ui-util.h"
#include "shell-window.h"

namespace tcc {

namespace {

enum class SetupState { Waiting, Done };

struct Scheduler {
    GtkBuilder* builder = nullptr;
    std::vector<SetupState> state;
    AfterFirstFrame pending;
    guint ready_id = 0;
    bool navigation_made = false;
    // Set up after the first frame: a page goes into notebook2 only when it
    // is opened.
    bool deferred = false;
    // Between a start (run_panel_setup, defer_panel_setup) and the
    // tear-down.  The panel table comes from the panels' module, which is
    // still loading before the first frame: the states are made when they
    // are first needed (the first set-up, a page opened).
    bool started = false;
};

Scheduler& scheduler()
{
    static Scheduler s;
    return s;
}

std::vector<SetupState>& states()
{
    Scheduler& s = scheduler();
    if (s.started && s.state.empty())
        s.state.assign(panel_registry().size(), SetupState::Waiting);
    return s.state;
}

constexpr const char* kDisplayFolder = "display";

// Start-up marks for the benchmarks: with TARVO_READY_FD=N in the
// environment, each panel's set-up time ("setup FOLDER MILLISECONDS") and
// "ready" once every panel is set up and the search index is made, one line
// each, are written to that file descriptor.
int marks_fd()
{
    static const int fd = [] {
        const char* value = g_getenv("TARVO_READY_FD");
        char* end = nullptr;
        long n = value ? std::strtol(value, &end, 10) : -1;
        return value && end && *end == '\0' && n > 2 ? int(n) : -1;
    }();
    return fd;
}

void write_mark(const char* line)
{
    if (marks_fd() < 0)
        return;
    size_t length = std::strlen(line);
    if (write(marks_fd(), line, length) != ssize_t(length))
        g_debug("Could not write the start-up mark %s", line);
}

// A panel set up in the background may focus one of its controls (the date
// page its zone search); its page is not shown, so the focus goes back to
// where the user left it.
void keep_focus_from(GtkWidget* window, GtkWidget* before)
{
    if (window && GTK_IS_WINDOW(window) && gtk_window_get_focus(GTK_WINDOW(window)) != before)
        gtk_window_set_focus(GTK_WINDOW(window), before);
}

void set_up_entry(size_t index, bool background = false)
{
    Scheduler& s = scheduler();
    if (states().size() <= index || s.state[index] == SetupState::Done)
        return;
    s.state[index] = SetupState::Done;
    const PanelEntry& entry = panel_registry()[index];
    gint64 start = g_get_monotonic_time();
    ensure_navigation();
    if (s.deferred)
        load_page(s.builder, UIDIR "/shell.ui", entry.page);
    else
        attach_page(s.builder, UIDIR "/shell.ui", entry.page);
    GtkWidget* window = background && notebook2 ? gtk_widget_get_toplevel(notebook2) : nullptr;
    GtkWidget* focus = window && GTK_IS_WINDOW(window) ? gtk_window_get_focus(GTK_WINDOW(window))
                                                       : nullptr;
    int result = entry.setup(s.builder);
    if (window)
        keep_focus_from(window, focus);
    if (std::strcmp(entry.folder, kDisplayFolder) == 0)
        dispalyIsOk = result ? 1 : 0;
    // The page is shown after its set-up, as the whole window is.
    if (GtkWidget* child = loaded_page(s.builder, entry.page))
        gtk_widget_show_all(child);
    if (marks_fd() >= 0) {
        char line[128];
        std::snprintf(line, sizeof line, "setup %s %.2f\n", entry.setup_name,
                      double(g_get_monotonic_time() - start) / 1000.0);
        write_mark(line);
    }
}

// Runs below the search index's idle turns: once it runs, every panel is set
// up and every page is in the index.
gboolean mark_ready(gpointer)
{
    Scheduler& s = scheduler();
    s.ready_id = 0;
    home_search_update_index();
    write_mark("ready\n");
    return G_SOURCE_REMOVE;
}

void all_set_up()
{
    Scheduler& s = scheduler();
    s.pending.idle_id = 0;
    if (marks_fd() >= 0 && !s.ready_id)
        s.ready_id = g_idle_add_full(G_PRIORITY_LOW + 10, mark_ready, nullptr, nullptr);
}

gboolean set_up_next(gpointer)
{
    Scheduler& s = scheduler();
    // The navigation first, in a turn of its own, while the panels' module
    // loads in its thread.
    if (!s.navigation_made) {
        s.navigation_made = true;
        start_loading_panels();
        ensure_navigation();
        return G_SOURCE_CONTINUE;
    }
    std::vector<SetupState>& state = states();
    auto it = std::find(state.begin(), state.end(), SetupState::Waiting);
    if (it == state.end()) {
        all_set_up();
        return G_SOURCE_REMOVE;
    }
    set_up_entry(size_t(it - state.begin()), true);
    if (std::find(s.state.begin(), s.state.end(), SetupState::Waiting) == s.state.end()) {
        all_set_up();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int run_panel_setup(GtkBuilder* builder)
{
    Scheduler& s = scheduler();
    s.builder = builder;
    s.deferred = false;
    s.started = true;
    s.state.assign(panel_registry().size(), SetupState::Waiting);
    for (size_t i = 0; i < s.state.size(); i++)
        set_up_entry(i);
    return dispalyIsOk;
}

void defer_panel_setup(GtkBuilder* builder)
{
    Scheduler& s = scheduler();
    s.builder = builder;
    s.navigation_made = false;
    s.deferred = true;
    s.started = true;
    s.state.clear();
    // The panel area is not sized or drawn before a page is opened (it is
    // loaded then, when only the window was); the pages without a panel (the
    // outside tools' slots) keep their empty slot.
    GObject* area = builder ? gtk_builder_get_object(builder, "panel_area") : nullptr;
    if (area && GTK_IS_WIDGET(area))
        gtk_widget_set_no_show_all(GTK_WIDGET(area), TRUE);
}

namespace {

// With panels set up on demand: only the navigation is made after the
// first frame, so that the first page opened does not wait for it.
gboolean make_navigation(gpointer)
{
    scheduler().pending.idle_id = 0;
    start_loading_panels();
    ensure_navigation();
    return G_SOURCE_REMOVE;
}

}  // namespace

void set_up_panels_after_first_frame(GtkWidget* window)
{
    Scheduler& s = scheduler();
    if (!window)
        return;
    bool on_demand = g_strcmp0(g_getenv("TARVO_PANELS_ON_DEMAND"), "1") == 0;
    run_after_first_frame(s.pending, window, G_PRIORITY_DEFAULT_IDLE,
                          on_demand ? make_navigation : set_up_next);
}

void prepare_panel_page(unsigned page)
{
    ensure_navigation();
    Scheduler& s = scheduler();
    if (s.started)
        if (GtkWidget* area = builder_widget(s.builder, "panel_area"); area && !gtk_widget_get_visible(area)) {
            gtk_widget_set_no_show_all(area, FALSE);
            gtk_widget_show_all(area);
        }
    auto registry = panel_registry();
    for (size_t i = 0; i < registry.size(); i++)
        if (registry[i].page == page)
            set_up_entry(i);
    if (s.deferred && loaded_page(s.builder, page))
        place_page(s.builder, UIDIR "/shell.ui", page);
}

bool panels_waiting(void)
{
    const std::vector<SetupState>& state = states();
    return std::find(state.begin(), state.end(), SetupState::Waiting) != state.end();
}

bool display_panel_usable(void)
{
    auto registry = panel_registry();
    // For a row already set up this does nothing, and the stored result answers.
    for (size_t i = 0; i < registry.size(); i++)
        if (std::strcmp(registry[i].folder, kDisplayFolder) == 0)
            set_up_entry(i);
    return dispalyIsOk != 0;
}

void run_panel_teardown(GtkBuilder* builder)
{
    Scheduler& s = scheduler();
    cancel_after_first_frame(s.pending);
    g_clear_handle_id(&s.ready_id, g_source_remove);
    auto registry = panel_registry();
    // Without a start-up that went through here (a page set up on its own)
    // every panel is torn down.
    if (!s.started)
        s.state.assign(registry.size(), SetupState::Done);
    std::vector<size_t> order;
    for (size_t i = 0; i < s.state.size(); i++)
        if (s.state[i] == SetupState::Done)
            order.push_back(i);
    std::vector<size_t> teardowns;
    std::copy_if(order.begin(), order.end(), std::back_inserter(teardowns),
                 [&](size_t i) { return registry[i].teardown != nullptr; });
    std::stable_sort(teardowns.begin(), teardowns.end(), [&](size_t a, size_t b) {
        return registry[a].teardown_rank < registry[b].teardown_rank;
    });
    for (size_t i : teardowns)
        registry[i].teardown(builder);
    for (size_t i : order)
        if (registry[i].quit)
            registry[i].quit();
    s.state.clear();
    s.started = false;
}

}  // namespace tcc
