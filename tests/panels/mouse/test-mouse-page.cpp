// The mouse and touchpad page with the installed shell.ui, in the headless
// session: real dconf, the real X server's pointer and input devices, and
// (where the session has it) the real mate-settings-daemon.
//
// Suites, chosen per session by --gtest_filter in meson.build:
//   MousePage, Touchpad, Daemon   with the settings daemon and fixture schemas
//   Accel, PointerControl,        without the daemon, which would write the
//   SynapticsProperties           same X state at the same time
//   Degraded                      without the daemon and the fixture schemas
//   NoSchemas                     run with --without-desktop-schemas
//   MiddleButton                  run by with-stand-ins
//   Locks                         with an administrator's database (admin-db)
#include <gtest/gtest.h>

#include <csignal>
#include <gtk/gtk.h>

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "panels/mouse/mouse-logic.h"
#include "panels/mouse/mouse-page.h"
#include "panels/mouse/mouse-private.h"
#include "mouse-test-devices.h"
#include "shell/settings-lock.h"
#include "shell/shell-window.h"
#include "shell/value-text.h"
#include "shell/ui-util.h"
#include "support/dconf-db.h"
#include "support/log-capture.h"
#include "support/shell-fixture.h"
#include "support/wait.h"

// After gtest: Xlib's macros (None, Bool, ...) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

namespace {

using namespace tcc::mouse;

// Runs the mouse and touchpad page inside a live shell and checks each setting from both ends: a
// widget is moved and the result read back from dconf or the X server, or the outside value is
// changed and the widget polled until it follows. The fixtures put settings, device lists and X
// properties in place before the test body calls start_page(), because the page reads them while
// it is set up. dconf, properties on the virtual mouse, the device list override and the captured
// log outlive a test, so the fixtures reset what their tests depend on. Settings written in this
// process are synced before a child process reads them.
constexpr const char* kMouse = "org.mate.peripherals-mouse";
constexpr const char* kTouchpad = "org.mate.peripherals-touchpad";
constexpr const char* kMouseDir = "/org/mate/desktop/peripherals/mouse/";
constexpr const char* kTouchpadDir = "/org/mate/desktop/peripherals/touchpad/";

using namespace tcc::test;

// Returns the child's standard output without trailing newlines. A child that cannot start, or
// that exits with an error, is a non-fatal failure, so the caller goes on with whatever text came
// back. The argument vector needs at least two entries, since the failure message names the first
// two.
std::string run(std::vector<std::string> args)
{
    // The pointers go into the strings of args, which is taken by value and must not change until
    // the spawn returns.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // g_spawn_sync finds the end of the argument list by this null entry.
    argv.push_back(nullptr);
    g_autofree char* out = nullptr;
    g_autoptr(GError) error = nullptr;
    int status = 0;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                      nullptr, &status, &error)) {
        ADD_FAILURE() << args[0] << ": " << error->message;
        return {};
    }
    // g_spawn_sync returning true only says that the child ran; its exit status has to be checked
    // apart.
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << args[0] << " " << args[1];
    std::string text = out ? out : "";
    // Both tools end their output with a newline; without the trim a comparison with a plain "7"
    // would fail.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// What the real dconf holds, as `dconf read` prints it.
std::string dconf_read(const std::string& path)
{
    return run({"dconf", "read", path});
}

// A change made by another process.
void gsettings_set(const char* schema, const char* key, const std::string& value)
{
    // The value is GVariant text, so a double needs its decimal point and a boolean is the word
    // true or false.
    run({"gsettings", "set", schema, key, value});
}

bool active(const char* id)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(id)));
}

// This is the widget's own flag. A widget inside an insensitive container still counts as
// sensitive here.
bool sensitive(const char* id)
{
    return gtk_widget_get_sensitive(widget(id));
}

double scale_value(const char* id)
{
    return gtk_range_get_value(GTK_RANGE(widget(id)));
}

// Needs an initialised GTK on the X11 backend; the macro does not work on another kind of display.
Display* xdisplay()
{
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// The XInput 2 id of Xvfb's virtual mouse.
int xvfb_mouse()
{
    int n = 0, id = -1;
    XIDeviceInfo* infos = XIQueryDevice(xdisplay(), XIAllDevices, &n);
    // The id stays -1 when no device has the name, which the fixtures assert against before they
    // use it.
    for (int i = 0; i < n; i++)
        if (g_strcmp0(infos[i].name, "Xvfb mouse") == 0)
            id = infos[i].deviceid;
    XIFreeDeviceInfo(infos);
    return id;
}

// ---- the page --------------------------------------------------------------

class PageTest : public ShellFixture {
protected:
    // The log is emptied first, so logged() finds only messages of this test. With no override
    // set, the page goes by the X server's own device list.
    void SetUp() override
    {
        clear_log();
        set_input_devices_for_tests(std::nullopt);
    }

    // GoogleTest calls this even when SetUp skipped the test, so stop_shell() also runs when no
    // shell was started.
    void TearDown() override
    {
        stop_shell();
        set_input_devices_for_tests(std::nullopt);
    }

    // Settings of a schema the session has (nullptr otherwise).
    static GSettings* settings(const char* schema)
    {
        // g_settings_new aborts the program when the schema is not installed, so the schema is
        // looked up first. The caller owns the returned object.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        g_autoptr(GSettingsSchema) found =
            source ? g_settings_schema_source_lookup(source, schema, TRUE) : nullptr;
        return found ? g_settings_new(schema) : nullptr;
    }

    // Puts each key of the schema back to its default, and does nothing when the schema is not
    // installed. The sync makes the resets reach dconf before the page or a child process reads
    // the keys.
    static void reset(const char* schema)
    {
        g_autoptr(GSettings) s = settings(schema);
        if (!s)
            return;
        g_autoptr(GSettingsSchema) sc = nullptr;
        // g_object_get hands out a new reference, which the autoptr gives back.
        g_object_get(s, "settings-schema", &sc, nullptr);
        g_auto(GStrv) keys = g_settings_schema_list_keys(sc);
        for (char** k = keys; *k; k++)
            g_settings_reset(s, *k);
        g_settings_sync();
    }

    void start_page()
    {
        start_shell({.set_up = add_mouse_app, .tear_down = destory_mouse_app,
                     .page = "data_mouse"});
    }

    // Lets a test go through set-up several times in one body, for example with another device
    // list each time.
    void stop_page() { stop_shell(); }

    // One page means the mouse page alone; two means that the touchpad page was kept beside it.
    static int notebook_pages()
    {
        return gtk_notebook_get_n_pages(GTK_NOTEBOOK(widget("prefs_widget")));
    }
};

class MousePage : public PageTest {
protected:
    // The reset follows the base set-up and comes before any page exists, so each test starts from
    // the schema's defaults.
    void SetUp() override
    {
        PageTest::SetUp();
        reset(kMouse);
    }
};

TEST_F(MousePage, IsPageSixWithItsWidgetsAndNoTouchpadPageOnThisMachine)
{
    start_page();
    GtkWidget* notebook2 = widget("notebook2");
    ASSERT_NE(notebook2, nullptr);
    // The notebook counts its pages from 0.
    GtkWidget* page6 = gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook2), 6);
    ASSERT_NE(page6, nullptr);
    EXPECT_TRUE(gtk_widget_is_ancestor(widget("prefs_widget"), page6));
    // Like sensitivity, this is each widget's own flag and says nothing about its parents.
    for (const char* id : {"right_hand", "left_hand", "movtion_speed", "senstive_speed",
                           "double_click_speed", "test_image", "double_click_eventbox"})
        EXPECT_TRUE(gtk_widget_get_visible(widget(id))) << id;
    // The X server's own list: Xvfb has no touchpad.
    EXPECT_EQ(notebook_pages(), 1);
    EXPECT_TRUE(logged("add_mouse_app"));
    EXPECT_FALSE(logged("Could not find widget"));
}

