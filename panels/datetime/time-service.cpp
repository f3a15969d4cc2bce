// The date and time page's calls to the system: the time service (its
// proxy, its properties, setting the time, the zone and network time) and
// the service manager's word on a running ntp service.  Every call is made
// without waiting, with the page's cancellable.

#include <glib/gi18n.h>

#include "datetime-page-private.h"
#include "shell/settings-lock.h"
#include "shell/shell-window.h"

namespace {

using namespace tcc::datetime;

constexpr const char* kTimedateName = "org.freedesktop.timedate1";
constexpr const char* kTimedatePath = "/org/freedesktop/timedate1";
constexpr const char* kSystemdName = "org.freedesktop.systemd1";
constexpr const char* kSystemdPath = "/org/freedesktop/systemd1";
constexpr const char* kSystemdManager = "org.freedesktop.systemd1.Manager";

gboolean ntp_reload_cb(gpointer)
{
    timedata.ntp_reload_timer = 0;
    if (toggle_active(timedata.get_from_network))
        reload_clock_and_calendar();
    return G_SOURCE_REMOVE;
}

bool is_cancelled(const GError* error)
{
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

void service_call_done()
{
    if (timedata.pending_service_calls > 0)
        timedata.pending_service_calls--;
}

// The service manager runs "ntp.service": network time is its business.
void ntp_service_runs()
{
    GtkWidget* check = timedata.get_from_network;
    if (check)
        g_signal_handlers_block_by_func(check, reinterpret_cast<gpointer>(on_timesetting_changed),
                                        page_data());
    set_sensitive(check, false);
    set_toggle_active(check, true);
    if (check)
        g_signal_handlers_unblock_by_func(check, reinterpret_cast<gpointer>(on_timesetting_changed),
                                          page_data());
    if (timedata.ntp_label)
        gtk_widget_show(timedata.ntp_label);
    network_sensitive();
}

void on_units_listed(GObject* source, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, &error);
    if (is_cancelled(error))
        return;  // the page is gone
    service_call_done();
    if (!reply || !g_variant_is_of_type(reply, G_VARIANT_TYPE("(a(ssssssouso))"))) {
        g_warning("Could not list the units of systemd1: %s",
                  error ? error->message : "unexpected reply");
        return;
    }
    g_autoptr(GVariant) units = g_variant_get_child_value(reply, 0);
    GVariantIter iter;
    g_variant_iter_init(&iter, units);
    const char* name = nullptr;
    const char* sub_state = nullptr;
    while (g_variant_iter_next(&iter, "(&s&s&s&s&s&s&ou&s&o)", &name, nullptr, nullptr, nullptr,
                               &sub_state, nullptr, nullptr, nullptr, nullptr, nullptr))
        if (g_strcmp0(name, "ntp.service") == 0 && g_strcmp0(sub_state, "running") == 0) {
            ntp_service_runs();
            return;
        }
}

void on_systemd_proxy_ready(GObject*, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
    if (is_cancelled(error))
        return;
    if (!proxy) {
        service_call_done();
        g_warning("New systemd1 proxy Error :%s\n", error->message);
        return;
    }
    timedata.systemd_proxy = proxy;
    g_dbus_proxy_call(proxy, "ListUnits", nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                      timedata.cancellable, on_units_listed, nullptr);
}

// Asks the service manager whether it runs "ntp.service"; the answer
// arrives later.
void check_ntp_service()
{
    timedata.pending_service_calls++;
    g_dbus_proxy_new_for_bus(G_BUS_TYPE_SYSTEM,
                             GDBusProxyFlags(G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES |
                                             G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS),
                             nullptr, kSystemdName, kSystemdPath, kSystemdManager,
                             timedata.cancellable, on_systemd_proxy_ready, nullptr);
}

void on_time_proxy_ready(GObject*, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, &error);
    if (is_cancelled(error))
        return;
    service_call_done();
    if (!proxy) {
        g_warning("Error :%s\n", error->message);
        return;
    }
    timedata.proxy = proxy;
    init_time_setting();
    if (timedata.zone_table)
        show_timezone_system_sets(timedata.zone_table);
}

GVariant* cached_property(const char* name, const GVariantType* type)
{
    if (!timedata.proxy)
        return nullptr;
    GVariant* value = g_dbus_proxy_get_cached_property(timedata.proxy, name);
    if (value && !g_variant_is_of_type(value, type)) {
        g_variant_unref(value);
        return nullptr;
    }
    return value;
}

