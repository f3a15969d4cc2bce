// The keyboard state shared by the layout list, the layout chooser and the
// layout options: settings, the X keyboard engine, its catalogue, the desktop
// configuration and the configuration the X server started with.
#include "mate-keyboard-properties-xkb.h"

#include <gdk/gdkx.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"

extern "C" {
// The two settings objects live from setup_xkb_tabs to destroy_xkb_tabs. The engine and the
// registry stay set after the tear-down, and the two configuration structs hold loaded data just
// while g_configs_ready is true.
GSettings* xkb_general_settings = nullptr;
GSettings* xkb_kbd_settings = nullptr;
XklEngine* engine = nullptr;
XklConfigRegistry* config_registry = nullptr;
MatekbdDesktopConfig desktop_config;
MatekbdKeyboardConfig initial_config;
}

namespace {

constexpr const char* kKbdSchema = "org.mate.peripherals-keyboard-xkb.kbd";
constexpr const char* kGeneralSchema = "org.mate.peripherals-keyboard-xkb.general";

bool g_configs_ready = false;
bool g_catalogue_loaded = false;
guint g_catalogue_idle = 0;
std::vector<std::pair<GSettings*, gulong>> g_handlers;
std::vector<std::pair<gpointer, std::string>> g_bindings;
GtkBuilder* g_dialog = nullptr;
GtkWidget* g_refusal_near = nullptr;  // a widget of the page, for refused writes

GtkWidget* widget(GtkBuilder* dialog, const char* id)
{
    return tcc::builder_widget(dialog, id);
}

// The inherit box shows the stored default group again.
void show_default_group()
{
    if (GtkWidget* inherit = g_dialog ? widget(g_dialog, "chk_new_windows_inherit_layout") : nullptr)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(inherit), xkb_get_default_group() < 0);
}

void connect_settings(GSettings* settings, const char* signal, GCallback handler, gpointer data)
{
    if (!settings)
        return;
    g_handlers.emplace_back(settings, g_signal_connect(settings, signal, handler, data));
}

GStrv list_to_strv(GSList* list)
{
    // The extra slot stays zero and ends the array. An empty list thus gives an array holding just
    // the terminator, which GSettings stores as an empty string array.
    GStrv strv = g_new0(char*, g_slist_length(list) + 1);
    int i = 0;
    for (GSList* l = list; l; l = l->next)
        strv[i++] = g_strdup(static_cast<const char*>(l->data));
    return strv;
}

GSList* strv_to_list(const char* const* strv)
{
    // Prepending and reversing once keeps this linear, where appending would walk the list for
    // each string. A null array gives a null list, which is GLib's empty list.
    GSList* list = nullptr;
    for (const char* const* s = strv; s && *s; s++)
        list = g_slist_prepend(list, g_strdup(*s));
    return g_slist_reverse(list);
}

// The key's entries, or the initial configuration's when the key is empty.
GSList* selected_list(const char* key, const char* const* initial)
{
    // The result is a fresh list of copied strings in both branches, so the caller frees it the
    // same way wherever it came from. A key with no entries is not an empty selection here: it
    // means that the X server's initial values apply.
    if (xkb_kbd_settings && tcc::settings_has_key(xkb_kbd_settings, key)) {
        g_auto(GStrv) stored = g_settings_get_strv(xkb_kbd_settings, key);
        if (stored && stored[0])
            return strv_to_list(stored);
    }
    return strv_to_list(initial);
}

gboolean load_catalogue_idle(gpointer)
{
    // Returning G_SOURCE_REMOVE destroys this source, so the id is forgotten first. Otherwise a
    // later schedule or tear-down would try to remove a source that no longer exists.
    g_catalogue_idle = 0;
    tcc::keyboard::ensure_catalogue_loaded();
    if (g_dialog)
        xkb_layouts_fill_selected_tree(g_dialog);
    return G_SOURCE_REMOVE;
}

}  // namespace

