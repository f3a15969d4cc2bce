// The real start-up order (tcc::shell_setup, then the window shown and the
// main loop), one case per process: the edition flag from a package entry in
// dpkg's status file, panels set up after the first frame in the fixed
// order, and a second start that opens a page whose panel was not set up.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"
#include "shell/panel-calls.h"
#include "shell/shell-startup.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "tests/support/log-capture.h"
#include "tests/support/mock-calls.h"
#include "tests/support/shell-fixture.h"
#include "tests/support/wait.h"

namespace {

using namespace tcc::test;

// The trace lines of the program's own set-up calls, in the fixed order.
const std::vector<std::string> kTraces = {"time_and_data", "appearance", "add_default_app", "add_keyboard_app",
                                          "add_mouse_app", "add_network_app",
                                          "gsm properties dialog"};

std::vector<std::string> traces()
{
    std::vector<std::string> found;
    for (const std::string& message : log_messages())
        for (const std::string& trace : kTraces)
            if (message == trace)
                found.push_back(trace);
    return found;
}

// Starts the program as main() does, with these arguments.
void start(std::vector<std::string> args)
{
    args.insert(args.begin(), "tarvo-control-center");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(args.size());
    char** argvp = argv.data();
    int status = -1;
    ASSERT_TRUE(tcc::shell_setup(&argc, &argvp, &status));
    ASSERT_NE(window, nullptr);
}

void click(const char* id)
{
    GtkWidget* button = widget(id);
    ASSERT_NE(button, nullptr) << id;
    gtk_button_clicked(GTK_BUTTON(button));
    iterate();
}

TEST(Startup, PanelsAreSetUpAfterTheFirstFrameInTheFixedOrder)
{
    start({});
    // Only the home page is made before the first frame: the navigation
    // row and the panel notebook come after it.
    EXPECT_EQ(gtk_builder_get_object(builder, "notebook2"), nullptr);
    EXPECT_EQ(gtk_builder_get_object(builder, "bt_time"), nullptr);
    EXPECT_NE(gtk_builder_get_object(builder, "button1"), nullptr);
    // The home page's contents are in their viewport (shell.ui keeps them
    // apart until both are made).
    EXPECT_EQ(gtk_widget_get_parent(widget("home_box")), widget("home_viewport"));
    EXPECT_EQ(gtk_window_get_icon_name(GTK_WINDOW(window)), nullptr);
    // The search field's magnifier is the icon theme's own file, found
    // without loading the window's icon theme; after the first frame the
    // field names the icon again.
    GtkEntry* search = GTK_ENTRY(widget("home_search_entry"));
    ASSERT_EQ(gtk_entry_get_icon_storage_type(search, GTK_ENTRY_ICON_PRIMARY), GTK_IMAGE_GICON);
    GIcon* shown = gtk_entry_get_icon_gicon(search, GTK_ENTRY_ICON_PRIMARY);
    ASSERT_TRUE(G_IS_FILE_ICON(shown));
    g_autofree char* shown_path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(shown)));
    g_autoptr(GtkIconInfo) themed = gtk_icon_theme_lookup_icon(
        gtk_icon_theme_get_default(), "edit-find-symbolic", 16, GTK_ICON_LOOKUP_DIR_LTR);
    ASSERT_NE(themed, nullptr);
    EXPECT_STREQ(shown_path, gtk_icon_info_get_filename(themed));
    size_t before_first_frame = size_t(-1);
    g_signal_connect(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
                         auto* count = static_cast<size_t*>(data);
                         if (*count == size_t(-1))
                             *count = traces().size();
                         return FALSE;
                     }),
                     &before_first_frame);
    gtk_widget_show_all(window);
    ASSERT_TRUE(wait_until([] { return !tcc::panels_waiting(); }, 30, "every panel set up"));
    EXPECT_EQ(before_first_frame, 0u);
    EXPECT_EQ(traces(), kTraces);
    // The home page stays in front while the panels come up.
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook1"))), 0);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Control Center");
    EXPECT_STREQ(gtk_window_get_icon_name(GTK_WINDOW(window)), "preferences-desktop");
    EXPECT_STREQ(gtk_entry_get_icon_name(search, GTK_ENTRY_ICON_PRIMARY), "edit-find-symbolic");
    // The navigation came with them and leads to the pages.
    ASSERT_NE(notebook2, nullptr);
    EXPECT_EQ(gtk_widget_get_parent(widget("panel_area")), widget("notebook1"));
    // A page set up in an idle turn waits outside the panel notebook until
    // it is opened.
    auto slot_name = [](int page) {
        return std::string(gtk_buildable_get_name(
            GTK_BUILDABLE(gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook2), page))));
    };
    EXPECT_EQ(slot_name(6), "page_slot_6");
    EXPECT_NE(gtk_builder_get_object(builder, "page_scroll_6"), nullptr);
    click("button3");
    click("bt_mouse");
    EXPECT_EQ(slot_name(6), "page_scroll_6");
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook2)), 6);
    EXPECT_STREQ(tcc::widget_background(widget("vp_mouse")), TCC_VP_BLUE);
    click("bt_startpage");
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook1"))), 0);
}

