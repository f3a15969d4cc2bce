#include "settings-export.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tcc::exporter {

namespace {

// Keys that belong to this computer or its user whatever their value.
struct PrivateKey {
    const char* schema;
    const char* key;
    const char* why;
};

const PrivateKey kPrivateKeys[] = {
    {"org.gnome.system.proxy.http", "authentication-password",
     N_("a password stays on this computer")},
    {"org.gnome.system.proxy.http", "authentication-user", N_("the user's own proxy account")},
    {"org.mate.peripherals-keyboard-xkb.kbd", "model", N_("the keyboard model of this computer")},
};

// Folders every computer of a site has alike.
constexpr std::string_view kSharedFolders[] = {"/usr/share/", "/usr/local/share/", "/opt/",
                                               "/etc/"};

void add_key(Result& result, GSettings* settings, GSettingsSchema* schema, const char* schema_id,
             const std::string& dir, const char* key)
{
    if (!g_settings_schema_has_key(schema, key))
        return;
    g_autoptr(GSettingsSchemaKey) schema_key = g_settings_schema_get_key(schema, key);
    g_autoptr(GVariant) fallback = g_settings_schema_key_get_default_value(schema_key);
    g_autoptr(GVariant) value = g_settings_get_value(settings, key);
    if (g_variant_equal(value, fallback))
        return;
    std::string why = machine_specific(schema_id, key, value);
    if (!why.empty()) {
        result.left_out.push_back({std::string(schema_id) + " " + key, why});
        return;
    }
    g_autofree char* text = g_variant_print(value, TRUE);
    result.entries.push_back({dir, key, text});
}

void add_every_key(Result& result, GSettings* settings, GSettingsSchema* schema,
                   const char* schema_id, const std::string& dir)
{
    g_auto(GStrv) keys = g_settings_schema_list_keys(schema);
    for (char** k = keys; k && *k; k++)
        add_key(result, settings, schema, schema_id, dir, *k);
}

GSettingsSchema* lookup(const char* id)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    return source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
}

}  // namespace

const std::vector<ManagedSchema>& managed_schemas()
{
    static const std::vector<ManagedSchema> table = {
        {"org.mate.peripherals-mouse",
         {"left-handed", "locate-pointer", "motion-acceleration", "motion-threshold",
          "double-click"}},
        {"org.mate.peripherals-touchpad",
         {"touchpad-enabled", "disable-while-typing", "tap-to-click", "horiz-scroll-enabled",
          "scroll-method"}},
        {"org.gnome.system.proxy", {"mode", "autoconfig-url", "ignore-hosts"}},
        {"org.gnome.system.proxy.http",
         {"host", "port", "use-authentication", "authentication-user", "authentication-password"}},
        {"org.gnome.system.proxy.https", {"host", "port"}},
        {"org.gnome.system.proxy.ftp", {"host", "port"}},
        {"org.gnome.system.proxy.socks", {"host", "port"}},
        {"org.mate.peripherals-keyboard", {"repeat", "delay", "rate"}},
        {"org.mate.interface",
         {"cursor-blink", "cursor-blink-time", "gtk-theme", "icon-theme", "font-name",
          "document-font-name", "monospace-font-name"}},
        {"org.tarvo.control-center.osd", {"show-lock-tip"}},
        {"org.mate.peripherals-keyboard-xkb.kbd", {"layouts", "options", "model"}},
        {"org.mate.peripherals-keyboard-xkb.general", {"group-per-window", "default-group"}},
        {"org.mate.background",
         {"picture-filename", "picture-options", "color-shading-type", "primary-color",
          "secondary-color"}},
        {"org.vorn.screensaver", {"background"}},
        {"org.mate.caja.desktop", {"font"}},
        {"org.mate.Marco.general", {"theme", "titlebar-font"}},
        {"org.gnome.desktop.wm.preferences", {"theme", "titlebar-font"}},
        {"org.mate.font-rendering", {"antialiasing", "hinting"}},
        {"org.mate.sound", {"theme-name", "event-sounds", "input-feedback-sounds"}},
        {"org.mate.panel.indicator.calendar", {"use-24h-format"}},
        {"org.mate.session.required-components", {"windowmanager"}},
        // The shortcut page's system shortcuts.
        {"org.mate.Marco.global-keybindings", {}},
        {"org.mate.Marco.window-keybindings", {}},
        {"org.mate.SettingsDaemon.plugins.media-keys", {}},
        {"org.gnome.desktop.wm.keybindings", {}},
    };
    return table;
}

