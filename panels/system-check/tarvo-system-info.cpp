#include "tarvo-system-info.h"

#include <config.h>

#include <glib/gi18n.h>

#include <algorithm>
#include <cstdlib>

#include "panels/system-check/export-diagnose-info.h"
#include "shell/ui-util.h"

namespace {

// The service's own time-out for a method call is GDBus's default.
constexpr int kStartCallTimeoutMs = 25000;
constexpr guint kDefaultDiagnosisTimeoutMs = 10 * 60 * 1000;

// A click counts only in Idle and a start reply only in Starting. finish_diagnosis() leads back to
// Idle from either of the other two states.
enum class Diagnosis {
    Idle,      // buttons sensitive
    Starting,  // start_diagnosis_daemon sent, no reply yet
    Waiting,   // the service started; waiting for ReturnSignal
};

// The page's process-wide record, filled by add_tarvo_system_info_app() and
// emptied by destory_tarvo_system_info_app().
struct SystemInfoPage {
    // An own reference, which keeps the builder's objects alive while the plain widget pointers
    // below are in use.
    GtkBuilder* builder = nullptr;
    GtkWidget* diagnose_button = nullptr;
    GtkWidget* export_diagnose_button = nullptr;
    GtkWidget* diagnose_info_text = nullptr;
    // Null until on_proxy_ready() has run. Until then a click fails at once and an incoming
    // ReturnSignal is dropped.
    GDBusProxy* proxy = nullptr;
    GDBusConnection* connection = nullptr;
    guint signal_id = 0;

    // Cancelled at tear-down, so that no late reply reaches the widgets.
    GCancellable* cancellable = nullptr;
    Diagnosis state = Diagnosis::Idle;
    // 0 means that no timer is pending. It must go back to 0 whenever the source ends, or
    // stop_timeout() would remove a source that no longer exists.
    guint timeout_id = 0;
};

SystemInfoPage sd;

void set_text(const char* text)
{
    // set_text(), set_buttons_sensitive() and set_diagnose_label() skip widgets that are null, so
    // a page lacking some of them, or a record already emptied, does no harm here.
    if (!sd.diagnose_info_text)
        return;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(sd.diagnose_info_text));
    gtk_text_buffer_set_text(buffer, text, -1);
}

void set_buttons_sensitive(bool sensitive)
{
    if (sd.diagnose_button)
        gtk_widget_set_sensitive(sd.diagnose_button, sensitive);
    if (sd.export_diagnose_button)
        gtk_widget_set_sensitive(sd.export_diagnose_button, sensitive);
}

void set_diagnose_label(const char* label)
{
    if (sd.diagnose_button)
        gtk_button_set_label(GTK_BUTTON(sd.diagnose_button), label);
}

void stop_timeout()
{
    g_clear_handle_id(&sd.timeout_id, g_source_remove);
}

// The diagnosis is over (result, failure or time-out): the buttons come
// back with this text.
void finish_diagnosis(const char* text)
{
    // The timer goes first: left running, it would later overwrite this result with the time-out
    // message.
    stop_timeout();
    sd.state = Diagnosis::Idle;
    set_text(text);
    set_diagnose_label(_("Start Diagnose"));
    set_buttons_sensitive(true);
}

void diagnosis_failed()
{
    finish_diagnosis(_("Failed to call the system diagnostics service, please check the related "
                       "services of tarvo-system-info are running"));
}

gboolean on_diagnosis_timeout(gpointer)
{
    // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten before finish_diagnosis()
    // calls stop_timeout(), which then finds nothing to remove.
    sd.timeout_id = 0;
    g_warning("The system diagnosis did not report a result in time");
    finish_diagnosis(_("The system diagnosis did not report a result in time, please try again."));
    return G_SOURCE_REMOVE;
}

