// The date and time page with the installed shell.ui and zone tables, in
// the headless session, against the session's timedate1 and systemd1
// stand-ins.  Run as
//   test-datetime-page                    every page test (fixture schemas given)
//   test-datetime-page --no-schemas       session without the fixture schemas
//   test-datetime-page --no-time-service  no system bus at all
//   test-datetime-page --silent-time-service  a system bus on which nothing answers
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "config.h"
#include "panels/datetime/datetime-page.h"
#include "panels/datetime/zone-table.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "support/log-capture.h"
#include "support/mock-calls.h"
#include "support/shell-fixture.h"
#include "support/wait.h"

namespace {

using namespace tcc::datetime;

using namespace tcc::test;

// Drives the date and time page in a real shell window and checks its widgets, the global
// timedata, the log and the D-Bus calls that the mock services recorded. A DatetimePage test
// prepares the mocks first, then calls start(), acts on widgets by their ids and waits in the main
// loop for calls or answers. The mocks and the global isPMQ outlive a single test, so SetUp puts
// them back to a known state. The mode read in main picks the suites and the system bus, which has
// to be settled before the first connection is made.
bool warned(const std::string& start)
{
    return logged(start, Match::Prefix);
}

// ---- the stand-ins ------------------------------------------------------------------

MockObject timedate()
{
    return timedate_mock();
}

// The arguments of every recorded call of a method, oldest first.
std::vector<MockCall> timedate_calls(const char* method)
{
    return timedate().calls(method);
}

std::size_t count_calls(const char* method)
{
    return timedate().count(method);
}

void set_timedate(const char* zone, bool ntp, bool can_ntp = true)
{
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    // The names and value types are those of the timedate1 interface. NTPSynchronized simply
    // follows ntp, so the two never disagree in a test.
    g_variant_builder_add(&props, "{sv}", "Timezone", g_variant_new_string(zone));
    g_variant_builder_add(&props, "{sv}", "NTP", g_variant_new_boolean(ntp));
    g_variant_builder_add(&props, "{sv}", "NTPSynchronized", g_variant_new_boolean(ntp));
    g_variant_builder_add(&props, "{sv}", "CanNTP", g_variant_new_boolean(can_ntp));
    timedate().update_properties("org.freedesktop.timedate1", g_variant_builder_end(&props));
}

void set_units(const std::vector<std::vector<const char*>>& units)
{
    GVariantBuilder rows;
    g_variant_builder_init(&rows, G_VARIANT_TYPE("a(sssss)"));
    // Each row must hold five strings, since u[0] to u[4] are read without a check: unit name,
    // description, load state, active state and sub state.
    for (const auto& u : units)
        g_variant_builder_add(&rows, "(sssss)", u[0], u[1], u[2], u[3], u[4]);
    // The "a(sssss)" in the format takes the builder itself and ends it, so there is no separate
    // call to g_variant_builder_end.
    g_autoptr(GVariant) reply =
        systemd_mock().mock_call("SetUnits", g_variant_new("(a(sssss))", &rows));
}

// Replaces the stand-in's SetTime: refusing it, or doing nothing again.
void set_time_refused(bool refused)
{
    // The text is Python that the mock runs as the method's body. An empty body answers with
    // success, and a raised exception travels back as a D-Bus error with that name and message.
    const char* code = refused ? "raise dbus.exceptions.DBusException('Authorization denied', "
                                 "name='org.freedesktop.DBus.Error.AccessDenied')"
                               : "";
    // "xbb" is SetTime's signature: microseconds since the epoch, whether the time is relative,
    // and whether the user may be asked for authorization.
    g_autoptr(GVariant) reply = timedate().mock_call(
        "AddMethod",
        g_variant_new("(sssss)", "org.freedesktop.timedate1", "SetTime", "xbb", "", code));
}

// Replaces the stand-in's SetTimezone: refusing it, or setting the property
// again as the template does.
void set_timezone_refused(bool refused)
{
    const char* code = refused ? "raise dbus.exceptions.DBusException('The service went away', "
                                 "name='org.freedesktop.DBus.Error.NoReply')"
                               : "self.Set('org.freedesktop.timedate1', 'Timezone', args[0])";
    // "sb" stands for the zone id, which the body sees as args[0], and the flag that allows asking
    // the user.
    g_autoptr(GVariant) reply = timedate().mock_call(
        "AddMethod",
        g_variant_new("(sssss)", "org.freedesktop.timedate1", "SetTimezone", "sb", "", code));
}

// ---- the page ---------------------------------------------------------------------------

std::string entry_text(const char* id)
{
    return gtk_entry_get_text(GTK_ENTRY(widget(id)));
}

void click(const char* id)
{
    // The signal is emitted directly, without a pointer event, so the handlers have run before
    // iterate is reached. It is emitted for an insensitive button as well.
    gtk_button_clicked(GTK_BUTTON(widget(id)));
    iterate();
}

int active(const char* id)
{
    return gtk_combo_box_get_active(GTK_COMBO_BOX(widget(id)));
}

std::string active_zone_text()
{
    g_autofree char* text =
        gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(widget("time_zone_combobox")));
    // GTK returns null when no row is active; the tests compare with "" to say that no zone is
    // selected.
    return text ? text : "";
}

int zone_rows()
{
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(widget("time_zone_combobox")));
    // A null parent makes the model count its top-level rows.
    return gtk_tree_model_iter_n_children(model, nullptr);
}

std::string zone_row_text(int row)
{
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(widget("time_zone_combobox")));
    GtkTreeIter iter;
    // A row past the end gives "", so a caller that searches row by row does not run into an
    // invalid iterator.
    if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, row))
        return "";
    g_autofree char* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    return text ? text : "";
}

// The month counts from 0, as GtkCalendar reports it: January is 0 and December 11. The year and
// the day are the usual numbers.
struct CalendarDate {
    guint year, month, day;
};

CalendarDate calendar_date()
{
    CalendarDate d{};
    gtk_calendar_get_date(GTK_CALENDAR(widget("calendar")), &d.year, &d.month, &d.day);
    return d;
}

// The installed table that the page reads for this language.
ZoneTable installed_table(bool traditional)
{
    auto table = read_zone_table_file(zone_table_path(ZONEINFODIR, traditional));
    // ASSERT cannot be used in a function that returns a value. A failed read therefore marks the
    // test as failed and goes on with an empty table.
    EXPECT_TRUE(table.has_value()) << "run meson install first";
    return table ? *table : ZoneTable{};
}

// Seconds since the epoch of a wall-clock time in Asia/Shanghai (the test's
// TZ), computed without the C library's local-time functions.
long long shanghai_seconds(int year, int month, int day, int h, int m, int s)
{
    std::tm t{};
    t.tm_year = year - 1900;
    // The month is taken from 0, as calendar_date gives it, so it needs no correction here, unlike
    // the year.
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    // timegm reads the fields as UTC, and Shanghai is eight hours ahead, so 08:00:00 on 1 January
    // 1970 gives 0. The fixed offset holds for dates without summer time there, such as those used
    // here.
    return static_cast<long long>(timegm(&t)) - 8 * 3600;
}

std::string set_time_args(long long seconds)
{
    // SetTime takes microseconds, so second 1 becomes "1000000,false,true": an absolute time, with
    // permission to ask the user. The form is that of MockCall::joined.
    return std::to_string(seconds * 1000000) + ",false,true";
}

class DatetimePage : public ShellFixture {
protected:
    void SetUp() override
    {
        clear_log();
        isPMQ = 0;
        set_time_refused(false);
        set_timedate("Asia/Shanghai", false);
        set_units({{"dbus.service", "D-Bus", "loaded", "active", "running"}});
        timedate().clear_calls();
        locations_file = LOCATIONS_FIXTURE;
    }

