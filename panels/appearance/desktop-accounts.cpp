// The desktop background page's calls to the system accounts service.
#include "desktop-accounts.h"

#include <unistd.h>

namespace {

constexpr const char* kAccountsName = "org.freedesktop.Accounts";
constexpr const char* kAccountsPath = "/org/freedesktop/Accounts";
constexpr const char* kAccountsIface = "org.freedesktop.Accounts";
constexpr const char* kAccountsUserIface = "org.freedesktop.Accounts.User";

// Nobody waits for the answer of SetBackgroundFile.  The pending call keeps
// the bus connection until the answer comes: a connection dropped at once
// may never send the call.
void ignore_reply(GObject* source, GAsyncResult* result, gpointer)
{
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
}

void set_background_file(GDBusConnection* bus, const char* path, const char* filename)
{
    g_dbus_connection_call(bus, kAccountsName, path, kAccountsUserIface, "SetBackgroundFile",
                           g_variant_new("(s)", filename), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           nullptr, ignore_reply, nullptr);
}

// What is to be told once the bus is there.
struct Request {
    char* by_name;
    char* by_id;
    GCancellable* cancellable;
};

void on_bus(GObject*, GAsyncResult* result, gpointer user_data)
{
    auto* request = static_cast<Request*>(user_data);
    g_autofree char* by_name = request->by_name;
    g_autofree char* by_id = request->by_id;
    g_autoptr(GCancellable) cancellable = request->cancellable;
    delete request;
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, &error);
    if (!bus) {
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            g_warning("Failed to get session bus: %s", error->message);
        return;
    }
    if (by_name)
        g_dbus_connection_call(bus, kAccountsName, kAccountsPath, kAccountsIface,
                               "FindUserByName", g_variant_new("(s)", g_get_user_name()),
                               G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable,
                               setBackgroundInDbus, g_steal_pointer(&by_name));
    if (by_id)
        g_dbus_connection_call(bus, kAccountsName, kAccountsPath, kAccountsIface, "FindUserById",
                               g_variant_new("(x)", gint64(getuid())), G_VARIANT_TYPE("(o)"),
                               G_DBUS_CALL_FLAGS_NONE, -1, cancellable, getCurrentUserPath,
                               g_steal_pointer(&by_id));
}

}  // namespace

extern "C" void setBackgroundInDbus(GObject* source, GAsyncResult* result, gpointer user_data)
{
    g_autofree char* filename = static_cast<char*>(user_data);
    g_autoptr(GError) error = nullptr;
    auto* bus = G_DBUS_CONNECTION(source);
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(bus, result, &error);
    if (!reply) {
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            g_warning("%s", error->message);
        return;
    }
    const char* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    set_background_file(bus, path, filename);
}

extern "C" void getCurrentUserPath(GObject* source, GAsyncResult* result, gpointer user_data)
{
    g_autofree char* value = static_cast<char*>(user_data);
    auto* bus = G_DBUS_CONNECTION(source);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(bus, result, &error);
    if (!reply) {
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
            g_warning("Callback Result is null");
        return;
    }
    const char* path = nullptr;
    g_variant_get(reply, "(&o)", &path);
    set_background_file(bus, path, value);
}

namespace tcc::wp {

void tell_accounts_service(AppearanceData* d, const char* by_name, const char* by_id)
{
    if (!d || (!by_name && !by_id))
        return;
    auto* request = new Request{g_strdup(by_name), g_strdup(by_id),
                                d->cancellable ? G_CANCELLABLE(g_object_ref(d->cancellable))
                                               : nullptr};
    g_bus_get(G_BUS_TYPE_SYSTEM, request->cancellable, on_bus, request);
}

}  // namespace tcc::wp