namespace tcc::keyboard {

bool catalogue_loaded()
{
    return g_catalogue_loaded;
}

void ensure_catalogue_loaded()
{
    if (g_catalogue_loaded || !config_registry)
        return;
    // Set before the load, so a failed read gives one warning and is not tried again by each later
    // description lookup.
    g_catalogue_loaded = true;
    if (!xkl_config_registry_load(config_registry, desktop_config.load_extra_items))
        g_warning("Could not load the keyboard catalogue");
}

void destroy_xkb_tabs()
{
    g_clear_handle_id(&g_catalogue_idle, g_source_remove);
    for (auto& [settings, id] : g_handlers)
        g_signal_handler_disconnect(settings, id);
    g_handlers.clear();
    for (auto& [object, property] : g_bindings) {
        g_settings_unbind(object, property.c_str());
        g_object_unref(object);
    }
    g_bindings.clear();
    if (g_configs_ready) {
        matekbd_desktop_config_term(&desktop_config);
        matekbd_keyboard_config_term(&initial_config);
        g_configs_ready = false;
    }
    g_clear_object(&xkb_general_settings);
    g_clear_object(&xkb_kbd_settings);
    g_dialog = nullptr;
    g_refusal_near = nullptr;
}

}  // namespace tcc::keyboard

extern "C" {

void setup_xkb_tabs(GtkBuilder* dialog)
{
    g_dialog = dialog;
    // 1. settings
    xkb_general_settings = tcc::settings_new_checked(kGeneralSchema);
    xkb_kbd_settings = tcc::settings_new_checked(kKbdSchema);

    // 2. engine and catalogue of the default display
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
        // Both are the library's singletons; the program keeps them for
        // its whole run, so that a later set-up finds the catalogue loaded.
        static XklEngine* kept_engine =
            XKL_ENGINE(g_object_ref(xkl_engine_get_instance(GDK_DISPLAY_XDISPLAY(display))));
        static XklConfigRegistry* kept_registry =
            kept_engine ? XKL_CONFIG_REGISTRY(g_object_ref(xkl_config_registry_get_instance(kept_engine)))
                        : nullptr;
        engine = kept_engine;
        config_registry = kept_registry;
    }
    if (!engine)
        g_warning("Could not open the X keyboard engine");

    // 3. and 4. desktop configuration and the X server's initial configuration
    if (engine && xkb_general_settings && xkb_kbd_settings) {
        matekbd_desktop_config_init(&desktop_config, engine);
        matekbd_desktop_config_load_from_gsettings(&desktop_config);
        matekbd_keyboard_config_init(&initial_config, engine);
        matekbd_keyboard_config_load_from_x_initial(&initial_config, nullptr);
        // The initial description is the copy the settings daemon keeps on
        // the root window; before the daemon has run, the server's own
        // description is still the initial one.
        if (!initial_config.layouts_variants || !initial_config.layouts_variants[0])
            matekbd_keyboard_config_load_from_x_current(&initial_config, nullptr);
        g_configs_ready = true;
    }
    // The catalogue itself is read when the list is first filled.

    // 5. model
    connect_settings(xkb_kbd_settings, "changed::model", G_CALLBACK(model_key_changed), dialog);

    // 6. separate layout per window
    GtkWidget* separate = widget(dialog, "chk_separate_group_per_window");
    if (separate && tcc::settings_has_key(xkb_general_settings, "group-per-window")) {
        g_settings_bind(xkb_general_settings, "group-per-window", separate, "active",
                        G_SETTINGS_BIND_DEFAULT);
        g_bindings.emplace_back(g_object_ref(separate), "active");
        g_bindings.emplace_back(g_object_ref(separate), "sensitive");
        tcc::bind_writable(separate, xkb_general_settings, "group-per-window");
        connect_settings(xkb_general_settings, "changed::group-per-window",
                         G_CALLBACK(chk_separate_group_per_window_toggled), dialog);
    } else if (separate) {
        gtk_widget_set_sensitive(separate, FALSE);
    }

    // 7. the list
    xkb_layouts_prepare_selected_tree(dialog);
    xkb_layouts_fill_selected_tree(dialog);

    // 8. new windows inherit the layout
    GtkWidget* inherit = widget(dialog, "chk_new_windows_inherit_layout");
    if (inherit) {
        tcc::set_sensitive_unless_locked(inherit, separate && gtk_toggle_button_get_active(
                                                          GTK_TOGGLE_BUTTON(separate)));
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(inherit), xkb_get_default_group() < 0);
    }

    // Controls that write keys by hand are locked with their keys.
    g_refusal_near = widget(dialog, "xkb_layouts_selected");
    for (const char* id : {"xkb_layouts_add", "xkb_layouts_remove", "xkb_layouts_move_up",
                           "xkb_layouts_move_down", "xkb_reset_to_defaults"})
        tcc::bind_writable(widget(dialog, id), xkb_kbd_settings, "layouts");
    for (const char* key : {"options", "model"})
        tcc::bind_writable(widget(dialog, "xkb_reset_to_defaults"), xkb_kbd_settings, key);
    tcc::bind_writable(widget(dialog, "xkb_reset_to_defaults"), xkb_general_settings,
                       "default-group");
    tcc::bind_writable(inherit, xkb_general_settings, "default-group");

    // 9. buttons
    xkb_layouts_register_buttons_handlers(dialog);
    if (GtkWidget* reset = widget(dialog, "xkb_reset_to_defaults"))
        g_signal_connect(reset, "clicked", G_CALLBACK(reset_to_defaults), dialog);
    if (inherit)
        g_signal_connect(inherit, "toggled", G_CALLBACK(chk_new_windows_inherit_layout_toggled),
                         dialog);

    // 10. to 12.
    xkb_layouts_register_gsettings_listener(dialog);
    xkb_options_register_gsettings_listener(dialog);
    enable_disable_restoring(dialog);
}