    // Loads a fresh window and sets the page up, as start-up does.
    void start(const char* lang = "en_US.UTF-8")
    {
        // LANG is set before the page is built, because the page chooses its zone table and the
        // texts of its rows by it.
        g_setenv("LANG", lang, TRUE);
        start_shell({.set_up = add_time_and_data_app, .tear_down = time_data_destory,
                     .page = "data_time"});
        if (wait_for_services) {
            // The zone and the network time state arrive in asynchronous answers, so the widgets
            // can be checked once the count is back at 0. A failure here leaves start() but not
            // the test that called it.
            ASSERT_TRUE(wait_until([] { return timedata.pending_service_calls == 0; }));
        }
    }
    // Set to false before start() when the answers cannot come, as with a stopped service.
    bool wait_for_services = true;

    static bool wait_calls(const char* method, std::size_t n)
    {
        return timedate().wait_for_calls(method, n);
    }
};

// The widgets that network time locks. The check box get_from_network is not among them, since it
// has to stay usable for switching network time off again.
const char* const kTimeControls[] = {
    "hour_down", "hour_up", "min_down", "min_up", "sec_down", "sec_up", "hour_input",
    "min_input", "sec_input", "td_combo_year", "td_combo_month", "td_month_add_button",
    "td_month_del_button", "calendar", "save_bt",
};

void expect_time_controls_sensitive(bool sensitive)
{
    for (const char* id : kTimeControls)
        EXPECT_EQ(gtk_widget_get_sensitive(widget(id)), sensitive) << id;
}

// ---- start ------------------------------------------------------------------------------

TEST_F(DatetimePage, StartShowsClockCalendarAndZoneWithoutSendingAnything)
{
    // Taken before the window is built, so the date compared below is that of the moment the page
    // started.
    time_t now = time(nullptr);
    start();
    EXPECT_TRUE(warned("time_and_data"));
    // The fixture schemas stand in for the panel clock's and the date format's.
    EXPECT_FALSE(warned("GSettings"));
    std::tm local{};
    localtime_r(&now, &local);
    CalendarDate d = calendar_date();
    EXPECT_EQ(int(d.year), local.tm_year + 1900);
    EXPECT_EQ(int(d.month), local.tm_mon);
    // Row 0 of the year combo is 1970, so 2024 is row 54, and the 100 rows end at 2069.
    EXPECT_EQ(active("td_combo_year"), local.tm_year + 1900 - 1970);
    EXPECT_EQ(active("td_combo_month"), local.tm_mon);
    GtkTreeModel* years = gtk_combo_box_get_model(GTK_COMBO_BOX(widget("td_combo_year")));
    EXPECT_EQ(gtk_tree_model_iter_n_children(years, nullptr), 100);
    // The clock runs: the entries follow the system time.
    EXPECT_TRUE(wait_until([] {
        // The system time is read again at each poll. When a second passes between setting an
        // entry and comparing it, the next poll can still match.
        time_t t = time(nullptr);
        std::tm l{};
        localtime_r(&t, &l);
        char hms[16];
        g_snprintf(hms, sizeof hms, "%02d%02d%02d", l.tm_hour, l.tm_min, l.tm_sec);
        return entry_text("hour_input") + entry_text("min_input") + entry_text("sec_input") == hms;
    }));
    EXPECT_EQ(active_zone_text(), "Asia/Shanghai");
    EXPECT_GT(zone_rows(), 200);
    EXPECT_FALSE(gtk_widget_get_visible(widget("save_bt")));
    EXPECT_FALSE(gtk_widget_get_visible(widget("label101")));
    EXPECT_FALSE(gtk_widget_get_visible(widget("ntp_label")));
    EXPECT_TRUE(gtk_widget_has_focus(widget("searchEntry")));
    EXPECT_EQ(std::string(gtk_widget_get_name(widget("td_month_add_button"))), "time-add-button");
    EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(widget("hour_input"))));
    expect_time_controls_sensitive(true);
    EXPECT_TRUE(gtk_widget_get_sensitive(widget("get_from_network")));
    // Showing the system's zone sends nothing.
    spin(0.3);
    // Read after a short run of the main loop, because a call sent by mistake needs time to reach
    // the mock before a count of 0 means anything.
    EXPECT_EQ(count_calls("SetTimezone"), 0u);
    EXPECT_EQ(count_calls("SetTime"), 0u);
    EXPECT_EQ(count_calls("SetNTP"), 0u);
}

// Counts the menu items put into menus: a combo that pops up as a menu makes
// one per row, in quadratic time.
gboolean count_menu_insert(GSignalInvocationHint*, guint, const GValue* values, gpointer data)
{
    // The first value of an emission is the object that emitted the signal.
    GObject* shell = G_OBJECT(g_value_get_object(&values[0]));
    // Menu shells include menu bars, which have no attach widget; a combo's popup menu is attached
    // to the combo itself, which tells whose menu is being filled.
    GtkWidget* attached = GTK_IS_MENU(shell) ? gtk_menu_get_attach_widget(GTK_MENU(shell)) : nullptr;
    if (attached && (attached == widget("time_zone_combobox") || attached == widget("td_combo_year")))
        (*static_cast<int*>(data))++;
    // Returning TRUE keeps the hook installed; FALSE would remove it after the first emission.
    return TRUE;
}

TEST_F(DatetimePage, LongCombosAreFilledWithoutAMenuItemPerRow)
{
    // The signals of a class exist once the class has been initialised. Without this reference
    // g_signal_lookup could return 0 when no menu has been made yet.
    g_type_class_ref(GTK_TYPE_MENU_SHELL);
    int inserted = 0;
    gulong hook = g_signal_add_emission_hook(g_signal_lookup("insert", GTK_TYPE_MENU_SHELL), 0,
                                             count_menu_insert, &inserted, nullptr);
    start();
    // The hook writes to the local counter, so it has to go before the test function returns.
    g_signal_remove_emission_hook(g_signal_lookup("insert", GTK_TYPE_MENU_SHELL), hook);
    EXPECT_GT(zone_rows(), 200);
    EXPECT_EQ(inserted, 0);
}

// The inner button that paints a combo box's face, or nullptr.
GtkWidget* combo_button(GtkWidget* combo)
{
    GtkWidget* found = nullptr;
    // Searches depth first and stops descending at the first toggle button. gtk_container_forall
    // is used because it also visits internal children, which gtk_container_foreach leaves out.
    // Its callback cannot capture anything, so walk is passed to it as user data and calls itself
    // through the pointer.
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
        if (!found && GTK_IS_TOGGLE_BUTTON(w))
            found = w;
        else if (!found && GTK_IS_CONTAINER(w))
            gtk_container_forall(GTK_CONTAINER(w), [](GtkWidget* c, gpointer f) {
                (*static_cast<std::function<void(GtkWidget*)>*>(f))(c);
            }, &walk);
    };
    walk(combo);
    return found;
}

TEST_F(DatetimePage, CombosPaintThePageBackground)
{
    start();
    for (const char* id : {"td_combo_year", "td_combo_month", "time_zone_combobox"}) {
        SCOPED_TRACE(id);
        GtkWidget* button = combo_button(widget(id));
        ASSERT_NE(button, nullptr);
        GtkStyleContext* style = gtk_widget_get_style_context(button);
        GdkRGBA* colour = nullptr;
        cairo_pattern_t* image = nullptr;
        // Both values are read for the button's current state and are new copies that the test has
        // to free.
        gtk_style_context_get(style, gtk_style_context_get_state(style), "background-color",
                              &colour, "background-image", &image, nullptr);
        ASSERT_NE(colour, nullptr);
        g_autofree char* text = gdk_rgba_to_string(colour);
        EXPECT_STREQ(text, "rgb(240,240,240)");
        EXPECT_EQ(image, nullptr) << "a theme gradient would paint over the colour";
        gdk_rgba_free(colour);
        // The pattern is expected to be null; it is released here for the case that the check
        // above has failed, as EXPECT lets the test go on.
        if (image)
            cairo_pattern_destroy(image);
    }
}