TEST_F(MousePage, ScalesTakeTheirRangesFromTheInterfaceFile)
{
    start_page();
    auto range = [](const char* id) {
        GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(widget(id)));
        return std::pair{gtk_adjustment_get_lower(a), gtk_adjustment_get_upper(a)};
    };
    // The range the settings daemon maps onto libinput's -1 … 1.
    EXPECT_EQ(range("movtion_speed"), (std::pair{1.0, 10.0}));
    EXPECT_EQ(range("senstive_speed"), (std::pair{1.0, 10.0}));
    // The schema's default double-click time lies inside.
    EXPECT_EQ(range("double_click_speed"), (std::pair{100.0, 1000.0}));
    // The page must hold the scale's own adjustment and not a copy, or moves of the scale would
    // pass it by.
    EXPECT_EQ(mousedata.mouse_mid_adjustment,
              gtk_range_get_adjustment(GTK_RANGE(widget("mouse_mid_speed"))));
}

TEST_F(MousePage, KeepsTheLocateAndMiddleButtonSectionsHidden)
{
    start_page();
    for (const char* id : {"locate_pointer_position", "hbox42", "viewport45"})
        EXPECT_FALSE(gtk_widget_get_visible(widget(id))) << id;
    // No middle-button speed tools on these machines.
    ASSERT_FALSE(g_file_test("/usr/bin/mouse-midbtn-speed-get", G_FILE_TEST_EXISTS));
    for (const char* id : {"hbox37", "viewport50"})
        EXPECT_FALSE(gtk_widget_get_visible(widget(id))) << id;
}

TEST_F(MousePage, LoadsTheInstalledPicturesOnce)
{
    start_page();
    for (const char* name : {kPictureOff, kPictureMaybe, kPictureOn}) {
        GdkPixbuf* pixbuf = registered_picture(name);
        ASSERT_NE(pixbuf, nullptr) << name;
        EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), kPictureSize);
        EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), kPictureSize);
    }
    EXPECT_NE(registered_picture(kPictureOff), registered_picture(kPictureOn));
    EXPECT_FALSE(logged("Unable to build filename"));
    // Pictures are compared by address and not by pixels: a restart has to hand out the same
    // registered object again.
    GdkPixbuf* first = registered_picture(kPictureOn);
    stop_page();
    start_page();
    EXPECT_EQ(registered_picture(kPictureOn), first);
    EXPECT_EQ(gtk_image_get_pixbuf(GTK_IMAGE(widget("test_image"))),
              registered_picture(kPictureOff));
}

// Handedness, speed, threshold and double-click time: the page writes the
// real dconf, and a change made by another process shows in the page.
struct BoundCase {
    // Also the last part of the key's dconf path.
    const char* key;
    const char* widget;
    double page_value, outside_value;  // booleans as 0/1
};

// Runs the same two-way check on each bound key. The helpers hide whether the key is shown by a
// scale or by the pair of radio buttons.
class BoundKeys : public MousePage, public testing::WithParamInterface<BoundCase> {
protected:
    static bool is_radio(const BoundCase& c) { return std::string(c.key) == "left-handed"; }

    // Acts on the widget as a user would: the click or the new range value emits the signal that
    // the page's handlers listen to.
    static void set_in_page(const BoundCase& c, double v)
    {
        if (is_radio(c))
            gtk_button_clicked(GTK_BUTTON(widget(v ? "left_hand" : "right_hand")));
        else
            gtk_range_set_value(GTK_RANGE(widget(c.widget)), v);
    }

    // Gives both kinds of widget as a double. The case values, such as 7.5 and 250, are exact in
    // binary, so the test may compare them with ==.
    static double shown(const BoundCase& c)
    {
        return is_radio(c) ? double(active("left_hand")) : scale_value(c.widget);
    }

    // The same text is passed to gsettings and expected from dconf, so it has to match GVariant's
    // printing: 3 becomes "3.0" for the double key but 2 stays "2" for an integer key.
    static std::string text(const BoundCase& c, double v)
    {
        if (is_radio(c))
            return v ? "true" : "false";
        if (std::string(c.key) == "motion-acceleration") {
            // g_ascii_formatd writes a point in any locale. It returns the buffer, which is copied
            // into the string before the buffer goes out of scope.
            char buf[G_ASCII_DTOSTR_BUF_SIZE];
            return g_ascii_formatd(buf, sizeof buf, "%.1f", v);
        }
        return std::to_string(int(v));
    }
};

TEST_P(BoundKeys, FollowBothWays)
{
    const BoundCase& c = GetParam();
    start_page();
    set_in_page(c, c.page_value);
    // GSettings writes to dconf asynchronously; without the sync the child process could still
    // read the old value.
    g_settings_sync();
    EXPECT_EQ(dconf_read(std::string(kMouseDir) + c.key), text(c, c.page_value));

    gsettings_set(kMouse, c.key, text(c, c.outside_value));
    EXPECT_TRUE(wait_until([&] { return shown(c) == c.outside_value; }))
        << c.key << " shows " << shown(c);
    // The two radio buttons must stay opposite, so the right-hand one is checked as well.
    if (is_radio(c)) {
        EXPECT_EQ(active("right_hand"), !c.outside_value);
    }
    // Following the change did not write anything back.
    iterate();
    EXPECT_EQ(dconf_read(std::string(kMouseDir) + c.key), text(c, c.outside_value));
}

// Page and outside values differ in each case, so neither step can pass by finding its value
// already there. For motion-acceleration the page writes "7.5", then the other process sets "3.0"
// and the scale has to show 3.
INSTANTIATE_TEST_SUITE_P(
    Keys, BoundKeys,
    testing::Values(BoundCase{"left-handed", "left_hand", 1, 0},
                    BoundCase{"motion-acceleration", "movtion_speed", 7.5, 3},
                    BoundCase{"motion-threshold", "senstive_speed", 6, 2},
                    BoundCase{"double-click", "double_click_speed", 700, 250}),
    [](const auto& info) {
        // GoogleTest allows no hyphen in a test name, so "left-handed" becomes "lefthanded".
        std::string name = info.param.key;
        std::erase(name, '-');
        return name;
    });

TEST_F(MousePage, ShowsTheStoredValuesAtSetUp)
{
    {
        // This object lives only in the inner block, so the values must come back from storage
        // when the page is set up.
        g_autoptr(GSettings) s = settings(kMouse);
        g_settings_set_boolean(s, "left-handed", TRUE);
        g_settings_set_double(s, "motion-acceleration", 4.5);
        g_settings_set_int(s, "motion-threshold", 3);
        g_settings_set_int(s, "double-click", 550);
        g_settings_sync();
    }
    start_page();
    EXPECT_TRUE(active("left_hand"));
    EXPECT_FALSE(active("right_hand"));
    EXPECT_DOUBLE_EQ(scale_value("movtion_speed"), 4.5);
    EXPECT_DOUBLE_EQ(scale_value("senstive_speed"), 3);
    EXPECT_DOUBLE_EQ(scale_value("double_click_speed"), 550);
}

// ---- double-click test ---------------------------------------------------