void enable_disable_restoring(GtkBuilder* dialog)
{
    GtkWidget* reset = widget(dialog, "xkb_reset_to_defaults");
    if (!reset)
        return;
    if (!g_configs_ready) {
        tcc::set_sensitive_unless_locked(reset, false);
        return;
    }
    MatekbdKeyboardConfig current;
    matekbd_keyboard_config_init(&current, engine);
    matekbd_keyboard_config_load_from_gsettings(&current, &initial_config);
    gboolean differs = !matekbd_keyboard_config_equals(&current, &initial_config);
    matekbd_keyboard_config_term(&current);
    tcc::set_sensitive_unless_locked(reset, differs);
}

void model_key_changed(GSettings*, gchar*, GtkBuilder* dialog)
{
    enable_disable_restoring(dialog);
}

void xkb_save_gslist_as_strv(const gchar* schema, const gchar* key, GSList* list)
{
    g_autoptr(GSettings) settings = tcc::settings_new_checked(schema);
    if (!settings || !tcc::settings_has_key(settings, key))
        return;
    g_auto(GStrv) strv = list_to_strv(list);
    // The list mirrors the key: a refused write leaves it as it is.
    tcc::settings_set_checked(settings, key, g_variant_new_strv(strv, -1), g_refusal_near,
                              nullptr, nullptr);
}

GSList* xkb_layouts_get_selected_list(void)
{
    // The caller owns the result and releases it with clear_xkb_elements_list. Without a loaded
    // initial configuration an empty key gives an empty list.
    return selected_list("layouts", g_configs_ready ? initial_config.layouts_variants : nullptr);
}

GSList* xkb_options_get_selected_list(void)
{
    return selected_list("options", g_configs_ready ? initial_config.options : nullptr);
}

void xkb_layouts_set_selected_list(GSList* list)
{
    xkb_save_gslist_as_strv(kKbdSchema, "layouts", list);
}

void xkb_options_set_selected_list(GSList* list)
{
    xkb_save_gslist_as_strv(kKbdSchema, "options", list);
}

void clear_xkb_elements_list(GSList* list)
{
    // Frees the strings along with the nodes, so it must not be given a list that borrows its
    // strings.
    g_slist_free_full(list, g_free);
}

