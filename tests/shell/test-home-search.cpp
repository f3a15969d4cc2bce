// The home page's search in the program's own start-up, one case per
// process: the index made only after the first frame and the panels, what
// it offers as widgets are hidden and shown, where a chosen result leads,
// pages set up later, and the pages the security module hides.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/home-search.h"
#include "shell/settings-lock.h"
#include "shell/panel-calls.h"
#include "shell/shell-startup.h"
#include "shell/shell-window.h"
#include "tests/support/shell-fixture.h"
#include "tests/support/wait.h"

namespace {

using namespace tcc::test;
using Labels = std::vector<std::string>;

void start()
{
    std::string name = "tarvo-control-center";
    char* argv[] = {name.data(), nullptr};
    int argc = 1;
    char** argvp = argv;
    int status = -1;
    ASSERT_TRUE(tcc::shell_setup(&argc, &argvp, &status));
    ASSERT_NE(window, nullptr);
}

bool offers(const char* query, const std::string& label)
{
    Labels found = tcc::home_search_labels(query, 100);
    return std::find(found.begin(), found.end(), label) != found.end();
}

bool has_class(GtkWidget* w, const char* name)
{
    return gtk_style_context_has_class(gtk_widget_get_style_context(w), name);
}

// Types the query into the home page's entry and presses Enter there.
void search_and_enter(const char* query)
{
    GtkWidget* entry = widget("home_search_entry");
    ASSERT_NE(entry, nullptr);
    gtk_entry_set_text(GTK_ENTRY(entry), query);
    g_signal_emit_by_name(entry, "activate");
    iterate();
}

TEST(HomeSearch, TheIndexIsMadeAfterTheFirstFrameAndOffersWhatIsShown)
{
    start();
    bool texts_before_first_frame = true;
    g_signal_connect(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
                         auto* seen = static_cast<bool*>(data);
                         if (*seen)
                             *seen = !tcc::home_search_texts().empty();
                         return FALSE;
                     }),
                     &texts_before_first_frame);
    EXPECT_TRUE(tcc::home_search_texts().empty());
    gtk_widget_show_all(window);
    ASSERT_TRUE(wait_until([] { return !tcc::panels_waiting(); }, 30, "every panel set up"));
    EXPECT_FALSE(texts_before_first_frame);
    ASSERT_TRUE(wait_until([] { return tcc::home_search_texts().size() > 100; }, 30, "the index made"));
    // After the panels' set-up (the date page takes the focus) the focus is
    // in the search while the home page is shown.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), widget("home_search_entry"));

    EXPECT_TRUE(offers("repeat", "Repeat delay"));
    EXPECT_TRUE(offers("REPEAT DEL", "Repeat delay"));
    EXPECT_TRUE(offers("wallpaper", "Personalization"));  // the page, by its keyword
    // A hidden control is not offered; shown again, it is.
    GtkWidget* scale = widget("repeat_delay_scale");
    ASSERT_NE(scale, nullptr);
    gtk_widget_hide(widget("repeat_table"));
    EXPECT_FALSE(offers("repeat", "Repeat delay"));
    EXPECT_FALSE(offers("repeat", "Repeat speed"));
    gtk_widget_show(widget("repeat_table"));
    EXPECT_TRUE(offers("repeat", "Repeat delay"));

    // Enter leads to the first result: its page, focused, marked for a
    // moment.
    search_and_enter("repeat delay");
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook1)), 1);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook2)), 5);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Keyboard");
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), scale);
    EXPECT_TRUE(has_class(scale, "search-found"));
    EXPECT_TRUE(wait_until([&] { return !has_class(scale, "search-found"); }, 5, "the mark taken off"));

    // A control on another tab of its page: the tab is switched to.
    GtkWidget* tabs = widget("keyboard_notebook");
    gtk_notebook_set_current_page(GTK_NOTEBOOK(tabs), 0);
    show_mainpage();
    search_and_enter("shortcuts");
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(tabs)), 1);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    EXPECT_TRUE(focus == widget("shortcut_treeview") || focus == tabs);

    // Nothing for a query that matches nothing: the results say so.
    show_mainpage();
    gtk_entry_set_text(GTK_ENTRY(widget("home_search_entry")), "zzzz qqqq");
    ASSERT_TRUE(wait_until([] { return gtk_widget_get_visible(widget("home_search_none")); }, 5, "no match"));
    EXPECT_FALSE(gtk_widget_get_visible(widget("home_search_results")));
    EXPECT_FALSE(gtk_widget_get_visible(widget("system_grid")));
    gtk_entry_set_text(GTK_ENTRY(widget("home_search_entry")), "");
    ASSERT_TRUE(wait_until([] { return gtk_widget_get_visible(widget("system_grid")); }, 5, "the grid back"));

    // A control a panel adds while it runs is found by the next search.
    GtkWidget* added = gtk_check_button_new_with_label("Frobnicate the widgets");
    gtk_container_add(GTK_CONTAINER(gtk_widget_get_parent(widget("repeat_toggle"))), added);
    gtk_widget_show(added);
    gtk_entry_set_text(GTK_ENTRY(widget("home_search_entry")), "frobnicate");
    ASSERT_TRUE(wait_until([] { return gtk_widget_get_visible(widget("home_search_results")); }, 5, "found"));
    GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(widget("home_search_results")), 0);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(row))),
                 "Frobnicate the widgets, on the page Keyboard");
    gtk_widget_activate(GTK_WIDGET(row));
    iterate();
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), added);

    // A control whose key an administrator locked is found, marked as
    // locked (a settings object that can write nothing stands for the lock).
    g_autoptr(GSettingsBackend) locked_backend = g_null_settings_backend_new();
    g_autoptr(GSettings) settings =
        g_settings_new_with_backend("org.tarvo.control-center.osd", locked_backend);
    GtkWidget* locked = gtk_check_button_new_with_label("Quibble the gadgets");
    gtk_container_add(GTK_CONTAINER(gtk_widget_get_parent(widget("repeat_toggle"))), locked);
    gtk_widget_show(locked);
    tcc::bind_writable(locked, settings, "show-lock-tip");
    ASSERT_TRUE(tcc::widget_locked(locked));
    show_mainpage();
    gtk_entry_set_text(GTK_ENTRY(widget("home_search_entry")), "");
    gtk_entry_set_text(GTK_ENTRY(widget("home_search_entry")), "quibble");
    ASSERT_TRUE(wait_until([] { return gtk_widget_get_visible(widget("home_search_results")); }, 5, "found"));
    row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(widget("home_search_results")), 0);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(row))),
                 "Quibble the gadgets, on the page Keyboard (Set by the system administrator)");
}