// A press of the first button on the test picture at an X server time.
bool press(guint32 time, GdkEventType type = GDK_BUTTON_PRESS)
{
    GtkWidget* box = widget("double_click_eventbox");
    GdkEvent* event = gdk_event_new(type);
    // gdk_event_free releases the window of the event, so the event needs a reference of its own.
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(box)));
    // The gap between two presses comes from these times and not from the clock, so a test can
    // send presses 600 ms apart without waiting.
    event->button.time = time;
    event->button.button = 1;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(
                                    gdk_display_get_default())));
    gboolean handled = FALSE;
    // Emitting the signal on the box calls the page's handler directly; the real pointer does not
    // move. The handler's return value comes back in handled.
    g_signal_emit_by_name(box, "button-press-event", event, &handled);
    gdk_event_free(event);
    return handled;
}

// Returns the image's own pixbuf without a new reference, to be compared by address with the
// registered pictures.
GdkPixbuf* shown_picture()
{
    return gtk_image_get_pixbuf(GTK_IMAGE(widget("test_image")));
}

struct ClickCase {
    const char* name;
    // The value of the double-click key in milliseconds, set before the page starts.
    int double_click;
    // Event times in milliseconds; only the gaps between them count.
    std::vector<guint32> times;
    // Must be as long as times, since both are read with the same index.
    std::vector<const char*> pictures;  // after each press
    bool timer_left;                    // a timer pending after the last press
};

class DoubleClick : public MousePage, public testing::WithParamInterface<ClickCase> {};

// Sends the presses one after the other and checks the picture after each, with no main-loop turn
// between them, so no timer can fire in the middle of a case.
TEST_P(DoubleClick, ShowsEachStateAsThePicture)
{
    const ClickCase& c = GetParam();
    gsettings_set(kMouse, "double-click", std::to_string(c.double_click));
    start_page();
    ASSERT_EQ(shown_picture(), registered_picture(kPictureOff));
    for (size_t i = 0; i < c.times.size(); i++) {
        EXPECT_TRUE(press(c.times[i]));
        EXPECT_EQ(shown_picture(), registered_picture(c.pictures[i]))
            << "after press " << i << " expected " << c.pictures[i];
    }
    EXPECT_EQ(click_timer_pending(), c.timer_left);
}

// With a time of 400, a gap of 10200 - 10000 = 200 is a double click and leaves the "on" timer
// running, while a gap of 600 stays at "maybe" with no timer. With 800 the same gap of 600 is a
// double click, which shows that the key decides. A third press ends the "on" state and its timer
// at once.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleClick,
    testing::Values(
        ClickCase{"TwoPresses200msApartAreADoubleClick", 400, {10000, 10200},
                  {kPictureMaybe, kPictureOn}, true},
        ClickCase{"TwoPresses600msApartStayMaybe", 400, {10000, 10600},
                  {kPictureMaybe, kPictureMaybe}, false},
        ClickCase{"AThirdPressTurnsItOffAtOnce", 400, {10000, 10200, 10300},
                  {kPictureMaybe, kPictureOn, kPictureOff}, false},
        ClickCase{"ALongerDoubleClickTimeTakes600ms", 800, {10000, 10600},
                  {kPictureMaybe, kPictureOn}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MousePage, DoubleClickPicturesGoBackToOffWithTheirTimers)
{
    // A short time keeps the wait for the "maybe" timer short.
    gsettings_set(kMouse, "double-click", "300");
    start_page();
    // The "maybe" timer runs for the double-click time.
    press(5000);
    EXPECT_EQ(shown_picture(), registered_picture(kPictureMaybe));
    EXPECT_TRUE(wait_until([] { return click_state() == kClickOff; }));
    EXPECT_EQ(shown_picture(), registered_picture(kPictureOff));
    EXPECT_FALSE(click_timer_pending());

    // The "on" timer: 2.5 s after the double click.
    press(9000);
    // The gap of 100 ms lies within the 300 ms set above, so this press is a double click.
    press(9100);
    EXPECT_EQ(shown_picture(), registered_picture(kPictureOn));
    gint64 on_since = g_get_monotonic_time();
    EXPECT_TRUE(wait_until([] { return click_state() == kClickOff; }));
    EXPECT_EQ(shown_picture(), registered_picture(kPictureOff));
    // The monotonic clock counts microseconds, hence the factor 1000. The start is noted after the
    // timer was set, so the measured time can come out slightly short; 50000 allows 50 ms for
    // that. With 2500 ms the limit is 2450000.
    EXPECT_GE(g_get_monotonic_time() - on_since, gint64(kOnTimerMs) * 1000 - 50000);
    EXPECT_FALSE(click_timer_pending());
}

// GTK sends its double and triple press events through the same signal, in addition to the plain
// presses. If the handler counted them too, one double click would move the state on too often.
TEST_F(MousePage, DoubleClickEventsOfOtherTypesAreNotHandled)
{
    start_page();
    EXPECT_FALSE(press(100, GDK_2BUTTON_PRESS));
    EXPECT_FALSE(press(100, GDK_3BUTTON_PRESS));
    EXPECT_EQ(click_state(), kClickOff);
    EXPECT_EQ(shown_picture(), registered_picture(kPictureOff));
}

// ---- the settings daemon -------------------------------------------------

// Counts the Awake calls on the session bus through a monitor connection.
class AwakeMonitor {
public:
    // The order matters: the owner of the daemon's name is asked for first, because a connection
    // that has become a monitor may send nothing more. Each failing step reports a test failure
    // and returns, which leaves the count at 0.
    AwakeMonitor()
    {
        g_autoptr(GError) error = nullptr;
        // A private connection is needed because becoming a monitor takes it out of normal use;
        // the shared session connection serves the rest of the program.
        connection_ = g_dbus_connection_new_for_address_sync(
            g_getenv("DBUS_SESSION_BUS_ADDRESS"),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!connection_) {
            ADD_FAILURE() << error->message;
            return;
        }
        // A caller may address the daemon by its unique name, so the filter needs to know that
        // name too.
        g_autoptr(GVariant) owner = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "GetNameOwner", g_variant_new("(s)", "org.mate.SettingsDaemon"), G_VARIANT_TYPE("(s)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (!owner) {
            ADD_FAILURE() << "the settings daemon is not on the bus: " << error->message;
            return;
        }
        const char* name = nullptr;
        g_variant_get(owner, "(&s)", &name);
        owner_ = name;
        // Added before BecomeMonitor, so that no call can arrive before the filter is there to
        // count it.
        g_dbus_connection_add_filter(connection_, filter, this, nullptr);
        // The rule limits the traffic to method calls on the daemon's interface; the filter then
        // checks member, path and destination.
        const char* rules[] = {"type='method_call',interface='org.mate.SettingsDaemon'", nullptr};
        g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
            g_variant_new("(^asu)", rules, 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            &error);
        if (!reply)
            ADD_FAILURE() << "BecomeMonitor: " << error->message;
    }
    // The connection is null when the constructor could not connect. Closing does not drop the
    // reference, so the unref is needed as well.
    ~AwakeMonitor()
    {
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }
    int awake() const { return awake_; }

private:
    // GDBus calls this on its worker thread. Replies and signals pass through unchanged, since the
    // connection itself needs the reply to BecomeMonitor.
    static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                                gpointer self)
    {
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL &&
            g_strcmp0(g_dbus_message_get_member(message), "Awake") == 0 &&
            g_strcmp0(g_dbus_message_get_path(message), "/org/mate/SettingsDaemon") == 0) {
            // Sent to the daemon's well-known name or to its unique name.
            auto* monitor = static_cast<AwakeMonitor*>(self);
            const char* to = g_dbus_message_get_destination(message);
            // A message may have no destination; the empty string avoids comparing a std::string
            // with a null pointer.
            if (g_strcmp0(to, "org.mate.SettingsDaemon") == 0 || monitor->owner_ == (to ? to : ""))
                monitor->awake_++;
        }
        // A monitor must not answer anything: drop the calls it sees.
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            // The filter owns the message, so dropping it means releasing it and returning null.
            // If it were passed on, GDBus would answer the unhandled call with an error.
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    GDBusConnection* connection_ = nullptr;
    std::string owner_;  // written before the filter runs
    // Written on GDBus's worker thread and read by the test's own thread.
    std::atomic<int> awake_{0};
};

