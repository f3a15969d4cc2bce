// The theme page of the personalization panel.
#include "appearance-themes.h"

#include <config.h>

#include <glib/gi18n.h>

#include <cstring>
#include <string>
#include <utility>

#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"

extern "C" {
int mute_lock = 1;
}

namespace {

constexpr guint kLockMs = 100;

// One theme: its name, button, viewport and picture.
struct ThemeEntry {
    // Written unchanged as the window manager and GTK theme, and compared with the gtk-theme key
    // to find the entry to mark.
    const char* name;
    const char* button_id;
    const char* viewport_id;
    const char* picture;
    // The two widgets are looked up by theme_init and reset by destory_theme. Either may be null,
    // and the code tests each before use.
    GtkWidget* button;
    GtkWidget* viewport;
};

// The page's record.
struct ThemeData {
    // The settings and the builder are borrowed from AppearanceData without a reference, so
    // destory_theme has to run before the record releases them.
    GSettings* marco_settings = nullptr;
    GSettings* wm_settings = nullptr;
    GSettings* interface_settings = nullptr;
    GtkBuilder* builder = nullptr;
    GSList* themes = nullptr;  // ThemeEntry*, in the table's order
    guint lock_timeout = 0;
    gulong theme_handler = 0;
};

ThemeData themedata;

// The entries are static because the themes list and the click handlers keep pointers to them.
ThemeEntry g_entries[] = {
    {"tarvo-blue-theme", "theme_button_blue", "vp_bluetheme", "tarvo-theme-blue.png", nullptr,
     nullptr},
    {"tarvo-black-theme", "theme_button_black", "vp_blacktheme", "tarvo-theme-black.png", nullptr,
     nullptr},
};

// After a refused write the marks show the stored theme again.
void show_stored_theme(gpointer);

void write_key(GSettings* settings, const char* key, const char* value)
{
    if (tcc::settings_has_key(settings, key))
        tcc::settings_set_checked(settings, key, g_variant_new_string(value),
                                  tcc::builder_widget(themedata.builder, "theme_page"),
                                  show_stored_theme, nullptr);
}

// Marks the viewport of the current gtk-theme; the others are white.
void mark_current_theme(bool whiten_others)
{
    GSettings* s = themedata.interface_settings;
    g_autofree char* current = tcc::settings_has_key(s, "gtk-theme")
                                   ? g_settings_get_string(s, "gtk-theme")
                                   : nullptr;
    for (GSList* l = themedata.themes; l; l = l->next) {
        auto* entry = static_cast<ThemeEntry*>(l->data);
        if (!entry->viewport)
            continue;
        if (g_strcmp0(entry->name, current) == 0)
            tcc::set_widget_background(entry->viewport, tcc::theme::kMarkColour);
        else if (whiten_others)
            tcc::set_widget_background(entry->viewport, tcc::theme::kUnmarkedColour);
    }
}

void show_stored_theme(gpointer)
{
    mark_current_theme(true);
}

// The mark is taken from the gtk-theme key, not from the pressed button. A press that set_theme
// ignores therefore leaves the mark on the theme really in use.
void on_theme_clicked(GtkWidget* button, gpointer user_data)
{
    auto* entry = static_cast<ThemeEntry*>(user_data);
    set_theme(button, nullptr, entry->name);
    set_theme_focuse(button, nullptr, themedata.themes);
}

// Also moves the mark when something outside this page changes the theme.
void on_gtk_theme_changed(GSettings*, const char*, gpointer)
{
    mark_current_theme(true);
}

}  // namespace

namespace tcc::theme {

// Any name containing "blue" gets the blue icons: "tarvo-blue-theme" gives itself, while
// "tarvo-black-theme" and null give "tarvo-icon-theme".
const char* icon_theme_for(const char* theme_name)
{
    return theme_name && strstr(theme_name, "blue") ? "tarvo-blue-theme" : "tarvo-icon-theme";
}

}  // namespace tcc::theme