// What is parsed before the first frame: the shell's own objects alone,
// without the panel area and the pages.
TEST(Startup, HomeInterfaceHoldsOnlyTheHomeObjects)
{
    g_autofree char* text = nullptr;
    ASSERT_TRUE(g_file_get_contents(UIDIR "/shell-home.ui", &text, nullptr, nullptr));
    std::string home(text);
    for (const char* id : {"window1", "home_box", "home_search_entry", "button14"})
        EXPECT_NE(home.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
    for (const char* id : {"panel_area", "notebook2", "bt_time", "page_scroll_0", "page_slot_0"})
        EXPECT_EQ(home.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
}

TEST(Startup, ASecondStartOpensAPageWhosePanelWasNotSetUp)
{
    g_setenv("TARVO_PANELS_ON_DEMAND", "1", TRUE);
    start({});
    gtk_widget_show_all(window);
    spin(0.5);
    ASSERT_TRUE(traces().empty());
    EXPECT_TRUE(tcc::panels_waiting());

    std::string program = std::string(g_getenv("TARVO_INSTALL_PREFIX")) + "/bin/tarvo-control-center";
    const char* argv[] = {program.c_str(), "--appearance", nullptr};
    GPid pid = 0;
    int exit_status = -1;
    g_autoptr(GError) error = nullptr;
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                              nullptr, nullptr, &pid, &error))
        << error->message;
    g_child_watch_add(pid, [](GPid, gint status, gpointer data) { *static_cast<int*>(data) = status; },
                      &exit_status);
    ASSERT_TRUE(wait_until([&] { return exit_status != -1; }, 30, "the second start ends"));
    EXPECT_TRUE(g_spawn_check_wait_status(exit_status, nullptr));

    ASSERT_TRUE(wait_until([] {
        return gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook2"))) == 2;
    }));
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook1"))), 1);
    EXPECT_EQ(traces(), std::vector<std::string>{"appearance"});
    // The page holds the panel's own widgets, shown.
    GtkWidget* page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(widget("notebook2")), 2);
    EXPECT_STREQ(gtk_buildable_get_name(GTK_BUILDABLE(page)), "page_scroll_2");
    EXPECT_TRUE(gtk_widget_get_mapped(page));
    EXPECT_TRUE(tcc::panels_waiting());
}

// dpkg's status file with the guide package of the edition, mounted at its
// fixed path in this process's private mount namespace.
bool mount_edition_status()
{
    g_autofree char* path = g_build_filename(g_get_tmp_dir(), "tarvo-dpkg-status-XXXXXX", nullptr);
    int fd = g_mkstemp(path);
    if (fd < 0)
        return false;
    close(fd);
    const char* status =
        "Package: base-files\nStatus: install ok installed\nVersion: 12.4\nArchitecture: amd64\n"
        "Description: Debian base system miscellaneous files\n\n"
        "Package: tarvo-user-guide\nStatus: install ok installed\nVersion: 1.2-qeb4\n"
        "Architecture: all\nDescription: user guide of the desktop\n";
    if (!g_file_set_contents(path, status, -1, nullptr))
        return false;
    if (mount(path, "/var/lib/dpkg/status", nullptr, MS_BIND, nullptr) != 0) {
        ADD_FAILURE() << "bind mount over /var/lib/dpkg/status: " << std::strerror(errno);
        return false;
    }
    return true;
}

TEST(Startup, EditionFlagIsKnownToTheDatePage)
{
    ASSERT_TRUE(mount_edition_status());
    MockObject timedate = timedate_mock();
    timedate.clear_calls();
    start({"--time"});
    gtk_widget_show_all(window);
    iterate();
    EXPECT_EQ(isPMQ, 1);
    EXPECT_TRUE(gtk_widget_get_visible(widget("button14")));
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook2"))), 0);
    ASSERT_TRUE(gtk_widget_get_visible(widget("save_bt")));

    // An edit waits for Save.
    click("hour_up");
    spin(1.5);
    EXPECT_EQ(timedate.count("SetTime"), 0u);
    EXPECT_TRUE(message_dialogs("The time is set successfully!").empty());

    click("save_bt");
    ASSERT_TRUE(timedate.wait_for_calls("SetTime", 1));
    ASSERT_TRUE(wait_until([] { return !message_dialogs("The time is set successfully!").empty(); }));
    EXPECT_EQ(timedate.count("SetTime"), 1u);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    install_log_capture();
    return RUN_ALL_TESTS();
}
