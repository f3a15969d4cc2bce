/*
 * Builds the display page and edits an in-memory MateRRConfig through its lists, buttons and
 * canvas; the outputs themselves change after Apply saves that configuration and asks the settings
 * daemon over D-Bus. add_display_app wires the widgets, then on_screen_changed reads the
 * configuration in effect, picks a current output and lets rebuild_gui fill the lists. User
 * handlers write to current_configuration, refill what depends on the change and redraw the
 * canvas. Output pointers in App and in list rows belong to current_configuration, so they must be
 * renewed whenever it is replaced. The window-manager buttons and the threshold entry work apart
 * from this, through GSettings and a system-bus call.
 */
#include "xrandr-capplet.h"

#include <gdk/gdkx.h>
#include <glib/gi18n.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "config.h"
#include "display-logic.h"
#include "shell/settings-util.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"

// Wall-clock seconds of the last confirmed apply that passed the interval check, 0 before the
// first. It is set ahead of saving, so an attempt that fails later still counts towards the
// interval.
gint64 backup_timestamp = 0;

namespace {

using namespace tcc::display;

constexpr const char* kXrandrSchema = "org.mate.SettingsDaemon.plugins.xrandr";
constexpr const char* kSessionSchema = "org.mate.session.required-components";
constexpr const char* kChooserProgram = "/usr/bin/tarvo-wm-chooser";
constexpr const char* kChooserConfig = "/etc/tarvo-wm-chooser.conf";
constexpr const char* kMsdName = "org.mate.SettingsDaemon";
constexpr const char* kMsdXrandrPath = "/org/mate/SettingsDaemon/XRANDR";
constexpr const char* kResetColour = "#074ca6";
// Application response ids must be positive, because GTK keeps the negative ones for its own
// answers such as closing the dialog.
constexpr int kApplyResponseContinue = 99;
constexpr int kApplyResponseCancel = 66;

// Columns of every drop-down list of the page.
enum {
    // The order must match the type list given to gtk_list_store_new in setup_combo. Every list
    // has all the columns; those it does not need are filled with nullptr, 0, or -1 for the
    // rotation.
    COL_TEXT,
    COL_OUTPUT,
    COL_WIDTH,
    COL_HEIGHT,
    COL_RATE,
    COL_AREA,
    COL_ROTATION,
    N_COLUMNS
};

// The name is the untranslated message id. N_ only marks it for extraction, since a static table
// is built before the locale is set up; the lookup with _() happens in rebuild_rotation_combo.
struct RotationRow {
    MateRRRotation rotation;
    const char* name;
};

// The rotation list is not sorted, so this order is the one the user sees.
const RotationRow rotations[] = {
    {MATE_RR_ROTATION_0, N_("Normal")},
    {MATE_RR_ROTATION_90, N_("Left")},
    {MATE_RR_ROTATION_270, N_("Right")},
    {MATE_RR_ROTATION_180, N_("Upside-down")},
};

App* g_app = nullptr;

// The texts of each list, so that a row is added only once without a walk
// through the model.
std::unordered_map<GtkListStore*, std::unordered_set<std::string>>& row_texts()
{
    // Keyed by the bare store pointer, with no reference held. The sets stay true only while rows
    // are added through add_row and removed through clear_combo; a row changed directly in a store
    // would leave its set out of step.
    static std::unordered_map<GtkListStore*, std::unordered_set<std::string>> texts;
    return texts;
}

// Returns the store still owned by the combo, or nullptr for a widget that was not found, which
// lets the helpers below work on a page that lacks some of its lists.
GtkListStore* combo_store(GtkWidget* combo)
{
    if (!combo)
        return nullptr;
    return GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)));
}

// Both the set and the store must be emptied: a text left in the set would make add_row refuse
// that row in the next fill. If a row was active, GTK reports "changed" as it goes, so the list's
// handler runs with nothing selected.
void clear_combo(GtkWidget* combo)
{
    GtkListStore* store = combo_store(combo);
    if (!store)
        return;
    row_texts()[store].clear();
    gtk_list_store_clear(store);
}

// The text is the identity of a row, and the first one with a given text wins. For example,
// 1920x1080 modes at 60 and 50 Hz give a single resolution row, because that text is made from
// width and height alone. The output pointer is stored without a reference and is good only as
// long as its configuration.
void add_row(GtkWidget* combo, const std::string& text, MateRROutputInfo* output, int width,
             int height, int rate, int rotation)
{
    GtkListStore* store = combo_store(combo);
    if (!store)
        return;
    if (!row_texts()[store].insert(text).second)
        return;
    GtkTreeIter iter;
    // Inserting with the values at once places the row correctly in a sorted store and spares
    // listeners a half-filled row. Position -1 appends when the list is unsorted.
    gtk_list_store_insert_with_values(store, &iter, -1, COL_TEXT, text.c_str(), COL_OUTPUT,
                                      output, COL_WIDTH, width, COL_HEIGHT, height, COL_RATE,
                                      rate, COL_AREA, width * height, COL_ROTATION, rotation, -1);
}

// The set answers quickly whether the text is listed; only then is the model walked. A false
// result leaves the selection alone. When the active row changes, the list's "changed" handler
// runs before this returns, so selecting from code writes to the configuration just as a click by
// the user does.
bool select_row(GtkWidget* combo, const std::string& text)
{
    GtkListStore* store = combo_store(combo);
    if (!store || !row_texts()[store].count(text))
        return false;
    GtkTreeModel* model = GTK_TREE_MODEL(store);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        // The model hands out a copy of the string, so it is freed on each pass of the loop.
        g_autofree char* row = nullptr;
        gtk_tree_model_get(model, &iter, COL_TEXT, &row, -1);
        if (row && text == row) {
            gtk_combo_box_set_active_iter(GTK_COMBO_BOX(combo), &iter);
            return true;
        }
    }
    return false;
}

bool selected_row(GtkWidget* combo, GtkTreeIter* iter)
{
    return combo && gtk_combo_box_get_active_iter(GTK_COMBO_BOX(combo), iter);
}

