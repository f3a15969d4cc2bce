#pragma once

// Exporting the settings this program manages for other computers: the keys
// whose value differs from the schema's default, as a dconf keyfile for
// /etc/dconf/db/NAME.d/ (groups by dconf path, values in GVariant text) and
// a lock list of the same keys for its locks/ folder.  What belongs to this
// computer or this user (passwords, the keyboard model, files outside the
// shared folders) is left out, each with its reason.  GIO only: it runs
// without a display and starts no panel.
#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

namespace tcc::exporter {

// A schema whose keys a page writes; no keys: every key of the schema.
struct ManagedSchema {
    const char* schema;
    std::vector<const char*> keys;
};

// A relocatable schema whose instances live in the sub-folders of `dir`
// (the custom shortcuts).
struct ManagedFolder {
    const char* schema;
    const char* dir;
};

// The settings of this program's pages.
const std::vector<ManagedSchema>& managed_schemas();
const std::vector<ManagedFolder>& managed_folders();

struct Entry {
    std::string dir;    // dconf folder, "/org/mate/desktop/peripherals/mouse/"
    std::string key;
    std::string value;  // GVariant text
};

struct LeftOut {
    std::string what;  // "org.mate.background picture-filename", or a file
    std::string why;
};

struct Result {
    std::vector<Entry> entries;  // ordered by folder, then key
    std::vector<LeftOut> left_out;
};

// Why a value must not go to other computers, or empty when it may.
// `value` is the GVariant of the key.
std::string machine_specific(const char* schema, const char* key, GVariant* value);

// Whether a text names a file outside the folders every computer shares
// (/usr/share, /usr/local/share, /opt, /etc): an absolute path or a file://
// URI, taken up to its first blank (a command line).
bool is_private_file(const std::string& text);

// Names of the sub-folders of a dconf folder ("custom0/", ...).
using ListFolder = std::function<std::vector<std::string>(const std::string& dir)>;

// Reads the settings through GSettings (the schemas of the default source;
// missing schemas and keys are skipped).
Result collect(const std::vector<ManagedSchema>& schemas, const std::vector<ManagedFolder>& folders,
               const ListFolder& list_folder);

// The keyfile: a comment saying where it goes and what was left out, then
// one group per folder ("[org/mate/desktop/peripherals/mouse]").
std::string keyfile_text(const Result& result);

// One locked path per line ("/org/mate/desktop/peripherals/mouse/double-click").
std::string locks_text(const Result& result);

}  // namespace tcc::exporter
