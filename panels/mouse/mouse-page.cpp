#include "mouse-page.h"

#include <glib/gi18n.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config.h"
#include "mouse-devices.h"
#include "mouse-logic.h"
#include "mouse-private.h"
#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"
#include "shell/value-text.h"

namespace {

using namespace tcc::mouse;

constexpr const char* kMouseSchema = "org.mate.peripherals-mouse";
constexpr const char* kTouchpadSchema = "org.mate.peripherals-touchpad";
constexpr const char* kMidSpeedGet = "/usr/bin/mouse-midbtn-speed-get";
constexpr const char* kMidSpeedSet = "/usr/bin/mouse-midbtn-speed-set";
constexpr guint kMidSpeedDelayMs = 500;
// Milliseconds, used when there are no mouse settings or their schema lacks the double-click key.
constexpr int kDefaultDoubleClick = 400;

// Double-click test, for the whole run.
int g_click_state = kClickOff;
// Event time of the last press. The tear-down need not clear it, because click_press() does not
// look at it in the off state.
guint32 g_click_last_time = 0;
// Source ids of the pending reset timers, 0 for none. Each timer is given the address of its own
// variable, so that it can zero the id when it fires.
guint g_maybe_timer = 0;
guint g_on_timer = 0;

// Pictures of the double-click test by name, loaded once per run.
std::map<std::string, GdkPixbuf*>& pictures()
{
    static std::map<std::string, GdkPixbuf*> table;
    return table;
}

// Property bindings (each holding a reference to its object) and signal
// handlers of the settings objects, undone by the tear-down so that the
// settings objects really go.
std::vector<std::pair<gpointer, std::string>> g_bindings;
// These entries hold no reference of their own, so the handlers must be disconnected before the
// settings objects are released.
std::vector<std::pair<GSettings*, gulong>> g_settings_handlers;

// The page's note that an administrator set every control.
GtkWidget* g_locked_note = nullptr;

GtkWidget* widget(const char* id)
{
    return tcc::builder_widget(mousedata.builder, id);
}

void register_pictures()
{
    auto& table = pictures();
    if (!table.empty())
        return;
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    for (const auto& item : items) {
        g_autofree char* path = g_build_filename(PIXMAPSDIR, item.filename, nullptr);
        GdkPixbuf* pixbuf = nullptr;
        if (g_file_test(path, G_FILE_TEST_IS_REGULAR)) {
            g_autoptr(GError) error = nullptr;
            pixbuf = gdk_pixbuf_new_from_file_at_scale(path, kPictureSize, kPictureSize, TRUE,
                                                       &error);
            if (!pixbuf)
                g_warning("Could not load %s: %s", path, error->message);
        } else {
            g_warning("Unable to build filename:%s\n", item.filename);
        }
        // A missing or unreadable file falls back to the theme's icon, which can fail as well. The
        // entry is made even then, with a null picture that show_picture() replaces.
        if (!pixbuf && theme)
            pixbuf = gtk_icon_theme_load_icon(theme, "image-missing", kPictureSize,
                                              GTK_ICON_LOOKUP_FORCE_SIZE, nullptr);
        table.emplace(item.stock_id, pixbuf);
    }
}

void show_picture(GtkWidget* image, const char* name)
{
    if (!image || !GTK_IS_IMAGE(image))
        return;
    // The name is null when click_picture() does not know the state; that and a picture that
    // failed to load both show the stock icon.
    GdkPixbuf* pixbuf = name ? registered_picture(name) : nullptr;
    if (pixbuf)
        gtk_image_set_from_pixbuf(GTK_IMAGE(image), pixbuf);
    else
        gtk_image_set_from_icon_name(GTK_IMAGE(image), "image-missing", GTK_ICON_SIZE_DIALOG);
}

// The image is attached to the event box under "image" by add_mouse_app().
GtkWidget* click_image(GtkWidget* eventbox)
{
    return eventbox ? GTK_WIDGET(g_object_get_data(G_OBJECT(eventbox), "image")) : nullptr;
}

void remove_click_timers()
{
    g_clear_handle_id(&g_maybe_timer, g_source_remove);
    g_clear_handle_id(&g_on_timer, g_source_remove);
}

// Binds the key both ways; the control (the scale of an adjustment) is
// locked with the key, and a write the system refuses is taken back.
void bind(GSettings* settings, const char* key, gpointer object, const char* property,
          GtkWidget* control)
{
    if (!object || !tcc::settings_has_key(settings, key)) {
        if (control)
            gtk_widget_set_sensitive(control, FALSE);
        return;
    }
    if (tcc::bind_checked(settings, key, object, property, control))
        g_bindings.emplace_back(g_object_ref(object), property);
}

void connect_settings(GSettings* settings, const char* signal, GCallback handler)
{
    if (!settings)
        return;
    gulong id = g_signal_connect(settings, signal, handler, nullptr);
    g_settings_handlers.emplace_back(settings, id);
}

// Null for a missing widget or one that is not a range; bind() then disables the control instead
// of binding it.
GtkAdjustment* scale_adjustment(GtkWidget* scale)
{
    return scale && GTK_IS_RANGE(scale) ? gtk_range_get_adjustment(GTK_RANGE(scale)) : nullptr;
}

// A real change of state emits the button's signals just as a user's click does, so handlers on
// these buttons must cope with being called from here.
void set_active(GtkWidget* button, bool active)
{
    if (button && GTK_IS_TOGGLE_BUTTON(button))
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), active);
}