class Daemon : public MousePage {};

TEST_F(Daemon, SetUpWakesTheSettingsDaemon)
{
    // Has to exist before the page starts, since the call is sent during set-up and a later
    // monitor would miss it.
    AwakeMonitor monitor;
    start_page();
    EXPECT_TRUE(wait_until([&] { return monitor.awake() >= 1; }));
    // The wait ends at the first call; this makes sure that set-up has not sent a second one.
    EXPECT_EQ(monitor.awake(), 1);
    EXPECT_FALSE(logged("SettingsDaemon awake error"));
    EXPECT_FALSE(logged("get proxy error"));
}

// A settings daemon that hangs (stopped here) does not hold up the set-up:
// the call is on its way and unanswered when the set-up has returned.
TEST_F(Daemon, AHungDaemonDoesNotHoldUpTheSetUp)
{
    AwakeMonitor monitor;
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", "org.mate.SettingsDaemon"),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    // Fatal on purpose: with the pid left at 0, kill() would stop the whole process group of the
    // test.
    ASSERT_NE(reply, nullptr);
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    ASSERT_EQ(kill(pid_t(pid), SIGSTOP), 0);
    start_page();
    // The result is only stored here. A fatal check between the two signals could leave the test
    // without waking the daemon again, and later tests would meet a stopped one.
    bool sent = wait_until([&] { return monitor.awake() >= 1; });
    // Read before SIGCONT, because the daemon can answer as soon as it runs again.
    bool answered_meanwhile = logged("SettingsDaemon awake error");
    kill(pid_t(pid), SIGCONT);
    EXPECT_TRUE(sent);
    EXPECT_FALSE(answered_meanwhile);
}

// Gives the logical number of each of the first three physical buttons: 1, 2, 3 for the right hand
// and 3, 2, 1 for the left. The list is empty when the device cannot be opened.
std::vector<int> xvfb_mouse_buttons()
{
    Display* dpy = xdisplay();
    XDevice* device = XOpenDevice(dpy, xvfb_mouse());
    if (!device)
        return {};
    unsigned char map[3] = {};
    int n = XGetDeviceButtonMapping(dpy, device, map, 3);
    XCloseDevice(dpy, device);
    // The call returns the device's full button count, which may be more than the three entries
    // that fit into the map.
    return std::vector<int>(map, map + std::min(n, 3));
}

TEST_F(Daemon, HandednessReachesTheMouseThroughTheDaemon)
{
    start_page();
    // Waits for the right-handed map first, so that the change to 3, 2, 1 is known to come from
    // the click.
    ASSERT_TRUE(wait_until([] { return xvfb_mouse_buttons() == std::vector<int>{1, 2, 3}; }));
    gtk_button_clicked(GTK_BUTTON(widget("left_hand")));
    EXPECT_TRUE(wait_until([] { return xvfb_mouse_buttons() == std::vector<int>{3, 2, 1}; }));
    gtk_button_clicked(GTK_BUTTON(widget("right_hand")));
    EXPECT_TRUE(wait_until([] { return xvfb_mouse_buttons() == std::vector<int>{1, 2, 3}; }));
}

// ---- touchpad ------------------------------------------------------------

InputDeviceList touchpad_list(std::vector<long> caps = {1, 0, 0, 1, 1, 1, 1})
{
    // The mouse has to stay first: a test takes element 0 as the list of a machine without a
    // touchpad.
    InputDevice mouse;
    mouse.id = 6;
    mouse.name = "Xvfb mouse";
    mouse.use = kExtensionPointer;
    InputDevice pad;
    pad.id = 12;
    pad.name = "SynPS/2 Synaptics TouchPad";
    pad.use = kExtensionPointer;
    // This value is what makes the device a touchpad. Capabilities alone do not, as a later test
    // shows.
    pad.synaptics_off = 0;
    // The limit tests turn on two of the entries: index 0 for the left button and index 3 for two
    // fingers. The default list has both, so it limits nothing.
    pad.capabilities = std::move(caps);
    return {mouse, pad};
}

class Touchpad : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        reset(kTouchpad);
    }
    // The list is put in place before the start, because the page decides during set-up whether to
    // keep its touchpad part.
    void start_with_touchpad(std::vector<long> caps = {1, 0, 0, 1, 1, 1, 1})
    {
        set_input_devices_for_tests(touchpad_list(std::move(caps)));
        start_page();
    }
};

TEST_F(Touchpad, PageStaysWithATouchpadAndGoesWithout)
{
    start_with_touchpad();
    EXPECT_EQ(notebook_pages(), 2);
    stop_page();

    InputDevice mouse = touchpad_list()[0];
    set_input_devices_for_tests(InputDeviceList{mouse});
    start_page();
    EXPECT_EQ(notebook_pages(), 1);
    stop_page();

    // An empty list means a machine without devices; std::nullopt would instead send the page back
    // to the X server's list.
    set_input_devices_for_tests(InputDeviceList{});
    start_page();
    EXPECT_EQ(notebook_pages(), 1);
}

struct SwitchCase {
    const char* key;
    const char* widget;
};

// Each case is an on/off key with its check button.
class TouchpadSwitches : public Touchpad, public testing::WithParamInterface<SwitchCase> {};

TEST_P(TouchpadSwitches, FollowBothWays)
{
    const SwitchCase& c = GetParam();
    g_autoptr(GSettings) s = settings(kTouchpad);
    // The test works from whatever default the schema has. If it is false, the click must store
    // "true" and the outside change must bring the button back to inactive.
    gboolean start = g_settings_get_boolean(s, c.key);
    start_with_touchpad();
    EXPECT_EQ(active(c.widget), bool(start));
    // For the horizontal scroll button this also needs a default scroll method other than 0, since
    // method 0 makes it insensitive.
    EXPECT_TRUE(sensitive(c.widget));

    gtk_button_clicked(GTK_BUTTON(widget(c.widget)));
    g_settings_sync();
    EXPECT_EQ(dconf_read(std::string(kTouchpadDir) + c.key), start ? "false" : "true");

    gsettings_set(kTouchpad, c.key, start ? "true" : "false");
    EXPECT_TRUE(wait_until([&] { return active(c.widget) == bool(start); }));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TouchpadSwitches,
    testing::Values(SwitchCase{"touchpad-enabled", "touchpad_enabled"},
                    SwitchCase{"disable-while-typing", "disable_typing_toggle"},
                    SwitchCase{"tap-to-click", "tap_to_click_toggle"},
                    SwitchCase{"horiz-scroll-enabled", "horiz_scroll_toggle"}),
    [](const auto& info) {
        std::string name = info.param.key;
        std::erase(name, '-');
        return name;
    });