// Without a selection the result is 0, which can also be a real value, so callers must look at
// found before using it. The column has to be one of the integer columns, because the value is
// written straight into an int.
int selected_int(GtkWidget* combo, int column, bool* found)
{
    GtkTreeIter iter;
    int value = 0;
    *found = selected_row(combo, &iter);
    if (*found)
        gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), &iter, column, &value,
                           -1);
    return value;
}

void set_sensitive(GtkWidget* widget, gboolean sensitive)
{
    if (widget)
        gtk_widget_set_sensitive(widget, sensitive);
}

void redraw(App* app)
{
    if (app->area)
        foo_scroll_area_invalidate(FOO_SCROLL_AREA(app->area));
}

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

// --- The lists --------------------------------------------------------------

void rebuild_resolution_combo(App* app)
{
    MateRRMode** modes = get_current_modes(app);
    MateRROutputInfo* output = app->current_output;
    // With no modes, no current output or an output that is off, the list is only made insensitive
    // and keeps its rows.
    if (!modes || !output || !mate_rr_output_info_is_active(output)) {
        set_sensitive(app->resolution_combo, FALSE);
        return;
    }
    clear_combo(app->resolution_combo);
    set_sensitive(app->resolution_combo, TRUE);
    std::vector<MateRRMode*> list = mode_list(modes);
    for (MateRRMode* m : list) {
        int w = int(mate_rr_mode_get_width(m));
        int h = int(mate_rr_mode_get_height(m));
        // The filter may drop the very size the output has now, which is one reason for the
        // fallback after the loop.
        if (!resolution_listed(w, h))
            continue;
        add_row(app->resolution_combo, resolution_text(w, h), output, w, h, 0, -1);
    }
    Rect r = output_geometry(output);
    // Selecting a row runs on_resolution_changed, which writes that size into the output. For the
    // current size this changes nothing, but the fallback really moves the output to its largest
    // mode. If that size was filtered out as well, nothing is selected and the geometry stays.
    if (!select_row(app->resolution_combo, resolution_text(r.width, r.height))) {
        int best = largest_mode(list);
        if (best >= 0)
            select_row(app->resolution_combo,
                       resolution_text(int(mate_rr_mode_get_width(list[best])),
                                       int(mate_rr_mode_get_height(list[best]))));
    }
}

// Lists the rates of the modes that have exactly the output's stored size, so the geometry must be
// settled before this runs. Modes of 60, 60 and 50 Hz at that size give two rows and a best of 60,
// which is selected when the output's own rate is not among them. With no matching mode the list
// stays empty and the final selection finds nothing.
void rebuild_rate_combo(App* app)
{
    clear_combo(app->refresh_combo);
    MateRROutputInfo* output = app->current_output;
    set_sensitive(app->refresh_combo, output && mate_rr_output_info_is_active(output));
    MateRRMode** modes = get_current_modes(app);
    if (!output || !modes)
        return;
    Rect r = output_geometry(output);
    int best = -1;
    for (MateRRMode* m : mode_list(modes)) {
        if (int(mate_rr_mode_get_width(m)) != r.width ||
            int(mate_rr_mode_get_height(m)) != r.height)
            continue;
        int rate = mate_rr_mode_get_freq(m);
        add_row(app->refresh_combo, rate_text(rate), nullptr, 0, 0, rate, -1);
        if (rate > best)
            best = rate;
    }
    if (!select_row(app->refresh_combo, rate_text(mate_rr_output_info_get_refresh_rate(output))))
        select_row(app->refresh_combo, rate_text(best));
}

// Finds the usable rotations by trial: each one is set on the output itself and the whole
// configuration is tested against the screen. The output therefore holds a trial value during the
// loop and must get its own back before anything else reads it.
void rebuild_rotation_combo(App* app)
{
    clear_combo(app->rotation_combo);
    MateRROutputInfo* output = app->current_output;
    set_sensitive(app->rotation_combo, output && mate_rr_output_info_is_active(output));
    if (!output)
        return;
    MateRRRotation current = mate_rr_output_info_get_rotation(output);
    const char* selection = nullptr;
    for (const RotationRow& row : rotations) {
        mate_rr_output_info_set_rotation(output, row.rotation);
        if (mate_rr_config_applicable(app->current_configuration, app->screen, nullptr)) {
            add_row(app->rotation_combo, _(row.name), nullptr, 0, 0, 0, row.rotation);
            // The comparison is for equality, so a rotation that also carries a reflection bit
            // matches no row, and "Normal" is selected instead if it is listed.
            if (row.rotation == current)
                selection = _(row.name);
        }
    }
    // This must come before the selection below. Selecting "Normal" as the fallback stores it
    // through on_rotation_changed, and restoring afterwards would undo it while the list still
    // showed "Normal".
    mate_rr_output_info_set_rotation(output, current);
    if (!selection || !select_row(app->rotation_combo, selection))
        select_row(app->rotation_combo, _("Normal"));
}

void rebuild_mirror_button(App* app)
{
    if (!app->clone_checkbox)
        return;
    // gtk_toggle_button_set_active emits "toggled" when the state changes. Without the block,
    // showing the state would run on_clone_changed, which rearranges the outputs.
    g_signal_handlers_block_by_func(app->clone_checkbox, (gpointer)on_clone_changed, app);
    if (mate_rr_config_get_clone(app->current_configuration)) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app->clone_checkbox), TRUE);
        gtk_widget_set_sensitive(app->clone_checkbox, TRUE);
    } else {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(app->clone_checkbox), FALSE);
        // Mirroring may be switched on when at least two connected outputs offer the mirror size:
        // a count of 2 enables the box, 1 leaves it grey. While mirroring is on the test is
        // skipped, so that it can be switched off whatever the modes are.
        int w = 0, h = 0;
        int supporting = 0;
        if (mirror_size(app, &w, &h))
            for (MateRROutputInfo* o : connected_outputs(app->current_configuration))
                if (output_supports_size(app, o, w, h))
                    supporting++;
        gtk_widget_set_sensitive(app->clone_checkbox, supporting > 1);
    }
    g_signal_handlers_unblock_by_func(app->clone_checkbox, (gpointer)on_clone_changed, app);
}

