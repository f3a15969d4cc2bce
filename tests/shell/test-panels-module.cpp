// The program's start-up with the panels in their module, linked as the
// program is (the shell alone, exporting its names): none of the panels'
// libraries is loaded before the first frame, the module comes after it and
// sets the panels up, and a module that cannot be loaded leaves the home page
// working.  One case per process (each starts the shell once).
#include <dlfcn.h>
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
#include "tests/support/log-capture.h"
#include "tests/support/system-overlay.h"
#include "tests/support/wait.h"

namespace {

using namespace tcc::test;

const std::string kModule = std::string(PANELSDIR) + "/tarvo-panels.so";

// Libraries that only the panels use, and the module itself.
const std::vector<std::string> kPanelLibraries = {"libpulse.so.0", "libcanberra.so.0",
                                                  "libxklavier.so.16", "libmate-desktop-2.so.17",
                                                  "libxml2.so.2", kModule};

bool loaded(const std::string& library)
{
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

std::vector<std::string> loaded_panel_libraries()
{
    std::vector<std::string> found;
    for (const std::string& library : kPanelLibraries)
        if (loaded(library))
            found.push_back(library);
    return found;
}

GtkWidget* widget(const char* id)
{
    GObject* object = builder ? gtk_builder_get_object(builder, id) : nullptr;
    return object && GTK_IS_WIDGET(object) ? GTK_WIDGET(object) : nullptr;
}

void click(const char* id)
{
    GtkWidget* button = widget(id);
    ASSERT_NE(button, nullptr) << id;
    gtk_button_clicked(GTK_BUTTON(button));
    iterate();
}

// Starts the program as main() does, and shows its window.
void start()
{
    char name[] = "tarvo-control-center";
    char* args[] = {name, nullptr};
    char** argv = args;
    int argc = 1;
    int status = -1;
    ASSERT_TRUE(tcc::shell_setup(&argc, &argv, &status));
    ASSERT_NE(window, nullptr);
}

// Whether the home page is drawn: the frame after which the panels come.
std::vector<std::string> at_first_frame;

void watch_first_frame()
{
    at_first_frame = {"not drawn"};
    g_signal_connect(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
                         if (at_first_frame == std::vector<std::string>{"not drawn"})
                             at_first_frame = loaded_panel_libraries();
                         return FALSE;
                     }),
                     nullptr);
}

TEST(PanelsModule, ThePanelsComeFromTheModuleAfterTheFirstFrame)
{
    EXPECT_EQ(loaded_panel_libraries(), std::vector<std::string>{});
    start();
    watch_first_frame();
    gtk_widget_show_all(window);
    ASSERT_TRUE(wait_until([] { return !tcc::panels_waiting(); }, 30, "every panel set up"));
    EXPECT_EQ(at_first_frame, std::vector<std::string>{});
    EXPECT_EQ(loaded_panel_libraries(), kPanelLibraries);
    EXPECT_TRUE(logged("add_mouse_app", Match::Exact));
    // The panels' names are in the global scope, where the outside panel
    // libraries reach them.
    EXPECT_NE(dlsym(RTLD_DEFAULT, "add_volume_control_app"), nullptr);
    EXPECT_NE(dlsym(RTLD_DEFAULT, "init_user_accounts"), nullptr);
    click("button7");
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook1"))), 1);
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook2"))), 6);
    EXPECT_NE(widget("page_scroll_6"), nullptr);
}

// Run under `unshare --mount`: an empty file lies over the module.
TEST(PanelsModule, AModuleThatCannotBeLoadedLeavesTheHomePageWorking)
{
    std::string message;
    ASSERT_TRUE(private_mount_namespace(message)) << message;
    g_autofree char* empty = g_build_filename(g_get_tmp_dir(), "tarvo-panels-XXXXXX", nullptr);
    int fd = g_mkstemp(empty);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(mount_or_say(empty, kModule.c_str(), nullptr, MS_BIND, nullptr, message))
        << message;

    start();
    gtk_widget_show_all(window);
    ASSERT_TRUE(wait_until([] { return logged("Could not load the panels: ", Match::Prefix); },
                           30, "the module's failure logged"));
    ASSERT_TRUE(wait_until([] { return !tcc::panels_waiting(); }, 30, "nothing left to set up"));
    EXPECT_FALSE(logged("add_mouse_app", Match::Exact));
    // The home page and its buttons still work; the panels' pages are empty.
    click("button7");
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook1"))), 1);
    EXPECT_EQ(widget("page_scroll_6"), nullptr);
    click("button12");
    click("bt_startpage");
    EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(widget("notebook1"))), 0);
    tcc::run_panel_teardown(builder);
    unlink(empty);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    install_log_capture();
    return RUN_ALL_TESTS();
}