// The combo shows the zone the time service has, after a choice it did not
// take: nothing when it tells none.
void show_stored_zone()
{
    GtkWidget* combo = timedata.time_zone_combobox;
    if (!combo || !GTK_IS_COMBO_BOX(combo))
        return;
    g_autoptr(GVariant) zone = cached_property("Timezone", G_VARIANT_TYPE_STRING);
    const tcc::datetime::ZoneRecord* record =
        zone && timedata.zone_table
            ? tcc::datetime::record_with_zone(*timedata.zone_table, g_variant_get_string(zone, nullptr))
            : nullptr;
    if (record) {
        tcc::datetime::select_zone_row(*record, false);
        return;
    }
    with_blocked(combo, G_CALLBACK(on_timezone_changed),
                 [&] { gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1); });
}
}  // namespace

namespace tcc::datetime {

void reload_clock_and_calendar()
{
    init_time_config();
    with_blocked(timedata.calendar, G_CALLBACK(on_day_selected), [] { init_calendar(); });
}


void call_time_service(const char* method, GVariant* parameters, const char* label)
{
    g_autoptr(GVariant) owned = g_variant_ref_sink(parameters);
    if (!timedata.proxy)
        return;
    GAsyncReadyCallback handler = g_strcmp0(method, "SetNTP") == 0 ? dbus_set_answered_network
                                                                   : dbus_set_answered;
    g_dbus_proxy_call(timedata.proxy, method, owned, G_DBUS_CALL_FLAGS_NONE, -1,
                      timedata.cancellable, handler, const_cast<char*>(label));
}

}  // namespace tcc::datetime

extern "C" {

void init_dbus_proxy(void)
{
    // Made without waiting: a time service that hangs must not hold up the
    // window.  Until it answers, network time cannot be switched and no zone
    // is shown; init_time_setting() and the zone follow the answer.
    set_toggle_active(timedata.get_from_network, false);
    set_sensitive(timedata.get_from_network, false);
    timedata.pending_service_calls++;
    g_dbus_proxy_new_for_bus(G_BUS_TYPE_SYSTEM, G_DBUS_PROXY_FLAGS_NONE, nullptr, kTimedateName,
                             kTimedatePath, kTimedateName, timedata.cancellable,
                             on_time_proxy_ready, nullptr);
}

void init_time_setting(void)
{
    GtkWidget* check = timedata.get_from_network;
    g_autoptr(GVariant) can_ntp = cached_property("CanNTP", G_VARIANT_TYPE_BOOLEAN);
    if (!can_ntp) {
        set_toggle_active(check, false);
        set_sensitive(check, false);
    } else {
        set_sensitive(check, true);
    }

    g_autoptr(GVariant) ntp = cached_property("NTP", G_VARIANT_TYPE_BOOLEAN);
    if (!ntp) {
        g_warning("Can't get the NTP value from the cache!");
        return;
    }
    set_toggle_active(check, g_variant_get_boolean(ntp));

    connect(check, "clicked", G_CALLBACK(on_timesetting_changed));
    network_sensitive();
    check_ntp_service();
}

void on_timesetting_changed(GtkButton*, gpointer)
{
    tcc::datetime::call_time_service(
        "SetNTP", g_variant_new("(bb)", toggle_active(timedata.get_from_network), TRUE), kLabelNtp);
    network_sensitive();
}

void dbus_set_answered(GObject* proxy, GAsyncResult* result, gpointer label)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(proxy), result, &error);
    if (!reply && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;  // the page is gone
    bool report = g_strcmp0(static_cast<const char*>(label), kLabelTime) == 0 && timedata.report_save;
    if (report)
        timedata.report_save = FALSE;
    if (!reply) {
        g_warning("Could not set '%s' using timedated:%s", static_cast<const char*>(label),
                  error->message);
        if (g_strcmp0(static_cast<const char*>(label), kLabelTimezone) == 0) {
            // The zone the user chose is not the system's: say so, and show
            // the one it has.
            show_stored_zone();
            g_dbus_error_strip_remote_error(error);
            tcc::show_error(window, _("The time zone could not be set!"), error->message);
            return;
        }
        if (report) {
            g_dbus_error_strip_remote_error(error);
            tcc::show_error(window, _("The time could not be set!"), error->message);
        }
        return;
    }
    if (timedata.label101)
        gtk_widget_hide(timedata.label101);
    if (report)
        tcc::show_message(window, GTK_MESSAGE_INFO, _("The time is set successfully!"), nullptr, true);
}

void dbus_set_answered_network(GObject* proxy, GAsyncResult* result, gpointer label)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(proxy), result, &error);
    if (!reply) {
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            g_warning("Could not set '%s' using timedated:%s", static_cast<const char*>(label),
                      error->message);
        return;
    }
    // The time service may take a moment to step the clock: look again a
    // second later.
    remove_source(timedata.ntp_reload_timer);
    timedata.ntp_reload_timer = g_timeout_add(1000, ntp_reload_cb, nullptr);
}

}  // extern "C"