void rebuild_on_off_radios(App* app)
{
    if (!app->radio_on || !app->radio_off)
        return;
    // Both buttons are blocked because activating one releases the other, and each of the two
    // reports "toggled".
    for (GtkWidget* w : {app->radio_on, app->radio_off})
        g_signal_handlers_block_by_func(w, (gpointer)monitor_on_off_toggled_cb, app);
    MateRROutputInfo* output = app->current_output;
    if (!mate_rr_config_get_clone(app->current_configuration) && output) {
        bool active = mate_rr_output_info_is_active(output);
        // The last active output cannot be switched off.
        gboolean sensitive = count_active(app) > 1 ? TRUE : !active;
        // With one output active, the buttons are grey if it is the current one, and usable if the
        // current one is off, so that it can be turned on. With two active outputs either can be
        // turned off.
        for (GtkWidget* w : {app->radio_on, app->radio_off}) {
            gtk_widget_set_sensitive(w, sensitive);
            gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(w), FALSE);
        }
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(active ? app->radio_on : app->radio_off),
                                     TRUE);
    } else {
        // A radio group always has an active member; "neither" shows as
        // inconsistent.
        for (GtkWidget* w : {app->radio_on, app->radio_off}) {
            gtk_widget_set_sensitive(w, FALSE);
            gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(w), TRUE);
        }
    }
    for (GtkWidget* w : {app->radio_on, app->radio_off})
        g_signal_handlers_unblock_by_func(w, (gpointer)monitor_on_off_toggled_cb, app);
}

void rebuild_output_combo(App* app)
{
    // Clearing reaches on_display_changed without an active row, and that handler then returns
    // early, so the current output survives until it is selected again below.
    clear_combo(app->combo_display);
    std::vector<MateRROutputInfo*> connected = connected_outputs(app->current_configuration);
    for (MateRROutputInfo* o : connected) {
        const char* display_name = mate_rr_output_info_get_display_name(o);
        const char* name = mate_rr_output_info_get_name(o);
        add_row(app->combo_display, output_text(display_name ? display_name : "", name ? name : ""),
                o, 0, 0, 0, -1);
    }
    if (app->current_output) {
        const char* display_name = mate_rr_output_info_get_display_name(app->current_output);
        const char* name = mate_rr_output_info_get_name(app->current_output);
        // Rows are found by text, so this must be built in exactly the same way as in the loop
        // above, empty strings for missing names included. A current output that is not connected
        // has no row, and then nothing is selected.
        select_row(app->combo_display,
                   output_text(display_name ? display_name : "", name ? name : ""));
    }
    set_sensitive(app->combo_display, connected.size() > 1);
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

// --- Applying ---------------------------------------------------------------

// The configuration in effect now becomes the daemon's backup, so that
// "Restore Previous Configuration" and the daemon's time-out bring it back.
void save_backup_configuration()
{
    g_autoptr(GError) error = nullptr;
    // A fresh screen and configuration are read here, because app->current_configuration already
    // holds the user's unsaved edits and must not end up in the backup.
    MateRRScreen* screen = mate_rr_screen_new(gdk_screen_get_default(), &error);
    if (!screen)
        return;
    MateRRConfig* config = mate_rr_config_new_current(screen, nullptr);
    if (config) {
        // Saving writes the intended file, whose bytes are then copied to the backup file. This
        // overwrites the intended file with the state in effect, so the function has to run before
        // the user's configuration is saved to it.
        if (mate_rr_config_save(config, nullptr)) {
            g_autofree char* intended = mate_rr_config_get_intended_filename();
            g_autofree char* backup = mate_rr_config_get_backup_filename();
            g_autofree char* contents = nullptr;
            gsize length = 0;
            if (g_file_get_contents(intended, &contents, &length, nullptr)) {
                // Write through a symbolic link to its target.
                g_autoptr(GFile) file = g_file_new_for_path(backup);
                // g_file_set_contents replaces its path by a rename, which would turn a link into
                // a plain file. A relative target counts from the folder of the link: a link in
                // /a/b pointing to c/file is written as /a/b/c/file. One level of linking is
                // followed. For a path that is no link the target is null and the path itself is
                // used.
                g_autofree char* target = g_file_read_link(backup, nullptr);
                g_autofree char* path = nullptr;
                if (target) {
                    if (g_path_is_absolute(target)) {
                        path = g_strdup(target);
                    } else {
                        g_autofree char* dir = g_path_get_dirname(backup);
                        path = g_build_filename(dir, target, nullptr);
                    }
                } else {
                    path = g_strdup(backup);
                }
                g_autoptr(GError) write_error = nullptr;
                if (!g_file_set_contents(path, contents, length, &write_error))
                    g_warning("Could not save the backup monitor configuration: %s",
                              write_error->message);
            }
        }
        g_object_unref(config);
    }
    g_object_unref(screen);
}

// Ends the waiting that apply_button_clicked_cb began: the cancellable and the connection are
// released and the window takes input again. A retry needs the connection, so this must not run
// before one.
void end_apply(App* app)
{
    g_clear_object(&app->proxy_call);
    g_clear_object(&app->connection);
    set_sensitive(app->window, TRUE);
}

// Sends ApplyConfiguration in the form chosen by apply_state: 1 means the XRANDR_2 interface with
// window id and click time, 0 the older interface without arguments. The call is asynchronous and
// ends in apply_configuration_returned_cb, which may come back here once with state 0. The
// connection must be set beforehand.
void start_apply_call(App* app)
{
    g_clear_object(&app->proxy_call);
    app->proxy_call = g_cancellable_new();
    GVariant* args = nullptr;
    const char* interface = "org.mate.SettingsDaemon.XRANDR";
    if (app->apply_state == 1) {
        interface = "org.mate.SettingsDaemon.XRANDR_2";
        // The id stays 0 when there is no window yet. Both values are 64-bit because the signature
        // "(xx)" reads two gint64 from the variable arguments; a narrower type would be misread.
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

// A service can report a missing interface under either of these codes, so both count as a reason
// to try the older one. A null error matches neither.
bool is_unknown_method(const GError* error)
{
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
           g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE);
}

// --- The desktop refresh after an apply --------------------------------------

void run_command(std::vector<const char*> argv)
{
    // g_spawn_sync reads the list up to a null pointer, so the terminator is added here and
    // callers pass just the words. The call waits for the program to end, which makes successive
    // commands run in order; a failure to start is logged, while the exit status is not looked at.
    argv.push_back(nullptr);
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH,
                      nullptr, nullptr, nullptr, nullptr, nullptr, &error))
        g_warning("Could not run %s: %s", argv[0], error->message);
}