// ---- setting the time -----------------------------------------------------------------------

struct ClampCase {
    int year;
    int february_days;
};

class DayClamping : public DatetimePage, public testing::WithParamInterface<ClampCase> {};

// The calendar stands on 31 January when February is chosen, so the day has to fall back to the
// last one of that February: 29 in 2020 and 28 in 2021.
TEST_P(DayClamping, ThirtyFirstOfJanuaryThenFebruary)
{
    start();
    const ClampCase& c = GetParam();
    // The year comes first, so that the later change to February already meets the right leap
    // year.
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget("td_combo_year")), c.year - 1970);
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget("td_combo_month")), 0);
    gtk_calendar_select_day(GTK_CALENDAR(widget("calendar")), 31);
    iterate();
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget("td_combo_month")), 1);
    iterate();
    CalendarDate d = calendar_date();
    EXPECT_EQ(d.year, guint(c.year));
    EXPECT_EQ(d.month, 1u);
    // The clock stands still from the first edit on.
    int h = std::stoi(entry_text("hour_input")), m = std::stoi(entry_text("min_input")),
        s = std::stoi(entry_text("sec_input"));
    // The label shows that a change has been made and is not yet applied.
    EXPECT_TRUE(gtk_widget_get_visible(widget("label101")));
    ASSERT_TRUE(wait_calls("SetTime", 1));
    auto calls = timedate_calls("SetTime");
    ASSERT_EQ(calls.size(), 1u);
    // The day is checked through the time sent. For 2021 this must be 28 February; an unclamped 31
    // February would be carried over to 3 March.
    EXPECT_EQ(calls[0].joined(),
              set_time_args(shanghai_seconds(c.year, 1, c.february_days, h, m, s)));
    // The answer hides the pending label.
    EXPECT_TRUE(wait_until([] { return !gtk_widget_get_visible(widget("label101")); }));
}

INSTANTIATE_TEST_SUITE_P(Years, DayClamping,
                         testing::Values(ClampCase{2020, 29}, ClampCase{2021, 28}),
                         [](const auto& info) { return std::to_string(info.param.year); });

struct StepCase {
    const char* button;
    const char* entry;
    const char* before;
    const char* after;
};

class StepButtons : public DatetimePage, public testing::WithParamInterface<StepCase> {};

TEST_P(StepButtons, WrapAndShowTwoDigits)
{
    start();
    const StepCase& c = GetParam();
    // The click follows at once, before the main loop can run the clock timer and write the system
    // time over this text.
    gtk_entry_set_text(GTK_ENTRY(widget(c.entry)), c.before);
    click(c.button);
    EXPECT_EQ(entry_text(c.entry), c.after);
}

// The rows cover the wrap at both ends, 23 to 00 for hours and 59 to 00 for minutes, and the step
// from 08 to 09, where the leading zero must be kept and the text read as a decimal number.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepButtons,
    testing::Values(StepCase{"hour_up", "hour_input", "23", "00"},
                    StepCase{"hour_down", "hour_input", "00", "23"},
                    StepCase{"min_down", "min_input", "00", "59"},
                    StepCase{"min_up", "min_input", "59", "00"},
                    StepCase{"sec_up", "sec_input", "08", "09"},
                    StepCase{"sec_down", "sec_input", "00", "59"}),
    [](const auto& info) { return std::string(info.param.button) + "_" + info.param.before; });

TEST_F(DatetimePage, ThreeQuickClicksSendOneSetTimeASecondAfterTheLast)
{
    start();
    gtk_entry_set_text(GTK_ENTRY(widget("sec_input")), "10");
    gint64 before_last = 0;
    for (int i = 0; i < 3; i++) {
        // Overwritten in each round, so after the loop it holds the time just before the third
        // click.
        before_last = g_get_monotonic_time();
        click("sec_up");
    }
    EXPECT_EQ(entry_text("sec_input"), "13");
    EXPECT_EQ(count_calls("SetTime"), 0u);
    // One apply timer, due one second after the last click.
    ASSERT_NE(timedata.apply_timer, 0u);
    EXPECT_EQ(timedata.clock_timer, 0u);
    // Finds the timer in the default main context by its id, to read when it is due without
    // waiting for it.
    GSource* apply = g_main_context_find_source_by_id(nullptr, timedata.apply_timer);
    ASSERT_NE(apply, nullptr);
    // Ready times are monotonic microseconds, as before_last is. A timer still running from an
    // earlier click would be due less than 1000000 after the last one; the upper bound leaves a
    // second of slack.
    gint64 due = g_source_get_ready_time(apply) - before_last;
    EXPECT_GE(due, 1000 * 1000);
    EXPECT_LT(due, 2000 * 1000);

    // Date, hours and minutes are read while the clock is stopped. Once the time has been applied
    // the clock runs again and the entries no longer show what was sent.
    CalendarDate d = calendar_date();
    int h = std::stoi(entry_text("hour_input")), m = std::stoi(entry_text("min_input"));
    ASSERT_TRUE(wait_calls("SetTime", 1));
    // The timer's id is cleared when it fires, so 0 means that no apply is waiting.
    EXPECT_EQ(timedata.apply_timer, 0u);
    // The clock comes back after the time was set; nothing more is sent.
    ASSERT_TRUE(wait_until([] { return timedata.clock_timer != 0; }));
    auto calls = timedate_calls("SetTime");
    ASSERT_EQ(calls.size(), 1u);
    // The seconds are 13 from the start value 10 and three clicks, sent together in one call.
    EXPECT_EQ(calls[0].joined(),
              set_time_args(shanghai_seconds(int(d.year), int(d.month), int(d.day), h, m, 13)));
}

TEST_F(DatetimePage, EditionFlagWaitsForSaveAndReportsTheAnswer)
{
    // Has to be set before start(), which shows the Save button according to it.
    isPMQ = 1;
    start();
    EXPECT_TRUE(gtk_widget_get_visible(widget("save_bt")));
    click("hour_up");
    click("min_down");
    // With the flag set, an edit stops the clock but starts no apply timer; the change waits for
    // Save.
    EXPECT_EQ(timedata.apply_timer, 0u);
    EXPECT_EQ(timedata.clock_timer, 0u);
    EXPECT_TRUE(gtk_widget_get_visible(widget("label101")));
    // Longer than the one-second delay used without the flag, so an automatic apply would show up
    // in the count.
    spin(1.5);
    EXPECT_EQ(count_calls("SetTime"), 0u);

    click("save_bt");
    // Nothing is reported before the time service has answered.
    EXPECT_TRUE(message_dialogs("The time is set successfully!").empty());
    ASSERT_TRUE(wait_calls("SetTime", 1));
    // The dialog depends on the answer, which arrives some time after the mock has recorded the
    // call, so it needs a wait of its own.
    ASSERT_TRUE(wait_until([] { return !message_dialogs("The time is set successfully!").empty(); }));
    GtkWidget* dialog = message_dialogs("The time is set successfully!").front();
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window));
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_FALSE(gtk_widget_get_visible(widget("label101")));
    // Answering the dialog must close it, and must not send the time a second time.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    iterate();
    EXPECT_TRUE(message_dialogs("The time is set successfully!").empty());
    EXPECT_EQ(count_calls("SetTime"), 1u);
}