const std::vector<ManagedFolder>& managed_folders()
{
    static const std::vector<ManagedFolder> table = {
        {"org.tarvo.control-center.keybinding", "/org/mate/desktop/keybindings/"},
    };
    return table;
}

bool is_private_file(const std::string& text)
{
    std::string path = text.substr(0, text.find_first_of(" \t"));
    if (path.rfind("file://", 0) == 0) {
        g_autofree char* local = g_filename_from_uri(path.c_str(), nullptr, nullptr);
        if (!local)
            return true;
        path = local;
    }
    if (path.empty() || path[0] != '/')
        return false;
    // "/usr/share/../home/..." is not in a shared folder.
    if (path.find("/../") != std::string::npos || path.ends_with("/.."))
        return true;
    return std::none_of(std::begin(kSharedFolders), std::end(kSharedFolders),
                        [&](std::string_view shared) { return path.starts_with(shared); });
}

std::string machine_specific(const char* schema, const char* key, GVariant* value)
{
    for (const PrivateKey& p : kPrivateKeys)
        if (g_strcmp0(p.schema, schema) == 0 && g_strcmp0(p.key, key) == 0)
            return _(p.why);
    if (!value)
        return {};
    auto file_reason = [](const char* text) -> std::string {
        if (!text || !is_private_file(text))
            return {};
        g_autofree char* why = g_strdup_printf(_("a file of this user or computer (%s)"), text);
        return why;
    };
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        return file_reason(g_variant_get_string(value, nullptr));
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
        g_autofree const char** items = g_variant_get_strv(value, nullptr);
        for (const char** item = items; item && *item; item++)
            if (std::string why = file_reason(*item); !why.empty())
                return why;
    }
    return {};
}

Result collect(const std::vector<ManagedSchema>& schemas, const std::vector<ManagedFolder>& folders,
               const ListFolder& list_folder)
{
    Result result;
    for (const ManagedSchema& m : schemas) {
        g_autoptr(GSettingsSchema) schema = lookup(m.schema);
        const char* path = schema ? g_settings_schema_get_path(schema) : nullptr;
        if (!path)
            continue;
        g_autoptr(GSettings) settings = g_settings_new_full(schema, nullptr, nullptr);
        if (m.keys.empty())
            add_every_key(result, settings, schema, m.schema, path);
        for (const char* key : m.keys)
            add_key(result, settings, schema, m.schema, path, key);
    }
    for (const ManagedFolder& f : folders) {
        g_autoptr(GSettingsSchema) schema = lookup(f.schema);
        if (!schema || g_settings_schema_get_path(schema) || !list_folder)
            continue;
        for (const std::string& sub : list_folder(f.dir)) {
            if (sub.empty() || sub.back() != '/' || sub.find('/') != sub.size() - 1)
                continue;
            std::string dir = std::string(f.dir) + sub;
            g_autoptr(GSettings) settings = g_settings_new_full(schema, nullptr, dir.c_str());
            // One entry (a custom shortcut) goes whole or not at all.
            Result one;
            add_every_key(one, settings, schema, f.schema, dir);
            for (LeftOut& l : one.left_out)
                result.left_out.push_back({dir + " (" + l.what + ")", l.why});
            if (one.left_out.empty())
                result.entries.insert(result.entries.end(), one.entries.begin(), one.entries.end());
        }
    }
    std::stable_sort(result.entries.begin(), result.entries.end(),
                     [](const Entry& a, const Entry& b) {
                         return a.dir != b.dir ? a.dir < b.dir : a.key < b.key;
                     });
    return result;
}

std::string keyfile_text(const Result& result)
{
    std::string text =
        "# Settings exported by tarvo-control-center for other computers.\n"
        "# Put this file in /etc/dconf/db/NAME.d/ (its lock list in the locks/ folder\n"
        "# there), run \"dconf update\" and name the database in the dconf profile\n"
        "# (a line system-db:NAME after user-db:user).\n";
    if (!result.left_out.empty()) {
        text += "# Left out:\n";
        for (const LeftOut& l : result.left_out)
            text += "#   " + l.what + ": " + l.why + "\n";
    }
    std::string dir;
    for (const Entry& e : result.entries) {
        if (e.dir != dir) {
            dir = e.dir;
            std::string group = dir.substr(1, dir.size() - 2);
            text += "\n[" + group + "]\n";
        }
        text += e.key + "=" + e.value + "\n";
    }
    return text;
}

std::string locks_text(const Result& result)
{
    std::string text = "# Locks of the settings exported by tarvo-control-center.\n";
    for (const Entry& e : result.entries)
        text += e.dir + e.key + "\n";
    return text;
}

}  // namespace tcc::exporter