gboolean refresh_desktop(gpointer data)
{
    auto* app = static_cast<App*>(data);
    // Returning G_SOURCE_REMOVE destroys the timer, so its id is forgotten first. A stale id would
    // keep on_xrandr_apply from starting another refresh and would make reset_page_for_tests
    // remove a source that no longer exists.
    app->refresh_source = 0;
    run_command({"killall", "mate-panel"});
    run_command({"xdotool", "search", "--name", "x-caja-desktop", "key", "F5"});
    return G_SOURCE_REMOVE;
}

// --- Window-manager chooser --------------------------------------------------

std::string current_window_manager(App* app)
{
    if (!app->session_settings)
        return {};
    g_autofree char* value = g_settings_get_string(app->session_settings, "windowmanager");
    return value ? value : "";
}

int wm_button_index(App* app, GtkWidget* button)
{
    // Position in the radio group in creation order (the group list holds
    // the newest first).
    GSList* group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(button));
    int n = int(g_slist_length(group));
    int pos = g_slist_index(group, button);
    // With three buttons, the first one created stands at position 2 of the list, which gives 3 -
    // 1 - 2 = 0, and the newest gives 2. A button outside its group gives -1.
    return pos < 0 ? -1 : n - 1 - pos;
}

// Activating a toggle button from code also emits "clicked", so all the buttons are silenced
// together, the one being released included. GLib counts blocks, so every call with true needs one
// with false.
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

void on_system_bus_for_threshold(GObject*, GAsyncResult* result, gpointer data)
{
    // The callback owns the command string from here on, and it is freed on each way out, the
    // failed connection included.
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
    // g_bus_get_finish returned a reference of its own, so the old one can be dropped even if both
    // are the same shared connection.
    if (bus)
        g_object_unref(bus);
    bus = connection;
    // The reply is not used.
    g_dbus_connection_call(bus, "cn.tarvoos.TarvoDevAPI", "/", "cn.tarvoos.TarvoDevAPI",
                           "root_run_cmd", g_variant_new("(s)", command), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

void set_accessible_name(GtkWidget* widget, const char* name)
{
    if (!widget)
        return;
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    if (accessible)
        atk_object_set_name(accessible, name);
}

// Gives a combo of the UI file its store, a text cell and its handler. A missing widget or one of
// another type gives nullptr, which the list helpers accept. A negative sort column keeps the
// order of insertion; the others sort in descending order.
GtkWidget* setup_combo(GtkBuilder* builder, const char* id, int sort_column, GCallback handler,
                       App* app, const char* accessible_name)
{
    GtkWidget* combo = tcc::builder_widget(builder, id);
    if (!combo || !GTK_IS_COMBO_BOX(combo))
        return nullptr;
    GtkListStore* store = gtk_list_store_new(N_COLUMNS, G_TYPE_STRING, G_TYPE_POINTER, G_TYPE_INT,
                                             G_TYPE_INT, G_TYPE_INT, G_TYPE_INT, G_TYPE_INT);
    if (sort_column >= 0)
        gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), sort_column,
                                             GTK_SORT_DESCENDING);
    gtk_combo_box_set_model(GTK_COMBO_BOX(combo), GTK_TREE_MODEL(store));
    // The combo holds its own reference, so dropping this one ties the store's life to the widget.
    g_object_unref(store);
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    // Renderers defined in the UI file are removed, otherwise they would stand beside the one
    // added here.
    gtk_cell_layout_clear(GTK_CELL_LAYOUT(combo));
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), cell, TRUE);
    gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(combo), cell, "text", COL_TEXT, nullptr);
    g_signal_connect(combo, "changed", handler, app);
    set_accessible_name(combo, accessible_name);
    return combo;
}

}  // namespace

// --- Helpers shared with the canvas ------------------------------------------

int get_n_connected(App* app)
{
    return int(connected_outputs(app->current_configuration).size());
}

// Gives the size an output takes up on the desktop: the configured one when it is active, the
// preferred one when it is off. A quarter turn swaps the sides, so 1920x1080 turned by 90 degrees
// gives 1080 wide and 1920 high. The rotation is tested by bits so that added reflection flags do
// not hide the turn.
void get_geometry(MateRROutputInfo* output, int* w, int* h)
{
    if (mate_rr_output_info_is_active(output)) {
        int x = 0, y = 0;
        mate_rr_output_info_get_geometry(output, &x, &y, w, h);
    } else {
        *w = mate_rr_output_info_get_preferred_width(output);
        *h = mate_rr_output_info_get_preferred_height(output);
    }
    MateRRRotation rotation = mate_rr_output_info_get_rotation(output);
    if ((rotation & MATE_RR_ROTATION_90) || (rotation & MATE_RR_ROTATION_270)) {
        int tmp = *w;
        *w = *h;
        *h = tmp;
    }
}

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

