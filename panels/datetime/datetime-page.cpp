#include "datetime-page-private.h"

#include <glib/gi18n.h>

#include <array>
#include <ctime>
#include <string>

#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "time-fields.h"

extern "C" {
// There is one record, so one page can exist at a time. The helpers below test the widget pointers
// for null, so a control that the interface lacks is passed over.
TimeData timedata;
}

namespace {

using namespace tcc::datetime;

constexpr const char* kCalendarSchema = "org.mate.panel.indicator.calendar";
constexpr const char* kUse24h = "use-24h-format";
constexpr const char* kDateFormatSchema = "org.mate.SettingsDaemon.plugins.datetime";
constexpr const char* kCustomDateFormat = "custom-date-format";

constexpr const char* kControlBackground = "#f0f0f0";
constexpr int kMonthColumns = 3;  // of the month list's menu

gboolean restart_clock_cb(gpointer)
{
    // This source ends with the call, so its id is forgotten here; on_editable_changed and the
    // tear-down would otherwise try to remove it.
    timedata.clock_restart_timer = 0;
    if (!timedata.clock_timer)
        timedata.clock_timer = g_timeout_add(1000, update_show_time, nullptr);
    return G_SOURCE_REMOVE;
}

void on_time_format_changed(GSettings* settings, const char* key, gpointer)
{
    bool use24 = g_settings_get_boolean(settings, key);
    // Activating one radio button also switches the other off, and both emit "clicked". Both are
    // therefore blocked, or change_hour_format would write to the settings whose change is being
    // shown.
    for (GtkWidget* radio : {timedata.radiobutton12, timedata.radiobutton24})
        if (radio)
            g_signal_handlers_block_by_func(radio, reinterpret_cast<gpointer>(change_hour_format),
                                            page_data());
    set_toggle_active(use24 ? timedata.radiobutton24 : timedata.radiobutton12, true);
    for (GtkWidget* radio : {timedata.radiobutton12, timedata.radiobutton24})
        if (radio)
            g_signal_handlers_unblock_by_func(radio, reinterpret_cast<gpointer>(change_hour_format),
                                              page_data());
}

// Opens the panel clock's settings and shows the format; without the
// schema or key the radio buttons cannot be used.
void init_hour_format()
{
    timedata.time_format = tcc::settings_new_checked(kCalendarSchema);
    if (timedata.time_format && !tcc::settings_has_key(timedata.time_format, kUse24h))
        g_clear_object(&timedata.time_format);
    if (!timedata.time_format) {
        set_sensitive(timedata.radiobutton12, false);
        set_sensitive(timedata.radiobutton24, false);
        return;
    }
    bool use24 = g_settings_get_boolean(timedata.time_format, kUse24h);
    set_toggle_active(use24 ? timedata.radiobutton24 : timedata.radiobutton12, true);
    g_signal_connect(timedata.time_format, "changed::use-24h-format",
                     G_CALLBACK(on_time_format_changed), page_data());
    // The page writes the key itself: locked, the buttons say so.
    tcc::bind_writable(timedata.radiobutton12, timedata.time_format, kUse24h);
    tcc::bind_writable(timedata.radiobutton24, timedata.time_format, kUse24h);
}

// A write the system refused: the buttons show the stored format again.
void show_stored_hour_format(gpointer)
{
    if (timedata.time_format)
        on_time_format_changed(timedata.time_format, kUse24h, nullptr);
}

void disconnect_page_handlers(gpointer instance)
{
    // Matching on the data alone removes the page's handlers whatever their signal or function,
    // and leaves those that others connected.
    if (instance)
        g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             page_data());
}

}  // namespace