gint xkb_get_default_group(void)
{
    // A missing key reads as -1, the same value as inheriting.
    if (!tcc::settings_has_key(xkb_general_settings, "default-group"))
        return -1;
    return g_settings_get_int(xkb_general_settings, "default-group");
}

void xkb_save_default_group(gint default_group)
{
    if (!tcc::settings_has_key(xkb_general_settings, "default-group"))
        return;
    if (default_group != g_settings_get_int(xkb_general_settings, "default-group"))
        tcc::settings_set_checked(
            xkb_general_settings, "default-group", g_variant_new_int32(default_group),
            g_refusal_near, [](gpointer) { show_default_group(); }, nullptr);
}

gchar* xkb_layout_description_utf8(const gchar* visible)
{
    tcc::keyboard::ensure_catalogue_loaded();
    // The lookup fills short and long descriptions of layout and variant; the long ones are used.
    // If there is no registry or the lookup fails, the identifier itself is shown.
    char *sld = nullptr, *lld = nullptr, *svd = nullptr, *lvd = nullptr;
    if (!config_registry ||
        !matekbd_keyboard_config_get_descriptions(config_registry, visible, &sld, &lld, &svd,
                                                  &lvd))
        return g_strstrip(g_strdup(visible));
    // The descriptions belong to the library; the formatter's result too.
    const char* full = matekbd_keyboard_config_format_full_layout(lld, lvd);
    // g_strstrip edits its argument in place, so it works on a copy; the caller frees that copy.
    return g_strstrip(g_strdup(full ? full : visible));
}

// Part of the layout options: the reset button follows the options key.
void xkb_options_register_gsettings_listener(GtkBuilder* dialog)
{
    connect_settings(xkb_kbd_settings, "changed::options", G_CALLBACK(xkb_options_update),
                     dialog);
}

void xkb_options_update(GSettings*, gchar*, GtkBuilder* dialog)
{
    enable_disable_restoring(dialog);
}

void chk_separate_group_per_window_toggled(GSettings* settings, gchar* key, GtkBuilder* dialog)
{
    if (GtkWidget* inherit = widget(dialog, "chk_new_windows_inherit_layout"))
        tcc::set_sensitive_unless_locked(inherit, g_settings_get_boolean(settings, key));
}

void chk_new_windows_inherit_layout_toggled(GtkWidget* check, GtkBuilder*)
{
    // Matches the test in setup_xkb_tabs, where a negative value ticks the box. Ticking and then
    // clearing it stores 0, whatever group was set before.
    xkb_save_default_group(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)) ? -1 : 0);
}

void reset_to_defaults(GtkWidget*, GtkBuilder*)
{
    // Saving an empty configuration clears the layouts and options keys, and selected_list then
    // falls back to the initial ones. The "changed" handlers refresh the list and the reset
    // button.
    if (engine) {
        MatekbdKeyboardConfig empty;
        matekbd_keyboard_config_init(&empty, engine);
        // The library writes the model as a string: an empty one, not none.
        if (!empty.model)
            empty.model = g_strdup("");
        matekbd_keyboard_config_save_to_gsettings(&empty);
        matekbd_keyboard_config_term(&empty);
    }
    if (tcc::settings_has_key(xkb_general_settings, "default-group"))
        g_settings_reset(xkb_general_settings, "default-group");
}

}  // extern "C"

namespace tcc::keyboard {
void track_settings_handler(GSettings* settings, gulong id)
{
    g_handlers.emplace_back(settings, id);
}

void schedule_catalogue_load(bool soon)
{
    if (g_catalogue_loaded)
        return;
    if (g_catalogue_idle && !soon)
        return;
    g_clear_handle_id(&g_catalogue_idle, g_source_remove);
    g_catalogue_idle = g_idle_add_full(soon ? G_PRIORITY_DEFAULT_IDLE : G_PRIORITY_LOW,
                                       load_catalogue_idle, nullptr, nullptr);
}
}  // namespace tcc::keyboard
