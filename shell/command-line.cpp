#include "command-line.h"

#include <gdk/gdkx.h>
#include <glib/gi18n.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "export-settings.h"
#include "page-table.h"
#include "shell-window.h"

extern "C" {

// Plain ints because G_OPTION_ARG_NONE writes a gboolean through the address stored in kEntries. 0
// means the switch was not given.
int switch_to_timeanddata_page = 0;
int switch_to_appearance_page = 0;
int switch_to_power_page = 0;
int switch_to_sound_page = 0;
int switch_to_user_page = 0;
int switch_to_keyboard_page = 0;
int switch_to_display_page = 0;

TarvoApplication* unique_app = nullptr;

}  // extern "C"

namespace {

char* export_defaults_file = nullptr;
char* with_locks_file = nullptr;

// The export runs before GTK is set up: it needs no display and ends the
// program before any window or panel exists.
const GOptionEntry kExportEntries[] = {
    {"export-defaults", 0, 0, G_OPTION_ARG_FILENAME, &export_defaults_file,
     N_("Write the settings that differ from their defaults to FILE, a dconf keyfile for other "
        "computers"),
     N_("FILE")},
    {"with-locks", 0, 0, G_OPTION_ARG_FILENAME, &with_locks_file,
     N_("With --export-defaults: write the lock list of the same settings to FILE"), N_("FILE")},
    {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
};

// Looks for the export options only; everything else is left to the full
// parse.  Ends the process when an export was asked for.
void export_if_asked(int argc, char** argv)
{
    g_auto(GStrv) args = g_new0(char*, argc + 1);
    for (int i = 0; i < argc; i++)
        args[i] = g_strdup(argv[i]);
    GOptionContext* context = g_option_context_new(nullptr);
    g_option_context_set_help_enabled(context, FALSE);
    g_option_context_set_ignore_unknown_options(context, TRUE);
    g_option_context_add_main_entries(context, kExportEntries, GETTEXT_PACKAGE);
    g_autoptr(GError) error = nullptr;
    bool parsed = g_option_context_parse_strv(context, &args, &error);
    g_option_context_free(context);
    if (!parsed) {
        g_warning("Context parse %s\n", error->message);
        exit(1);
    }
    if (export_defaults_file || with_locks_file)
        exit(tcc::export_settings_to_files(export_defaults_file, with_locks_file));
}

// N_() only marks the texts; the translation domain set on the option context translates them when
// help is printed. The row of nulls ends the table and must stay last.
const GOptionEntry kEntries[] = {
    {"time", 't', 0, G_OPTION_ARG_NONE, &switch_to_timeanddata_page,
     N_("Go to Time and Date settings  page"), nullptr},
    {"appearance", 'a', 0, G_OPTION_ARG_NONE, &switch_to_appearance_page,
     N_("Go to Personalization settings page "), nullptr},
    {"power", 'p', 0, G_OPTION_ARG_NONE, &switch_to_power_page, N_("Go to Power Management page"),
     nullptr},
    {"sound", 's', 0, G_OPTION_ARG_NONE, &switch_to_sound_page, N_("Go to Sound settings page"),
     nullptr},
    {"user", 'u', 0, G_OPTION_ARG_NONE, &switch_to_user_page, N_("Go to User Account page"),
     nullptr},
    {"keyboard", 'k', 0, G_OPTION_ARG_NONE, &switch_to_keyboard_page,
     N_("Go to Keyboard settings page"), nullptr},
    {"display", 'd', 0, G_OPTION_ARG_NONE, &switch_to_display_page,
     N_("Go to Display settings page"), nullptr},
    {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
};

// The switches in the order a request is chosen, with their commands.
struct SwitchCommand {
    int* flag;
    tcc::Command command;
};

const SwitchCommand kSwitchOrder[] = {
    {&switch_to_appearance_page, tcc::kCmdAppearance},
    {&switch_to_power_page, tcc::kCmdPower},
    {&switch_to_sound_page, tcc::kCmdSound},
    {&switch_to_timeanddata_page, tcc::kCmdTime},
    {&switch_to_user_page, tcc::kCmdUser},
    {&switch_to_keyboard_page, tcc::kCmdKeyboard},
    {&switch_to_display_page, tcc::kCmdDisplay},
};

// The first set switch (which is then cleared) and its command.
tcc::Command take_requested_command()
{
    tcc::PageSwitches s;
    s.time = switch_to_timeanddata_page;
    s.appearance = switch_to_appearance_page;
    s.power = switch_to_power_page;
    s.sound = switch_to_sound_page;
    s.user = switch_to_user_page;
    s.keyboard = switch_to_keyboard_page;
    s.display = switch_to_display_page;
    // choose_command() settles the priority; the loop below only finds the flag to clear. With
    // power and sound both set, kCmdPower is returned, power is cleared and sound stays set. With
    // none set, kCmdNoArgument matches no row and nothing changes.
    tcc::Command command = tcc::choose_command(s);
    for (const auto& sc : kSwitchOrder)
        if (sc.command == command)
            *sc.flag = 0;
    return command;
}

PageEntry* entry_for_command(int command)
{
    // The name is a string_view, so it is copied into a std::string to get the terminated text the
    // lookup takes. A command without a page gives nullptr.
    auto name = tcc::command_entry(command);
    return name ? tcc::page_entry_by_name(std::string(*name).c_str()) : nullptr;
}

constexpr const char* kGuideName = "com.tarvoUserGuide.hotel";

void on_guide_reply(GObject* bus, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    // A guide service that is not there shows only here: the call fails.
    if (!reply)
        g_warning("Could not connect to %s:%s\n", kGuideName, error->message);
}

void on_guide_bus(GObject*, GAsyncResult* result, gpointer)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, &error);
    if (!bus) {
        g_warning("Could not connect to %s:%s\n", kGuideName, error->message);
        return;
    }
    // The service name carries the user id, so user 1000 calls the name ending in "_1000". The
    // pending call keeps its own copy of the name and its own reference to the bus, so both may be
    // released on return.
    g_autofree char* name = g_strdup_printf("%s_%d", kGuideName, int(getuid()));
    g_dbus_connection_call(bus, name, "/", "com.guide.hotel", "showGuide",
                           g_variant_new("(s)", "tarvo-control-center"), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_guide_reply, nullptr);
}

}  // namespace

