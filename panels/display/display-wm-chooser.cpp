// The window-manager chooser page of the display page: which window manager
// the session starts, and the threshold setting of the chooser program.
#include <glib/gi18n.h>

#include <optional>
#include <string>

#include "config.h"
#include "display-page-private.h"
#include "shell/safe-file.h"
#include "shell/settings-lock.h"

namespace tcc::display {

namespace {

constexpr const char* kChooserConfig = "/etc/tarvo-wm-chooser.conf";

int wm_button_index(GtkWidget* button)
{
    // Position in the radio group in creation order (the group list holds
    // the newest first).
    GSList* group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(button));
    int n = int(g_slist_length(group));
    int pos = g_slist_index(group, button);
    return pos < 0 ? -1 : n - 1 - pos;
}

void on_system_bus_for_threshold(GObject*, GAsyncResult* result, gpointer data)
{
    g_autofree char* command = static_cast<char*>(data);
    g_autoptr(GError) error = nullptr;
    // Kept for the run: a connection dropped right after the call may close
    // before the message is out.
    static GDBusConnection* bus = nullptr;
    GDBusConnection* connection = g_bus_get_finish(result, &error);
    if (!connection) {
        g_warning("Could not connect to cn.tarvoos.TarvoDevAPI:%s\n", error->message);
        return;
    }
    if (bus)
        g_object_unref(bus);
    bus = connection;
    // The reply is not used.
    g_dbus_connection_call(bus, "cn.tarvoos.TarvoDevAPI", "/", "cn.tarvoos.TarvoDevAPI",
                           "root_run_cmd", g_variant_new("(s)", command), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

// The buttons show the stored value again (a refused write, a question
// answered "no").
void show_stored_window_manager(gpointer data)
{
    auto* app = static_cast<App*>(data);
    display_mode_gsettings_changed(app->session_settings, "windowmanager", app);
}

void window_manager_answered(int response, gpointer data)
{
    auto* app = static_cast<App*>(data);
    const char* wanted = app->wanted_window_manager;
    app->question = nullptr;
    GtkWidget* near = app->wm_buttons[0];
    switch (response) {
    case 0:
    case GTK_RESPONSE_DELETE_EVENT:
        show_stored_window_manager(app);
        break;
    case 1: {
        if (!tcc::settings_set_checked(app->session_settings, "windowmanager",
                                       g_variant_new_string(wanted), near,
                                       show_stored_window_manager, app))
            break;
        const char* argv[] = {"mate-session-save", "--logout", nullptr};
        g_autoptr(GError) spawn_error = nullptr;
        if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH,
                           nullptr, nullptr, nullptr, &spawn_error))
            g_warning("Could not run mate-session-save: %s", spawn_error->message);
        break;
    }
    case 2:
        tcc::settings_set_checked(app->session_settings, "windowmanager",
                                  g_variant_new_string(wanted), near, show_stored_window_manager,
                                  app);
        break;
    default:
        break;
    }
}

}  // namespace

std::string current_window_manager(App* app)
{
    if (!app->session_settings)
        return {};
    g_autofree char* value = g_settings_get_string(app->session_settings, "windowmanager");
    return value ? value : "";
}

void set_wm_buttons_blocked(App* app, bool block)
{
    for (GtkWidget* b : app->wm_buttons) {
        if (!b)
            continue;
        if (block)
            g_signal_handlers_block_by_func(b, (gpointer)display_mode_radiobutton_clicked_cb, app);
        else
            g_signal_handlers_unblock_by_func(b, (gpointer)display_mode_radiobutton_clicked_cb,
                                              app);
    }
}

}  // namespace tcc::display

using namespace tcc::display;

void display_mode_gsettings_changed(GSettings* settings, const char* key, gpointer data)
{
    auto* app = static_cast<App*>(data);
    std::string value = current_window_manager(app);
    int index = window_manager_index(value);
    if (index >= 0 && app->wm_buttons[index])
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app->wm_buttons[index]), TRUE);
    gboolean chooser = value == "tarvo-wm-chooser";
    set_sensitive(app->threshold_entry, chooser);
    set_sensitive(app->threshold_apply, chooser);
    set_sensitive(app->threshold_reset, chooser);
}

void display_mode_radiobutton_clicked_cb(GtkWidget* button, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) || !app->session_settings ||
        app->question)
        return;
    const char* wanted = window_manager_value(wm_button_index(button));
    if (!wanted || current_window_manager(app) == wanted)
        return;

    g_autoptr(GtkBuilder) dialog_builder = gtk_builder_new();
    g_autofree char* path = g_build_filename(UIDIR, "notemessage.ui", nullptr);
    g_autoptr(GError) error = nullptr;
    if (!gtk_builder_add_from_file(dialog_builder, path, &error)) {
        g_warning("Could not load display interface file: %s", error->message);
        return;
    }
    GObject* object = gtk_builder_get_object(dialog_builder, "messagedialog");
    if (!object || !GTK_IS_DIALOG(object)) {
        g_warning("Could not load display interface file: %s", "no messagedialog");
        return;
    }
    app->question = GTK_WIDGET(object);
    gtk_widget_set_name(app->question, "tarvocc");
    app->wanted_window_manager = wanted;
    tcc::ask(app->window, app->question, window_manager_answered, app);
}

void preferences_reset_button_clicked(GtkWidget* button, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (app->threshold_entry)
        gtk_entry_set_text(GTK_ENTRY(app->threshold_entry), kThresholdDefault);
}

void preferences_apply_button_clicked(GtkWidget* button, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!app->threshold_entry)
        return;
    std::optional<int> threshold =
        parse_threshold(gtk_entry_get_text(GTK_ENTRY(app->threshold_entry)));
    if (!threshold) {
        g_autofree char* secondary = g_strdup_printf(
            _("Enter a whole number from %d to %d."), kThresholdMin, kThresholdMax);
        error_message(app, _("The threshold is not valid"), secondary);
        return;
    }
    g_autofree char* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(kChooserConfig, &contents, &length, nullptr))
        return;
    std::optional<std::string> changed =
        config_with_threshold(std::string(contents, length), *threshold);
    if (!changed)
        return;
    g_autoptr(GError) error = nullptr;
    g_autofree char* dir = g_dir_make_tmp("tarvo-wm-chooser-XXXXXX", &error);
    if (!dir) {
        g_warning("Could not make a temporary folder: %s", error->message);
        return;
    }
    g_autofree char* path = g_build_filename(dir, "tarvo-wm-chooser.conf", nullptr);
    if (!tcc::write_file_atomic(path, changed->data(), changed->size(), 0600, &error)) {
        g_warning("Could not write %s: %s", path, error->message);
        return;
    }
    g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, on_system_bus_for_threshold,
              g_strdup(move_into_etc_command(path).c_str()));
}