// Runs modally and returns once the dialog is closed. app may be null, since a failed set-up
// reports before any page exists. Texts go through "%s" so that a percent sign in a system message
// is not taken as a format.
void error_message(App* app, const char* primary_text, const char* secondary_text)
{
    GtkWindow* parent = app && app->window ? GTK_WINDOW(app->window) : nullptr;
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s", primary_text);
    gtk_widget_set_name(dialog, "tarvocc");
    if (secondary_text)
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                                 secondary_text);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

// --- Handlers ------------------------------------------------------------------

void on_screen_changed(MateRRScreen* scr, gpointer data)
{
    auto* app = static_cast<App*>(data);
    g_autoptr(GError) error = nullptr;
    // The new configuration is read first and the old one given up only on success, so a failed
    // read leaves the page as it was. After a success, edits that were not applied are gone.
    // add_display_app also calls this directly for the first fill.
    MateRRConfig* current = mate_rr_config_new_current(app->screen, &error);
    if (!current) {
        g_warning("Could not read the screen configuration: %s",
                  error ? error->message : "unknown error");
        return;
    }
    if (app->current_configuration)
        g_object_unref(app->current_configuration);
    app->current_configuration = current;
    // This pointed into the configuration just released, so it is cleared before anything can use
    // it; the next call chooses a new output and refills the lists, whose rows held such pointers
    // too.
    app->current_output = nullptr;
    select_current_output_from_window_position(app);
    redraw(app);
}

// The window has its place on the screen only once it is mapped, so the output under it is chosen
// again here. FALSE lets other handlers of the event run.
gboolean dialog_map_event_cb(GtkWidget* widget, GdkEvent* event, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (app->current_configuration)
        select_current_output_from_window_position(app);
    return FALSE;
}

void monitor_on_off_toggled_cb(GtkToggleButton* toggle, gpointer data)
{
    auto* app = static_cast<App*>(data);
    // Both members of the group report a switch; the one that was released is skipped so that the
    // change is handled once.
    if (!gtk_toggle_button_get_active(toggle) || !app->current_output)
        return;
    MateRROutputInfo* output = app->current_output;
    if (GTK_WIDGET(toggle) == app->radio_on) {
        mate_rr_output_info_set_active(output, TRUE);
        Rect r = output_geometry(output);
        int pw = mate_rr_output_info_get_preferred_width(output);
        int ph = mate_rr_output_info_get_preferred_height(output);
        // An output being turned on gets its preferred size at its stored position. If either
        // preferred side is 0, the largest mode is used, and without any mode the stored geometry
        // stays.
        if (pw != 0 && ph != 0) {
            mate_rr_output_info_set_geometry(output, r.x, r.y, pw, ph);
        } else {
            std::vector<MateRRMode*> modes = mode_list(get_current_modes(app));
            int best = largest_mode(modes);
            if (best >= 0)
                mate_rr_output_info_set_geometry(output, r.x, r.y,
                                                 int(mate_rr_mode_get_width(modes[best])),
                                                 int(mate_rr_mode_get_height(modes[best])));
        }
    } else {
        mate_rr_output_info_set_active(output, FALSE);
    }
    rebuild_gui(app);
    redraw(app);
}

void on_display_changed(GtkComboBox* box, gpointer data)
{
    auto* app = static_cast<App*>(data);
    GtkTreeIter iter;
    // There is no active row while the list is being cleared; returning here keeps the current
    // output through that step.
    if (!app->current_output || !gtk_combo_box_get_active_iter(box, &iter))
        return;
    gpointer output = nullptr;
    gtk_tree_model_get(gtk_combo_box_get_model(box), &iter, COL_OUTPUT, &output, -1);
    if (!output)
        return;
    app->current_output = static_cast<MateRROutputInfo*>(output);
    // The on and off buttons follow the chosen output, or they would show
    // (and guard) the state of the one chosen before.
    rebuild_on_off_radios(app);
    // When this selects a row, on_resolution_changed runs and refills the rate list as well, which
    // is why rates are not rebuilt directly here.
    rebuild_resolution_combo(app);
    rebuild_rotation_combo(app);
    set_sensitive(app->primary_button, !mate_rr_output_info_get_primary(app->current_output));
    redraw(app);
}

void on_resolution_changed(GtkComboBox* box, gpointer data)
{
    auto* app = static_cast<App*>(data);
    MateRROutputInfo* output = app->current_output;
    if (!output)
        return;
    // Taken before the new size is stored: the test for a changed size and the reflow of the
    // neighbours both need the old rectangle.
    Rect old_rect = output_geometry(output);
    bool found = false;
    int width = selected_int(GTK_WIDGET(box), COL_WIDTH, &found);
    int height = selected_int(GTK_WIDGET(box), COL_HEIGHT, &found);
    if (found) {
        mate_rr_output_info_set_geometry(output, old_rect.x, old_rect.y, width, height);
        mate_rr_output_info_set_active(output, width != 0 && height != 0);
        // The other connected outputs are repositioned to suit the new size while keeping their
        // own sizes. others, rects and moved share one index, so an output skipped in the first
        // must be skipped in the second too. Selecting the size already stored moves nothing.
        if (width != old_rect.width || height != old_rect.height) {
            std::vector<MateRROutputInfo*> others;
            std::vector<Rect> rects;
            for (MateRROutputInfo* o : connected_outputs(app->current_configuration)) {
                if (o == output)
                    continue;
                others.push_back(o);
                rects.push_back(output_geometry(o));
            }
            std::vector<Point> moved = reflow_after_resize(rects, old_rect, width, height);
            for (size_t i = 0; i < others.size(); i++)
                mate_rr_output_info_set_geometry(others[i], moved[i].x, moved[i].y,
                                                 rects[i].width, rects[i].height);
        }
    }
    // The rates on offer belong to one size, and the rotations that fit the screen may differ with
    // it, so both lists are refilled even when no row was selected.
    rebuild_rate_combo(app);
    rebuild_rotation_combo(app);
    redraw(app);
}