// The index is the value of the scroll-method key, so the order must not change: 0 is disabled, 1
// is edge and 2 is two fingers.
const char* const kScrollRadios[] = {"scroll_disabled_radio", "scroll_edge_radio",
                                     "scroll_twofinger_radio"};

class ScrollMethods : public Touchpad, public testing::WithParamInterface<int> {
protected:
    // Returns -1 when no radio button is active, which matches no method and so fails the
    // comparison.
    static int active_method()
    {
        int found = -1;
        for (int m = 0; m < 3; m++)
            if (active(kScrollRadios[m]))
                found = m;
        return found;
    }
};

TEST_P(ScrollMethods, ShownFromTheKeyAtSetUpAndLive)
{
    int method = GetParam();
    // The next method, going round: 0 gives 1, 1 gives 2 and 2 gives 0. The live change therefore
    // always moves to another radio button.
    int other = (method + 1) % 3;
    gsettings_set(kTouchpad, "scroll-method", std::to_string(method));
    start_with_touchpad();
    EXPECT_EQ(active_method(), method);
    EXPECT_EQ(sensitive("horiz_scroll_toggle"), method != 0);

    gsettings_set(kTouchpad, "scroll-method", std::to_string(other));
    EXPECT_TRUE(wait_until([&] { return active_method() == other; }));
    EXPECT_EQ(sensitive("horiz_scroll_toggle"), other != 0);
    // Gives pending handlers a turn, so that a wrong write back to the key would show in the next
    // check.
    iterate();
    EXPECT_EQ(dconf_read(std::string(kTouchpadDir) + "scroll-method"), std::to_string(other));
}

TEST_P(ScrollMethods, ChosenByClickingItsRadio)
{
    int method = GetParam();
    // Clicking a radio button that is already active changes nothing, so the start must differ
    // from the method: 0 and 2 start from 1, and 1 starts from 2.
    int start = method == 1 ? 2 : 1;
    gsettings_set(kTouchpad, "scroll-method", std::to_string(start));
    start_with_touchpad();
    ASSERT_EQ(active_method(), start);

    gtk_button_clicked(GTK_BUTTON(widget(kScrollRadios[method])));
    // No wait is needed: the click runs its handlers before it returns.
    EXPECT_EQ(active_method(), method);
    EXPECT_EQ(sensitive("horiz_scroll_toggle"), method != 0);
    g_settings_sync();
    EXPECT_EQ(dconf_read(std::string(kTouchpadDir) + "scroll-method"), std::to_string(method));
}

INSTANTIATE_TEST_SUITE_P(Methods, ScrollMethods, testing::Values(0, 1, 2),
                         [](const auto& info) {
                             return std::string(kScrollRadios[info.param]);
                         });

struct LimitCase {
    const char* name;
    std::vector<long> capabilities;
    // With tap_forced the button has to be on and insensitive, and the key itself has to be stored
    // as true.
    bool tap_forced, two_finger_sensitive;
};

class TouchpadLimits : public Touchpad, public testing::WithParamInterface<LimitCase> {};

// Starts the page with the case's capabilities and checks the tapping button and the two-finger
// radio button. Edge scrolling must stay available in each case.
TEST_P(TouchpadLimits, FollowTheCapabilities)
{
    const LimitCase& c = GetParam();
    start_with_touchpad(c.capabilities);
    if (c.tap_forced) {
        EXPECT_TRUE(active("tap_to_click_toggle"));
        EXPECT_FALSE(sensitive("tap_to_click_toggle"));
        g_settings_sync();
        EXPECT_EQ(dconf_read(std::string(kTouchpadDir) + "tap-to-click"), "true");
    } else {
        // The key was reset before the start, so the button shows the schema's default here, which
        // is off.
        EXPECT_FALSE(active("tap_to_click_toggle"));
        EXPECT_TRUE(sensitive("tap_to_click_toggle"));
    }
    EXPECT_EQ(sensitive("scroll_twofinger_radio"), c.two_finger_sensitive);
    EXPECT_TRUE(sensitive("scroll_edge_radio"));
}