bool is_active(GtkWidget* button)
{
    return button && GTK_IS_TOGGLE_BUTTON(button) &&
           gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button));
}

// A control that a key locks stays insensitive whatever the page wants.
void set_sensitive(GtkWidget* w, bool sensitive)
{
    tcc::set_sensitive_unless_locked(w, sensitive);
}

void hide_for_good(GtkWidget* w)
{
    if (!w)
        return;
    // Set before hiding, because otherwise a later gtk_widget_show_all() on a parent would bring
    // the widget back.
    gtk_widget_set_no_show_all(w, TRUE);
    gtk_widget_hide(w);
}

// The order follows ScrollMethod, so a key value of 1 picks the edge radio. Entries are null when
// the touchpad part was removed or a widget is missing.
std::array<GtkWidget*, kScrollMethodCount> scroll_radios()
{
    return {mousedata.scroll_disabled_radio, mousedata.scroll_edge_radio,
            mousedata.scroll_twofinger_radio};
}

void on_awake_reply(GObject* source, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    // The answer's content is not used; only a failed call is logged.
    if (!reply)
        g_warning("SettingsDaemon awake error\n");
}

void on_session_bus(GObject*, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, &error);
    if (!bus) {
        g_warning("connect error:%s\n", error->message);
        return;
    }
    // The pending call keeps the connection until the answer comes.
    g_dbus_connection_call(bus, "org.mate.SettingsDaemon", "/org/mate/SettingsDaemon",
                           "org.mate.SettingsDaemon", "Awake", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_awake_reply, nullptr);
}

// 1. Wake the settings daemon, which applies the keys this page writes.
// Nothing waits for it: a daemon that hangs must not hold up the window.
void wake_settings_daemon()
{
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_session_bus, nullptr);
}

// Selecting a radio here can run radio_button_toggle(), which finds the key already equal and
// writes nothing, so the change does not echo.
void left_handed_changed_cb(GSettings* settings, const char* key, gpointer)
{
    bool left = g_settings_get_boolean(settings, key);
    set_active(left ? mousedata.left_hand : mousedata.right_hand, true);
}

void show_left_handed(gpointer)
{
    if (mousedata.mouse_settings)
        left_handed_changed_cb(mousedata.mouse_settings, "left-handed", nullptr);
}

void show_scroll_method(gpointer)
{
    if (mousedata.touchpad_settings)
        scrollmethod_gsettings_changed_event(mousedata.touchpad_settings, "scroll-method", nullptr);
}

void setup_handedness()
{
    GSettings* s = mousedata.mouse_settings;
    bool has_key = tcc::settings_has_key(s, "left-handed");
    if (!has_key) {
        set_sensitive(mousedata.left_hand, false);
        set_sensitive(mousedata.right_hand, false);
        return;
    }
    bool left = g_settings_get_boolean(s, "left-handed");
    set_active(left ? mousedata.left_hand : mousedata.right_hand, true);
    for (GtkWidget* button : {mousedata.left_hand, mousedata.right_hand}) {
        tcc::bind_writable(button, s, "left-handed");
        if (button)
            g_signal_connect(button, "button_release_event", G_CALLBACK(radio_button_release),
                             nullptr);
    }
    if (mousedata.left_hand)
        g_signal_connect(mousedata.left_hand, "toggled", G_CALLBACK(radio_button_toggle), nullptr);
    // Follow changes made elsewhere.
    connect_settings(s, "changed::left-handed", G_CALLBACK(left_handed_changed_cb));
}

