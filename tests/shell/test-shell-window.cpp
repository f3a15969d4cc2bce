// The shell with the installed shell.ui, in the headless session.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "config.h"
#include "shell/command-line.h"
#include "shell/page-table.h"
#include "shell/panel-calls.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "support/log-capture.h"
#include "support/mock-calls.h"
#include "support/wait.h"

namespace {

using namespace tcc::test;

// The last warning logged, or "".
std::string last_warning()
{
    auto all = log_messages();
    return all.empty() ? std::string() : all.back();
}

// The start-up conditions a test can vary. The defaults are no edition, a working display panel
// and the security variable unset.
struct Options {
    int pmq = 0;
    int display_ok = 1;
    const char* tasec = nullptr;
};

// Loads a fresh window from the installed interface file and builds the
// navigation, as start-up does after the panels are set up.
void start_shell(const Options& o)
{
    // The window is a global that outlives a test, so the previous one is destroyed before a new
    // one is built.
    if (window)
        gtk_widget_destroy(window);
    // The variable is set or removed on every start, before any window code runs, so a value from
    // an earlier start cannot leak into this one.
    if (o.tasec)
        g_setenv("TARVO_TASEC_FUNCS", o.tasec, TRUE);
    else
        g_unsetenv("TARVO_TASEC_FUNCS");
    init_mainwindow();
    // Both flags are set after init_mainwindow and before init_signals, so the signal set-up runs
    // with this test's values.
    isPMQ = o.pmq;
    dispalyIsOk = o.display_ok;
    window = tcc::builder_widget(builder, "window1");
    // A failed ASSERT leaves only this helper; the calling test carries on with a null window.
    ASSERT_NE(window, nullptr);
    init_signals();
    gtk_widget_show_all(window);
    iterate();
}

// An id that is not in the interface file gives null, so a misspelt id shows up as a GTK warning
// rather than at this line.
GtkWidget* widget(const char* id)
{
    return GTK_WIDGET(gtk_builder_get_object(builder, id));
}

int page_of(const char* notebook)
{
    return gtk_notebook_get_current_page(GTK_NOTEBOOK(widget(notebook)));
}

std::string title()
{
    return gtk_window_get_title(GTK_WINDOW(window));
}

// Viewports whose rendered background is the current-page colour.
std::vector<std::string> blue_viewports()
{
    GdkRGBA blue;
    // The expected colour is parsed from the same constant the shell header offers, so a new shade
    // needs no change here.
    gdk_rgba_parse(&blue, TCC_VP_BLUE);
    std::vector<std::string> result;
    for (const auto& info : tcc::page_table()) {
        std::string id(info.viewport);
        GtkWidget* vp = widget(id.c_str());
        GdkRGBA* bg = nullptr;
        // The style context hands back its own allocated copy of the colour, which has to be freed
        // on each round. Asking for the computed style checks what is drawn, not just which CSS
        // was set.
        gtk_style_context_get(gtk_widget_get_style_context(vp), GTK_STATE_FLAG_NORMAL,
                              "background-color", &bg, nullptr);
        if (bg && gdk_rgba_equal(bg, &blue))
            result.push_back(id);
        if (bg)
            gdk_rgba_free(bg);
    }
    return result;
}

class ShellTest : public testing::Test {
protected:
    // The log is shared by the whole process, so it is emptied first; last_warning would otherwise
    // return a message from an earlier test.
    void SetUp() override { clear_log(); }
};

TEST_F(ShellTest, HomeButtonsShowTheirPage)
{
    // The edition is on because the System Check page is available only then, and the loop visits
    // it too.
    start_shell({.pmq = 1});
    for (const auto& info : tcc::page_table()) {
        // These two kinds start an outside tool instead of showing a page, so there is no notebook
        // page to compare.
        if (info.kind == tcc::PageKind::Network || info.kind == tcc::PageKind::Printer)
            continue;
        SCOPED_TRACE(std::string(info.home_button));
        // Each round starts from the home page, so the button has to switch both the outer
        // notebook and the panel page.
        show_mainpage();
        ASSERT_EQ(page_of("notebook1"), 0);
        EXPECT_EQ(title(), "Control Center");
        gtk_button_clicked(GTK_BUTTON(widget(std::string(info.home_button).c_str())));
        iterate();
        EXPECT_EQ(page_of("notebook1"), 1);
        EXPECT_EQ(page_of("notebook2"), int(info.page));
        EXPECT_EQ(title(), info.title);
        // Comparing the whole list also shows that the previous page lost its colour.
        EXPECT_EQ(blue_viewports(), std::vector<std::string>{std::string(info.viewport)});
    }
}

TEST_F(ShellTest, NavigationButtonsSwitchOnlyThePanelNotebook)
{
    start_shell({.pmq = 1});
    // Opens the panel view through a home button first. From then on the outer notebook must stay
    // at 1 while the navigation buttons change the inner one.
    gtk_button_clicked(GTK_BUTTON(widget("button1")));
    for (const auto& info : tcc::page_table()) {
        if (info.kind == tcc::PageKind::Network || info.kind == tcc::PageKind::Printer)
            continue;
        SCOPED_TRACE(std::string(info.nav_button));
        gtk_button_clicked(GTK_BUTTON(widget(std::string(info.nav_button).c_str())));
        iterate();
        EXPECT_EQ(page_of("notebook1"), 1);
        EXPECT_EQ(page_of("notebook2"), int(info.page));
        EXPECT_EQ(title(), info.title);
        EXPECT_EQ(blue_viewports(), std::vector<std::string>{std::string(info.viewport)});
    }
    gtk_button_clicked(GTK_BUTTON(widget("bt_startpage")));
    EXPECT_EQ(page_of("notebook1"), 0);
    EXPECT_EQ(title(), "Control Center");
}

TEST_F(ShellTest, EditionFlagDecidesSystemCheckEntries)
{
    start_shell({.pmq = 0});
    EXPECT_FALSE(gtk_widget_get_visible(widget("bt_system")));
    EXPECT_FALSE(gtk_widget_get_visible(widget("button14")));
    EXPECT_EQ(data_system.viewport, nullptr);
    // Without the edition, data_system has no viewport. Changing pages must still move the colour,
    // so after Time and then Sound only vp_sound is blue.
    gtk_button_clicked(GTK_BUTTON(widget("bt_time")));
    gtk_button_clicked(GTK_BUTTON(widget("bt_sound")));
    EXPECT_EQ(page_of("notebook2"), 8);
    EXPECT_EQ(blue_viewports(), std::vector<std::string>{"vp_sound"});

    start_shell({.pmq = 1});
    EXPECT_TRUE(gtk_widget_get_visible(widget("bt_system")));
    EXPECT_TRUE(gtk_widget_get_visible(widget("button14")));
    // The second start has to fill the pointer with the widget of the new window, since the old
    // window was destroyed.
    EXPECT_EQ(data_system.viewport, widget("vp_system"));
}

// The widgets belonging to protected pages. Home buttons count from one, so button1, button5 and
// button10 belong to pages 0, 4 and 9.
const char* const kProtected[] = {"button1", "vp_time", "time_date_layout", "button5",
                                  "button10", "vp_net", "layout28"};

void expect_protected_visible(bool visible)
{
    for (const char* id : kProtected)
        EXPECT_EQ(gtk_widget_get_visible(widget(id)), visible) << id;
}

TEST_F(ShellTest, SecurityModuleHidesProtectedPagesOnlyForNonRoot)
{
    start_shell({.tasec = nullptr});
    expect_protected_visible(true);
    // An ordinary user can check only the hidden case, and the skip then ends the test. What
    // follows needs both ids to be root.
    if (getuid() != 0 || geteuid() != 0) {
        start_shell({.tasec = "3"});
        expect_protected_visible(false);
        GTEST_SKIP() << "the root half needs a root test run";
    }
    // Function 3 is on, but both ids are root, so the pages stay visible. With "2" below, function
    // 3 is absent from the list.
    start_shell({.tasec = "1,3"});
    expect_protected_visible(true);
    start_shell({.tasec = "2"});
    expect_protected_visible(true);

    // The same process with a user's real id, then root again.
    ASSERT_EQ(setresuid(65534, 0, 0), 0);
    start_shell({.tasec = "3"});
    // Only the real id was changed; the effective and saved ids stayed 0, which is what allows the
    // return to root. It happens before the checks so that later tests run as root again. One
    // non-root id is enough to hide the pages.
    ASSERT_EQ(setresuid(0, 0, 0), 0);
    expect_protected_visible(false);
    // A later show-all keeps them hidden.
    gtk_widget_show_all(window);
    expect_protected_visible(false);
}

TEST_F(ShellTest, DisplayButtonsAreInertWhenTheDisplayPanelFailed)
{
    start_shell({.display_ok = 0});
    // button12 is the home button of page 11, the display page. With the panel failed, the click
    // must leave the home page showing.
    gtk_button_clicked(GTK_BUTTON(widget("button12")));
    EXPECT_EQ(page_of("notebook1"), 0);
    // Opens page 2 so that the navigation button is tried from inside the panel view; page and
    // title must both stay as they are.
    gtk_button_clicked(GTK_BUTTON(widget("button3")));
    gtk_button_clicked(GTK_BUTTON(widget("bt_display")));
    EXPECT_EQ(page_of("notebook2"), 2);
    EXPECT_EQ(title(), "Personalization");

    start_shell({.display_ok = 1});
    gtk_button_clicked(GTK_BUTTON(widget("button12")));
    EXPECT_EQ(page_of("notebook2"), 11);
    EXPECT_EQ(title(), "MonitorMainpage");
}

TEST_F(ShellTest, PrinterEntryIsNeverVisible)
{
    for (int pmq : {0, 1}) {
        start_shell({.pmq = pmq});
        EXPECT_FALSE(gtk_widget_get_visible(widget("vp_printer")));
        EXPECT_FALSE(gtk_widget_get_visible(widget("bt_printer")));
        // The home button stays visible although its viewport and navigation button are hidden,
        // because it starts the outside printer tool.
        EXPECT_TRUE(gtk_widget_get_visible(widget("button8")));
    }
}

TEST_F(ShellTest, ButtonsHaveTooltipsAndImages)
{
    start_shell({.pmq = 1});
    for (const auto& info : tcc::page_table()) {
        GtkWidget* home = widget(std::string(info.home_button).c_str());
        g_autofree char* tip = gtk_widget_get_tooltip_text(home);
        EXPECT_EQ(std::string(tip ? tip : ""), info.tooltip);
        GtkWidget* image = gtk_button_get_image(GTK_BUTTON(home));
        ASSERT_TRUE(GTK_IS_IMAGE(image));
        EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(image)), GTK_IMAGE_PIXBUF)
            << "icon " << info.icon << " did not load";
    }
}