// The two limits are independent, so the cases cover all four combinations. {0, 0, 0, 1} has no
// left button but two fingers: tapping is forced and two-finger scrolling stays. The lists of four
// also show that the page copes with fewer than seven entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchpadLimits,
    testing::Values(LimitCase{"FullPad", {1, 1, 1, 1, 1, 1, 1}, false, true},
                    LimitCase{"NoLeftButton", {0, 0, 0, 1}, true, true},
                    LimitCase{"NoTwoFingers", {1, 0, 0, 0}, false, false},
                    LimitCase{"Neither", {0, 0, 0, 0}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The X server's own list: Xvfb's mouse given the synaptics driver's
// properties is what the page takes for a touchpad.
class SynapticsProperties : public Touchpad {
protected:
    // The base set-up leaves the device override empty, so the page will see the properties that
    // these tests put on the real device.
    void SetUp() override
    {
        Touchpad::SetUp();
        mouse_ = xvfb_mouse();
        ASSERT_GE(mouse_, 0);
        off_ = XInternAtom(xdisplay(), "Synaptics Off", False);
        caps_ = XInternAtom(xdisplay(), "Synaptics Capabilities", False);
    }
    // The properties belong to the server's device and would survive the test; a later page would
    // then still take the mouse for a touchpad.
    void TearDown() override
    {
        XIDeleteProperty(xdisplay(), mouse_, off_);
        XIDeleteProperty(xdisplay(), mouse_, caps_);
        XSync(xdisplay(), False);
        Touchpad::TearDown();
    }
    // Stores the values as 8-bit integers. The XSync returns only when the server has handled the
    // request, so the property is there when the page starts.
    void set(Atom property, std::vector<unsigned char> values)
    {
        XIChangeProperty(xdisplay(), mouse_, property, XA_INTEGER, 8, PropModeReplace,
                         values.data(), int(values.size()));
        XSync(xdisplay(), False);
    }
    int mouse_ = -1;
    Atom off_ = None, caps_ = None;
};

TEST_F(SynapticsProperties, MakeTheVirtualMouseATouchpad)
{
    set(off_, {0});
    set(caps_, {0, 0, 0, 0, 0, 1, 1});
    start_page();
    // The first entry is 0, so tapping is forced; the fourth is 0 as well, so two-finger scrolling
    // is off.
    EXPECT_EQ(notebook_pages(), 2);
    EXPECT_TRUE(active("tap_to_click_toggle"));
    EXPECT_FALSE(sensitive("tap_to_click_toggle"));
    EXPECT_FALSE(sensitive("scroll_twofinger_radio"));
}

TEST_F(SynapticsProperties, CapabilitiesAloneMakeNoTouchpad)
{
    set(caps_, {1, 0, 0, 1});
    start_page();
    EXPECT_EQ(notebook_pages(), 1);
}

// ---- pointer speed on the virtual mouse -----------------------------------

class Accel : public MousePage {
protected:
    // Deletes any speed property the device already has, so that a test which gives it none starts
    // with a mouse that lacks it.
    void SetUp() override
    {
        MousePage::SetUp();
        mouse_ = xvfb_mouse();
        ASSERT_GE(mouse_, 0) << "no Xvfb mouse";
        speed_ = XInternAtom(xdisplay(), "libinput Accel Speed", False);
        float_ = XInternAtom(xdisplay(), "FLOAT", False);
        XIDeleteProperty(xdisplay(), mouse_, speed_);
        XSync(xdisplay(), False);
    }
    void TearDown() override
    {
        XIDeleteProperty(xdisplay(), mouse_, speed_);
        XSync(xdisplay(), False);
        MousePage::TearDown();
    }

    // The property as a libinput driver would offer it.
    void give_mouse_the_property(float value)
    {
        // XInput 2 takes 32-bit items packed, unlike the core property calls, which take longs.
        // The float's bits are therefore copied into a 32-bit integer and not converted.
        uint32_t item;
        std::memcpy(&item, &value, sizeof item);
        XIChangeProperty(xdisplay(), mouse_, speed_, float_, 32, PropModeReplace,
                         reinterpret_cast<unsigned char*>(&item), 1);
        XSync(xdisplay(), False);
    }

    // The defaults describe a missing property. The value stays NaN unless the server returned a
    // 32-bit float, so any comparison with a number fails.
    struct Read {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        float value = NAN;
    };
    Read read_property()
    {
        Read r;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Reads one 32-bit unit from the start and accepts any type, so that a property of the
        // wrong type is still reported with its real type and format.
        XIGetProperty(xdisplay(), mouse_, speed_, 0, 1, False, AnyPropertyType, &r.type,
                      &r.format, &r.items, &after, &data);
        if (data && r.type == float_ && r.format == 32)
            std::memcpy(&r.value, data, sizeof r.value);
        if (data)
            XFree(data);
        return r;
    }

    int mouse_ = -1;
    Atom speed_ = None, float_ = None;
};

class AccelValues : public Accel, public testing::WithParamInterface<std::pair<double, double>> {};

// Checks the property directly after the scale moves, as a user dragging it would expect the
// pointer to follow.
TEST_P(AccelValues, MovingTheScaleSetsTheMouseAtOnce)
{
    auto [acceleration, speed] = GetParam();
    give_mouse_the_property(0.5f);
    // None of the cases uses 4.0, so each one is a real move; GTK emits no signal when a range is
    // set to the value it already has.
    gsettings_set(kMouse, "motion-acceleration", "4.0");
    start_page();
    gtk_range_set_value(GTK_RANGE(widget("movtion_speed")), acceleration);
    // Set synchronously by the scale's handler: no main-loop turn needed.
    Read r = read_property();
    EXPECT_EQ(r.type, float_);
    EXPECT_NEAR(r.value, speed, 1e-6);
    EXPECT_FALSE(logged("Could not"));
}

// The scale's 1 to 10 maps linearly onto -1 to 1, that is (value - 5.5) / 4.5. So 7 gives 1.5 /
// 4.5 = 1/3, both ends give -1 and 1, and the middle 5.5 gives 0.
INSTANTIATE_TEST_SUITE_P(Values, AccelValues,
                         testing::Values(std::pair{7.0, 1.0 / 3.0}, std::pair{1.0, -1.0},
                                         std::pair{10.0, 1.0}, std::pair{5.5, 0.0}));

TEST_F(Accel, AChangeFromElsewhereIsPushedToo)
{
    give_mouse_the_property(0.0f);
    start_page();
    gsettings_set(kMouse, "motion-acceleration", "3.0");
    // 3.0 maps to (3 - 5.5) / 4.5 = -5/9, so adding 5/9 must give nearly zero. A NaN from a failed
    // read compares false and the wait goes on.
    EXPECT_TRUE(wait_until([&] { return std::fabs(read_property().value + 5.0 / 9.0) < 1e-6; }));
}

TEST_F(Accel, AMouseWithoutThePropertyIsLeftAlone)
{
    start_page();
    gtk_range_set_value(GTK_RANGE(widget("movtion_speed")), 8.0);
    // Type None means that the property still does not exist: the page must not create it on a
    // device whose driver does not offer it.
    EXPECT_EQ(read_property().type, Atom(None));
    EXPECT_FALSE(logged("Could not"));
}

TEST_F(Accel, APropertyOfAnotherTypeIsReportedAndKept)
{
    // One 8-bit integer where the page expects a 32-bit float.
    unsigned char wrong = 3;
    XIChangeProperty(xdisplay(), mouse_, speed_, XA_INTEGER, 8, PropModeReplace, &wrong, 1);
    XSync(xdisplay(), False);
    start_page();
    gtk_range_set_value(GTK_RANGE(widget("movtion_speed")), 8.0);
    EXPECT_TRUE(logged("Could not set the pointer speed of Xvfb mouse"));
    Read r = read_property();
    // Type and format are as the test set them, so the page did not overwrite the property.
    EXPECT_EQ(r.type, Atom(XA_INTEGER));
    EXPECT_EQ(r.format, 8);
}

// A locale with a decimal comma, built into a private folder.
bool comma_locale(const std::string& dir)
{
    // The slash in the output path makes localedef write a folder there instead of adding to the
    // system's locale archive.
    std::string target = dir + "/de_DE.UTF-8";
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    int status = 0;
    // False also covers a machine without localedef or without the German locale source; the
    // caller then skips the test. The output is thrown away because such a failure is expected.
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                  G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, nullptr, &status, nullptr) ||
        !g_spawn_check_wait_status(status, nullptr))
        return false;
    // The C library looks for the locale in this folder, so the variable has to be set before
    // setlocale(). Only number formatting is switched.
    g_setenv("LOCPATH", dir.c_str(), TRUE);
    return setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST_F(Accel, TheSpeedIsTheSameInALocaleWithADecimalComma)
{
    g_autofree char* dir = g_dir_make_tmp("mouse-locale-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    if (!comma_locale(dir))
        GTEST_SKIP() << "localedef could not build de_DE.UTF-8";
    // Makes sure that the comma is really in force; otherwise the test would pass without testing
    // anything.
    ASSERT_STREQ(localeconv()->decimal_point, ",");
    give_mouse_the_property(0.0f);
    start_page();
    gtk_range_set_value(GTK_RANGE(widget("movtion_speed")), 7.0);
    Read r = read_property();
    // The locale belongs to the whole process, so it is put back before later tests format or
    // parse numbers.
    setlocale(LC_NUMERIC, "C");
    g_unsetenv("LOCPATH");
    g_autofree char* rm = g_strdup_printf("rm -rf '%s'", dir);
    EXPECT_EQ(system(rm), 0);
    EXPECT_NEAR(r.value, 1.0 / 3.0, 1e-6);
    EXPECT_TRUE(logged("Pointer speed of Xvfb mouse set to 0.333333", Match::Contains, kAllLevels));
}

// ---- the X server's pointer control ---------------------------------------

class PointerControl : public MousePage {
protected:
    // A value of -1 makes the server restore its default, here for both acceleration and
    // threshold. Without this, the threshold of 7 would reach the next test.
    void TearDown() override
    {
        XChangePointerControl(xdisplay(), True, True, -1, -1, -1);
        XSync(xdisplay(), False);
        MousePage::TearDown();
    }
};

TEST_F(PointerControl, AnUnsetThresholdTakesTheServers)
{
    // Only the threshold is changed: the first flag is False, so the server ignores the two
    // acceleration numbers.
    XChangePointerControl(xdisplay(), False, True, 0, 0, 7);
    XSync(xdisplay(), False);
    g_autoptr(GSettings) s = settings(kMouse);
    // -1 is the schema's default and stands for "not set". If it were anything else, the page
    // would have no reason to ask the server.
    ASSERT_EQ(g_settings_get_int(s, "motion-threshold"), -1);
    start_page();
    g_settings_sync();
    EXPECT_EQ(dconf_read(std::string(kMouseDir) + "motion-threshold"), "7");
    EXPECT_DOUBLE_EQ(scale_value("senstive_speed"), 7);
}

// The server has 7 and the key has 3. The stored value must win and must not be overwritten during
// set-up.
TEST_F(PointerControl, AThresholdThatIsSetStays)
{
    XChangePointerControl(xdisplay(), False, True, 0, 0, 7);
    XSync(xdisplay(), False);
    gsettings_set(kMouse, "motion-threshold", "3");
    start_page();
    g_settings_sync();
    EXPECT_EQ(dconf_read(std::string(kMouseDir) + "motion-threshold"), "3");
}

// ---- middle-button speed tools ---------------------------------------------

// Run by with-stand-ins, which lays stand-ins of the tools over
// /usr/bin; the set tool logs "SPEED WALL-CLOCK-MS" lines to $STAND_IN_LOG.
class MiddleButton : public MousePage {
protected:
    void SetUp() override
    {
        MousePage::SetUp();
        log_ = g_getenv("STAND_IN_LOG") ? g_getenv("STAND_IN_LOG") : "";
        if (log_.empty())
            GTEST_SKIP() << "needs with-stand-ins";
    }

    struct Run {
        int speed;
        gint64 ms;
    };
    std::vector<Run> runs() const
    {
        std::vector<Run> result;
        g_autofree char* text = nullptr;
        // No file yet only means that the set tool has not run, so the list is empty and the
        // caller keeps polling.
        if (!g_file_get_contents(log_.c_str(), &text, nullptr, nullptr))
            return result;
        g_auto(GStrv) lines = g_strsplit(text, "\n", -1);
        for (char** l = lines; *l; l++) {
            Run r{};
            // Lines without both numbers are passed over, such as the empty piece after the last
            // newline.
            if (sscanf(*l, "%d %" G_GINT64_FORMAT, &r.speed, &r.ms) == 2)
                result.push_back(r);
        }
        return result;
    }

    std::string log_;
};

TEST_F(MiddleButton, SectionShowsTheToolsSpeed)
{
    start_page();
    for (const char* id : {"hbox37", "viewport50", "mouse_mid_speed"})
        EXPECT_TRUE(gtk_widget_get_visible(widget(id))) << id;
    // The 6 comes from the get tool, which the page runs during set-up.
    EXPECT_DOUBLE_EQ(scale_value("mouse_mid_speed"), 6);
}

TEST_F(MiddleButton, EachMoveRunsTheSetToolHalfASecondLater)
{
    start_page();
    std::vector<gint64> moved;
    for (double speed : {3.0, 5.0, 8.0}) {
        gtk_range_set_value(GTK_RANGE(widget("mouse_mid_speed")), speed);
        // Wall-clock milliseconds, because the log is written by another process with the same
        // clock.
        moved.push_back(g_get_real_time() / 1000);
    }
    ASSERT_TRUE(wait_until([&] { return runs().size() >= 3; }));
    std::vector<Run> r = runs();
    // In order, and not the speed that set-up read from the get tool.
    ASSERT_EQ(r.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(r[i].speed, std::vector<int>({3, 5, 8})[i]);
        // Allows 50 ms less than the half second, since the move is noted after the page has
        // started its delay. Only the lower limit is checked, so a slow machine does not fail the
        // test.
        EXPECT_GE(r[i].ms - moved[i], 450) << "run " << i;
    }
}

// ---- without the settings daemon and the fixture schemas -------------------

class Degraded : public PageTest {};

TEST_F(Degraded, AMissingDaemonIsOnlyLogged)
{
    start_page();
    EXPECT_TRUE(logged("SettingsDaemon awake error\n"));
    // The page has to keep storing values even though nothing answered its call.
    gtk_range_set_value(GTK_RANGE(widget("double_click_speed")), 800);
    g_settings_sync();
    EXPECT_EQ(dconf_read(std::string(kMouseDir) + "double-click"), "800");
}

TEST_F(Degraded, TouchpadKeysDebianLacksLeaveTheirControlsInsensitive)
{
    // This suite derives from PageTest directly, so nothing has reset the touchpad keys yet.
    reset(kTouchpad);
    set_input_devices_for_tests(touchpad_list());
    start_page();
    EXPECT_EQ(notebook_pages(), 2);
    EXPECT_TRUE(logged("GSettings key horiz-scroll-enabled of org.mate.peripherals-touchpad is "
                       "not installed"));
    EXPECT_TRUE(logged("GSettings key scroll-method of org.mate.peripherals-touchpad is not "
                       "installed"));
    for (const char* id : {"horiz_scroll_toggle", "scroll_disabled_radio", "scroll_edge_radio",
                           "scroll_twofinger_radio"})
        EXPECT_FALSE(sensitive(id)) << id;
    // A missing key affects only its own controls; those whose keys are installed have to stay
    // usable.
    for (const char* id : {"touchpad_enabled", "disable_typing_toggle", "tap_to_click_toggle"})
        EXPECT_TRUE(sensitive(id)) << id;
    gtk_button_clicked(GTK_BUTTON(widget("disable_typing_toggle")));
    g_settings_sync();
    // The reset left the key at its default of false, so one click stores true.
    EXPECT_EQ(dconf_read(std::string(kTouchpadDir) + "disable-while-typing"), "true");
}

// ---- without any desktop schema --------------------------------------------

class NoSchemas : public PageTest {};

TEST_F(NoSchemas, PageComesUpInsensitiveAndTheTestStillWorks)
{
    start_page();
    EXPECT_TRUE(logged("GSettings schema org.mate.peripherals-mouse is not installed"));
    EXPECT_TRUE(logged("GSettings schema org.mate.peripherals-touchpad is not installed"));
    for (const char* id : {"right_hand", "left_hand", "movtion_speed", "senstive_speed",
                           "double_click_speed"})
        EXPECT_FALSE(sensitive(id)) << id;
    EXPECT_EQ(notebook_pages(), 1);
    // The test picture falls back on the default double-click time.
    press(1000);
    // The gap of 300 ms lies within the default double-click time, so the picture test has to
    // reach "on" without any settings.
    press(1300);
    EXPECT_EQ(click_state(), kClickOn);
    // The handlers run although there are no settings to write to; the test passes if both calls
    // return without a crash.
    gtk_button_clicked(GTK_BUTTON(widget("left_hand")));
    gtk_range_set_value(GTK_RANGE(widget("movtion_speed")), 3.0);
}

}  // namespace



// ---- for a screen reader, and on small screens ------------------------------

TEST_F(Touchpad, BothTabsFitTheSmallestScreen)
{
    start_with_touchpad();
    int width = 0;
    EXPECT_TRUE(fits_page_room(widget("mouse_page"), &width)) << width;
}

TEST_F(Touchpad, EveryControlIsNamedAndEverySliderSaysItsValueInItsUnit)
{
    start_with_touchpad();
    GtkWidget* notebook = widget("prefs_widget");
    for (int tab = 0; tab < gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook)); tab++) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), tab);
        iterate();
        EXPECT_EQ(unnamed_controls(widget("mouse_page")), std::vector<std::string>{}) << tab;
        EXPECT_EQ(controls_without_value_text(widget("mouse_page")), std::vector<std::string>{});
    }
    gtk_range_set_value(GTK_RANGE(widget("double_click_speed")), 400);
    gtk_range_set_value(GTK_RANGE(widget("senstive_speed")), 4);
    EXPECT_EQ(tcc::value_text(widget("double_click_speed")), "400 milliseconds");
    EXPECT_EQ(tcc::value_text(widget("senstive_speed")), "4 pixels");
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(widget("double_click_speed"))),
                 "Double-click time");
}