TEST_F(DatetimePage, RefusedSetTimeIsReportedAsFailure)
{
    isPMQ = 1;
    set_time_refused(true);
    start();
    click("sec_up");
    click("save_bt");
    ASSERT_TRUE(wait_calls("SetTime", 1));
    // Waits for the dialog and not just for the call, because the refusal reaches the page after
    // the call has been recorded.
    ASSERT_TRUE(wait_until([] { return !message_dialogs("The time could not be set!").empty(); }));
    EXPECT_TRUE(message_dialogs("The time is set successfully!").empty());
    EXPECT_TRUE(warned("Could not set 'time' using timedated:"));
    // The time was not applied, so the label of the pending change stays; after a success it is
    // hidden.
    EXPECT_TRUE(gtk_widget_get_visible(widget("label101")));
    GtkWidget* dialog = message_dialogs("The time could not be set!").front();
    g_autofree char* secondary = nullptr;
    g_object_get(dialog, "secondary-text", &secondary, nullptr);
    // The dialog shows the message of the D-Bus error without its error name.
    EXPECT_STREQ(secondary, "Authorization denied");
}

TEST_F(DatetimePage, RefusedTimeZoneIsToldAndTheStoredZoneShown)
{
    set_timezone_refused(true);
    start();
    ASSERT_EQ(active_zone_text(), "Asia/Shanghai");
    // Looks for a row other than the current zone's, because choosing the active row again would
    // change nothing.
    int row = 0;
    while (zone_row_text(row) == "Asia/Shanghai")
        row++;
    std::string chosen = zone_row_text(row);
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget("time_zone_combobox")), row);
    bool told = wait_until([] { return !message_dialogs("The time zone could not be set!").empty(); });
    // SetUp does not restore SetTimezone, so this comes before the first assertion that could end
    // the test.
    set_timezone_refused(false);
    ASSERT_TRUE(told);
    EXPECT_TRUE(warned("Could not set 'timezone' using timedated:"));
    GtkWidget* dialog = message_dialogs("The time zone could not be set!").front();
    g_autofree char* secondary = nullptr;
    g_object_get(dialog, "secondary-text", &secondary, nullptr);
    EXPECT_STREQ(secondary, "The service went away");
    // The combo goes back from the chosen row to the zone the service still has.
    EXPECT_EQ(active_zone_text(), "Asia/Shanghai") << "chosen: " << chosen;
    // Putting the old row back is a change of the combo too, and must not be sent as a new choice.
    EXPECT_EQ(count_calls("SetTimezone"), 1u);
}

// Without the Save button the apply timer sends the time. A refusal then leaves a warning and the
// pending label, but opens no dialog.
TEST_F(DatetimePage, RefusedSetTimeWithoutEditionFlagIsOnlyLogged)
{
    set_time_refused(true);
    start();
    click("sec_up");
    ASSERT_TRUE(wait_calls("SetTime", 1));
    ASSERT_TRUE(wait_until([] { return warned("Could not set 'time' using timedated:"); }));
    EXPECT_TRUE(message_dialogs("The time could not be set!").empty());
    EXPECT_TRUE(gtk_widget_get_visible(widget("label101")));
    // The clock is restarted anyway.
    EXPECT_TRUE(wait_until([] { return timedata.clock_timer != 0; }));
}

TEST_F(DatetimePage, TearDownStopsTheTimers)
{
    start();
    click("sec_up");
    // The id is copied so that the source can still be looked up after the page has been torn
    // down.
    guint apply = timedata.apply_timer;
    ASSERT_NE(apply, 0u);
    time_data_destory();
    EXPECT_EQ(g_main_context_find_source_by_id(nullptr, apply), nullptr);
    EXPECT_EQ(timedata.clock_timer, 0u);
    // Longer than the apply delay, so a timer that had survived would have sent its call by now.
    spin(1.5);
    EXPECT_EQ(count_calls("SetTime"), 0u);
    // The widgets outlive the page: their handlers are gone with it.
    click("sec_up");
    click("get_from_network");
    spin(0.2);
    EXPECT_EQ(count_calls("SetTime"), 0u);
    EXPECT_EQ(count_calls("SetNTP"), 0u);
}

// ---- calendar ---------------------------------------------------------------------------------

struct MonthCase {
    int year, month;
    const char* button;
    int to_year, to_month;
};

class MonthButtons : public DatetimePage, public testing::WithParamInterface<MonthCase> {};

TEST_P(MonthButtons, WrapTheMonthWithinTheYearRange)
{
    start();
    const MonthCase& c = GetParam();
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget("td_combo_year")), c.year - 1970);
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget("td_combo_month")), c.month);
    click(c.button);
    EXPECT_EQ(active("td_combo_year"), c.to_year - 1970);
    EXPECT_EQ(active("td_combo_month"), c.to_month);
    CalendarDate d = calendar_date();
    EXPECT_EQ(int(d.year), c.to_year);
    EXPECT_EQ(int(d.month), c.to_month);
}

// At the ends of the range the month wraps but the year stays: back from January 1970 gives
// December 1970, and forward from December 2069 gives January 2069. Inside the range the year
// moves along, so January 2020 goes back to December 2019.
INSTANTIATE_TEST_SUITE_P(
    Bounds, MonthButtons,
    testing::Values(MonthCase{1970, 0, "td_month_del_button", 1970, 11},
                    MonthCase{2069, 11, "td_month_add_button", 2069, 0},
                    MonthCase{2020, 0, "td_month_del_button", 2019, 11},
                    MonthCase{2020, 11, "td_month_add_button", 2021, 0},
                    MonthCase{2020, 5, "td_month_add_button", 2020, 6}),
    [](const auto& info) {
        // The character at index 9 is the first after "td_month_", 'd' in del and 'a' in add.
        return std::to_string(info.param.year) + "_" + std::to_string(info.param.month) + "_" +
               (info.param.button[9] == 'd' ? "back" : "forward");
    });

TEST_F(DatetimePage, CalendarDaySetsTheCombos)
{
    start();
    // The month counts from 0, so 6 is July; 1999 is row 29 of the year combo, as 1999 - 1970 =
    // 29.
    gtk_calendar_select_month(GTK_CALENDAR(widget("calendar")), 6, 1999);
    gtk_calendar_select_day(GTK_CALENDAR(widget("calendar")), 4);
    iterate();
    EXPECT_EQ(active("td_combo_year"), 29);
    EXPECT_EQ(active("td_combo_month"), 6);
    // Picking a day in the calendar counts as an edit, so the time is due to be applied.
    EXPECT_NE(timedata.apply_timer, 0u);
}