// Returning G_SOURCE_REMOVE ends the timer, so its id is cleared here; otherwise set_theme or
// destory_theme would later try to remove a source that is gone.
extern "C" gboolean reset_lock(gpointer)
{
    mute_lock = 1;
    themedata.lock_timeout = 0;
    return G_SOURCE_REMOVE;
}

extern "C" gboolean set_theme(GtkWidget*, GdkEvent*, const gchar* theme_name)
{
    if (mute_lock == 0 || !theme_name)
        return TRUE;
    // A theme is the four keys together: none is written while an
    // administrator holds any of them.
    for (auto [settings, key] : {std::pair{themedata.marco_settings, "theme"},
                                 std::pair{themedata.wm_settings, "theme"},
                                 std::pair{themedata.interface_settings, "gtk-theme"},
                                 std::pair{themedata.interface_settings, "icon-theme"}})
        if (settings && !g_settings_is_writable(settings, key)) {
            tcc::show_write_refused(tcc::builder_widget(themedata.builder, "theme_page"));
            show_stored_theme(nullptr);
            return TRUE;
        }
    mute_lock = 0;
    write_key(themedata.marco_settings, "theme", theme_name);
    write_key(themedata.wm_settings, "theme", theme_name);
    write_key(themedata.interface_settings, "gtk-theme", theme_name);
    write_key(themedata.interface_settings, "icon-theme", tcc::theme::icon_theme_for(theme_name));
    g_clear_handle_id(&themedata.lock_timeout, g_source_remove);
    themedata.lock_timeout = g_timeout_add(kLockMs, reset_lock, nullptr);
    return TRUE;
}

// The arguments are not used; the mark follows the settings. FALSE lets an event go on to its
// other handlers.
extern "C" gboolean set_theme_focuse(GtkWidget*, GdkEvent*, GSList*)
{
    mark_current_theme(true);
    return FALSE;
}

extern "C" void theme_init(AppearanceData* d)
{
    if (!d)
        return;
    themedata.marco_settings = d->marco_settings;
    themedata.wm_settings = d->wm_settings;
    themedata.interface_settings = d->interface_settings;
    themedata.builder = d->ui;
    mute_lock = 1;
    if (GtkWidget* line = tcc::builder_widget(d->ui, "theme_line"))
        tcc::connect_separator(line, 0, 6, 2000, 6);
    for (auto& entry : g_entries) {
        entry.button = tcc::builder_widget(d->ui, entry.button_id);
        entry.viewport = tcc::builder_widget(d->ui, entry.viewport_id);
        if (entry.button && GTK_IS_BUTTON(entry.button)) {
            std::string picture = std::string(COLORDIR) + "/" + entry.picture;
            gtk_button_set_image(GTK_BUTTON(entry.button), gtk_image_new_from_file(picture.c_str()));
            // A press from the keyboard works as one with the mouse.
            g_signal_connect(entry.button, "clicked", G_CALLBACK(on_theme_clicked), &entry);
            tcc::bind_writable(entry.button, themedata.marco_settings, "theme");
            tcc::bind_writable(entry.button, themedata.wm_settings, "theme");
            tcc::bind_writable(entry.button, themedata.interface_settings, "gtk-theme");
            tcc::bind_writable(entry.button, themedata.interface_settings, "icon-theme");
        }
        themedata.themes = g_slist_append(themedata.themes, &entry);
    }
    if (themedata.interface_settings)
        themedata.theme_handler = g_signal_connect(
            themedata.interface_settings, "changed::gtk-theme", G_CALLBACK(on_gtk_theme_changed),
            nullptr);
    mark_current_theme(false);
}

extern "C" void destory_theme(void)
{
    g_clear_handle_id(&themedata.lock_timeout, g_source_remove);
    if (themedata.interface_settings)
        g_clear_signal_handler(&themedata.theme_handler, themedata.interface_settings);
    for (auto& entry : g_entries) {
        if (entry.button)
            g_signal_handlers_disconnect_by_func(entry.button, gpointer(on_theme_clicked), &entry);
        entry.button = entry.viewport = nullptr;
    }
    g_slist_free(themedata.themes);
    themedata = ThemeData{};
    mute_lock = 1;
}
