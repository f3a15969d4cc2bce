// Applying the display page's configuration: the warning, the monitor
// files (the configuration in effect becomes the backup, the edited one the
// intended configuration), the request to the settings daemon, and the
// files put back when the daemon does not take the configuration.  Also the
// page's reaction to the daemon's progress key.
#include <gdk/gdkx.h>
#include <glib/gi18n.h>

#include <memory>
#include <string>
#include <vector>

#include "display-page-private.h"
#include "monitor-files.h"
#include "shell/safe-file.h"
#include "shell/settings-lock.h"

gint64 backup_timestamp = 0;

namespace tcc::display {

namespace {

constexpr const char* kMsdName = "org.mate.SettingsDaemon";
constexpr const char* kMsdXrandrPath = "/org/mate/SettingsDaemon/XRANDR";
constexpr int kApplyResponseContinue = 99;
constexpr int kApplyResponseCancel = 66;

std::string intended_file()
{
    g_autofree char* path = mate_rr_config_get_intended_filename();
    return path;
}

std::string backup_file()
{
    g_autofree char* path = mate_rr_config_get_backup_filename();
    return path;
}

// The two files as they stand, or false with `error` when either is no
// regular file (a FIFO would hold the output library, which reads the
// intended file, for good) or cannot be read: then nothing may be written.
bool read_monitor_files(MonitorFiles* files, GError** error)
{
    return read_file_state(intended_file(), &files->intended, error) &&
           read_file_state(backup_file(), &files->backup, error);
}

// Puts the two files back as they were before the apply wrote them.
void put_back_monitor_files(const MonitorFiles& files)
{
    for (auto [path, state] : {std::pair{intended_file(), &files.intended},
                               std::pair{backup_file(), &files.backup}}) {
        g_autoptr(GError) error = nullptr;
        if (!restore_file_state(path, *state, &error))
            g_warning("Could not put back %s: %s", path.c_str(), error->message);
    }
}

void drop_files_before(App* app)
{
    delete app->files_before;
    app->files_before = nullptr;
}

// The configuration in effect now becomes the daemon's backup, so that
// "Restore Previous Configuration" and the daemon's time-out bring it back.
void save_backup_configuration()
{
    g_autoptr(GError) error = nullptr;
    MateRRScreen* screen = mate_rr_screen_new(gdk_screen_get_default(), &error);
    if (!screen)
        return;
    MateRRConfig* config = mate_rr_config_new_current(screen, nullptr);
    if (config) {
        FileState saved;
        if (mate_rr_config_save(config, nullptr) &&
            read_file_state(intended_file(), &saved, nullptr) &&
            saved.kind == FileState::Kind::Regular) {
            g_autoptr(GError) write_error = nullptr;
            if (!tcc::write_file_atomic(backup_file(), saved.contents.data(),
                                        saved.contents.size(), 0644, &write_error))
                g_warning("Could not save the backup monitor configuration: %s",
                          write_error->message);
        }
        g_object_unref(config);
    }
    g_object_unref(screen);
}

bool is_unknown_method(const GError* error)
{
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE);
}

void start_apply_call(App* app)
{
    g_clear_object(&app->proxy_call);
    app->proxy_call = g_cancellable_new();
    GVariant* args = nullptr;
    const char* interface = "org.mate.SettingsDaemon.XRANDR";
    if (app->apply_state == 1) {
        interface = "org.mate.SettingsDaemon.XRANDR_2";
        gint64 xid = 0;
        if (app->window && gtk_widget_get_window(app->window))
            xid = gint64(GDK_WINDOW_XID(gtk_widget_get_window(app->window)));
        args = g_variant_new("(xx)", xid, gint64(app->apply_button_clicked_timestamp));
    }
    // The daemon answers once the user kept or restored the configuration.
    g_dbus_connection_call(app->connection, kMsdName, kMsdXrandrPath, interface,
                           "ApplyConfiguration", args, nullptr, G_DBUS_CALL_FLAGS_NONE, G_MAXINT,
                           app->proxy_call, apply_configuration_returned_cb, app);
}

// The warning answered: with "Continue", save and ask the daemon to apply.
void apply_warning_answered(int response, gpointer data)
{
    auto* app = static_cast<App*>(data);
    app->question = nullptr;
    if (response != kApplyResponseContinue || !app->current_configuration)
        return;

    gint64 now = g_get_real_time() / G_USEC_PER_SEC;
    if (within_apply_interval(now, backup_timestamp))
        return;
    backup_timestamp = now;
    app->apply_button_clicked_timestamp = gtk_get_current_event_time();

    mate_rr_config_sanitize(app->current_configuration);
    redraw(app);

    auto before = std::make_unique<MonitorFiles>();
    g_autoptr(GError) error = nullptr;
    if (!read_monitor_files(before.get(), &error)) {
        error_message(app, _("Could not save the monitor configuration"), error->message);
        return;
    }
    save_backup_configuration();
    if (!mate_rr_config_save(app->current_configuration, &error)) {
        put_back_monitor_files(*before);
        error_message(app, _("Could not save the monitor configuration"),
                      error ? error->message : nullptr);
        return;
    }
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection) {
        put_back_monitor_files(*before);
        error_message(app, _("Could not get session bus while applying display configuration"),
                      error ? error->message : nullptr);
        return;
    }
    g_clear_object(&app->connection);
    app->connection = connection;
    drop_files_before(app);
    app->files_before = before.release();
    set_sensitive(app->window, FALSE);
    app->apply_state = 1;
    start_apply_call(app);
}