TEST_F(DatetimePage, ScrollingOverTheCalendarChangesNothing)
{
    start();
    GtkWidget* calendar = widget("calendar");
    ASSERT_TRUE(gtk_widget_get_realized(calendar));
    auto scroll = [&](GdkScrollDirection direction) {
        GdkEvent* event = gdk_event_new(GDK_SCROLL);
        // The event owns a reference to its window and gdk_event_free drops it, so one is taken
        // here.
        event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(calendar)));
        event->scroll.direction = direction;
        event->scroll.send_event = TRUE;
        // An event made by hand belongs to no device, so the pointer of the default seat is
        // entered.
        gdk_event_set_device(event, gdk_seat_get_pointer(
                                        gdk_display_get_default_seat(gdk_display_get_default())));
        gboolean handled = gtk_widget_event(calendar, event);
        gdk_event_free(event);
        iterate();
        return handled;
    };
    CalendarDate before = calendar_date();
    // TRUE means that a handler has taken the event, which keeps the calendar's own scrolling from
    // running.
    EXPECT_TRUE(scroll(GDK_SCROLL_UP));
    EXPECT_TRUE(scroll(GDK_SCROLL_DOWN));
    CalendarDate after = calendar_date();
    EXPECT_EQ(after.month, before.month);
    EXPECT_EQ(after.year, before.year);
    EXPECT_EQ(timedata.apply_timer, 0u);

    // The same event does move a calendar without the page's handler.
    g_signal_handlers_block_by_func(calendar, reinterpret_cast<gpointer>(scroll_evt_handler),
                                    &timedata);
    // Shows that the checks above mean something: with the page's handler blocked, the same event
    // changes the month. Blocking matches the handler by function and by its data, &timedata.
    scroll(GDK_SCROLL_DOWN);
    EXPECT_NE(calendar_date().month, before.month);
    g_signal_handlers_unblock_by_func(calendar, reinterpret_cast<gpointer>(scroll_evt_handler),
                                      &timedata);
}

// ---- network time -----------------------------------------------------------------------------

TEST_F(DatetimePage, NetworkTimeLocksTheTimeControls)
{
    set_timedate("Asia/Shanghai", true);
    start();
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("get_from_network"))));
    EXPECT_TRUE(gtk_widget_get_sensitive(widget("get_from_network")));
    expect_time_controls_sensitive(false);
    EXPECT_FALSE(gtk_widget_get_visible(widget("ntp_label")));

    click("get_from_network");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("get_from_network"))));
    expect_time_controls_sensitive(true);
    ASSERT_TRUE(wait_calls("SetNTP", 1));
    auto calls = timedate_calls("SetNTP");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].joined(), "false,true");

    // A second after the answer the clock and calendar are read again.  The
    // timer is watched one main-loop iteration at a time from the click on
    // (no click() here: its run of the main loop may last past the timer in a
    // slow run, while the page's clock keeps it busy).
    gtk_button_clicked(GTK_BUTTON(widget("get_from_network")));
    bool armed = false;
    guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    gint64 end = g_get_monotonic_time() + gint64(40 * tcc::test::wait_scale() * G_USEC_PER_SEC);
    while (!(armed && timedata.ntp_reload_timer == 0) && g_get_monotonic_time() < end) {
        g_main_context_iteration(nullptr, TRUE);
        armed = armed || timedata.ntp_reload_timer != 0;
    }
    g_source_remove(tick);
    EXPECT_TRUE(armed) << "no reload was planned after the answer";
    EXPECT_EQ(timedata.ntp_reload_timer, 0u) << "the reload did not run";
    ASSERT_TRUE(wait_calls("SetNTP", 2));
    EXPECT_EQ(timedate_calls("SetNTP")[1].joined(), "true,true");
    expect_time_controls_sensitive(false);
}

struct UnitCase {
    const char* name;
    const char* sub_state;
    bool locked;
};

class NtpService : public DatetimePage, public testing::WithParamInterface<UnitCase> {};

TEST_P(NtpService, RunningNtpServiceTakesOverTheClock)
{
    const UnitCase& c = GetParam();
    // The ordinary unit comes first, so the page has to look beyond the first row of the list.
    set_units({{"dbus.service", "D-Bus", "loaded", "active", "running"},
               {c.name, "Network Time Service", "loaded", "active", c.sub_state}});
    start();
    GtkWidget* check = widget("get_from_network");
    EXPECT_EQ(gtk_widget_get_visible(widget("ntp_label")), c.locked);
    EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)), c.locked);
    EXPECT_EQ(gtk_widget_get_sensitive(check), !c.locked);
    expect_time_controls_sensitive(!c.locked);
    // The page ticks the box by itself when the service runs; that must not be sent as if the user
    // had done it.
    EXPECT_EQ(count_calls("SetNTP"), 0u);
}

// Both the exact name and the sub state count: an exited ntp.service does not lock the page, and
// neither does ntpsec.service, whose name merely begins alike.
INSTANTIATE_TEST_SUITE_P(Units, NtpService,
                         testing::Values(UnitCase{"ntp.service", "running", true},
                                         UnitCase{"ntp.service", "exited", false},
                                         UnitCase{"ntpsec.service", "running", false}),
                         [](const auto& info) {
                             // Test names may not contain dots. Index 3 is the dot in
                             // "ntp.service" and an 's' in "ntpsec.service".
                             return std::string(info.param.name[3] == '.' ? "ntp_" : "ntpsec_") +
                                    info.param.sub_state;
                         });

constexpr const char* kTimedateName = "org.freedesktop.timedate1";
constexpr const char* kSystemdName = "org.freedesktop.systemd1";

// ---- services that hang ----------------------------------------------------------------------------

// The process that owns a name on the system bus.
pid_t owner_pid(const char* name)
{
    g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixProcessID", g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    // Stays 0 when the name has no owner or the bus does not answer, which callers take as no
    // process.
    guint32 pid = 0;
    if (reply)
        g_variant_get(reply, "(u)", &pid);
    return pid_t(pid);
}

// Stops a stand-in as a hung service would stand; it goes on when dropped.
struct Hung {
    pid_t pid;
    explicit Hung(const char* name) : pid(owner_pid(name))
    {
        // Signals go out only for a real process id, because kill with 0 would stop the test's own
        // process group.
        if (pid > 0)
            kill(pid, SIGSTOP);
    }
    // A test that ends early at a failed assertion still lets the service run again, so the tests
    // after it get their answers.
    ~Hung() { resume(); }
    void resume()
    {
        if (pid > 0)
            kill(pid, SIGCONT);
        // Forgetting the id makes a second call do nothing, so the destructor can follow an
        // explicit resume.
        pid = 0;
    }
};

class HungService : public DatetimePage, public testing::WithParamInterface<const char*> {};

TEST_P(HungService, LeavesTheWindowAnsweringAndTheAnswerIsUsedWhenItComes)
{
    // Must come before the service is stopped, since this call itself waits for a mock's answer.
    set_units({{"ntp.service", "Network Time Service", "loaded", "active", "running"}});
    Hung hung(GetParam());
    // Without a process to stop, the rest would pass or fail for the wrong reason.
    ASSERT_GT(hung.pid, 0);
    // The answers cannot arrive while the service is stopped, so start() must not wait for them.
    wait_for_services = false;
    start();
    // The set-up has returned while the service does not answer, and the
    // main loop runs: the clock goes on.
    EXPECT_GT(timedata.pending_service_calls, 0u);
    std::string shown = entry_text("sec_input");
    // A change in the seconds shows that the clock timer, and so the main loop, still runs.
    EXPECT_TRUE(wait_until([&] { return entry_text("sec_input") != shown; }, 5));
    EXPECT_GT(zone_rows(), 200);
    click("sec_up");
    EXPECT_TRUE(gtk_widget_get_visible(widget("label101")));

    hung.resume();
    // The calls made during the halt are still open and are answered once the process goes on; the
    // longer limit gives them time.
    ASSERT_TRUE(wait_until([] { return timedata.pending_service_calls == 0; }, 30));
    EXPECT_EQ(active_zone_text(), "Asia/Shanghai");
    // The late answers have the same effect as prompt ones: the running ntp.service locks the
    // check box and shows the label.
    EXPECT_TRUE(gtk_widget_get_visible(widget("ntp_label")));
    EXPECT_FALSE(gtk_widget_get_sensitive(widget("get_from_network")));
    EXPECT_EQ(count_calls("SetNTP"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Services, HungService, testing::Values(kTimedateName, kSystemdName),
                         [](const auto& info) {
                             // Compares pointers, which works because the parameters are these
                             // very constants.
                             return std::string(info.param == kTimedateName ? "timedate1"
                                                                            : "systemd1");
                         });

// ---- 12/24 hours ---------------------------------------------------------------------------------

TEST_F(DatetimePage, ClockFormatFollowsAndWritesTheKey)
{
    // g_settings_new ends the program when the schema is missing, so this test needs a session
    // with the fixture schemas.
    g_autoptr(GSettings) settings = g_settings_new("org.mate.panel.indicator.calendar");
    g_settings_set_boolean(settings, "use-24h-format", TRUE);
    // Makes sure the value is written out before the page reads the key.
    g_settings_sync();
    start();
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("radiobutton24"))));
    EXPECT_TRUE(gtk_widget_get_sensitive(widget("radiobutton12")));
    click("radiobutton12");
    EXPECT_TRUE(wait_until([&] { return !g_settings_get_boolean(settings, "use-24h-format"); }));
    // The key is now changed from outside the page, and the radio button has to follow.
    g_settings_set_boolean(settings, "use-24h-format", TRUE);
    EXPECT_TRUE(wait_until(
        [] { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("radiobutton24"))); }));
    spin(0.2);
    // Moving the radio button because of the key must not write the old choice back, which would
    // start a loop between the two.
    EXPECT_TRUE(g_settings_get_boolean(settings, "use-24h-format"));
}