// ---- an administrator's locks (run with --dconf-db admin-db) ----------------

class Locks : public Touchpad {
protected:
    void SetUp() override
    {
        Touchpad::SetUp();
        reset(kMouse);
    }
    void TearDown() override
    {
        close_message_dialogs();
        Touchpad::TearDown();
        for (const char* key : {"motion-acceleration", "motion-threshold"})
            set_dconf_lock(std::string(kMouseDir) + key, false);
    }

    static bool locked_with_note(const char* id) { return tcc::test::locked_with_note(widget(id)); }

    static GtkWidget* page_note()
    {
        GtkWidget* found = nullptr;
        int count = 0;
        g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(widget("mouse_page")));
        for (GList* l = children; l; l = l->next)
            if (GTK_IS_LABEL(l->data) &&
                g_strcmp0(gtk_label_get_text(GTK_LABEL(l->data)), tcc::page_locked_note()) == 0) {
                found = GTK_WIDGET(l->data);
                count++;
            }
        EXPECT_LE(count, 1) << "the page says it once";
        return found;
    }
};

TEST_F(Locks, LockedControlsShowTheAdministratorsValueInsensitiveWithTheNote)
{
    ASSERT_FALSE(dconf_db_dir().empty()) << "run with tarvo-session --dconf-db";
    start_with_touchpad();
    for (const char* id : {"double_click_speed", "left_hand", "right_hand",
                           "scroll_disabled_radio", "scroll_edge_radio", "scroll_twofinger_radio"})
        EXPECT_TRUE(locked_with_note(id)) << id;
    EXPECT_EQ(scale_value("double_click_speed"), 555);
    EXPECT_TRUE(active("left_hand"));
    EXPECT_TRUE(active("scroll_edge_radio"));
    for (const char* id : {"movtion_speed", "senstive_speed", "tap_to_click_toggle"})
        EXPECT_FALSE(locked_with_note(id)) << id;
    // Only some are locked: no note for the whole page.
    ASSERT_NE(page_note(), nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(page_note()));
}

