// The display page's set-up, its reading of the screen and its rebuild;
// the lists, the handlers, applying and the window-manager chooser live in
// display-lists.cpp, display-handlers.cpp, display-apply.cpp and
// display-wm-chooser.cpp, the canvas in display-canvas.cpp.
#include "xrandr-capplet.h"

#include <glib/gi18n.h>

#include <optional>
#include <string>
#include <vector>

#include "display-page-private.h"
#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"

namespace tcc::display {

App* page_state = nullptr;

namespace {

constexpr const char* kXrandrSchema = "org.mate.SettingsDaemon.plugins.xrandr";
constexpr const char* kSessionSchema = "org.mate.session.required-components";
constexpr const char* kChooserProgram = "/usr/bin/tarvo-wm-chooser";
constexpr const char* kChooserConfig = "/etc/tarvo-wm-chooser.conf";
constexpr const char* kResetColour = "#074ca6";

void on_canvas_output_chosen(App* app)
{
    rebuild_gui(app);
}

void on_canvas_output_moved(App* app)
{
    rebuild_gui(app);
}

// The lists and the output under the window are worked out when the page is
// first shown (and after that whenever the screen changes): reading every
// mode and rotation the screen takes is no part of the start-up.
void on_page_map(GtkWidget*, App* app)
{
    app->page_shown = TRUE;
    if (!app->lists_stale)
        return;
    app->lists_stale = FALSE;
    select_current_output_from_window_position(app);
    redraw(app);
}

}  // namespace

// Collects a null-terminated array, giving an empty list for a null configuration. No references
// are taken: the pointers die with the configuration and must not be kept across
// on_screen_changed.
std::vector<MateRROutputInfo*> config_outputs(MateRRConfig* config)
{
    std::vector<MateRROutputInfo*> list;
    if (!config)
        return list;
    MateRROutputInfo** outputs = mate_rr_config_get_outputs(config);
    for (int i = 0; outputs && outputs[i]; i++)
        list.push_back(outputs[i]);
    return list;
}

std::vector<MateRROutputInfo*> connected_outputs(MateRRConfig* config)
{
    std::vector<MateRROutputInfo*> list;
    for (MateRROutputInfo* o : config_outputs(config))
        if (mate_rr_output_info_is_connected(o))
            list.push_back(o);
    return list;
}

// The size is the stored one, not swapped for rotation, which is what comparisons with mode sizes
// need. get_geometry is the variant that swaps.
Rect output_geometry(MateRROutputInfo* output)
{
    Rect r;
    mate_rr_output_info_get_geometry(output, &r.x, &r.y, &r.width, &r.height);
    return r;
}

std::vector<MateRRMode*> mode_list(MateRRMode** modes)
{
    std::vector<MateRRMode*> list;
    for (int i = 0; modes && modes[i]; i++)
        list.push_back(modes[i]);
    return list;
}

// The sizes are pushed in the order of the modes, so the index found in one list is valid in the
// other. Callers treat a negative result as no mode at all.
int largest_mode(const std::vector<MateRRMode*>& modes)
{
    std::vector<Size> sizes;
    for (MateRRMode* m : modes)
        sizes.push_back({int(mate_rr_mode_get_width(m)), int(mate_rr_mode_get_height(m))});
    return largest_size_index(sizes);
}

// The mirror size: the largest mirror mode, usable only with a positive size.
bool mirror_size(App* app, int* width, int* height)
{
    std::vector<MateRRMode*> modes = mode_list(mate_rr_screen_list_clone_modes(app->screen));
    int best = largest_mode(modes);
    // Without a shared mode the two out values are left untouched, so callers set them to 0
    // beforehand and use them only on success.
    if (best < 0)
        return false;
    *width = int(mate_rr_mode_get_width(modes[best]));
    *height = int(mate_rr_mode_get_height(modes[best]));
    return *width > 0 && *height > 0;
}

// The configuration entry is matched by name to the live output, whose mode list is searched for
// an exact size: 1920x1200 does not stand in for 1920x1080. An output the screen does not know
// supports nothing.
bool output_supports_size(App* app, MateRROutputInfo* info, int width, int height)
{
    MateRROutput* output = mate_rr_screen_get_output_by_name(app->screen,
                                                             mate_rr_output_info_get_name(info));
    if (!output)
        return false;
    for (MateRRMode* m : mode_list(mate_rr_output_list_modes(output)))
        if (int(mate_rr_mode_get_width(m)) == width && int(mate_rr_mode_get_height(m)) == height)
            return true;
    return false;
}

// Counts over all outputs of the configuration, not just the connected ones. rebuild_on_off_radios
// uses it to keep at least one output on.
int count_active(App* app)
{
    int n = 0;
    for (MateRROutputInfo* o : config_outputs(app->current_configuration))
        if (mate_rr_output_info_is_active(o))
            n++;
    return n;
}

void set_sensitive(GtkWidget* widget, gboolean sensitive)
{
    if (widget)
        gtk_widget_set_sensitive(widget, sensitive);
}

void redraw(App* app)
{
    canvas_update(app);
}

// The output under the main window becomes the current output.
void select_current_output_from_window_position(App* app)
{
    // Without a realized window there is no position to go by. The current output then stays null,
    // and rebuild_gui greys the controls that need one; dialog_map_event_cb repeats the choice
    // once the window is shown.
    app->current_output = nullptr;
    if (app->window && gtk_widget_get_realized(app->window)) {
        GdkWindow* window = gtk_widget_get_window(app->window);
        Rect rect;
        // The origin is in root-window coordinates, the same space as the output geometries, so
        // the two can be compared directly.
        gdk_window_get_origin(window, &rect.x, &rect.y);
        rect.width = gdk_window_get_width(window);
        rect.height = gdk_window_get_height(window);
        std::vector<MateRROutputInfo*> outputs = config_outputs(app->current_configuration);
        // One place per output, the unconnected and inactive ones included with their flags, so
        // that the chosen index can be used on outputs as it is. Leaving any out would shift the
        // index.
        std::vector<OutputPlace> places;
        for (MateRROutputInfo* o : outputs)
            places.push_back({output_geometry(o), bool(mate_rr_output_info_is_connected(o)),
                              bool(mate_rr_output_info_is_active(o))});
        int chosen = output_for_window(places, rect);
        if (chosen >= 0)
            app->current_output = outputs[chosen];
    }
    rebuild_gui(app);
}

}  // namespace tcc::display