// ---- time zones -----------------------------------------------------------------------------------

struct LangCase {
    const char* lang;
    bool labels;
    bool traditional;
};

class ZoneCombo : public DatetimePage, public testing::WithParamInterface<LangCase> {};

TEST_P(ZoneCombo, ShowsByLangAndSendsTheFirstId)
{
    const LangCase& c = GetParam();
    start(c.lang);
    ZoneTable table = installed_table(c.traditional);
    ASSERT_EQ(zone_rows(), int(table.size()));
    // Rows are in the order of the table; the first two and the last stand for the rest.
    for (int i : {0, 1, int(table.size()) - 1})
        EXPECT_EQ(zone_row_text(i), display_text(table[i], c.labels));
    const ZoneRecord* shanghai = record_with_zone(table, "Asia/Shanghai");
    ASSERT_NE(shanghai, nullptr);
    EXPECT_EQ(active_zone_text(), display_text(*shanghai, c.labels));

    // Choose the group of America/Detroit, not the first id of its group.
    const ZoneRecord* detroit = record_with_zone(table, "America/Detroit");
    ASSERT_NE(detroit, nullptr);
    // The case needs a zone that is not the first of its group, so that sending the first id
    // differs from sending the zone looked up.
    ASSERT_NE(detroit->zones.front(), "America/Detroit");
    // The record points into the table's own storage, so the difference gives its index, which is
    // also its row in the combo.
    int row = int(detroit - table.data());
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget("time_zone_combobox")), row);
    ASSERT_TRUE(wait_calls("SetTimezone", 1));
    auto calls = timedate_calls("SetTimezone");
    ASSERT_EQ(calls.size(), 1u);
    // The whole group is one row, and choosing it sends the group's first id. The quotes come from
    // the text form of the recorded string.
    EXPECT_EQ(calls[0].joined(), "'" + detroit->zones.front() + "',true");
}

INSTANTIATE_TEST_SUITE_P(Langs, ZoneCombo,
                         testing::Values(LangCase{"en_US.UTF-8", false, false},
                                         LangCase{"zh_CN.UTF-8", true, false},
                                         LangCase{"zh_TW.UTF-8", true, true},
                                         LangCase{"zh_HK.UTF-8", true, true}),
                         [](const auto& info) {
                             std::string name = info.param.lang;
                             // The first five characters, such as "en_US", avoid the dot and the
                             // hyphen, which test names may not contain.
                             return name.substr(0, 5);
                         });

TEST_F(DatetimePage, TraditionalTableShowsTraditionalNames)
{
    start("zh_TW.UTF-8");
    EXPECT_NE(active_zone_text().find("中國"), std::string::npos) << active_zone_text();
}

struct SystemZoneCase {
    const char* zone;
    const char* row;  // first id of the selected group, "" for none
};

class SystemZone : public DatetimePage, public testing::WithParamInterface<SystemZoneCase> {};

TEST_P(SystemZone, SelectedWithoutSendingIt)
{
    // Replaces the zone from SetUp before the page is built and asks for it.
    set_timedate(GetParam().zone, false);
    start();
    EXPECT_EQ(active_zone_text(), GetParam().row);
    spin(0.3);
    EXPECT_EQ(count_calls("SetTimezone"), 0u);
}

// The system's zone need not be the first id of its group: Asia/Chongqing selects the row of
// Asia/Shanghai. A zone that is not in the table leaves no row selected, so the text is empty.
INSTANTIATE_TEST_SUITE_P(Zones, SystemZone,
                         testing::Values(SystemZoneCase{"Asia/Chongqing", "Asia/Shanghai"},
                                         SystemZoneCase{"America/Indiana/Indianapolis",
                                                        "America/New_York"},
                                         SystemZoneCase{"Etc/UTC", "Etc/UTC"},
                                         SystemZoneCase{"Europe/Berlin", "Europe/Berlin"},
                                         SystemZoneCase{"Mars/Olympus_Mons", ""}),
                         [](const auto& info) {
                             std::string n = info.param.zone;
                             // Slashes and other signs are not allowed in test names, so they
                             // become underscores.
                             for (char& ch : n)
                                 if (!g_ascii_isalnum(ch))
                                     ch = '_';
                             return n;
                         });

struct SearchCase {
    const char* lang;
    const char* typed;
    const char* zone;  // first id sent
};

class ZoneSearch : public DatetimePage, public testing::WithParamInterface<SearchCase> {};

TEST_P(ZoneSearch, EnterSelectsTheGroup)
{
    const SearchCase& c = GetParam();
    set_timedate("Europe/Berlin", false);
    start(c.lang);
    // Entered at once: a city's answer waits for the cities to be read.
    gtk_entry_set_text(GTK_ENTRY(widget("searchEntry")), c.typed);
    g_signal_emit_by_name(widget("searchEntry"), "activate");
    iterate();
    ASSERT_TRUE(wait_calls("SetTimezone", 1));
    EXPECT_EQ(timedate_calls("SetTimezone")[0].joined(), "'" + std::string(c.zone) + "',true");
    ZoneTable table = installed_table(false);
    const ZoneRecord* record = record_with_zone(table, c.zone);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(active_zone_text(), display_text(*record, lang_shows_labels(c.lang)));
}