namespace tcc::datetime {

void append_combo_texts(GtkComboBoxText* combo, const std::vector<std::string>& texts)
{
    tcc::use_list_style(GTK_WIDGET(combo));
    // The combo takes up the style only when told its style changed, which
    // GTK does later: until then it is a menu, which makes an item for every
    // row in quadratic time.  Tell it now, before the rows come.
    g_signal_emit_by_name(combo, "style-updated");
    // A combo rebuilds its menu on every new row: fill the model while it is
    // detached, so that the menu is built once.
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    if (!model || !GTK_IS_LIST_STORE(model)) {
        for (const std::string& text : texts)
            gtk_combo_box_text_append_text(combo, text.c_str());
        return;
    }
    g_object_ref(model);
    int active = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
    gtk_combo_box_set_model(GTK_COMBO_BOX(combo), nullptr);
    for (const std::string& text : texts)
        gtk_list_store_insert_with_values(GTK_LIST_STORE(model), nullptr, -1,
                                          gtk_combo_box_get_entry_text_column(GTK_COMBO_BOX(combo)),
                                          text.c_str(), -1);
    gtk_combo_box_set_model(GTK_COMBO_BOX(combo), model);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), active);
    g_object_unref(model);
}


}  // namespace tcc::datetime

extern "C" {

void add_time_and_data_app(GtkBuilder* b)
{
    g_warning("time_and_data");
    timedata = TimeData{};
    timedata.cancellable = g_cancellable_new();
    timedata.dateFormat_settings = tcc::settings_new_checked(kDateFormatSchema);

    timedata.td_month_add_button = fetch(b, "td_month_add_button");
    if (timedata.td_month_add_button)
        gtk_widget_set_name(timedata.td_month_add_button, "time-add-button");
    connect(timedata.td_month_add_button, "clicked", G_CALLBACK(month_add_button_clicked));
    timedata.td_combo_year = fetch(b, "td_combo_year");
    connect(timedata.td_combo_year, "changed", G_CALLBACK(year_combo_changed));
    timedata.td_combo_month = fetch(b, "td_combo_month");
    if (timedata.td_combo_month && GTK_IS_COMBO_BOX(timedata.td_combo_month))
        gtk_combo_box_set_wrap_width(GTK_COMBO_BOX(timedata.td_combo_month), kMonthColumns);
    connect(timedata.td_combo_month, "changed", G_CALLBACK(month_combo_changed));
    timedata.td_month_del_button = fetch(b, "td_month_del_button");
    connect(timedata.td_month_del_button, "clicked", G_CALLBACK(month_del_button_clicked));

    if (timedata.td_combo_year && GTK_IS_COMBO_BOX_TEXT(timedata.td_combo_year)) {
        std::vector<std::string> years;
        for (int year = kFirstYear; year < kFirstYear + kYearCount; year++)
            years.push_back(std::to_string(year));
        tcc::datetime::append_combo_texts(GTK_COMBO_BOX_TEXT(timedata.td_combo_year), years);
    }

    timedata.hour_down = fetch(b, "hour_down");
    timedata.hour_up = fetch(b, "hour_up");
    timedata.min_down = fetch(b, "min_down");
    timedata.min_up = fetch(b, "min_up");
    timedata.sec_down = fetch(b, "sec_down");
    timedata.sec_up = fetch(b, "sec_up");
    timedata.hour_input = fetch(b, "hour_input");
    timedata.min_input = fetch(b, "min_input");
    timedata.sec_input = fetch(b, "sec_input");
    timedata.radiobutton12 = fetch(b, "radiobutton12");
    timedata.radiobutton24 = fetch(b, "radiobutton24");
    timedata.searchEntry = fetch(b, "searchEntry");
    if (timedata.searchEntry) {
        gtk_widget_set_can_focus(timedata.searchEntry, TRUE);
        gtk_widget_grab_focus(timedata.searchEntry);
    }

    init_hour_format();

    for (GtkWidget* entry : time_entries())
        if (entry && GTK_IS_EDITABLE(entry))
            gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);

    connect(timedata.radiobutton12, "clicked", G_CALLBACK(change_hour_format));
    connect(timedata.radiobutton24, "clicked", G_CALLBACK(change_hour_format));
    for (GtkWidget* button : step_buttons())
        connect(button, "clicked", G_CALLBACK(on_editable_changed));
    connect(timedata.searchEntry, "activate", G_CALLBACK(set_zone_cb));
    connect(timedata.hour_down, "clicked", G_CALLBACK(hour_del_add));
    connect(timedata.hour_up, "clicked", G_CALLBACK(hour_del_add));
    connect(timedata.min_down, "clicked", G_CALLBACK(min_del_add));
    connect(timedata.min_up, "clicked", G_CALLBACK(min_del_add));
    connect(timedata.sec_down, "clicked", G_CALLBACK(sec_del_add));
    connect(timedata.sec_up, "clicked", G_CALLBACK(sec_del_add));

    timedata.ntp_label = fetch(b, "ntp_label");
    timedata.label101 = fetch(b, "label101");
    for (GtkWidget* label : {timedata.ntp_label, timedata.label101})
        if (label) {
            gtk_widget_set_no_show_all(label, TRUE);
            gtk_widget_hide(label);
        }

    timedata.time_zone_combobox = fetch(b, "time_zone_combobox");
    connect(timedata.time_zone_combobox, "changed", G_CALLBACK(on_timezone_changed));

    timedata.save_bt = fetch(b, "save_bt");
    connect(timedata.save_bt, "clicked", G_CALLBACK(save_setting));
    if (timedata.save_bt) {
        gtk_widget_set_no_show_all(timedata.save_bt, TRUE);
        if (isPMQ)
            gtk_widget_show(timedata.save_bt);
        else
            gtk_widget_hide(timedata.save_bt);
    }

    timedata.get_from_network = fetch(b, "get_from_network");
    timedata.calendar = fetch(b, "calendar");
    connect(timedata.calendar, "day-selected", G_CALLBACK(on_day_selected));

    for (const char* id : {"td_line_datetime", "td_line_format", "td_line_zone"})
        if (GtkWidget* line = fetch(b, id))
            tcc::connect_separator(line, 0, 24, 760, 24);

    modify_bg_color();

    timedata.zone_table = init_timedb();

    init_time_config();
    timedata.clock_timer = g_timeout_add(1000, update_show_time, nullptr);

    with_blocked(timedata.calendar, G_CALLBACK(on_day_selected), [] { init_calendar(); });
    connect(timedata.calendar, "scroll-event", G_CALLBACK(scroll_evt_handler));

    if (timedata.time_zone_combobox && GTK_IS_COMBO_BOX_TEXT(timedata.time_zone_combobox) &&
        timedata.zone_table) {
        fill_zone_combo(GTK_COMBO_BOX_TEXT(timedata.time_zone_combobox), *timedata.zone_table);
        if (timedata.searchEntry)
            tcc::datetime::attach_zone_search(GTK_ENTRY(timedata.searchEntry));
    } else {
        // Without a zone table there is nothing to choose or find.
        set_sensitive(timedata.time_zone_combobox, false);
        set_sensitive(timedata.searchEntry, false);
    }

    // The network-time switch and the system's zone follow the time
    // service's answer.
    init_dbus_proxy();
}