// The pictures compiled into the program are the installed PNGs, pixel for
// pixel, and the buttons show them; they stand in only for the very file
// they were made from (another picture under the name, a missing file or an
// unknown name have none: the file itself is then loaded).
TEST_F(ShellTest, HomeButtonsShowTheInstalledPicturesPixels)
{
    start_shell({.pmq = 1});
    EXPECT_EQ(gtk_widget_get_parent(widget("home_box")), widget("home_viewport"));
    auto pixels = [](GdkPixbuf* p) {
        std::string rows;
        int stride = gdk_pixbuf_get_rowstride(p), row = gdk_pixbuf_get_width(p) * 4;
        for (int y = 0; y < gdk_pixbuf_get_height(p); y++)
            rows.append(reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(p)) + y * stride, row);
        return rows;
    };
    for (const auto& info : tcc::page_table()) {
        std::string icon(info.icon);
        g_autofree char* path = g_strdup_printf("%s/%s.png", ICONSDIR, icon.c_str());
        g_autoptr(GError) error = nullptr;
        g_autoptr(GdkPixbuf) file = gdk_pixbuf_new_from_file(path, &error);
        ASSERT_NE(file, nullptr) << error->message;
        ASSERT_TRUE(gdk_pixbuf_get_has_alpha(file)) << icon;
        GtkWidget* home = widget(std::string(info.home_button).c_str());
        GdkPixbuf* shown = gtk_image_get_pixbuf(GTK_IMAGE(gtk_button_get_image(GTK_BUTTON(home))));
        ASSERT_NE(shown, nullptr) << icon;
        EXPECT_EQ(gdk_pixbuf_get_width(shown), gdk_pixbuf_get_width(file)) << icon;
        EXPECT_EQ(gdk_pixbuf_get_height(shown), gdk_pixbuf_get_height(file)) << icon;
        EXPECT_TRUE(pixels(shown) == pixels(file)) << "pixels of " << icon << " differ";
        g_autoptr(GdkPixbuf) compiled = tcc::home_icon(icon.c_str(), path);
        EXPECT_NE(compiled, nullptr) << icon;
    }
    std::string first(tcc::page_table()[0].icon), second(tcc::page_table()[1].icon);
    g_autofree char* other = g_strdup_printf("%s/%s.png", ICONSDIR, second.c_str());
    EXPECT_EQ(tcc::home_icon(first.c_str(), other), nullptr);
    EXPECT_EQ(tcc::home_icon(first.c_str(), "/nonexistent/picture.png"), nullptr);
    EXPECT_EQ(tcc::home_icon("no-such-picture", other), nullptr);
}