// A lock added while the page is open greys its scale at once, and one
// taken away gives it back.
class LiveLocks : public Locks, public testing::WithParamInterface<BoundCase> {};

TEST_P(LiveLocks, GreyTheScaleAtOnceAndGiveItBack)
{
    const BoundCase& c = GetParam();
    start_page();
    ASSERT_TRUE(sensitive(c.widget));
    ASSERT_TRUE(set_dconf_lock(std::string(kMouseDir) + c.key));
    EXPECT_TRUE(wait_until([&] { return locked_with_note(c.widget); })) << c.widget;
    ASSERT_TRUE(set_dconf_lock(std::string(kMouseDir) + c.key, false));
    EXPECT_TRUE(wait_until([&] { return sensitive(c.widget); })) << c.widget;
    g_autofree char* tip = gtk_widget_get_tooltip_text(widget(c.widget));
    EXPECT_STRNE(tip, tcc::locked_note());
}

INSTANTIATE_TEST_SUITE_P(Keys, LiveLocks,
                         testing::Values(BoundCase{"motion-acceleration", "movtion_speed", 0, 0},
                                         BoundCase{"motion-threshold", "senstive_speed", 0, 0}),
                         [](const auto& info) {
                             std::string name = info.param.key;
                             std::erase(name, '-');
                             return name;
                         });

// A change the system refuses goes back to the stored value and is shown
// (controls are insensitive then, but a change can still come from a
// program or from a lock that came before its notice).
struct RefusedCase {
    const char* name;
    std::function<void()> change;
    std::function<bool()> shows_stored;
};

class RefusedWrites : public Locks, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedWrites, GoBackToTheStoredValueAndAreShown)
{
    const RefusedCase& c = GetParam();
    start_with_touchpad();
    ASSERT_TRUE(c.shows_stored());
    c.change();
    EXPECT_TRUE(c.shows_stored());
    EXPECT_TRUE(wait_until(write_refused_shown));
    EXPECT_EQ(message_dialogs("The setting was not changed").size(), 1u);
    g_settings_sync();
    // The administrator's values stand.
    EXPECT_EQ(dconf_read(std::string(kMouseDir) + "double-click"), "555");
    EXPECT_EQ(dconf_read(std::string(kMouseDir) + "left-handed"), "true");
    EXPECT_EQ(dconf_read(std::string(kTouchpadDir) + "scroll-method"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Controls, RefusedWrites,
    testing::Values(
        RefusedCase{"doubleclick",
                    [] {
                        for (double v : {600, 700, 800})
                            gtk_range_set_value(GTK_RANGE(widget("double_click_speed")), v);
                    },
                    [] { return scale_value("double_click_speed") == 555; }},
        RefusedCase{"handedness", [] { gtk_button_clicked(GTK_BUTTON(widget("right_hand"))); },
                    [] { return active("left_hand") && !active("right_hand"); }},
        RefusedCase{"scrollmethod",
                    [] { gtk_button_clicked(GTK_BUTTON(widget("scroll_twofinger_radio"))); },
                    [] { return active("scroll_edge_radio"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Locks, APageWhoseEveryControlIsLockedSaysSoOnce)
{
    start_page();
    ASSERT_FALSE(gtk_widget_get_visible(page_note()));
    ASSERT_TRUE(set_dconf_lock(std::string(kMouseDir) + "motion-acceleration"));
    ASSERT_TRUE(set_dconf_lock(std::string(kMouseDir) + "motion-threshold"));
    EXPECT_TRUE(wait_until([] { return gtk_widget_get_visible(page_note()); }));
    ASSERT_TRUE(set_dconf_lock(std::string(kMouseDir) + "motion-threshold", false));
    EXPECT_TRUE(wait_until([] { return !gtk_widget_get_visible(page_note()); }));
}

int main(int argc, char** argv)
{
    std::string data;
    for (int i = 1; i < argc; i++)
        if (g_strcmp0(argv[i], "--without-desktop-schemas") == 0) {
            // A data folder with the MIME database and the icons but without
            // the desktop's schemas: only this program's own are found.
            data = std::string(g_get_tmp_dir()) + "/mouse-data-XXXXXX";
            // mkdtemp fills in the name inside the string itself, so data then holds the real
            // path.
            if (!g_mkdtemp(data.data()))
                return 2;
            for (const char* part : {"mime", "icons"}) {
                std::string from = "/usr/share/" + std::string(part);
                if (symlink(from.c_str(), (data + "/" + part).c_str()) != 0)
                    return 2;
            }
            // Has to happen before GTK and GSettings start, because GLib reads the data folders
            // once and then keeps them.
            g_setenv("XDG_DATA_DIRS", data.c_str(), TRUE);
            // Takes the option out by moving the last argument into its place, so that neither
            // GoogleTest nor GTK sees it.
            argv[i] = argv[--argc];
            argv[argc] = nullptr;
        }
    // Both calls remove the options they know from argc and argv, so each sees only what the one
    // before left over.
    testing::InitGoogleTest(&argc, argv);
    gtk_init(&argc, &argv);
    install_log_capture({.debug = true});
    int status = RUN_ALL_TESTS();
    if (!data.empty()) {
        // Removes only the links and not the folders they point to; rmdir then succeeds only if
        // nothing else was written there.
        for (const char* part : {"mime", "icons"})
            unlink((data + "/" + part).c_str());
        rmdir(data.c_str());
    }
    return status;
}
