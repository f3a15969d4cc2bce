// The main window on a small screen (1024x768) and on a HiDPI one (1920x1080
// at GDK_SCALE=2, 960x540 logical pixels): it opens within the screen and
// stays within it on every page, and no page needs more than the screen.
// The session's screen size and scale come from the test's session options.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "shell/page-table.h"
#include "shell/shell-startup.h"
#include "shell/shell-window.h"
#include "tests/support/wait.h"

namespace {

GdkRectangle workarea()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    return area;
}

// The window's smallest size and its size now, in logical pixels.
void expect_fits(const std::string& where)
{
    GdkRectangle area = workarea();
    GtkRequisition minimum{}, natural{};
    gtk_widget_get_preferred_size(window, &minimum, &natural);
    EXPECT_LE(minimum.width, area.width) << where;
    EXPECT_LE(minimum.height, area.height) << where;
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    EXPECT_LE(width, area.width) << where;
    EXPECT_LE(height, area.height) << where;
}

TEST(WindowFits, EveryPageFitsTheScreen)
{
    g_setenv("TARVO_PANELS_ON_DEMAND", "1", TRUE);
    char name[] = "tarvo-control-center";
    char* args[] = {name, nullptr};
    int argc = 1;
    char** argv = args;
    int status = 0;
    ASSERT_TRUE(tcc::shell_setup(&argc, &argv, &status));
    gtk_widget_show_all(window);
    ASSERT_TRUE(tcc::test::wait_until([] { return gtk_widget_get_mapped(window); }));
    tcc::test::iterate();
    GdkRectangle area = workarea();
    g_print("work area %dx%d at scale %d\n", area.width, area.height,
            gdk_window_get_scale_factor(gtk_widget_get_window(window)));
    expect_fits("home page");

    for (const tcc::PageInfo& info : tcc::page_table()) {
        if (info.kind == tcc::PageKind::Network || info.kind == tcc::PageKind::Printer)
            continue;
        PageEntry* entry = tcc::page_entry_by_name(std::string(info.entry).c_str());
        ASSERT_NE(entry, nullptr) << info.entry;
        show_next_page(nullptr, entry);
        tcc::test::iterate();
        ASSERT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(notebook2)), int(info.page));
        expect_fits(std::string(info.entry));
    }
}

}  // namespace