INSTANTIATE_TEST_SUITE_P(Typed, ZoneSearch,
                         testing::Values(SearchCase{"en_US.UTF-8", "shanghai", "Asia/Shanghai"},
                                         SearchCase{"en_US.UTF-8", "SHANGHAI", "Asia/Shanghai"},
                                         SearchCase{"zh_CN.UTF-8", "ShangHai", "Asia/Shanghai"},
                                         SearchCase{"zh_CN.UTF-8", "上海", "Asia/Shanghai"},
                                         SearchCase{"en_US.UTF-8", "Detroit", "America/New_York"},
                                         // Cities of the location database.
                                         SearchCase{"en_US.UTF-8", "hangzhou", "Asia/Shanghai"},
                                         SearchCase{"zh_CN.UTF-8", "杭州", "Asia/Shanghai"},
                                         SearchCase{"en_US.UTF-8", "Springfield", "America/Chicago"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// With the location database (read on first use) and without it.
class UnknownName : public DatetimePage, public testing::WithParamInterface<bool> {};

TEST_P(UnknownName, ShowsTipsAndSendsNothing)
{
    bool database = GetParam();
    if (!database)
        locations_file = "/nonexistent/Locations.xml.gz";
    start();
    std::string before = active_zone_text();
    gtk_entry_set_text(GTK_ENTRY(widget("searchEntry")), "Atlantis");
    g_signal_emit_by_name(widget("searchEntry"), "activate");
    iterate();
    // Without the database at once, as before there were cities.
    if (database) {
        ASSERT_TRUE(wait_until([] { return !message_dialogs("Can not find timezone Atlantis").empty(); }));
    }
    auto dialogs = message_dialogs("Can not find timezone Atlantis");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialogs[0])), "Tips");
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialogs[0])), nullptr);
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialogs[0])));
    gtk_dialog_response(GTK_DIALOG(dialogs[0]), GTK_RESPONSE_OK);
    iterate();
    EXPECT_TRUE(message_dialogs("Can not find timezone Atlantis").empty());
    EXPECT_EQ(active_zone_text(), before);
    // An empty entry does nothing at all.
    gtk_entry_set_text(GTK_ENTRY(widget("searchEntry")), "");
    g_signal_emit_by_name(widget("searchEntry"), "activate");
    iterate();
    EXPECT_TRUE(message_dialogs("Can not find timezone ").empty());
    spin(0.3);
    EXPECT_EQ(count_calls("SetTimezone"), 0u);
    // Without the database no city is offered, and nothing is logged.
    if (!database) {
        gtk_entry_set_text(GTK_ENTRY(widget("searchEntry")), "hangzhou");
        g_signal_emit_by_name(widget("searchEntry"), "activate");
        iterate();
        EXPECT_EQ(message_dialogs("Can not find timezone hangzhou").size(), 1u);
        EXPECT_FALSE(warned("Could not read the cities"));
    }
}

INSTANTIATE_TEST_SUITE_P(Database, UnknownName, testing::Bool(),
                         [](const auto& info) { return info.param ? "WithCities" : "WithoutCities"; });

// The completion lists the best choices for the entry's text.
std::vector<std::string> completion_rows(const char* typed)
{
    gtk_entry_set_text(GTK_ENTRY(widget("searchEntry")), typed);
    iterate();
    GtkEntryCompletion* completion = gtk_entry_get_completion(GTK_ENTRY(widget("searchEntry")));
    GtkTreeModel* model = completion ? gtk_entry_completion_get_model(completion) : nullptr;
    std::vector<std::string> rows;
    GtkTreeIter iter;
    for (gboolean ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        rows.emplace_back(text ? text : "");
    }
    return rows;
}

// Chooses the completion row with this text, as a click in the list does.
void choose_completion(const std::string& text)
{
    GtkEntryCompletion* completion = gtk_entry_get_completion(GTK_ENTRY(widget("searchEntry")));
    GtkTreeModel* model = gtk_entry_completion_get_model(completion);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* row = nullptr;
        gtk_tree_model_get(model, &iter, 0, &row, -1);
        if (text != row)
            continue;
        gboolean handled = FALSE;
        g_signal_emit_by_name(completion, "match-selected", model, &iter, &handled);
        iterate();
        return;
    }
    ADD_FAILURE() << text << " is not in the completion";
}

TEST_F(DatetimePage, CompletionChoiceSelectsTheGroup)
{
    start();
    using Rows = std::vector<std::string>;
    // The cities of the ids and the place names of the table.
    Rows rows = completion_rows("berl");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "Berlin");
    EXPECT_EQ(completion_rows("柏林").front(), "柏林");
    // The filter takes the rows of the list; case and accents do not count.
    GtkEntryCompletion* completion = gtk_entry_get_completion(GTK_ENTRY(widget("searchEntry")));
    GtkTreeModel* model = gtk_entry_completion_get_model(completion);
    completion_rows("berl");
    GtkTreeIter berlin;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &berlin));
    EXPECT_TRUE(pEntryCompletionMatchFunc(completion, "berl", &berlin, nullptr));
    EXPECT_TRUE(pEntryCompletionMatchFunc(completion, "BÉRL", &berlin, nullptr));
    EXPECT_FALSE(pEntryCompletionMatchFunc(completion, "bern", &berlin, nullptr));

    choose_completion("Berlin");
    EXPECT_EQ(active_zone_text(), "Europe/Berlin");
    ASSERT_TRUE(wait_calls("SetTimezone", 1));
    EXPECT_EQ(timedate_calls("SetTimezone")[0].joined(), "'Europe/Berlin',true");
}

TEST_F(DatetimePage, CitiesAndZonesAreOfferedTogetherAndLeadToTheirZone)
{
    set_timedate("Europe/Berlin", false);
    start();
    using Rows = std::vector<std::string>;
    // The cities come once they are read; shared names name their country.
    completion_rows("springfield");
    ASSERT_TRUE(wait_until([] { return zone_search_has_cities(); }));
    EXPECT_EQ(completion_rows("springfield"),
              (Rows{"Springfield, United States (America/Chicago)",
                    "Springfield, United States (America/New_York)",
                    "Springfield, Australia (Australia/Melbourne)"}));
    // The zone's city that is the typed text before the cities that hold it.
    EXPECT_EQ(completion_rows("shanghai").front(), "Shanghai");
    // A city leads to its own zone, shown in its group's row.
    completion_rows("springfield");
    choose_completion("Springfield, Australia (Australia/Melbourne)");
    ZoneTable table = installed_table(false);
    const ZoneRecord* group = record_with_zone(table, "Australia/Melbourne");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(active_zone_text(), group->zones.front());
    ASSERT_TRUE(wait_calls("SetTimezone", 1));
    EXPECT_EQ(timedate_calls("SetTimezone")[0].joined(), "'Australia/Melbourne',true");
}

// A screen reader reads each control by what it does, not by its value.
TEST_F(DatetimePage, ControlsAreNamedByWhatTheyDo)
{
    start();
    const std::pair<const char*, const char*> names[] = {
        {"hour_up", "Increase hour"},        {"hour_down", "Decrease hour"},
        {"min_up", "Increase minute"},       {"min_down", "Decrease minute"},
        {"sec_up", "Increase second"},       {"sec_down", "Decrease second"},
        {"td_month_del_button", "Previous month"}, {"td_month_add_button", "Next month"},
        {"calendar", "Day of the month"},    {"td_combo_year", "Year"},
        {"td_combo_month", "Month"},         {"time_zone_combobox", "Time zone"},
        {"searchEntry", "Find a time zone by city"},
    };
    for (const auto& [id, name] : names)
        EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(widget(id))), name) << id;
    // The zone combo is labelled by its heading.
    AtkRelationSet* relations = atk_object_ref_relation_set(gtk_widget_get_accessible(widget("time_zone_combobox")));
    AtkRelation* by = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY);
    ASSERT_NE(by, nullptr);
    GPtrArray* targets = atk_relation_get_target(by);
    ASSERT_EQ(targets->len, 1u);
    EXPECT_EQ(targets->pdata[0], gtk_widget_get_accessible(widget("td_zone_heading")));
    g_object_unref(relations);
    EXPECT_STRNE(gtk_entry_get_placeholder_text(GTK_ENTRY(widget("searchEntry"))), "");
}

// The page needs no sideways scrolling in the smallest window it is shown in:
// 960x540 logical pixels (1920x1080 at scale 2; 1024x768 is larger), beside
// the navigation row.
TEST_F(DatetimePage, FitsTheSmallestScreenBesideTheNavigation)
{
    start();
    int page = 0, navigation = 0, natural = 0;
    gtk_widget_get_preferred_width(widget("datetime_page"), &page, &natural);
    gtk_widget_get_preferred_width(widget("nav_scroll"), &navigation, &natural);
    EXPECT_LE(page + navigation, 960) << "page " << page << ", navigation " << navigation;
    int height = 0;
    gtk_widget_get_preferred_height_for_width(widget("datetime_page"), page, &height, &natural);
    EXPECT_LE(height, 540);
}