void time_data_destory(void)
{
    remove_source(timedata.clock_timer);
    remove_source(timedata.apply_timer);
    remove_source(timedata.clock_restart_timer);
    remove_source(timedata.ntp_reload_timer);
    if (timedata.cancellable)
        g_cancellable_cancel(timedata.cancellable);
    g_clear_object(&timedata.cancellable);

    GtkWidget* widgets[] = {
        timedata.time_zone_combobox, timedata.hour_down, timedata.hour_up, timedata.min_down,
        timedata.min_up, timedata.sec_down, timedata.sec_up, timedata.hour_input,
        timedata.min_input, timedata.sec_input, timedata.save_bt, timedata.radiobutton12,
        timedata.radiobutton24, timedata.calendar, timedata.get_from_network,
        timedata.td_month_add_button, timedata.td_combo_year, timedata.td_combo_month,
        timedata.td_month_del_button, timedata.searchEntry,
    };
    for (GtkWidget* widget : widgets)
        disconnect_page_handlers(widget);
    if (timedata.searchEntry && timedata.completion &&
        gtk_entry_get_completion(GTK_ENTRY(timedata.searchEntry)) == timedata.completion)
        gtk_entry_set_completion(GTK_ENTRY(timedata.searchEntry), nullptr);
    disconnect_page_handlers(timedata.completion);
    disconnect_page_handlers(timedata.time_format);

    g_clear_object(&timedata.proxy);
    g_clear_object(&timedata.systemd_proxy);
    g_clear_pointer(&timedata.time_words, g_strfreev);
    g_clear_object(&timedata.time_format);
    g_clear_object(&timedata.dateFormat_settings);
    g_clear_object(&timedata.completion);
    g_clear_object(&timedata.completion_store);
    tcc::datetime::zone_search_destroy();
    if (timedata.zone_table) {
        for (TimeLocation& record : *timedata.zone_table)
            destroy_loc(&record);
        delete timedata.zone_table;
    }
    timedata = TimeData{};
}