void on_rate_changed(GtkComboBox* box, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!app->current_output)
        return;
    bool found = false;
    int rate = selected_int(GTK_WIDGET(box), COL_RATE, &found);
    // While rebuild_rate_combo has the list empty, nothing is found and the stored rate is left
    // alone. That function relies on this, because it reads the stored rate after clearing in
    // order to select it again.
    if (found)
        mate_rr_output_info_set_refresh_rate(app->current_output, rate);
    redraw(app);
}

void on_rotation_changed(GtkComboBox* box, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!app->current_output)
        return;
    bool found = false;
    int rotation = selected_int(GTK_WIDGET(box), COL_ROTATION, &found);
    // As with the rate, an emptied list must not touch the stored value. No list is refilled after
    // a rotation, because sizes are listed unrotated; the canvas alone shows the difference.
    if (found) {
        mate_rr_output_info_set_rotation(app->current_output, MateRRRotation(rotation));
        redraw(app);
    }
}

void on_clone_changed(GtkWidget* box, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!app->current_configuration)
        return;
    gboolean on = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box));
    mate_rr_config_set_clone(app->current_configuration, on);
    std::vector<MateRROutputInfo*> connected = connected_outputs(app->current_configuration);
    if (on) {
        if (!connected.empty())
            app->current_output = connected.front();
        int w = 0, h = 0;
        if (mirror_size(app, &w, &h)) {
            for (MateRROutputInfo* o : connected) {
                // An output without the mirror size is left exactly as it was. The others are
                // switched on even if they were off, and keep their positions.
                if (!output_supports_size(app, o, w, h))
                    continue;
                Rect r = output_geometry(o);
                mate_rr_output_info_set_active(o, TRUE);
                mate_rr_output_info_set_geometry(o, r.x, r.y, w, h);
            }
        }
    } else if (app->current_output &&
               output_overlaps(app->current_output, app->current_configuration)) {
        // One row from the left: the active outputs first, then the others.
        std::vector<MateRROutputInfo*> order;
        for (MateRROutputInfo* o : connected)
            if (mate_rr_output_info_is_active(o))
                order.push_back(o);
        // Adds the outputs not taken yet, disconnected ones included, each of them once. With B
        // off, A on and C unconnected, in that order in the configuration, the result is A, B, C.
        // Every output thus gets a place of its own, at the same index in order and places.
        for (MateRROutputInfo* o : config_outputs(app->current_configuration)) {
            bool listed = false;
            for (MateRROutputInfo* p : order)
                listed = listed || p == o;
            if (!listed)
                order.push_back(o);
        }
        std::vector<int> widths;
        for (MateRROutputInfo* o : order)
            widths.push_back(output_geometry(o).width);
        std::vector<Point> places = row_layout(widths);
        for (size_t i = 0; i < order.size(); i++) {
            Rect r = output_geometry(order[i]);
            mate_rr_output_info_set_geometry(order[i], places[i].x, places[i].y, r.width,
                                             r.height);
        }
    }
    rebuild_gui(app);
    redraw(app);
}

void set_primary(GtkWidget* widget, gpointer data)
{
    auto* app = static_cast<App*>(data);
    if (!app->current_output)
        return;
    // Going over all the outputs clears the mark everywhere else, so exactly one primary remains.
    // It takes effect with the next apply.
    for (MateRROutputInfo* o : config_outputs(app->current_configuration))
        mate_rr_output_info_set_primary(o, o == app->current_output);
    set_sensitive(app->primary_button, FALSE);
}

void apply_button_clicked_cb(GtkButton* button, gpointer data)
{
    auto* app = static_cast<App*>(data);
    GtkWidget* dialog = gtk_message_dialog_new(
        app->window ? GTK_WINDOW(app->window) : nullptr,
        GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE,
        "%s",
        _("The display maybe abnormal or unable to displayed due to the compatibility problem "
          "between display device and graphics card after the resolution or refresh rate is "
          "modified.\n\nIf an exception is encountered. Please wait for 15 second, and the "
          "system will automatically restore the settings for you!"));
    gtk_widget_set_name(dialog, "tarvocc");
    gtk_window_set_title(GTK_WINDOW(dialog), _("Change Display Attribute"));
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("I known, Continue"), kApplyResponseContinue,
                           _("Cancel"), kApplyResponseCancel, nullptr);
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    // Any answer but Continue cancels, closing the dialog included. The dialog is not destroyed by
    // gtk_dialog_run, so each way out of this handler has to do it.
    if (response != kApplyResponseContinue || !app->current_configuration) {
        gtk_widget_destroy(dialog);
        return;
    }

    gint64 now = g_get_real_time() / G_USEC_PER_SEC;
    // A second apply too soon after the last one is dropped here without a message, before
    // anything is written.
    if (within_apply_interval(now, backup_timestamp)) {
        gtk_widget_destroy(dialog);
        return;
    }
    backup_timestamp = now;
    // Must be read while the click is still the current event; the daemon receives it together
    // with the window id.
    app->apply_button_clicked_timestamp = gtk_get_current_event_time();

    // Sanitizing may adjust the layout, so it comes before saving, and the redraw shows what will
    // really be applied.
    mate_rr_config_sanitize(app->current_configuration);
    redraw(app);

    save_backup_configuration();

    g_autoptr(GError) error = nullptr;
    if (!mate_rr_config_save(app->current_configuration, &error)) {
        error_message(app, _("Could not save the monitor configuration"),
                      error ? error->message : nullptr);
        gtk_widget_destroy(dialog);
        return;
    }
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!connection) {
        error_message(app, _("Could not get session bus while applying display configuration"),
                      error ? error->message : nullptr);
        gtk_widget_destroy(dialog);
        return;
    }
    g_clear_object(&app->connection);
    // App takes over the reference from g_bus_get_sync and keeps it until the final answer,
    // because a fallback call reuses the same connection.
    app->connection = connection;
    // The window stays insensitive until end_apply, so the configuration cannot be edited or
    // applied again while the daemon is waiting for the user's decision.
    set_sensitive(app->window, FALSE);
    app->apply_state = 1;
    start_apply_call(app);
    gtk_widget_destroy(dialog);
}