// --- The desktop refresh after an apply --------------------------------------

void run_command(std::vector<const char*> argv)
{
    argv.push_back(nullptr);
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH,
                      nullptr, nullptr, nullptr, nullptr, nullptr, &error))
        g_warning("Could not run %s: %s", argv[0], error->message);
}

gboolean refresh_desktop(gpointer data)
{
    auto* app = static_cast<App*>(data);
    app->refresh_source = 0;
    run_command({"killall", "mate-panel"});
    run_command({"xdotool", "search", "--name", "x-caja-desktop", "key", "F5"});
    return G_SOURCE_REMOVE;
}

}  // namespace

void end_apply(App* app)
{
    if (app->proxy_call)
        g_cancellable_cancel(app->proxy_call);
    g_clear_object(&app->proxy_call);
    g_clear_object(&app->connection);
    drop_files_before(app);
    set_sensitive(app->window, TRUE);
}

}  // namespace tcc::display

using namespace tcc::display;

void apply_button_clicked_cb(GtkButton* button, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (app->question)
        return;
    app->question = tcc::question_box(
        GTK_MESSAGE_WARNING, _("Change Display Attribute"),
        _("The display maybe abnormal or unable to displayed due to the compatibility problem "
          "between display device and graphics card after the resolution or refresh rate is "
          "modified.\n\nIf an exception is encountered. Please wait for 15 second, and the "
          "system will automatically restore the settings for you!"),
        {{_("I known, Continue"), kApplyResponseContinue}, {_("Cancel"), kApplyResponseCancel}});
    // Enter continues, Escape closes: the box answers to the keyboard alone.
    gtk_dialog_set_default_response(GTK_DIALOG(app->question), kApplyResponseContinue);
    tcc::ask(app->window, app->question, apply_warning_answered, app);
}

void apply_configuration_returned_cb(GObject* source, GAsyncResult* result, gpointer data)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    auto* app = static_cast<App*>(data);
    if (error && app->apply_state == 1 && is_unknown_method(error)) {
        // A daemon without the version-2 interface.
        app->apply_state = 0;
        start_apply_call(app);
        return;
    }
    if (error && app->files_before) {
        // Not taken: the next login must not start with it.
        put_back_monitor_files(*app->files_before);
    }
    end_apply(app);
    if (error) {
        g_dbus_error_strip_remote_error(error);
        error_message(app, _("Could not apply the display configuration"), error->message);
    }
}

void on_xrandr_apply(GSettings* settings, const char* key, gpointer data)
{
    auto* app = static_cast<App*>(data);
    ApplyReaction reaction = apply_reaction(g_settings_get_enum(settings, key));
    if (reaction == ApplyReaction::Ignored)
        return;
    set_sensitive(app->apply_button, reaction != ApplyReaction::Busy);
    if (reaction_refreshes(reaction) && !app->refresh_source)
        app->refresh_source = g_timeout_add(1000, refresh_desktop, app);
}