gboolean scroll_evt_handler(GtkWidget*, GdkEvent*, gpointer)
{
    // TRUE ends the event here, so the wheel does not reach the calendar's own handling, which
    // would change the month.
    return TRUE;
}

void modify_bg_color(void)
{
    GtkWidget* widgets[] = {
        timedata.hour_down, timedata.hour_up, timedata.min_down, timedata.min_up,
        timedata.sec_down, timedata.sec_up, timedata.td_combo_month, timedata.td_combo_year,
        timedata.td_month_add_button, timedata.td_month_del_button, timedata.time_zone_combobox,
    };
    for (GtkWidget* widget : widgets)
        tcc::set_widget_background(widget, kControlBackground);
}

void init_time_config(void)
{
    std::string text = asctime_text(static_cast<long long>(std::time(nullptr)));
    std::vector<std::string> words = split_clock_words(text);
    // The words are replaced at each tick of the clock. The extra zeroed slot ends the array,
    // which both g_strfreev and the loop in init_calendar need.
    g_strfreev(timedata.time_words);
    timedata.time_words = g_new0(char*, words.size() + 1);
    for (std::size_t i = 0; i < words.size(); i++)
        timedata.time_words[i] = g_strdup(words[i].c_str());
    string_to_int(clock_time_word(words).c_str());
}

void string_to_int(const char* time_text)
{
    Hms hms = split_hms(time_text ? time_text : "");
    auto block = [](bool on) {
        for (GtkWidget* widget : step_buttons())
            if (widget) {
                if (on)
                    g_signal_handlers_block_by_func(
                        widget, reinterpret_cast<gpointer>(on_editable_changed), page_data());
                else
                    g_signal_handlers_unblock_by_func(
                        widget, reinterpret_cast<gpointer>(on_editable_changed), page_data());
            }
    };
    block(true);
    set_entry_value(timedata.hour_input, hms.hour);
    set_entry_value(timedata.min_input, hms.minute);
    set_entry_value(timedata.sec_input, hms.second);
    block(false);
}

gboolean update_show_time(gpointer)
{
    init_time_config();
    return G_SOURCE_CONTINUE;
}

void init_calendar(void)
{
    std::vector<std::string> words;
    for (char** w = timedata.time_words; w && *w; w++)
        words.emplace_back(*w);
    CalendarWords c = clock_calendar_words(words);
    init_calendar_time(c.month.c_str(), c.day.c_str(), c.year.c_str());
    init_calendar_date();
}

