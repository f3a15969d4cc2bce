/*
 * Looks GSettings schemas and keys up before they are used, so that a missing one gives null or
 * false instead of ending the program. The constructors build from the schema that lookup_schema()
 * found, and the key checks ask the schema of an existing settings object.
 */
#include "settings-util.h"

namespace tcc {

GSettingsSchema* lookup_schema(const char* schema_id)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source || !schema_id)
        return nullptr;
    // TRUE searches the parent sources as well.
    return g_settings_schema_source_lookup(source, schema_id, TRUE);
}

bool schema_has_key(const char* schema_id, const char* key)
{
    g_autoptr(GSettingsSchema) schema = lookup_schema(schema_id);
    return schema && g_settings_schema_has_key(schema, key);
}

GSettings* settings_new_checked(const char* schema_id)
{
    g_autoptr(GSettingsSchema) schema = lookup_schema(schema_id);
    if (!schema) {
        g_warning("GSettings schema %s is not installed", schema_id);
        return nullptr;
    }
    // A relocatable schema has no path of its own, and creating settings for it without one would
    // abort.
    if (!g_settings_schema_get_path(schema)) {
        g_warning("GSettings schema %s is relocatable and needs a path", schema_id);
        return nullptr;
    }
    return g_settings_new_full(schema, nullptr, nullptr);
}

GSettings* settings_new_with_path_checked(const char* schema_id, const char* path)
{
    g_autoptr(GSettingsSchema) schema = lookup_schema(schema_id);
    if (!schema) {
        g_warning("GSettings schema %s is not installed", schema_id);
        return nullptr;
    }
    return g_settings_new_full(schema, nullptr, path);
}

bool settings_has_key(GSettings* settings, const char* key)
{
    if (!settings)
        return false;
    g_autoptr(GSettingsSchema) schema = nullptr;
    // The property hands out a reference of its own, which g_autoptr drops.
    g_object_get(settings, "settings-schema", &schema, nullptr);
    if (schema && g_settings_schema_has_key(schema, key))
        return true;
    g_warning("GSettings key %s of %s is not installed", key,
              schema ? g_settings_schema_get_id(schema) : "(unknown)");
    return false;
}

bool settings_has_keys(GSettings* settings, std::initializer_list<const char*> keys)
{
    bool all = true;
    // The call stands before "all", so && does not skip the keys after a first miss.
    for (const char* key : keys)
        all = settings_has_key(settings, key) && all;
    return all;
}

}  // namespace tcc