// Outside tools start without a shell; the log tells the real outcome.
TEST_F(ShellTest, OutsideToolsReportTheirStart)
{
    start_shell({});
    g_autofree char* dir = g_dir_make_tmp("tcc-tools-XXXXXX", nullptr);
    g_autofree char* marker = g_build_filename(dir, "started", nullptr);
    g_autofree char* tool = g_build_filename(dir, "nm-connection-editor", nullptr);
    // The fake tool leaves a marker file, which proves that it really ran and not merely that the
    // start was reported as successful.
    g_autofree char* script = g_strdup_printf("#!/bin/sh\ntouch '%s'\n", marker);
    ASSERT_TRUE(g_file_set_contents(tool, script, -1, nullptr));
    chmod(tool, 0755);
    // PATH is copied into a string because the pointer from g_getenv may become invalid once the
    // variable is set.
    std::string old_path = g_getenv("PATH");
    // The fake folder comes first so that it wins over a real tool of the same name; the old path
    // stays because the script needs touch.
    g_setenv("PATH", (std::string(dir) + ":" + old_path).c_str(), TRUE);

    gtk_button_clicked(GTK_BUTTON(widget("button5")));
    EXPECT_EQ(page_of("notebook1"), 0);
    // The tool runs as its own process, so the marker can appear some time after the click
    // returns.
    EXPECT_TRUE(wait_until([&] { return g_file_test(marker, G_FILE_TEST_EXISTS); }, 10,
                           "the tool's marker file"));
    EXPECT_EQ(last_warning(), "Successful\n");

    g_setenv("PATH", dir, TRUE);  // no system-config-printer here
    gtk_button_clicked(GTK_BUTTON(widget("button8")));
    // PATH is restored right after the click, and the warning is checked without waiting, so the
    // failed start must be logged before the button's handler returns.
    g_setenv("PATH", old_path.c_str(), TRUE);
    EXPECT_EQ(last_warning(), "Call program system-config-printer has occured error\n");
    EXPECT_EQ(page_of("notebook1"), 0);
}