void init_calendar_time(const char* month_name, const char* day, const char* year)
{
    // An unknown name leaves the month as it was. The number goes unchanged to GtkCalendar, which
    // counts months from 0, and to the month combo as its row.
    if (std::optional<int> month = month_from_name(month_name ? month_name : ""))
        timedata.month = *month;
    else
        g_warning("Wrong month");
    timedata.day = decimal_value(day ? day : "");
    timedata.year = decimal_value(year ? year : "");
    if (timedata.calendar && GTK_IS_CALENDAR(timedata.calendar)) {
        // The month is set before the day, so "day-selected" is emitted with the complete date.
        // Callers block on_day_selected around this function.
        gtk_calendar_select_month(GTK_CALENDAR(timedata.calendar), timedata.month, timedata.year);
        gtk_calendar_select_day(GTK_CALENDAR(timedata.calendar), timedata.day);
    }
    set_combo_active(timedata.td_combo_year, G_CALLBACK(year_combo_changed),
                     timedata.year - kFirstYear);
    set_combo_active(timedata.td_combo_month, G_CALLBACK(month_combo_changed), timedata.month);
}

void init_calendar_date(void)
{
    // The date format is only read: no control of the page offers it.
    if (!tcc::settings_has_key(timedata.dateFormat_settings, kCustomDateFormat))
        return;
    g_autofree char* value = g_settings_get_string(timedata.dateFormat_settings, kCustomDateFormat);
    std::optional<int> position = date_format_position(value);
    if (position && timedata.date_format_combo && GTK_IS_COMBO_BOX(timedata.date_format_combo))
        gtk_combo_box_set_active(GTK_COMBO_BOX(timedata.date_format_combo), *position);
}

static void step_entry(GtkButton* button, GtkWidget* entry, int max)
{
    if (!entry)
        return;
    // The label gives the direction: "+" steps up and any other label steps down, so both buttons
    // of a field share one handler.
    bool up = g_strcmp0(gtk_button_get_label(button), "+") == 0;
    set_entry_value(entry, step_wrapped(entry_value(entry), up, max));
}

void hour_del_add(GtkButton* button, gpointer)
{
    step_entry(button, timedata.hour_input, 23);
}

void min_del_add(GtkButton* button, gpointer)
{
    step_entry(button, timedata.min_input, 59);
}

void sec_del_add(GtkButton* button, gpointer)
{
    step_entry(button, timedata.sec_input, 59);
}

void on_day_selected(GtkCalendar* calendar, gpointer)
{
    guint year = 0, month = 0, day = 0;
    gtk_calendar_get_date(calendar, &year, &month, &day);
    // The combos follow the calendar with their handlers blocked, so they do not move it in turn;
    // the call at the end reports the edit once.
    set_combo_active(timedata.td_combo_year, G_CALLBACK(year_combo_changed),
                     int(year) - kFirstYear);
    set_combo_active(timedata.td_combo_month, G_CALLBACK(month_combo_changed), int(month));
    on_editable_changed(GTK_WIDGET(calendar), nullptr);
}

static void combos_to_calendar(GtkWidget* widget)
{
    int year_index = combo_active(timedata.td_combo_year);
    int month = combo_active(timedata.td_combo_month);
    // Without a choice in both combos there is no date to show, and nothing counts as edited.
    if (year_index < 0 || month < 0)
        return;
    if (!timedata.calendar || !GTK_IS_CALENDAR(timedata.calendar))
        g_warning("Set time to calendar false");
    else
        gtk_calendar_select_month(GTK_CALENDAR(timedata.calendar), guint(month),
                                  guint(kFirstYear + year_index));
    // Reported directly rather than through a signal of the calendar, so the change counts even
    // when there is no calendar.
    on_editable_changed(widget, nullptr);
}

void month_combo_changed(GtkComboBox* combo, gpointer)
{
    combos_to_calendar(GTK_WIDGET(combo));
}

void year_combo_changed(GtkComboBox* combo, gpointer)
{
    combos_to_calendar(GTK_WIDGET(combo));
}

