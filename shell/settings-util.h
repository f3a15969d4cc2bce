#pragma once

#include <gio/gio.h>

#include <initializer_list>

// GSettings helpers that never abort: g_settings_new() aborts on a schema or
// key that is not installed, so panels look them up here first.
namespace tcc {

// The installed schema with this id, or nullptr.  Caller owns the result.
GSettingsSchema* lookup_schema(const char* schema_id);

bool schema_has_key(const char* schema_id, const char* key);

// A settings object for the schema, or nullptr with a warning
// "GSettings schema %s is not installed" when the schema is missing.
GSettings* settings_new_checked(const char* schema_id);

// As above for a relocatable schema at a path.
GSettings* settings_new_with_path_checked(const char* schema_id, const char* path);

// True when the settings object exists and its schema has the key; otherwise
// logs "GSettings key %s of %s is not installed" and returns false.
bool settings_has_key(GSettings* settings, const char* key);

// True when every key is there (logs each missing one).
bool settings_has_keys(GSettings* settings, std::initializer_list<const char*> keys);

}  // namespace tcc