TEST_F(ShellTest, RunCmdOutputTellsWhetherAnythingWasPrinted)
{
    char buffer[128];
    EXPECT_EQ(getRunCmdOutput("printf x", buffer, sizeof buffer), 1);
    // The result depends on output, not on success: "true" succeeds but prints nothing, so it
    // gives 0.
    EXPECT_EQ(getRunCmdOutput("true", buffer, sizeof buffer), 0);
    EXPECT_EQ(getRunCmdOutput("dpkg -l | grep no-such-package-tarvo | grep 'qeb'", buffer,
                              sizeof buffer), 0);
}

// The showGuide calls the guide service has seen, with their argument.
std::vector<std::string> guide_calls()
{
    // Joins method and arguments with spaces, so that a call can be compared as one text such as
    // "showGuide tarvo-control-center".
    std::vector<std::string> result;
    for (const MockCall& call : user_guide_mock().calls()) {
        std::string text = call.method;
        for (const std::string& arg : call.texts)
            text += " " + arg;
        result.push_back(text);
    }
    return result;
}

// Sends a key press through GTK's normal delivery, so it meets the window's handlers first and
// then the focused widget. The constant result carries no information.
int press_key(guint keyval)
{
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free releases the event's window, so the event needs a reference of its own.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.keyval = keyval;
    event->key.time = GDK_CURRENT_TIME;
    // GTK takes the device from the event when it looks for grabs, and a hand-made event has none
    // until it is set.
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(event);
    gdk_event_free(event);
    iterate();
    return 0;
}