static void move_month(YearMonth (*step)(YearMonth))
{
    YearMonth at{combo_active(timedata.td_combo_year), combo_active(timedata.td_combo_month)};
    // Passing this test also shows that both combos exist, since combo_active gives -1 for a
    // missing one; the unguarded call on the month combo below relies on it.
    if (at.year_index < 0 || at.month < 0)
        return;
    YearMonth next = step(at);
    // The year changes silently and the month with its handler on, so combos_to_calendar runs once
    // and sees both new values. Unblocked, a step from December to January would first move the
    // calendar to December of the new year.
    if (next.year_index != at.year_index)
        set_combo_active(timedata.td_combo_year, G_CALLBACK(year_combo_changed), next.year_index);
    // The month combo's handler moves the calendar.
    gtk_combo_box_set_active(GTK_COMBO_BOX(timedata.td_combo_month), next.month);
}

void month_del_button_clicked(GtkButton*, gpointer)
{
    move_month(month_back);
}

void month_add_button_clicked(GtkButton*, gpointer)
{
    move_month(month_forward);
}

void on_editable_changed(GtkWidget*, gpointer)
{
    // Each edit starts the wait anew, so ten quick clicks lead to one SetTime, a second after the
    // last. The clock has to stop as well, or its next tick would overwrite the edited entries.
    remove_source(timedata.apply_timer);
    remove_source(timedata.clock_timer);
    // An edit also keeps a clock that was about to restart standing.
    remove_source(timedata.clock_restart_timer);
    // With isPMQ set, the edited values stay in the controls until save_setting starts the timer.
    if (!isPMQ)
        timedata.apply_timer = g_timeout_add(1000, on_apply_timeout, nullptr);
    // Stays visible until dbus_set_answered sees a success.
    if (timedata.label101)
        gtk_widget_show(timedata.label101);
}

gboolean on_apply_timeout(gpointer)
{
    int hour = entry_value(timedata.hour_input);
    int minute = entry_value(timedata.min_input);
    int second = entry_value(timedata.sec_input);
    guint year = 0, month = 0, day = 1;
    if (timedata.calendar && GTK_IS_CALENDAR(timedata.calendar))
        gtk_calendar_get_date(GTK_CALENDAR(timedata.calendar), &year, &month, &day);
    int clamped = clamp_day(int(year), int(month), int(day));
    long long seconds = local_seconds(int(year), int(month), clamped, hour, minute, second);
    tcc::datetime::call_time_service(
        "SetTime", g_variant_new("(xbb)", gint64(seconds) * G_USEC_PER_SEC, FALSE, TRUE),
        kLabelTime);
    if (!timedata.proxy && timedata.report_save) {
        // No answer will come: the time service cannot be reached.
        timedata.report_save = FALSE;
        tcc::show_error(window, _("The time could not be set!"), nullptr);
    }
    if (!timedata.clock_timer && !timedata.clock_restart_timer)
        timedata.clock_restart_timer = g_timeout_add(1000, restart_clock_cb, nullptr);
    timedata.apply_timer = 0;
    return G_SOURCE_REMOVE;
}

void save_setting(GtkButton*, gpointer)
{
    // Pressing the button again restarts the wait instead of adding a second timer.
    remove_source(timedata.apply_timer);
    timedata.apply_timer = g_timeout_add(1000, on_apply_timeout, nullptr);
    // Told to the user when the time service has answered.
    timedata.report_save = TRUE;
}

void change_hour_format(GtkButton*, gpointer)
{
    if (timedata.time_format)
        tcc::settings_set_checked(timedata.time_format, kUse24h,
                                  g_variant_new_boolean(toggle_active(timedata.radiobutton24)),
                                  timedata.radiobutton24, show_stored_hour_format, nullptr);
}


void network_sensitive(void)
{
    // A missing box counts as switched off, which leaves the manual controls usable.
    bool sensitive = !toggle_active(timedata.get_from_network);
    for (GtkWidget* widget : step_buttons())
        set_sensitive(widget, sensitive);
    for (GtkWidget* widget : time_entries())
        set_sensitive(widget, sensitive);
    GtkWidget* others[] = {timedata.td_combo_year, timedata.td_combo_month,
                           timedata.td_month_add_button, timedata.td_month_del_button,
                           timedata.calendar, timedata.save_bt};
    for (GtkWidget* widget : others)
        set_sensitive(widget, sensitive);
}

}  // extern "C"