void setup_touchpad(GdkDisplay* display)
{
    InputDeviceList devices = page_input_devices(display);
    if (!find_touchpad(devices)) {
        if (mousedata.prefs_widget && GTK_IS_NOTEBOOK(mousedata.prefs_widget) &&
            gtk_notebook_get_n_pages(GTK_NOTEBOOK(mousedata.prefs_widget)) > 1)
            gtk_notebook_remove_page(GTK_NOTEBOOK(mousedata.prefs_widget), 1);
        mousedata.disable_typing_toggle = mousedata.tap_to_click_toggle = nullptr;
        mousedata.horiz_scroll_toggle = mousedata.touchpad_enabled = nullptr;
        mousedata.scroll_disabled_radio = mousedata.scroll_edge_radio = nullptr;
        mousedata.scroll_twofinger_radio = nullptr;
        return;
    }

    GSettings* s = mousedata.touchpad_settings;
    if (!s) {
        for (GtkWidget* w : {mousedata.touchpad_enabled, mousedata.disable_typing_toggle,
                             mousedata.tap_to_click_toggle, mousedata.horiz_scroll_toggle,
                             mousedata.scroll_disabled_radio, mousedata.scroll_edge_radio,
                             mousedata.scroll_twofinger_radio})
            set_sensitive(w, false);
        return;
    }
    bind(s, "touchpad-enabled", mousedata.touchpad_enabled, "active", mousedata.touchpad_enabled);
    bind(s, "disable-while-typing", mousedata.disable_typing_toggle, "active",
         mousedata.disable_typing_toggle);
    bind(s, "tap-to-click", mousedata.tap_to_click_toggle, "active",
         mousedata.tap_to_click_toggle);
    bind(s, "horiz-scroll-enabled", mousedata.horiz_scroll_toggle, "active",
         mousedata.horiz_scroll_toggle);

    bool has_method = tcc::settings_has_key(s, "scroll-method");
    if (has_method) {
        for (GtkWidget* radio : scroll_radios())
            tcc::bind_writable(radio, s, "scroll-method");
        scrollmethod_gsettings_changed_event(s, "scroll-method", nullptr);
    } else {
        for (GtkWidget* radio : scroll_radios())
            set_sensitive(radio, false);
        set_sensitive(mousedata.horiz_scroll_toggle, false);
    }

    TouchpadLimits limits = touchpad_limits(devices);
    if (limits.force_tap_to_click) {
        set_active(mousedata.tap_to_click_toggle, true);
        set_sensitive(mousedata.tap_to_click_toggle, false);
    }
    if (limits.no_two_finger)
        set_sensitive(mousedata.scroll_twofinger_radio, false);

    if (has_method) {
        for (GtkWidget* radio : scroll_radios())
            if (radio)
                g_signal_connect(radio, "clicked", G_CALLBACK(scrollmethod_clicked_event), nullptr);
        connect_settings(s, "changed::scroll-method",
                         G_CALLBACK(scrollmethod_gsettings_changed_event));
    }
}

void setup_middle_speed()
{
    if (!mousedata.mouse_mid_adjustment || !g_file_test(kMidSpeedGet, G_FILE_TEST_EXISTS))
        return;
    const char* argv[] = {kMidSpeedGet, nullptr};
    g_autofree char* output = nullptr;
    g_autoptr(GError) error = nullptr;
    // This blocks until the tool exits, so the page is not finished before the tool has answered.
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_STDERR_TO_DEV_NULL,
                      nullptr, nullptr, &output, nullptr, nullptr, &error)) {
        g_warning("Could not run %s: %s", kMidSpeedGet, error->message);
        return;
    }
    int value = parse_midbtn_speed(output ? output : "");
    // Without the block, showing the value would count as a change and schedule writing it back
    // through the set tool. Blocking matches function and data, so the null data must agree with
    // the connect call in add_mouse_app().
    g_signal_handlers_block_by_func(mousedata.mouse_mid_adjustment, gpointer(mouse_mid_event),
                                    nullptr);
    // The adjustment clamps to its own range, so the -1 for unreadable output cannot put the scale
    // outside it.
    gtk_adjustment_set_value(mousedata.mouse_mid_adjustment, value);
    g_signal_handlers_unblock_by_func(mousedata.mouse_mid_adjustment, gpointer(mouse_mid_event),
                                      nullptr);
}

}  // namespace