gboolean count_key(GtkWidget*, GdkEventKey* event, gpointer data)
{
    static_cast<std::vector<guint>*>(data)->push_back(event->keyval);
    // FALSE lets the key travel on; this handler only records it.
    return FALSE;
}

TEST_F(ShellTest, F1AsksTheGuideOnceAndStillReachesTheFocusedWidget)
{
    start_shell({});
    // Handlers connected to the window run before its default handler, which passes keys to the
    // focused widget. The button therefore sees F1 only if dealKeyPress returns FALSE.
    g_signal_connect(window, "key_press_event", G_CALLBACK(dealKeyPress), nullptr);
    GtkWidget* focused = widget("button3");
    gtk_widget_grab_focus(focused);
    std::vector<guint> seen;
    g_signal_connect(focused, "key-press-event", G_CALLBACK(count_key), &seen);
    user_guide_mock().clear_calls();

    press_key(GDK_KEY_F2);
    press_key(GDK_KEY_a);
    // Neither F2 nor a letter may call the guide.
    EXPECT_EQ(guide_calls(), std::vector<std::string>{});
    press_key(GDK_KEY_F1);
    user_guide_mock().wait_for_calls("showGuide");
    EXPECT_EQ(guide_calls(), std::vector<std::string>{"showGuide tarvo-control-center"});
    // Each key must arrive exactly once and in the order pressed, F1 included.
    EXPECT_EQ(seen, (std::vector<guint>{GDK_KEY_F2, GDK_KEY_a, GDK_KEY_F1}));
}

// The guide service's process, stopped or ended by the tests below.
pid_t guide_pid()
{
    g_autofree char* name = g_strdup_printf("com.tarvoUserGuide.hotel_%d", int(getuid()));
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // The bus daemon answers this, not the guide service, so it works even while the service is
    // stopped. When nobody owns the name the call fails, reply is null, and the result is 0.
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    guint32 pid = 0;
    if (reply)
        g_variant_get(reply, "(u)", &pid);
    return pid_t(pid);
}

// Watches the session bus for calls to the guide service and notes whether
// the F1 handler was still running when the first one went out.
struct GuideCallWatch {
    GDBusConnection* connection = nullptr;
    // These are atomic because GDBus runs filters on its own worker thread while the test reads
    // and writes them on the main one.
    std::atomic<bool> in_handler{false};
    std::atomic<int> calls{0};
    std::atomic<bool> sent_from_handler{false};