extern "C" {

void tarvo_init(int* argc, char*** argv)
{
    export_if_asked(*argc, *argv);
    gtk_init(argc, argv);
    GOptionContext* context = g_option_context_new(_("-Tarvo Control Center"));
    g_option_context_set_translation_domain(context, GETTEXT_PACKAGE);
    g_option_context_add_main_entries(context, kEntries, GETTEXT_PACKAGE);
    g_option_context_add_main_entries(context, kExportEntries, GETTEXT_PACKAGE);
    g_option_context_add_group(context, gtk_get_option_group(TRUE));
    g_autoptr(GError) error = nullptr;
    if (!g_option_context_parse(context, argc, argv, &error)) {
        g_warning("Context parse %s\n", error->message);
        g_option_context_free(context);
        exit(1);
    }
    g_option_context_free(context);
}

TarvoResponse unique_signal_deal(TarvoApplication*, int command, const char* screen, guint,
                                 gpointer)
{
    // A message can arrive before the main window exists; the sender is then told that the request
    // failed.
    if (!window)
        return TARVO_RESPONSE_FAIL;
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    // A fresh X server time lets the window manager accept the raise as recent user activity. A
    // window that is not realized has no GdkWindow to ask, hence the fallback.
    guint32 time = gdk_window ? gdk_x11_get_server_time(gdk_window) : GDK_CURRENT_TIME;
    // A GTK 3 display has a single screen, so a named screen is always the
    // window's own: there is nothing to move.
    (void)screen;
    if (!gtk_widget_get_visible(window))
        gtk_widget_show_all(window);
    gtk_window_present_with_time(GTK_WINDOW(window), time);

    if (command == tcc::kCmdNoArgument) {
        sec_hide();
        return TARVO_RESPONSE_OK;
    }
    PageEntry* entry = entry_for_command(command);
    // The window has already been raised here, even though the command names no page in the table.
    if (!entry)
        return TARVO_RESPONSE_PASSTHROUGH;
    tcc::open_page_entry(entry, true);
    return TARVO_RESPONSE_OK;
}

gboolean dealKeyPress(GtkWidget*, GdkEventKey* event)
{
    if (!event || event->keyval != GDK_KEY_F1)
        return FALSE;
    // Nothing waits for the guide service: one that hangs must not freeze
    // the window.  Its answer, or its failure, arrives later.
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_guide_bus, nullptr);
    // FALSE lets the key press travel on to the other handlers, F1 included.
    return FALSE;
}

void tcc_drop_unique_app(void)
{
    g_clear_object(&unique_app);
}

}  // extern "C"

namespace tcc {

// Returns true both for the first instance and when registration fails, so a bus problem does not
// keep the program from starting. The handler and commands are set up before registering, so they
// are in place once other instances can reach this one.
bool unique_register(void)
{
    unique_app = tarvo_application_new("org.mate.tarvocc");
    g_signal_connect(unique_app, "message-received", G_CALLBACK(unique_signal_deal), nullptr);
    const struct {
        const char* name;
        int command;
    } commands[] = {
        {"time_page", kCmdTime},       {"appearance_page", kCmdAppearance},
        {"power_page", kCmdPower},     {"sound_page", kCmdSound},
        {"user_page", kCmdUser},       {"keyboard_page", kCmdKeyboard},
        {"display_page", kCmdDisplay}, {"no_argument", kCmdNoArgument},
    };
    for (const auto& c : commands)
        tarvo_application_add_command(unique_app, c.name, c.command);

    g_autoptr(GError) error = nullptr;
    if (!g_application_register(G_APPLICATION(unique_app), nullptr, &error)) {
        g_warning("Could not register the single instance: %s", error->message);
        return true;
    }
    if (!g_application_get_is_remote(G_APPLICATION(unique_app)))
        return true;

    // Only the remote case takes the request here. In the first instance the flags must survive
    // for unique_open_requested_page().
    Command command = take_requested_command();
    TarvoResponse response = tarvo_application_send_message(unique_app, command, nullptr);
    g_clear_object(&unique_app);
    if (response == TARVO_RESPONSE_OK)
        g_warning("have argument");
    return false;
}

void unique_open_requested_page(void)
{
    if (window) {
        gtk_window_set_accept_focus(GTK_WINDOW(window), TRUE);
        gtk_window_set_focus_on_map(GTK_WINDOW(window), TRUE);
    }
    bool any = switch_to_appearance_page || switch_to_power_page || switch_to_sound_page ||
               switch_to_timeanddata_page || switch_to_user_page || switch_to_keyboard_page ||
               switch_to_display_page;
    // Without a switch the command would be kCmdNoArgument, which has no entry, and
    // open_page_entry() would be handed a null pointer.
    if (!any)
        return;
    open_page_entry(entry_for_command(take_requested_command()), false);
}

}  // namespace tcc