using namespace tcc::display;

// Returns a null-terminated array that the callers here do not free, or nullptr if there is
// nothing to ask. While mirroring, the shared modes are returned whichever output is current, so
// the lists then offer sizes fit for all the mirrored outputs.
MateRRMode** get_current_modes(App* app)
{
    if (mate_rr_config_get_clone(app->current_configuration))
        return mate_rr_screen_list_clone_modes(app->screen);
    if (!app->current_output)
        return nullptr;
    MateRROutput* output = mate_rr_screen_get_output_by_name(
        app->screen, mate_rr_output_info_get_name(app->current_output));
    return output ? mate_rr_output_list_modes(output) : nullptr;
}

// Filling the lists runs their handlers, and the flag makes a nested rebuild_gui return at once
// instead of recursing. It does not stop those handlers from refilling single lists. Resolutions
// come before rates and rotations because selecting a size may change the geometry the other two
// are computed from.
void rebuild_gui(App* app)
{
    if (!app || app->ignore_gui_changes || !app->current_configuration)
        return;
    app->ignore_gui_changes = TRUE;
    rebuild_mirror_button(app);
    rebuild_on_off_radios(app);
    rebuild_resolution_combo(app);
    rebuild_output_combo(app);
    rebuild_rate_combo(app);
    rebuild_rotation_combo(app);
    set_sensitive(app->primary_button,
                  app->current_output && !mate_rr_output_info_get_primary(app->current_output));
    app->ignore_gui_changes = FALSE;
}