extern "C" {

// The one record of the page in use. A null widget field means that the widget is absent, and code
// using these fields has to allow for it. The tear-down releases the builder and the two settings
// objects and merely drops the widget pointers.
MouseData mousedata = {};

// The ids must equal the names that click_picture() returns, since registered_picture() looks
// pictures up by them.
const MouseStockItem items[3] = {
    {"mouse-dblclck-maybe", "double-click-maybe.png"},
    {"mouse-dblclck-off", "double-click-off.png"},
    {"mouse-dblclck-on", "double-click-on.png"},
};

void add_mouse_app(GtkBuilder* builder)
{
    g_warning("add_mouse_app");
    if (mousedata.builder)
        destory_mouse_app();

    wake_settings_daemon();

    mousedata.builder = builder ? GTK_BUILDER(g_object_ref(builder)) : nullptr;
    mousedata.mouse_settings = tcc::settings_new_checked(kMouseSchema);
    mousedata.touchpad_settings = tcc::settings_new_checked(kTouchpadSchema);

    mousedata.right_hand = widget("right_hand");
    mousedata.left_hand = widget("left_hand");
    mousedata.locate_pointer_position = widget("locate_pointer_position");
    mousedata.movtion_speed = widget("movtion_speed");
    mousedata.senstive_speed = widget("senstive_speed");
    mousedata.double_click_speed = widget("double_click_speed");
    mousedata.test_image = widget("test_image");
    mousedata.prefs_widget = widget("prefs_widget");
    mousedata.disable_typing_toggle = widget("disable_typing_toggle");
    mousedata.tap_to_click_toggle = widget("tap_to_click_toggle");
    mousedata.horiz_scroll_toggle = widget("horiz_scroll_toggle");
    mousedata.touchpad_enabled = widget("touchpad_enabled");
    mousedata.scroll_disabled_radio = widget("scroll_disabled_radio");
    mousedata.scroll_edge_radio = widget("scroll_edge_radio");
    mousedata.scroll_twofinger_radio = widget("scroll_twofinger_radio");
    mousedata.mouse_mid_speed = widget("mouse_mid_speed");

    const char* groups[3][3] = {
        {"movtion_label", "senstive_label", "double_click_label"},
        {"movtion_slow", "senstive_low", "double_click_slow"},
        {"movtion_fast", "senstive_high", "double_click_fast"},
    };
    for (const auto& ids : groups) {
        g_autoptr(GtkSizeGroup) group = gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL);
        for (const char* id : ids)
            if (GtkWidget* w = widget(id))
                gtk_size_group_add_widget(group, w);
    }

    mousedata.mouse_mid_adjustment = scale_adjustment(mousedata.mouse_mid_speed);

    // The X server's threshold stands for a threshold that was never set.
    GSettings* ms = mousedata.mouse_settings;
    if (auto control = read_pointer_control(gdk_display_get_default())) {
        if (tcc::settings_has_key(ms, "motion-threshold") &&
            g_settings_is_writable(ms, "motion-threshold") &&
            g_settings_get_int(ms, "motion-threshold") == -1)
            g_settings_set_int(ms, "motion-threshold", control->threshold);
    }

    register_pictures();

    for (const char* id : {"move_label", "mouse_label", "pointer_label", "speed_label",
                           "middle_key", "touchpad_general_label", "touchpad_scroll_label"})
        tcc::connect_separator(widget(id), 0, 16, 600, 16);

    setup_handedness();

    bind(ms, "locate-pointer", mousedata.locate_pointer_position, "active",
         mousedata.locate_pointer_position);
    bind(ms, "motion-acceleration", scale_adjustment(mousedata.movtion_speed), "value",
         mousedata.movtion_speed);
    bind(ms, "motion-threshold", scale_adjustment(mousedata.senstive_speed), "value",
         mousedata.senstive_speed);
    bind(ms, "double-click", scale_adjustment(mousedata.double_click_speed), "value",
         mousedata.double_click_speed);

    // What a screen reader says of each scale: the value in its unit.
    // TRANSLATORS: pointer acceleration as read by a screen reader ("2.5 times")
    tcc::set_value_text(mousedata.movtion_speed, tcc::with_unit(C_("mouse", "times"), 1));
    // TRANSLATORS: the distance before acceleration starts ("4 pixels")
    tcc::set_value_text(mousedata.senstive_speed, tcc::with_unit(C_("mouse", "pixels")));
    tcc::set_value_text(mousedata.double_click_speed,
                        tcc::with_unit(C_("mouse", "milliseconds")));
    // TRANSLATORS: the middle button's speed level ("5 of 10")
    tcc::set_value_text(mousedata.mouse_mid_speed, tcc::with_unit(C_("mouse", "of 10")));

    if (mousedata.movtion_speed)
        g_signal_connect(mousedata.movtion_speed, "value-changed", G_CALLBACK(transmit), nullptr);
    if (mousedata.mouse_mid_adjustment)
        g_signal_connect(mousedata.mouse_mid_adjustment, "value-changed",
                         G_CALLBACK(mouse_mid_event), nullptr);

    show_picture(mousedata.test_image, kPictureOff);
    if (GtkWidget* eventbox = widget("double_click_eventbox")) {
        g_object_set_data(G_OBJECT(eventbox), "image", mousedata.test_image);
        g_signal_connect(eventbox, "button_press_event", G_CALLBACK(event_box_button_press),
                         nullptr);
    }

    setup_touchpad(gdk_display_get_default());
    setup_middle_speed();

    for (const char* id : {"locate_pointer_position", "hbox42", "viewport45"})
        hide_for_good(widget(id));
    bool middle_speed = g_file_test(kMidSpeedGet, G_FILE_TEST_EXISTS) &&
                        g_file_test(kMidSpeedSet, G_FILE_TEST_EXISTS);
    if (!middle_speed)
        for (const char* id : {"hbox37", "viewport50"})
            hide_for_good(widget(id));

    // An administrator may have set everything the page holds.
    g_locked_note = tcc::add_page_locked_note(
        widget("mouse_page"),
        {mousedata.right_hand, mousedata.left_hand, mousedata.movtion_speed,
         mousedata.senstive_speed, mousedata.double_click_speed,
         middle_speed ? mousedata.mouse_mid_speed : nullptr, mousedata.touchpad_enabled,
         mousedata.disable_typing_toggle, mousedata.tap_to_click_toggle,
         mousedata.horiz_scroll_toggle, mousedata.scroll_disabled_radio,
         mousedata.scroll_edge_radio, mousedata.scroll_twofinger_radio});
}