void apply_configuration_returned_cb(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* app = static_cast<App*>(data);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    // This test must come before any use of app: reset_page_for_tests cancels the call and then
    // frees the page, while the cancelled result is still delivered later from the main loop.
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return;
    // Lowering the state from 1 to 0 before the retry allows one fallback at most; the same error
    // in state 0 is reported to the user.
    if (error && app->apply_state == 1 && is_unknown_method(error)) {
        // A daemon without the version-2 interface.
        app->apply_state = 0;
        start_apply_call(app);
        return;
    }
    end_apply(app);
    if (error) {
        // Removes the D-Bus error name from the front of the message, leaving the text meant for
        // the reader.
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
    // The daemon's setting drives the Apply button: it is grey while the reaction is Busy and
    // usable again with any other reaction that is not ignored.
    set_sensitive(app->apply_button, reaction != ApplyReaction::Busy);
    // At most one refresh is waiting at a time; a further reaction within that second is served by
    // the timer already running.
    if (reaction_refreshes(reaction) && !app->refresh_source)
        app->refresh_source = g_timeout_add(1000, refresh_desktop, app);
}

// Brings the page in line with the stored window manager. Besides the change signal it is called
// directly, at set-up and to put the buttons back after a cancelled question. A value without a
// button leaves the buttons as they are, and the threshold controls are usable for
// "tarvo-wm-chooser" alone.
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
    if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)) || !app->session_settings)
        return;
    const char* wanted = window_manager_value(wm_button_index(app, button));
    // Buttons moved from code to the stored value end here, so the log-out question appears only
    // for a real change.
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
    // The dialog is a top-level window and outlives the builder, hence the explicit
    // gtk_widget_destroy at the end.
    GtkWidget* dialog = GTK_WIDGET(object);
    gtk_widget_set_name(dialog, "tarvocc");
    if (app->window)
        gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(app->window));
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    switch (response) {
    case 0:
    case GTK_RESPONSE_DELETE_EVENT:
        // The click already moved the active button, so cancelling has to set it back to the
        // stored value; nothing has been written at this point.
        display_mode_gsettings_changed(app->session_settings, "windowmanager", app);
        break;
    case 1: {
        // The value is written before the log-out is started, so that the next session can find
        // it. Response 2 stores the same value and leaves the session running.
        g_settings_set_string(app->session_settings, "windowmanager", wanted);
        const char* argv[] = {"mate-session-save", "--logout", nullptr};
        g_autoptr(GError) spawn_error = nullptr;
        if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH,
                           nullptr, nullptr, nullptr, &spawn_error))
            g_warning("Could not run mate-session-save: %s", spawn_error->message);
        break;
    }
    case 2:
        g_settings_set_string(app->session_settings, "windowmanager", wanted);
        break;
    default:
        break;
    }
    gtk_widget_destroy(dialog);
}

void preferences_reset_button_clicked(GtkWidget* button, gpointer data)
{
    auto* app = static_cast<App*>(data);
    // Only the text of the entry changes; the configuration file is written when the threshold's
    // own Apply is clicked.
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
    // The threshold is put into a copy of the whole file, so the rest of the text has to be read
    // first. An unreadable file, or a text in which no change can be made, ends the action without
    // a message.
    std::optional<std::string> changed =
        config_with_threshold(std::string(contents, length), *threshold);
    if (!changed)
        return;
    g_autoptr(GError) error = nullptr;
    // The X's are replaced by random characters, so each run gets a new folder of its own and the
    // file inside can carry the real configuration's name.
    g_autofree char* dir = g_dir_make_tmp("tarvo-wm-chooser-XXXXXX", &error);
    if (!dir) {
        g_warning("Could not make a temporary folder: %s", error->message);
        return;
    }
    g_autofree char* path = g_build_filename(dir, "tarvo-wm-chooser.conf", nullptr);
    if (!g_file_set_contents(path, changed->data(), gssize(changed->size()), &error)) {
        g_warning("Could not write %s: %s", path, error->message);
        return;
    }
    // The bus arrives later, when the std::string of this expression is long gone, so the callback
    // gets a heap copy and frees it.
    g_bus_get(G_BUS_TYPE_SYSTEM, nullptr, on_system_bus_for_threshold,
              g_strdup(move_into_etc_command(path).c_str()));
}

// --- Set-up -----------------------------------------------------------------------