void error_message(App* app, const char* primary_text, const char* secondary_text)
{
    tcc::show_error(app ? app->window : nullptr, primary_text, secondary_text);
}

void on_screen_changed(MateRRScreen* scr, gpointer data)
{
    auto* app = static_cast<App*>(data);
    g_autoptr(GError) error = nullptr;
    MateRRConfig* current = mate_rr_config_new_current(app->screen, &error);
    if (!current) {
        g_warning("Could not read the screen configuration: %s",
                  error ? error->message : "unknown error");
        return;
    }
    if (app->current_configuration)
        g_object_unref(app->current_configuration);
    app->current_configuration = current;
    app->current_output = nullptr;
    forget_applicable();
    // Without a page to wait for, the lists are made now.
    if (!app->page_shown && app->notebook) {
        app->lists_stale = TRUE;
        return;
    }
    select_current_output_from_window_position(app);
    redraw(app);
}

gboolean dialog_map_event_cb(GtkWidget* widget, GdkEvent* event, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (app->current_configuration && (app->page_shown || !app->notebook))
        select_current_output_from_window_position(app);
    return FALSE;
}

int add_display_app(GtkBuilder* builder)
{
    g_warning("display");
    auto* app = g_new0(App, 1);

    g_autoptr(GError) error = nullptr;
    app->screen = mate_rr_screen_new(gdk_screen_get_default(), &error);
    if (!app->screen) {
        error_message(nullptr, _("不能获取屏幕信息"), "请确保显示环境正常！");
        g_free(app);
        return 0;
    }
    page_state = app;
    g_signal_connect(app->screen, "changed", G_CALLBACK(on_screen_changed), app);

    app->settings = tcc::settings_new_checked(kXrandrSchema);
    app->window = tcc::builder_widget(builder, "window1");
    if (app->window)
        g_signal_connect_after(app->window, "map-event", G_CALLBACK(dialog_map_event_cb), app);
    app->notebook = tcc::builder_widget(builder, "notebook_display");
    if (app->notebook)
        g_signal_connect(app->notebook, "map", G_CALLBACK(on_page_map), app);
    app->radio_on = tcc::builder_widget(builder, "radiobutton_display_on");
    app->radio_off = tcc::builder_widget(builder, "radiobutton_display_off");
    for (GtkWidget* w : {app->radio_on, app->radio_off})
        if (w)
            g_signal_connect(w, "toggled", G_CALLBACK(monitor_on_off_toggled_cb), app);

    if (tcc::settings_has_key(app->settings, "xrandr-apply") &&
        g_settings_is_writable(app->settings, "xrandr-apply"))
        g_signal_connect(app->settings, "changed::xrandr-apply", G_CALLBACK(on_xrandr_apply),
                         app);

    const char* wm_ids[] = {"high_performance", "compatible", "automatic_detection"};
    GtkWidget* first_wm = tcc::builder_widget(builder, wm_ids[0]);
    if (first_wm && GTK_IS_RADIO_BUTTON(first_wm))
        for (GSList* l = gtk_radio_button_get_group(GTK_RADIO_BUTTON(first_wm)); l; l = l->next)
            g_signal_connect(l->data, "clicked", G_CALLBACK(display_mode_radiobutton_clicked_cb),
                             app);

    if (!g_file_test(kChooserProgram, G_FILE_TEST_EXISTS) && app->notebook &&
        gtk_notebook_get_n_pages(GTK_NOTEBOOK(app->notebook)) > 1)
        gtk_notebook_remove_page(GTK_NOTEBOOK(app->notebook), 1);

    for (int i = 0; i < 3; i++)
        app->wm_buttons[i] = tcc::builder_widget(builder, wm_ids[i]);
    app->threshold_entry = tcc::builder_widget(builder, "display_entry");
    // Named for what it holds, not for the number in it.
    set_accessible_name(app->threshold_entry, _("Threshold"));
    app->threshold_apply = tcc::builder_widget(builder, "display_apply");
    if (app->threshold_apply)
        g_signal_connect(app->threshold_apply, "clicked",
                         G_CALLBACK(preferences_apply_button_clicked), app);
    app->threshold_reset = tcc::builder_widget(builder, "display_reset");
    if (app->threshold_reset) {
        modify_font_color(app->threshold_reset, kResetColour);
        g_signal_connect(app->threshold_reset, "clicked",
                         G_CALLBACK(preferences_reset_button_clicked), app);
    }

    GSettings* session = tcc::settings_new_checked(kSessionSchema);
    if (tcc::settings_has_key(session, "windowmanager"))
        app->session_settings = session;
    else
        g_clear_object(&session);
    if (app->session_settings) {
        display_mode_gsettings_changed(app->session_settings, "windowmanager", app);
        g_signal_connect(app->session_settings, "changed::windowmanager",
                         G_CALLBACK(display_mode_gsettings_changed), app);
        for (GtkWidget* w : app->wm_buttons)
            tcc::bind_writable(w, app->session_settings, "windowmanager");
        // Set without the click handler: an unknown value must not open the
        // log-out question before the window exists.
        int index = window_manager_index(current_window_manager(app));
        GtkWidget* button = app->wm_buttons[index >= 0 ? index : 2];
        if (button) {
            set_wm_buttons_blocked(app, true);
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), TRUE);
            set_wm_buttons_blocked(app, false);
        }
    } else {
        for (GtkWidget* w : app->wm_buttons)
            set_sensitive(w, FALSE);
        set_sensitive(app->threshold_entry, FALSE);
        set_sensitive(app->threshold_apply, FALSE);
        set_sensitive(app->threshold_reset, FALSE);
    }

    g_autofree char* chooser_config = nullptr;
    gsize length = 0;
    if (app->threshold_entry &&
        g_file_get_contents(kChooserConfig, &chooser_config, &length, nullptr)) {
        std::optional<std::string> threshold =
            threshold_from_config(std::string(chooser_config, length));
        if (threshold)
            gtk_entry_set_text(GTK_ENTRY(app->threshold_entry), threshold->c_str());
    }

    app->combo_display = setup_combo(builder, "combobox_display", COL_WIDTH,
                                     G_CALLBACK(on_display_changed), app, _("Monitor"));
    app->resolution_combo = setup_combo(builder, "resolution_combo", COL_RATE,
                                        G_CALLBACK(on_resolution_changed), app, _("Resolution"));
    app->refresh_combo = setup_combo(builder, "refresh_combo", COL_HEIGHT,
                                     G_CALLBACK(on_rate_changed), app, _("Refresh rate"));
    app->rotation_combo = setup_combo(builder, "rotation_combo", -1,
                                      G_CALLBACK(on_rotation_changed), app, _("Rotation"));
    app->clone_checkbox = tcc::builder_widget(builder, "checkbutton_display_clone");
    if (app->clone_checkbox)
        g_signal_connect(app->clone_checkbox, "toggled", G_CALLBACK(on_clone_changed), app);
    app->primary_button = tcc::builder_widget(builder, "primary_button");
    if (app->primary_button)
        g_signal_connect(app->primary_button, "clicked", G_CALLBACK(set_primary), app);

    app->canvas_hooks = {on_canvas_output_chosen, on_canvas_output_moved};
    GtkWidget* area = canvas_new(app);
    GtkWidget* container = tcc::builder_widget(builder, "alignment_display");
    if (container && GTK_IS_CONTAINER(container))
        gtk_container_add(GTK_CONTAINER(container), area);

    app->apply_button = tcc::builder_widget(builder, "button_keep_dispaly_setting");
    if (app->apply_button)
        g_signal_connect(app->apply_button, "clicked", G_CALLBACK(apply_button_clicked_cb), app);

    app->page_shown = app->notebook && gtk_widget_get_mapped(app->notebook);
    on_screen_changed(app->screen, app);
    return 1;
}