void destory_mouse_app(void)
{
    remove_click_timers();
    g_click_state = kClickOff;
    for (auto& [object, property] : g_bindings) {
        g_settings_unbind(object, property.c_str());
        g_object_unref(object);
    }
    g_bindings.clear();
    for (auto& [settings, id] : g_settings_handlers)
        g_signal_handler_disconnect(settings, id);
    g_settings_handlers.clear();
    g_clear_pointer(&g_locked_note, gtk_widget_destroy);
    g_clear_object(&mousedata.mouse_settings);
    g_clear_object(&mousedata.touchpad_settings);
    g_clear_object(&mousedata.builder);
    mousedata = {};
}

// Makes the released radio the active one. Returning FALSE lets GTK go on with its own handling of
// the release.
gboolean radio_button_release(GtkWidget* button, GdkEventButton*, gpointer)
{
    set_active(button, true);
    return FALSE;
}

void radio_button_toggle(GtkToggleButton* button, gpointer)
{
    GSettings* s = mousedata.mouse_settings;
    if (!s)
        return;
    bool left = gtk_toggle_button_get_active(button);
    if (bool(g_settings_get_boolean(s, "left-handed")) != left)
        tcc::settings_set_checked(s, "left-handed", g_variant_new_boolean(left), GTK_WIDGET(button),
                                  show_left_handed, nullptr);
}

// Only the devices are set here; storing motion-acceleration is the work of the binding on the
// scale's adjustment.
void transmit(GtkRange* range, gpointer)
{
    push_pointer_speed(gtk_widget_get_display(GTK_WIDGET(range)), gtk_range_get_value(range));
}

void mouse_mid_event(GtkAdjustment* adjustment, gpointer)
{
    int value = int(gtk_adjustment_get_value(adjustment));
    // The value travels inside the pointer, so the timer needs nothing from the page. Each change
    // starts a timer of its own: moving over 3, 4 and 5 runs the tool for each in that order,
    // ending with 5. Fractions are cut off, so 4.9 is sent as 4.
    g_timeout_add(kMidSpeedDelayMs, set_mouse_mid_speed, GINT_TO_POINTER(value));
}

