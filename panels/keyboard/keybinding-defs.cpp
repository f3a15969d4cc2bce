/*
 * Loads shortcut definition XML into sections, decides whether an entry's visibility rule holds,
 * and finds the command behind a chosen program file. read_definition_files hands a file's text to
 * parse_key_list, whose markup parser calls parse_start_tag to fill one KeyList; a list that
 * passes the filters becomes a Section with a translated title. The rule parsed into a
 * KeyListEntry is not applied while loading: should_show_key reads the controlling setting when it
 * is called. command_from_file stands apart and works from a path alone.
 */
#include "keybinding-defs.h"

#include <glib/gi18n-lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "shell/settings-util.h"

namespace {

// An attribute value, or nothing when it is missing or empty.
std::optional<std::string> attribute(const gchar** names, const gchar** values, const char* which)
{
    for (int i = 0; names && names[i]; i++) {
        if (strcmp(names[i], which) == 0) {
            if (values[i] && *values[i])
                return std::string(values[i]);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A second value replaces the first after the warning, so the last one read wins. A missing value
// returns early and leaves an earlier one in place.
void set_once(std::optional<std::string>& field, std::optional<std::string> value,
              const char* duplicate_message)
{
    if (!value)
        return;
    if (field)
        g_warning("%s", duplicate_message);
    field = std::move(value);
}

std::string shell_quoted(const char* text)
{
    g_autofree char* quoted = g_shell_quote(text);
    return quoted;
}

}  // namespace

extern "C" void parse_start_tag(GMarkupParseContext* ctx, const gchar* element_name,
                                const gchar** attr_names, const gchar** attr_values,
                                gpointer user_data, GError** error)
{
    auto* list = static_cast<KeyList*>(user_data);
    if (g_str_equal(element_name, "KeyListEntries")) {
        set_once(list->name, attribute(attr_names, attr_values, "name"), "Duplicate section name");
        set_once(list->wm_name, attribute(attr_names, attr_values, "wm_name"),
                 "Duplicate window manager name");
        set_once(list->package, attribute(attr_names, attr_values, "package"),
                 "Duplicate gettext package name");
        set_once(list->schema, attribute(attr_names, attr_values, "schema"),
                 "Duplicate schema name");
        return;
    }
    if (!g_str_equal(element_name, "KeyListEntry"))
        return;
    auto name = attribute(attr_names, attr_values, "name");
    if (!name)
        return;
    KeyListEntry entry;
    entry.name = std::move(*name);
    entry.description = attribute(attr_names, attr_values, "description");
    // Base 0 lets strtoul take decimal, hexadecimal and octal text: "0x10" gives 16 and "010"
    // gives 8. The cast through guint32 keeps the low 32 bits, so "-1", which strtoul wraps to its
    // largest values, comes out as -1 again.
    if (auto value = attribute(attr_names, attr_values, "value"))
        entry.value = int(guint32(strtoul(value->c_str(), nullptr, 0)));
    entry.value_key = attribute(attr_names, attr_values, "key");
    if (entry.value_key)
        entry.value_schema = attribute(attr_names, attr_values, "schema");
    // An unrecognised word leaves COMPARISON_NONE, which should_show_key treats as no rule, so the
    // entry is shown.
    if (auto comparison = attribute(attr_names, attr_values, "comparison")) {
        if (*comparison == "gt")
            entry.comparison = Comparison::COMPARISON_GT;
        else if (*comparison == "lt")
            entry.comparison = Comparison::COMPARISON_LT;
        else if (*comparison == "eq")
            entry.comparison = Comparison::COMPARISON_EQ;
    }
    list->entries.push_back(std::move(entry));
}

extern "C" gboolean should_show_key(const KeyListEntry* entry)
{
    g_return_val_if_fail(entry != nullptr, FALSE);
    if (entry->comparison == Comparison::COMPARISON_NONE)
        return TRUE;
    // A comparison that lacks its key or its schema cannot be evaluated; it logs a critical
    // message and hides the entry.
    if (!entry->value_key) {
        g_return_if_fail_warning(G_LOG_DOMAIN, "should_show_key", "entry->value_key != NULL");
        return FALSE;
    }
    if (!entry->value_schema) {
        g_return_if_fail_warning(G_LOG_DOMAIN, "should_show_key", "entry->value_schema != NULL");
        return FALSE;
    }
    // A rule over a schema or key that is not installed hides the entry.
    g_autoptr(GSettingsSchema) schema = tcc::lookup_schema(entry->value_schema->c_str());
    if (!schema || !g_settings_schema_has_key(schema, entry->value_key->c_str()))
        return FALSE;
    g_autoptr(GSettingsSchemaKey) key = g_settings_schema_get_key(schema, entry->value_key->c_str());
    // g_settings_get_int needs an int32 key, so a key of another type hides the entry before that
    // call is reached.
    if (!g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_INT32))
        return FALSE;
    g_autoptr(GSettings) settings = g_settings_new_full(schema, nullptr, nullptr);
    int setting = g_settings_get_int(settings, entry->value_key->c_str());
    switch (entry->comparison) {
    // The setting stands on the left: with "gt" and a value of 4, a setting of 5 shows the entry
    // and a setting of 4 hides it.
    case Comparison::COMPARISON_GT: return setting > entry->value;
    case Comparison::COMPARISON_LT: return setting < entry->value;
    case Comparison::COMPARISON_EQ: return setting == entry->value;
    case Comparison::COMPARISON_NONE: break;
    }
    return TRUE;
}

namespace tcc::keys {

bool parse_key_list(const char* text, gssize length, KeyList* list, GError** error)
{
    static const GMarkupParser parser = {parse_start_tag, nullptr, nullptr, nullptr, nullptr};
    GMarkupParseContext* ctx =
        g_markup_parse_context_new(&parser, GMarkupParseFlags(0), list, nullptr);
    // end_parse reports elements still open at the end of the text. The && skips it after a failed
    // parse, when error is already set.
    bool ok = g_markup_parse_context_parse(ctx, text, length, error) &&
              g_markup_parse_context_end_parse(ctx, error);
    g_markup_parse_context_free(ctx);
    return ok;
}

// The result is either text itself or a string owned by gettext, so the caller must not free it,
// and must copy it if text may go away first.
const char* translate(const std::optional<std::string>& package, const char* text)
{
    if (!package || !text)
        return text;
    bind_textdomain_codeset(package->c_str(), "UTF-8");
    return g_dgettext(package->c_str(), text);
}

bool read_definition_files(const char* dir, const std::vector<std::string>& keybindings,
                           std::vector<Section>* sections)
{
    g_autoptr(GDir) folder = g_dir_open(dir, 0, nullptr);
    if (!folder)
        return false;
    std::vector<std::string> names;
    while (const char* name = g_dir_read_name(folder)) {
        if (g_str_has_suffix(name, ".xml"))
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return g_ascii_strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    for (const std::string& name : names) {
        g_autofree char* path = g_build_filename(dir, name.c_str(), nullptr);
        g_autofree char* text = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(path, &text, &length, nullptr))
            continue;
        KeyList list;
        g_autoptr(GError) error = nullptr;
        if (!parse_key_list(text, gssize(length), &list, &error)) {
            g_warning("Failed to parse '%s': '%s'", path, error->message);
            continue;
        }
        if (list.entries.empty() || !list.name)
            continue;
        // A list tied to a window manager is kept when its wm_name is among the names passed in; a
        // list without wm_name is not filtered here.
        if (list.wm_name &&
            std::find(keybindings.begin(), keybindings.end(), *list.wm_name) == keybindings.end())
            continue;
        Section section;
        section.title = translate(list.package, list.name->c_str());
        section.schema = list.schema.value_or("");
        section.package = list.package;
        section.entries = std::move(list.entries);
        sections->push_back(std::move(section));
    }
    return true;
}

std::optional<std::string> command_from_file(const char* path)
{
    const char* dot = strrchr(path, '.');
    if (!dot || strcmp(dot + 1, "desktop") != 0)
        return std::string(path);
    g_autoptr(GKeyFile) file = g_key_file_new();
    if (!g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, nullptr))
        return std::nullopt;
    g_autofree char* exec =
        g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr);
    if (!exec || !*g_strstrip(exec))
        return std::nullopt;
    // A quoted program path keeps its quotes' meaning; otherwise the text
    // before the first blank.
    g_auto(GStrv) argv = nullptr;
    if (exec[0] == '"' || exec[0] == '\'') {
        if (g_shell_parse_argv(exec, nullptr, &argv, nullptr) && argv[0]) {
            // For the line "/opt/My App/run" %U, quotes included, argv[0] is /opt/My App/run. Its
            // blank calls for quoting again, which gives '/opt/My App/run'; a path without blanks
            // is returned bare.
            if (strpbrk(argv[0], " \t"))
                return shell_quoted(argv[0]);
            return std::string(argv[0]);
        }
    }
    // Also reached when the quoted text does not parse. From "viewer %f" this keeps "viewer".
    const char* blank = strpbrk(exec, " \t");
    return blank ? std::string(exec, size_t(blank - exec)) : std::string(exec);
}

}  // namespace tcc::keys
