// The desktop background page's settings writers and readers.
#include "desktop-settings.h"

#include "mate-wp-item-private.h"
#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "wp-grid.h"
#include "wp-values.h"

namespace tcc::wp {

namespace {

bool same_string(GSettings* s, const char* key, const char* value)
{
    g_autofree char* stored = g_settings_get_string(s, key);
    return g_strcmp0(stored, value) == 0;
}

}  // namespace

bool write_background_settings(AppearanceData* d, MateWPItem* item, GtkWidget* near,
                               void (*revert)(gpointer), gpointer revert_data)
{
    GSettings* s = d ? d->settings : nullptr;
    if (!item || !tcc::settings_has_keys(s, {"picture-filename", "picture-options",
                                             "color-shading-type", "primary-color",
                                             "secondary-color"}))
        return true;
    g_autofree char* uri = nullptr;
    if (!mate_wp_item_is_none(item)) {
        g_autoptr(GError) error = nullptr;
        if (g_utf8_validate(item->filename, -1, nullptr))
            uri = g_strdup(item->filename);
        else
            uri = g_filename_to_utf8(item->filename, -1, nullptr, nullptr, &error);
        if (!uri)
            g_warning("Failed to convert filename to UTF-8: %s", error->message);
    }
    std::string primary = colour_text(colour16_of(item->pcolor));
    std::string secondary = colour_text(colour16_of(item->scolor));
    bool none = mate_wp_item_is_none(item);
    // Choosing the stored wallpaper again (as the page does when it shows
    // it) writes nothing: a locked background is not refused for that.
    if (same_string(s, "picture-filename", none ? "" : uri ? uri : nullptr) &&
        g_settings_get_enum(s, "picture-options") == (none ? 0 : item->options) &&
        g_settings_get_enum(s, "color-shading-type") == item->shade_type &&
        same_string(s, "primary-color", primary.c_str()) &&
        same_string(s, "secondary-color", secondary.c_str()))
        return true;
    return tcc::settings_batch_checked(
        s, {"picture-filename", "picture-options", "color-shading-type", "primary-color",
            "secondary-color"},
        [&](GSettings* batch) {
            bool ok = true;
            if (none) {
                ok = g_settings_set_enum(batch, "picture-options", 0) && ok;
                ok = g_settings_set_string(batch, "picture-filename", "") && ok;
            } else {
                if (uri)
                    ok = g_settings_set_string(batch, "picture-filename", uri) && ok;
                ok = g_settings_set_enum(batch, "picture-options", item->options) && ok;
            }
            ok = g_settings_set_enum(batch, "color-shading-type", item->shade_type) && ok;
            ok = g_settings_set_string(batch, "primary-color", primary.c_str()) && ok;
            ok = g_settings_set_string(batch, "secondary-color", secondary.c_str()) && ok;
            return ok;
        },
        near, revert, revert_data);
}

bool write_placement(AppearanceData* d, int placement, GtkWidget* near, void (*revert)(gpointer),
                     gpointer revert_data)
{
    GSettings* s = d ? d->settings : nullptr;
    if (!tcc::settings_has_key(s, "picture-options") ||
        g_settings_get_enum(s, "picture-options") == placement)
        return true;
    return tcc::settings_batch_checked(
        s, {"picture-options"},
        [&](GSettings* batch) { return bool(g_settings_set_enum(batch, "picture-options", placement)); },
        near, revert, revert_data);
}

char* stored_options_text(AppearanceData* d)
{
    GSettings* s = d ? d->settings : nullptr;
    return tcc::settings_has_key(s, "picture-options") ? g_settings_get_string(s, "picture-options")
                                                       : g_strdup("none");
}

int stored_placement(AppearanceData* d)
{
    GSettings* s = d ? d->settings : nullptr;
    if (!tcc::settings_has_key(s, "picture-options"))
        return kDefaultOption;
    int value = g_settings_get_enum(s, "picture-options");
    return known_placement(value) ? value : kDefaultOption;
}

char* stored_filename_text(AppearanceData* d)
{
    GSettings* s = d ? d->settings : nullptr;
    return tcc::settings_has_key(s, "picture-filename") ? g_settings_get_string(s, "picture-filename")
                                                        : nullptr;
}

char* stored_filename(AppearanceData* d)
{
    g_autofree char* value = stored_filename_text(d);
    return filename_from_setting(value);
}

}  // namespace tcc::wp