// ---- keys an administrator locked ------------------------------------------------------

// Run with --locked-keys in a session whose system database (admin-db/)
// locks the panel clock's format to 24 hours.
class LockedKeys : public DatetimePage {};

TEST_F(LockedKeys, ClockFormatIsInsensitiveSaysWhyAndARefusedWriteIsUndone)
{
    start();
    for (const char* id : {"radiobutton12", "radiobutton24"}) {
        EXPECT_FALSE(gtk_widget_get_sensitive(widget(id))) << id;
        g_autofree char* tip = gtk_widget_get_tooltip_text(widget(id));
        EXPECT_STREQ(tip, "Set by the system administrator") << id;
    }
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("radiobutton24"))));
    // A change that reaches the key anyway is refused, undone and told.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("radiobutton12")), TRUE);
    iterate();
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("radiobutton24"))));
    EXPECT_FALSE(message_dialogs("The setting was not changed").empty());
}

// ---- degraded sessions ----------------------------------------------------------------------------

class WithoutFixtureSchemas : public DatetimePage {};

TEST_F(WithoutFixtureSchemas, RadioButtonsAreInsensitiveAndThePageWorks)
{
    // The lookup returns null for a missing schema, where g_settings_new would end the program.
    g_autoptr(GSettingsSchema) schema = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), "org.mate.panel.indicator.calendar", TRUE);
    if (schema)
        GTEST_SKIP() << "the session has the fixture schemas";
    start();
    EXPECT_TRUE(warned("GSettings schema org.mate.panel.indicator.calendar is not installed"));
    EXPECT_TRUE(warned("GSettings key custom-date-format of org.mate.SettingsDaemon.plugins.datetime"));
    EXPECT_FALSE(gtk_widget_get_sensitive(widget("radiobutton12")));
    EXPECT_FALSE(gtk_widget_get_sensitive(widget("radiobutton24")));
    // The click reaches the handlers although the button is insensitive, so the page has to cope
    // without the settings.
    click("radiobutton24");
    EXPECT_EQ(active_zone_text(), "Asia/Shanghai");
    click("sec_up");
    EXPECT_TRUE(wait_calls("SetTime", 1));
}

// Built on ShellFixture directly, because DatetimePage's SetUp talks to the mock services, which
// cannot be reached on these buses.
class NoTimeService : public ShellFixture {
protected:
    void start()
    {
        clear_log();
        g_setenv("LANG", "en_US.UTF-8", TRUE);
        start_shell({.set_up = add_time_and_data_app, .tear_down = time_data_destory});
    }
};

TEST_F(NoTimeService, PageStartsWithNetworkTimeOffAndNoZone)
{
    start();
    // A failed connection has to count as finished too, or the number of open calls would never
    // come down to 0.
    ASSERT_TRUE(wait_until([] { return timedata.pending_service_calls == 0; }));
    EXPECT_TRUE(warned("Error :"));
    EXPECT_EQ(timedata.proxy, nullptr);
    GtkWidget* check = widget("get_from_network");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)));
    EXPECT_FALSE(gtk_widget_get_sensitive(check));
    EXPECT_GT(zone_rows(), 200);
    EXPECT_EQ(active_zone_text(), "");
    // Edits and choices go nowhere, and nothing breaks.
    click("sec_up");
    // With no service to answer, the edit must still end with the clock running again.
    ASSERT_TRUE(wait_until([] { return timedata.clock_timer != 0; }));
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget("time_zone_combobox")), 3);
    iterate();
    // With the edition flag, Save tells that the time could not be set.
    isPMQ = 1;
    // The page was built with the flag at 0, so this also shows that Save acts on its present
    // value.
    click("save_bt");
    EXPECT_TRUE(wait_until([] { return !message_dialogs("The time could not be set!").empty(); }));
    EXPECT_TRUE(message_dialogs("The time is set successfully!").empty());
    // This fixture has no SetUp that clears the flag, so the test puts it back itself.
    isPMQ = 0;
}

// A system bus of its own on which no service runs.
TEST_F(NoTimeService, SilentServiceLeavesNetworkTimeOffAndLogsTheRefusals)
{
    start();
    ASSERT_TRUE(wait_until([] { return timedata.pending_service_calls == 0; }));
    // A proxy can be made for a name that nobody owns as long as the bus itself can be reached.
    // Its property cache is then empty, which is what the warning reports.
    ASSERT_NE(timedata.proxy, nullptr);
    EXPECT_TRUE(warned("Can't get the NTP value from the cache!"));
    GtkWidget* check = widget("get_from_network");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)));
    EXPECT_FALSE(gtk_widget_get_sensitive(check));
    EXPECT_EQ(active_zone_text(), "");
    click("sec_up");
    EXPECT_TRUE(wait_until([] { return warned("Could not set 'time' using timedated:"); }));
    EXPECT_TRUE(gtk_widget_get_visible(widget("label101")));
    // Row 3 is just some zone. With nothing selected before, any row is a change and is sent, and
    // the refusal ends up in the log.
    gtk_combo_box_set_active(GTK_COMBO_BOX(widget("time_zone_combobox")), 3);
    EXPECT_TRUE(wait_until([] { return warned("Could not set 'timezone' using timedated:"); }));
}

}  // namespace

// Stays null except in the silent mode, where main starts the bus and stops it after the tests.
static GTestDBus* silent_bus = nullptr;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::string mode = "full";
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--", 2) == 0)
            mode = argv[i] + 2;
    if (mode == "no-schemas") {
        GTEST_FLAG_SET(filter, "WithoutFixtureSchemas.*");
    } else if (mode == "no-time-service") {
        g_setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket", TRUE);
        GTEST_FLAG_SET(filter, "NoTimeService.PageStarts*");
    } else if (mode == "silent-time-service") {
        // GTestDBus starts an empty bus as the session bus; it stands in for
        // the system bus here, and the session's own bus stays the session bus.
        // (It also unsets DISPLAY.)
        std::string session = g_getenv("DBUS_SESSION_BUS_ADDRESS") ?: "";
        std::string display = g_getenv("DISPLAY") ?: "";
        silent_bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(silent_bus);
        g_setenv("DBUS_SYSTEM_BUS_ADDRESS", g_test_dbus_get_bus_address(silent_bus), TRUE);
        g_setenv("DBUS_SESSION_BUS_ADDRESS", session.c_str(), TRUE);
        g_setenv("DISPLAY", display.c_str(), TRUE);
        GTEST_FLAG_SET(filter, "NoTimeService.Silent*");
    } else if (mode == "locked-keys") {
        GTEST_FLAG_SET(filter, "LockedKeys.*");
    } else if (GTEST_FLAG_GET(filter) == "*") {
        GTEST_FLAG_SET(filter, "-WithoutFixtureSchemas.*:NoTimeService.*:LockedKeys.*");
    }
    // Local times of the page are those of one known zone.
    g_setenv("TZ", "Asia/Shanghai", TRUE);
    tzset();
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        g_unsetenv(v);
    gtk_init(&argc, &argv);
    install_log_capture();
    int status = RUN_ALL_TESTS();
    // Stopped, not brought down: that would wait for the session's own bus
    // connection to go, which GSettings keeps.
    if (silent_bus)
        g_test_dbus_stop(silent_bus);
    return status;
}
