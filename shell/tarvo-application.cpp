#include "tarvo-application.h"

#include <map>
#include <string>

namespace {

// Has to match the name in the XML, or the lookup at registration finds no interface. The argument
// types there also fix the format strings in the handler and the sender, so all of them change
// together.
constexpr const char* kInterface = "org.mate.tarvocc.Unique";
constexpr const char* kIntrospection =
    "<node>"
    "  <interface name='org.mate.tarvocc.Unique'>"
    "    <method name='SendMessage'>"
    "      <arg type='i' name='command' direction='in'/>"
    "      <arg type='s' name='screen' direction='in'/>"
    "      <arg type='u' name='time' direction='in'/>"
    "      <arg type='i' name='response' direction='out'/>"
    "    </method>"
    "  </interface>"
    "</node>";

enum { MESSAGE_RECEIVED, N_SIGNALS };
guint signals[N_SIGNALS];

}  // namespace

// GObject allocates the instance as zeroed memory and runs no C++ constructors, hence a pointer to
// the map, made in init and deleted in finalize. A registration_id of 0 means nothing is exported.
struct _TarvoApplication {
    GtkApplication parent_instance;
    guint registration_id;
    std::map<int, std::string>* commands;
};

G_DEFINE_FINAL_TYPE(TarvoApplication, tarvo_application, GTK_TYPE_APPLICATION)

static void handle_method_call(GDBusConnection*, const char*, const char*, const char*,
                               const char* method, GVariant* parameters,
                               GDBusMethodInvocation* invocation, gpointer user_data)
{
    auto* self = TARVO_APPLICATION(user_data);
    if (g_strcmp0(method, "SendMessage") != 0) {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "Unknown method %s", method);
        return;
    }
    gint32 command = 0;
    const char* screen = nullptr;
    guint32 time = 0;
    // The &s borrows the string from parameters, so a signal handler that keeps the screen name
    // past the emission must copy it.
    g_variant_get(parameters, "(i&su)", &command, &screen, &time);
    gint response = TARVO_RESPONSE_PASSTHROUGH;
    // The signal has no accumulator, so with several handlers the last one's return value becomes
    // the response.
    g_signal_emit(self, signals[MESSAGE_RECEIVED], 0, command, screen, time, &response);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", response));
}

static const GDBusInterfaceVTable kVTable = {handle_method_call, nullptr, nullptr, {}};

static gboolean tarvo_application_dbus_register(GApplication* app, GDBusConnection* connection,
                                                const char* object_path, GError** error)
{
    auto* self = TARVO_APPLICATION(app);
    // GApplication runs this before it requests the bus name, so the method already exists once
    // another start can see the name owned.
    if (!G_APPLICATION_CLASS(tarvo_application_parent_class)->dbus_register(app, connection, object_path, error))
        return FALSE;
    static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    self->registration_id = g_dbus_connection_register_object(
        connection, object_path, g_dbus_node_info_lookup_interface(info, kInterface), &kVTable,
        self, nullptr, error);
    return self->registration_id != 0;
}

static void tarvo_application_dbus_unregister(GApplication* app, GDBusConnection* connection,
                                              const char* object_path)
{
    auto* self = TARVO_APPLICATION(app);
    if (self->registration_id) {
        g_dbus_connection_unregister_object(connection, self->registration_id);
        self->registration_id = 0;
    }
    G_APPLICATION_CLASS(tarvo_application_parent_class)->dbus_unregister(app, connection, object_path);
}

// GtkApplication's own start-up looks for two session managers and the
// inhibit portal over the session bus (seven calls, some 20 ms before the
// first frame); this application serves only the single instance (it holds
// no windows, registers with no session manager and inhibits nothing), so it
// starts up as a plain GApplication.
static void tarvo_application_startup(GApplication* app)
{
    auto* base = static_cast<GApplicationClass*>(g_type_class_peek(G_TYPE_APPLICATION));
    base->startup(app);
}

static void tarvo_application_finalize(GObject* object)
{
    delete TARVO_APPLICATION(object)->commands;
    G_OBJECT_CLASS(tarvo_application_parent_class)->finalize(object);
}

static void tarvo_application_class_init(TarvoApplicationClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = tarvo_application_finalize;
    G_APPLICATION_CLASS(klass)->startup = tarvo_application_startup;
    G_APPLICATION_CLASS(klass)->dbus_register = tarvo_application_dbus_register;
    G_APPLICATION_CLASS(klass)->dbus_unregister = tarvo_application_dbus_unregister;

    // message-received (command, screen name, time stamp) -> TarvoResponse
    signals[MESSAGE_RECEIVED] = g_signal_new("message-received", G_TYPE_FROM_CLASS(klass),
                                             G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                                             G_TYPE_INT, 3, G_TYPE_INT, G_TYPE_STRING, G_TYPE_UINT);
}

static void tarvo_application_init(TarvoApplication* self)
{
    self->commands = new std::map<int, std::string>();
}

TarvoApplication* tarvo_application_new(const char* name)
{
    return TARVO_APPLICATION(g_object_new(TARVO_TYPE_APPLICATION, "application-id", name,
                                          "flags", G_APPLICATION_DEFAULT_FLAGS, nullptr));
}

void tarvo_application_add_command(TarvoApplication* app, const char* name, int command)
{
    g_return_if_fail(TARVO_IS_APPLICATION(app));
    g_return_if_fail(name != nullptr);
    (*app->commands)[command] = name;
}

const char* tarvo_application_command_name(TarvoApplication* app, int command)
{
    g_return_val_if_fail(TARVO_IS_APPLICATION(app), nullptr);
    auto it = app->commands->find(command);
    // Points into the map's own string: valid until the same number is registered again or the
    // application is finalized.
    return it == app->commands->end() ? nullptr : it->second.c_str();
}

TarvoResponse tarvo_application_send_message(TarvoApplication* app, int command, const char* screen)
{
    g_return_val_if_fail(TARVO_IS_APPLICATION(app), TARVO_RESPONSE_INVALID);
    GApplication* gapp = G_APPLICATION(app);
    GDBusConnection* connection = g_application_get_dbus_connection(gapp);
    if (!connection)
        return TARVO_RESPONSE_INVALID;
    // GApplication's object path: the id with dots made into slashes.
    g_autofree char* path = g_strconcat("/", g_application_get_application_id(gapp), nullptr);
    // Edits the private copy in place: org.mate.tarvocc gives /org/mate/tarvocc.
    g_strdelimit(path, ".", '/');
    g_autoptr(GError) error = nullptr;
    // Blocks until the reply or the default timeout (-1), so it must not run in the instance that
    // owns the name, whose main loop has to answer. NO_AUTO_START turns a missing owner into an
    // error instead of launching one. The time stamp sent is 0.
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        connection, g_application_get_application_id(gapp), path, kInterface, "SendMessage",
        g_variant_new("(isu)", command, screen ? screen : "", guint32(0)), G_VARIANT_TYPE("(i)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, &error);
    if (!reply) {
        g_warning("Could not reach the running instance: %s", error->message);
        return TARVO_RESPONSE_INVALID;
    }
    gint32 response = 0;
    g_variant_get(reply, "(i)", &response);
    // The number is passed on without a range check, and a handler's 0 reads the same as a failed
    // call.
    return TarvoResponse(response);
}