int add_display_app(GtkBuilder* builder)
{
    g_warning("display");
    // Zero-filled memory without a constructor: pointers start as null, which the handlers test
    // for, and it has to be released with g_free.
    auto* app = g_new0(App, 1);

    g_autoptr(GError) error = nullptr;
    app->screen = mate_rr_screen_new(gdk_screen_get_default(), &error);
    if (!app->screen) {
        // Without a screen there is nothing to configure: no page is created, g_app stays as it
        // was and 0 is returned, against 1 on success.
        error_message(nullptr, _("不能获取屏幕信息"), "请确保显示环境正常！");
        g_free(app);
        return 0;
    }
    g_app = app;
    g_signal_connect(app->screen, "changed", G_CALLBACK(on_screen_changed), app);

    app->settings = tcc::settings_new_checked(kXrandrSchema);
    app->window = tcc::builder_widget(builder, "window1");
    if (app->window)
        g_signal_connect_after(app->window, "map-event", G_CALLBACK(dialog_map_event_cb), app);
    app->notebook = tcc::builder_widget(builder, "notebook_display");
    app->radio_on = tcc::builder_widget(builder, "radiobutton_display_on");
    app->radio_off = tcc::builder_widget(builder, "radiobutton_display_off");
    for (GtkWidget* w : {app->radio_on, app->radio_off})
        if (w)
            g_signal_connect(w, "toggled", G_CALLBACK(monitor_on_off_toggled_cb), app);

    // GSettings aborts the program when a key missing from the schema is asked for, so the key is
    // checked before it is touched.
    if (app->settings && tcc::schema_has_key(kXrandrSchema, "xrandr-apply") &&
        g_settings_is_writable(app->settings, "xrandr-apply"))
        g_signal_connect(app->settings, "changed::xrandr-apply", G_CALLBACK(on_xrandr_apply),
                         app);

    // These ids must follow the order in which the UI file creates the buttons: wm_buttons is
    // filled in this order, while wm_button_index derives its number from the creation order.
    const char* wm_ids[] = {"high_performance", "compatible", "automatic_detection"};
    GtkWidget* first_wm = tcc::builder_widget(builder, wm_ids[0]);
    if (first_wm && GTK_IS_RADIO_BUTTON(first_wm))
        for (GSList* l = gtk_radio_button_get_group(GTK_RADIO_BUTTON(first_wm)); l; l = l->next)
            g_signal_connect(l->data, "clicked", G_CALLBACK(display_mode_radiobutton_clicked_cb),
                             app);

    // Page 1 is dropped when the chooser program is not installed. The count is tested first
    // because index 1 exists only with two pages or more.
    if (!g_file_test(kChooserProgram, G_FILE_TEST_EXISTS) && app->notebook &&
        gtk_notebook_get_n_pages(GTK_NOTEBOOK(app->notebook)) > 1)
        gtk_notebook_remove_page(GTK_NOTEBOOK(app->notebook), 1);

    for (int i = 0; i < 3; i++)
        app->wm_buttons[i] = tcc::builder_widget(builder, wm_ids[i]);
    app->threshold_entry = tcc::builder_widget(builder, "display_entry");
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

    if (tcc::schema_has_key(kSessionSchema, "windowmanager"))
        app->session_settings = tcc::settings_new_checked(kSessionSchema);
    else
        g_warning("GSettings key %s of %s is not installed", "windowmanager", kSessionSchema);
    if (app->session_settings) {
        display_mode_gsettings_changed(app->session_settings, "windowmanager", app);
        g_signal_connect(app->session_settings, "changed::windowmanager",
                         G_CALLBACK(display_mode_gsettings_changed), app);
        // Set without the click handler: an unknown value must not open the
        // log-out question before the window exists.
        int index = window_manager_index(current_window_manager(app));
        // An unknown stored value shows the third button, automatic_detection, without writing it
        // to the setting.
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
        // A file without a usable threshold leaves the entry with the text the UI file gave it.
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

    app->area = GTK_WIDGET(foo_scroll_area_new());
    // The new widget has a floating reference; sinking it gives the page one of its own, so the
    // canvas stays valid even if no container takes it.
    g_object_ref_sink(app->area);
    g_object_set_data(G_OBJECT(app->area), "app", app);
    gtk_widget_set_tooltip_text(
        app->area,
        _("Select a monitor to change its properties; drag it to rearrange its placement."));
    set_accessible_name(app->area, _("Monitor arrangement"));
    foo_scroll_area_set_min_size(FOO_SCROLL_AREA(app->area), -1, 200);
    gtk_widget_show(app->area);
    g_signal_connect(app->area, "paint", G_CALLBACK(on_area_paint), app);
    g_signal_connect(app->area, "viewport_changed", G_CALLBACK(on_viewport_changed), app);
    GtkWidget* container = tcc::builder_widget(builder, "alignment_display");
    if (container && GTK_IS_CONTAINER(container))
        gtk_container_add(GTK_CONTAINER(container), app->area);

    app->apply_button = tcc::builder_widget(builder, "button_keep_dispaly_setting");
    if (app->apply_button)
        g_signal_connect(app->apply_button, "clicked", G_CALLBACK(apply_button_clicked_cb), app);

    // The first fill comes last, because it needs every list, button and the canvas in place.
    on_screen_changed(app->screen, app);
    return 1;
}

namespace tcc::display {

App* page_for_tests()
{
    return g_app;
}

void reset_page_for_tests()
{
    App* app = g_app;
    if (!app)
        return;
    // Cleared first, so page_for_tests no longer hands out a page that is being taken apart.
    g_app = nullptr;
    // A timer left running would call refresh_desktop with freed memory.
    if (app->refresh_source)
        g_source_remove(app->refresh_source);
    if (app->proxy_call)
        g_cancellable_cancel(app->proxy_call);
    g_clear_object(&app->proxy_call);
    g_clear_object(&app->connection);
    // These widgets belong to the UI and may outlive the page, so every handler that carries app
    // as its data is removed before app is freed.
    for (GtkWidget* w : {app->window, app->radio_on, app->radio_off, app->combo_display,
                         app->resolution_combo, app->refresh_combo, app->rotation_combo,
                         app->clone_checkbox, app->primary_button, app->wm_buttons[0],
                         app->wm_buttons[1], app->wm_buttons[2], app->threshold_apply,
                         app->threshold_reset, app->apply_button})
        if (w)
            g_signal_handlers_disconnect_by_data(w, app);
    for (GObject* o : {G_OBJECT(app->settings), G_OBJECT(app->session_settings)})
        if (o)
            g_signal_handlers_disconnect_by_data(o, app);
    g_clear_object(&app->settings);
    g_clear_object(&app->session_settings);
    g_signal_handlers_disconnect_by_data(app->screen, app);
    g_clear_object(&app->current_configuration);
    g_clear_object(&app->screen);
    if (app->area) {
        // The canvas is disconnected before it leaves its container, then the page's own reference
        // is given back; the container held a separate one.
        g_signal_handlers_disconnect_by_data(app->area, app);
        GtkWidget* parent = gtk_widget_get_parent(app->area);
        if (parent)
            gtk_container_remove(GTK_CONTAINER(parent), app->area);
        g_object_unref(app->area);
    }
    for (auto& [store, texts] : row_texts())
        texts.clear();
    // A later store could be created at the address of one that is gone, and add_row would then
    // refuse rows because of texts from the old page.
    row_texts().clear();
    g_free(app);
}

}  // namespace tcc::display