gboolean set_mouse_mid_speed(gpointer data)
{
    g_autofree char* value = g_strdup_printf("%d", GPOINTER_TO_INT(data));
    const char* argv[] = {kMidSpeedSet, value, nullptr};
    g_autoptr(GError) error = nullptr;
    int status = 0;
    // A tool that cannot be started and one that exits with an error are told apart: the first
    // sets the GError, the second shows only in the wait status. The value is passed as an
    // argument of its own, with no shell in between.
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
                      GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, nullptr, &status, &error))
        g_warning("Could not run %s: %s", kMidSpeedSet, error->message);
    else if (!g_spawn_check_wait_status(status, nullptr))
        g_warning("%s %s failed", kMidSpeedSet, value);
    return G_SOURCE_REMOVE;
}

gboolean event_box_button_press(GtkWidget* widget, GdkEventButton* event, gpointer)
{
    // GTK follows the second press of a fast pair with an extra double-press event. Counting that
    // too would move the state on once more, from on to off.
    if (!event || event->type != GDK_BUTTON_PRESS)
        return FALSE;
    int double_click = kDefaultDoubleClick;
    // GLib aborts the program when a key missing from the schema is read, so the schema is asked
    // first.
    if (mousedata.mouse_settings && tcc::schema_has_key(kMouseSchema, "double-click"))
        double_click = g_settings_get_int(mousedata.mouse_settings, "double-click");

    // Both timers are removed before each step, so at most the one started below is pending. With
    // 400 ms, a press at 1000 shows "maybe" and starts a 400 ms timer; a press at 1200 replaces it
    // with the 2500 ms "on" timer, after which the picture returns to off.
    remove_click_timers();
    ClickStep step = click_press(g_click_state, g_click_last_time, event->time, double_click);
    if (step.error)
        g_warning("Error state occured\n");
    g_click_state = step.state;
    g_click_last_time = step.last_time;
    if (step.timer == ClickTimer::Maybe)
        g_maybe_timer = g_timeout_add(step.timer_ms, reset_click_state_to_off, &g_maybe_timer);
    else if (step.timer == ClickTimer::On)
        g_on_timer = g_timeout_add(step.timer_ms, reset_click_state_to_off, &g_on_timer);
    show_picture(click_image(widget), click_picture(g_click_state));
    return TRUE;
}

gboolean reset_click_state_to_off(gpointer data)
{
    g_click_state = kClickOff;
    show_picture(mousedata.test_image, kPictureOff);
    // Zeroes the id of the timer that is ending, so that remove_click_timers() does not try to
    // remove it again.
    if (data)
        *static_cast<guint*>(data) = 0;
    return G_SOURCE_REMOVE;
}

void scrollmethod_gsettings_changed_event(GSettings* settings, const char* key, gpointer)
{
    int method = g_settings_get_int(settings, key ? key : "scroll-method");
    auto radios = scroll_radios();
    // A value outside 0 to 2 leaves the radios as they are, since it would index past the array.
    if (method >= 0 && method < kScrollMethodCount)
        set_active(radios[method], true);
    set_sensitive(mousedata.horiz_scroll_toggle, horiz_scroll_sensitive(method));
}

void scrollmethod_clicked_event(GtkButton* button, gpointer)
{
    set_sensitive(mousedata.horiz_scroll_toggle, !is_active(mousedata.scroll_disabled_radio));
    if (!is_active(GTK_WIDGET(button)) || !mousedata.touchpad_settings)
        return;
    auto radios = scroll_radios();
    for (int method = 0; method < kScrollMethodCount; method++) {
        if (radios[method] != GTK_WIDGET(button))
            continue;
        if (g_settings_get_int(mousedata.touchpad_settings, "scroll-method") != method)
            tcc::settings_set_checked(mousedata.touchpad_settings, "scroll-method",
                                      g_variant_new_int32(method), GTK_WIDGET(button),
                                      show_scroll_method, nullptr);
        return;
    }
}

}  // extern "C"

namespace tcc::mouse {

// The table keeps the reference, so a caller must not release the picture. Null means an unknown
// name or a picture for which even the fallback icon failed.
GdkPixbuf* registered_picture(const char* name)
{
    auto& table = pictures();
    auto it = table.find(name ? name : "");
    return it == table.end() ? nullptr : it->second;
}

int click_state()
{
    return g_click_state;
}

// Relies on the ids being zeroed both when a timer fires and when it is removed.
bool click_timer_pending()
{
    return g_maybe_timer || g_on_timer;
}

}  // namespace tcc::mouse