void on_diagnosis_started(GObject* source, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, &error);
    // A cancelled call means the page was torn down. sd is then empty or belongs to a newly built
    // page, so it must not be touched.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    // The result may have come before the reply was handled.
    if (sd.state != Diagnosis::Starting)
        return;
    if (!reply) {
        g_warning("start_diagnosis_daemon: %s", error->message);
        diagnosis_failed();
        return;
    }
    sd.state = Diagnosis::Waiting;
    set_text(_("System diagnostics in progress, the whole process takes a few minutes, please be "
               "patient...... "));
    stop_timeout();
    // The waiting time counts from the reply, not from the click; the start call before it is
    // bounded by its own call time-out.
    sd.timeout_id = g_timeout_add(tcc::syscheck::diagnosis_timeout_ms(), on_diagnosis_timeout,
                                  nullptr);
}

void on_proxy_ready(GObject*, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    GDBusProxy* proxy = g_dbus_proxy_new_finish(result, &error);
    if (!proxy) {
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            g_warning("获取dbus服务失败,Error :%s\n", error->message);
        return;
    }
    // The reference returned by g_dbus_proxy_new_finish() passes to sd and is released at
    // tear-down.
    sd.proxy = proxy;
}

void on_bus_ready(GObject*, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    GDBusConnection* connection = g_bus_get_finish(result, &error);
    if (!connection) {
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            return;
        g_warning("Error :%s\n", error->message);
        g_warning("获取dbus连接出错\n");
        return;
    }
    sd.connection = connection;
    // The subscription names the service; signal_diagnose_callback() also
    // checks that the sender is the name's current owner.
    sd.signal_id = g_dbus_connection_signal_subscribe(
        connection, tcc::syscheck::kServiceName, tcc::syscheck::kServiceInterface, "ReturnSignal",
        tcc::syscheck::kServicePath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, signal_diagnose_callback,
        nullptr, nullptr);
    // Made only after the subscription, with the same cancellable, so tear-down also stops a proxy
    // that is still being built.
    g_dbus_proxy_new(connection, G_DBUS_PROXY_FLAGS_NONE, nullptr, tcc::syscheck::kServiceName,
                     tcc::syscheck::kServicePath, tcc::syscheck::kServiceInterface,
                     sd.cancellable, on_proxy_ready, nullptr);
}

}  // namespace

namespace tcc::syscheck {

guint diagnosis_timeout_ms()
{
    const char* value = g_getenv("TARVO_SYSTEM_CHECK_TIMEOUT_MS");
    if (value && *value) {
        char* end = nullptr;
        guint64 ms = g_ascii_strtoull(value, &end, 10);
        // The whole text must be a number within guint: "5000" gives 5000, while "5000ms", "0" and
        // an empty value give the default of 600000.
        if (end && *end == '\0' && ms > 0 && ms <= G_MAXUINT)
            return guint(ms);
    }
    return kDefaultDiagnosisTimeoutMs;
}

GDBusProxy* service_proxy()
{
    return sd.proxy;
}

}  // namespace tcc::syscheck

void add_tarvo_system_info_app(GtkBuilder* builder)
{
    g_warning("add tarvo system info");
    sd.builder = builder ? GTK_BUILDER(g_object_ref(builder)) : nullptr;
    sd.diagnose_button = tcc::builder_widget(builder, "diagnose_button");
    sd.export_diagnose_button = tcc::builder_widget(builder, "export_diagnose_button");
    sd.diagnose_info_text = tcc::builder_widget(builder, "diagnose_info_text");
    if (sd.diagnose_info_text && !GTK_IS_TEXT_VIEW(sd.diagnose_info_text))
        sd.diagnose_info_text = nullptr;
    sd.cancellable = g_cancellable_new();
    sd.state = Diagnosis::Idle;
    tcc::syscheck::set_export_host({tcc::syscheck::service_proxy});

    // The bus connection and the proxy come asynchronously: the window is
    // not held up by the system bus.
    g_bus_get(G_BUS_TYPE_SYSTEM, sd.cancellable, on_bus_ready, nullptr);

    if (sd.diagnose_button)
        g_signal_connect(sd.diagnose_button, "clicked", G_CALLBACK(diagnose_button_onclicked),
                         nullptr);
    if (sd.export_diagnose_button)
        g_signal_connect(sd.export_diagnose_button, "clicked",
                         G_CALLBACK(export_message_button_onclicked), nullptr);
}

