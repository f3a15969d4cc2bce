#pragma once

// The date and time page (page 0 of notebook2): clock, calendar, setting the
// time through the system's time service, network time, the panel clock's
// 12/24-hour format and the time-zone list with its search.  Every name
// here is exported from the program.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "zone-table.h"

typedef tcc::datetime::ZoneRecord TimeLocation;

G_BEGIN_DECLS

// The page's one record, filled by add_time_and_data_app() and cleared by
// time_data_destory().
typedef struct {
    tcc::datetime::ZoneTable* zone_table;
    GtkWidget* time_zone_combobox;
    GtkWidget* hour_down;
    GtkWidget* hour_up;
    GtkWidget* min_down;
    GtkWidget* min_up;
    GtkWidget* sec_down;
    GtkWidget* sec_up;
    GtkWidget* hour_input;
    GtkWidget* min_input;
    GtkWidget* sec_input;
    GtkWidget* save_bt;
    GtkWidget* radiobutton12;
    GtkWidget* radiobutton24;
    GtkWidget* calendar;
    GtkWidget* get_from_network;
    GtkWidget* td_month_add_button;
    GtkWidget* td_combo_year;
    GtkWidget* td_combo_month;
    GtkWidget* td_month_del_button;
    GtkWidget* ntp_label;
    GtkWidget* date_format_combo;  // not in the interface file; stays NULL
    GtkWidget* label101;
    GtkWidget* searchEntry;
    GDBusProxy* proxy;             // org.freedesktop.timedate1
    GDBusProxy* systemd_proxy;     // org.freedesktop.systemd1.Manager
    gint32 year;
    gint32 month;                  // 0-11
    gint32 day;
    char** time_words;             // the clock's asctime text, split
    guint clock_timer;             // update_show_time, every second
    guint apply_timer;             // on_apply_timeout, one second after an edit

    // Work that waits a second, instead of blocking the window: restarting
    // the clock after the time was set, and reloading it after "SetNTP".
    guint clock_restart_timer;
    guint ntp_reload_timer;
    GtkEntryCompletion* completion;
    GtkListStore* completion_store;
    GSettings* time_format;
    GSettings* dateFormat_settings;
    GCancellable* cancellable;     // pending time-service calls; cancelled at tear-down
    gboolean report_save;          // the next "SetTime" answer is reported to the user
    // Service calls of the set-up still under way (proxy creation, the unit
    // list): the page is drawn and used while they run.
    guint pending_service_calls;
} TimeData;

extern TimeData timedata;

void add_time_and_data_app(GtkBuilder* builder);
void time_data_destory(void);

gboolean scroll_evt_handler(GtkWidget* widget, GdkEvent* event, gpointer data);
void modify_bg_color(void);
void init_dbus_proxy(void);
void init_time_setting(void);
void init_time_config(void);
void string_to_int(const char* time_text);
gboolean update_show_time(gpointer data);
void init_calendar(void);
void init_calendar_time(const char* month_name, const char* day, const char* year);
void init_calendar_date(void);

void hour_del_add(GtkButton* button, gpointer data);
void min_del_add(GtkButton* button, gpointer data);
void sec_del_add(GtkButton* button, gpointer data);
void on_day_selected(GtkCalendar* calendar, gpointer data);
void month_combo_changed(GtkComboBox* combo, gpointer data);
void year_combo_changed(GtkComboBox* combo, gpointer data);
void month_del_button_clicked(GtkButton* button, gpointer data);
void month_add_button_clicked(GtkButton* button, gpointer data);
void on_editable_changed(GtkWidget* widget, gpointer data);
gboolean on_apply_timeout(gpointer data);
void save_setting(GtkButton* button, gpointer data);
void change_hour_format(GtkButton* button, gpointer data);
void on_timesetting_changed(GtkButton* button, gpointer data);
void network_sensitive(void);

void dbus_set_answered(GObject* proxy, GAsyncResult* result, gpointer label);
void dbus_set_answered_network(GObject* proxy, GAsyncResult* result, gpointer label);

// Time-zone list and search.
tcc::datetime::ZoneTable* init_timedb(void);
const char* time_location_get_zone(const TimeLocation* record);
void show_timezone_system_sets(tcc::datetime::ZoneTable* table);
void on_timezone_changed(GtkComboBox* combo, gpointer data);
gboolean pEntryCompletionMatchFunc(GtkEntryCompletion* completion, const char* key,
                                   GtkTreeIter* iter, gpointer data);
gboolean zoneSelectedDone(GtkEntryCompletion* completion, GtkTreeModel* model,
                          GtkTreeIter* iter, gpointer data);
void set_zone_cb(GtkEntry* entry, gpointer data);
void destroy_loc(TimeLocation* record);

G_END_DECLS

namespace tcc::datetime {

// Reads a table file into a new table, appending every completion text to
// `store` (one string column) while reading; nullptr when the file cannot
// be opened.  Malformed lines are logged and skipped.
ZoneTable* load_zone_table(const char* path, GtkListStore* store);

// Appends rows to a text combo, building its menu once.
void append_combo_texts(GtkComboBoxText* combo, const std::vector<std::string>& texts);

// Appends the display-rule text of every record to the combo.
void fill_zone_combo(GtkComboBoxText* combo, const ZoneTable& table);

// Makes the combo row that shows the record active, with the "changed"
// handler running (a choice) or blocked (showing the system's zone).
void select_zone_row(const ZoneRecord& record, bool notify);

// The zone entry's search over the table and the cities of the location
// database (this file, read on first use).
extern std::string locations_file;
// Gives the entry the completion and its ranked list.
void attach_zone_search(GtkEntry* entry);
// Whether the cities have been read (or there are none to read).
bool zone_search_has_cities();
void zone_search_destroy();

// Calls a method of the time service with the page's reply handlers.
void call_time_service(const char* method, GVariant* parameters, const char* label);

}  // namespace tcc::datetime