TEST(HomeSearch, APageSetUpLaterIsInTheIndex)
{
    g_setenv("TARVO_PANELS_ON_DEMAND", "1", TRUE);
    start();
    gtk_widget_show_all(window);
    spin(0.5);
    EXPECT_FALSE(offers("repeat", "Repeat delay"));
    gtk_button_clicked(GTK_BUTTON(widget("button6")));
    iterate();
    EXPECT_TRUE(offers("repeat", "Repeat delay"));
    EXPECT_FALSE(offers("left-handed", "Left-handed"));
}

TEST(HomeSearch, PagesTheSecurityModuleHidesAreNotOffered)
{
    g_setenv("TARVO_TASEC_FUNCS", "3", TRUE);
    start();
    gtk_widget_show_all(window);
    ASSERT_TRUE(wait_until([] { return !tcc::panels_waiting(); }, 30, "every panel set up"));
    // The hiding is for users other than root; a root run hides nothing.
    // GTK refuses to start with real and effective ids that differ, so the
    // user's real id is taken after the start, and the hiding run again as
    // a second start's request runs it.
    bool root = getuid() == 0 && geteuid() == 0;
    GtkWidget* results = widget("home_search_results");
    if (root) {
        EXPECT_TRUE(offers("proxy", "Manual proxy configuration"));
        // Results listed before the hiding.
        gtk_entry_set_text(GTK_ENTRY(widget("home_search_entry")), "proxy");
        ASSERT_TRUE(wait_until([&] { return gtk_widget_get_visible(results); }, 5, "results listed"));
        ASSERT_EQ(setresuid(65534, 0, 0), 0);
        sec_hide();
        // Chosen anyway, a hidden page stays shut.
        GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(results), 0);
        ASSERT_NE(row, nullptr);
        gtk_widget_activate(GTK_WIDGET(row));
        iterate();
        EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook1)), 0);
    }
    EXPECT_FALSE(offers("proxy", "Manual proxy configuration"));
    EXPECT_EQ(tcc::home_search_labels("time zone", 100), Labels{});
    EXPECT_EQ(tcc::home_search_labels("ntp", 100), Labels{});
    EXPECT_TRUE(offers("repeat", "Repeat delay"));
    search_and_enter("proxy");
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook1)), 0);
    EXPECT_FALSE(gtk_widget_get_visible(results));
    if (root) {
        ASSERT_EQ(setresuid(0, 0, 0), 0);
    }
}

}  // namespace