    GuideCallWatch()
    {
        // BecomeMonitor turns a connection into one that only listens, so a private connection is
        // opened. Doing this to the shared session connection would stop the shell's own calls.
        connection = g_dbus_connection_new_for_address_sync(
            g_getenv("DBUS_SESSION_BUS_ADDRESS"),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!connection)
            return;
        // The filter goes in before monitoring starts, so the first message seen is not lost.
        g_dbus_connection_add_filter(connection, filter, this, nullptr);
        const char* rules[] = {"type='method_call'", nullptr};
        g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
            g_variant_new("(^asu)", rules, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr);
    }
    ~GuideCallWatch()
    {
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
    }
    static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                gpointer self)
    {
        auto* watch = static_cast<GuideCallWatch*>(self);
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
            g_str_has_prefix(g_dbus_message_get_destination(message) ?: "",
                             "com.tarvoUserGuide.hotel_")) {
            // The increment returns the old value, so only the first call records whether the
            // handler was still running.
            if (watch->calls++ == 0)
                watch->sent_from_handler = watch->in_handler.load();
        }
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            // A monitor receives calls meant for others. Dropping them here keeps GDBus from
            // replying with an error, which a monitor must not send. The filter owns the message,
            // so it has to release it before returning null.
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }
};

// Calls the handler directly, so that the flag covers exactly the time spent inside it. A null
// watch skips the flag.
gboolean press_f1(GuideCallWatch* watch)
{
    GdkEventKey key = {};
    key.type = GDK_KEY_PRESS;
    key.keyval = GDK_KEY_F1;
    if (watch)
        watch->in_handler = true;
    gboolean handled = dealKeyPress(window, &key);
    if (watch)
        watch->in_handler = false;
    return handled;
}

bool warned(const std::string& start)
{
    return logged(start, Match::Prefix);
}

// A guide service that hangs (stopped here): F1 asks it without waiting, so
// the call goes out from the main loop after the handler has returned.
TEST_F(ShellTest, F1WithAHungGuideServiceDoesNotFreezeTheWindow)
{
    start_shell({});
    GuideCallWatch watch;
    ASSERT_NE(watch.connection, nullptr);
    pid_t pid = guide_pid();
    ASSERT_GT(pid, 0);
    // A stopped process keeps its bus name but answers nothing, which is how a hung service looks
    // to the shell.
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    clear_log();
    EXPECT_FALSE(press_f1(&watch));
    bool sent = wait_until([&] { return watch.calls > 0; });
    // The service is resumed before the checks, so a failed one does not leave it stopped for the
    // tests that follow.
    kill(pid, SIGCONT);
    EXPECT_TRUE(sent);
    // The call must leave after the handler returned; sending it from inside would mean that F1
    // does bus work before giving control back.
    EXPECT_FALSE(watch.sent_from_handler);
    // The call waited in the stopped service's queue and is handled once it resumes.
    EXPECT_TRUE(wait_until([] { return !guide_calls().empty(); }));
    EXPECT_FALSE(warned("Could not connect to com.tarvoUserGuide.hotel:"));
}

// Last of all: the guide service is ended for good.
TEST_F(ShellTest, ZZF1WithoutTheGuideServiceLogsTheFailedCall)
{
    start_shell({});
    pid_t pid = guide_pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // The name is released only when the process has really gone. Pressing F1 earlier could still
    // reach the service.
    ASSERT_TRUE(wait_until([] { return guide_pid() == 0; }));
    clear_log();
    EXPECT_FALSE(press_f1(nullptr));
    EXPECT_TRUE(wait_until([] { return warned("Could not connect to com.tarvoUserGuide.hotel:"); }));
    bool names_the_error = false;
    // Either the D-Bus error name or the bus daemon's wording is accepted, in any logged message,
    // since the text depends on how the error is reported.
    for (const auto& w : log_messages())
        names_the_error |= w.find("ServiceUnknown") != std::string::npos ||
                           w.find("was not provided") != std::string::npos;
    EXPECT_TRUE(names_the_error);
}

}  // namespace

int main(int argc, char** argv)
{
    // GoogleTest takes its own flags out of argv first, so GTK does not see them. The log capture
    // must be in place before the tests run, because each one begins by clearing it.
    testing::InitGoogleTest(&argc, argv);
    gtk_init(&argc, &argv);
    install_log_capture();
    return RUN_ALL_TESTS();
}