void destory_tarvo_system_info_app(void)
{
    tcc::syscheck::close_export_dialog();
    tcc::syscheck::set_export_host({});
    if (sd.cancellable)
        g_cancellable_cancel(sd.cancellable);
    stop_timeout();
    if (sd.connection && sd.signal_id)
        g_dbus_connection_signal_unsubscribe(sd.connection, sd.signal_id);
    sd.signal_id = 0;
    if (sd.diagnose_button)
        g_signal_handlers_disconnect_by_func(sd.diagnose_button,
                                             reinterpret_cast<gpointer>(diagnose_button_onclicked),
                                             nullptr);
    if (sd.export_diagnose_button)
        g_signal_handlers_disconnect_by_func(
            sd.export_diagnose_button, reinterpret_cast<gpointer>(export_message_button_onclicked),
            nullptr);
    g_clear_object(&sd.proxy);
    g_clear_object(&sd.connection);
    g_clear_object(&sd.cancellable);
    g_clear_object(&sd.builder);
    sd = SystemInfoPage{};
}

void diagnose_button_onclicked(GtkWidget*, gpointer)
{
    if (sd.state != Diagnosis::Idle)
        return;
    set_diagnose_label(_("diagnosing"));
    set_buttons_sensitive(false);
    // The label and buttons were already changed above; diagnosis_failed() restores them and puts
    // the reason into the text view.
    if (!sd.proxy) {
        diagnosis_failed();
        return;
    }
    g_message("start getting diagnose info");
    sd.state = Diagnosis::Starting;
    // The call never outlasts the limit for the whole diagnosis: by default min(25000, 600000)
    // gives 25000 ms, but with the variable set to 5000 the call also ends after 5000 ms.
    int call_timeout = int(std::min<guint>(kStartCallTimeoutMs, tcc::syscheck::diagnosis_timeout_ms()));
    g_dbus_proxy_call(sd.proxy, "start_diagnosis_daemon", nullptr, G_DBUS_CALL_FLAGS_NONE,
                      call_timeout, sd.cancellable, on_diagnosis_started, nullptr);
}

void signal_diagnose_callback(GDBusConnection*, const char* sender_name, const char*,
                              const char*, const char*, GVariant* parameters, gpointer)
{
    // Only the service itself may put text into the page: another program
    // on the bus can send a signal of that name straight to us.
    g_autofree char* owner = sd.proxy ? g_dbus_proxy_get_name_owner(sd.proxy) : nullptr;
    // With no proxy, or no current owner of the name, there is nothing to compare the sender with,
    // so the signal is dropped.
    if (!owner || g_strcmp0(owner, sender_name) != 0) {
        g_debug("ReturnSignal from %s ignored: not the owner of %s", sender_name,
                tcc::syscheck::kServiceName);
        return;
    }
    if (!parameters || g_variant_n_children(parameters) < 1)
        return;
    g_autoptr(GVariant) first = g_variant_get_child_value(parameters, 0);
    if (!g_variant_is_of_type(first, G_VARIANT_TYPE_STRING)) {
        g_warning("ReturnSignal with a first argument of type %s ignored",
                  g_variant_get_type_string(first));
        return;
    }
    const char* result = g_variant_get_string(first, nullptr);
    // The exact text "ok" selects the fixed message; any other string is taken as the list of
    // changed files and placed below the heading.
    g_autofree char* text = g_strcmp0(result, "ok") == 0
                                ? g_strdup(_("The system check is ok!"))
                                : g_strdup_printf(_("The following files have been changed:\n%s"),
                                                  result);
    g_message("get diagnose result");
    // This may run while the state is still Starting. It then becomes Idle, and
    // on_diagnosis_started() ignores the reply that follows.
    finish_diagnosis(text);
}

void export_message_button_onclicked(GtkWidget*, gpointer)
{
    add_export_message_dialog();
}
