#pragma once

// Shortcut definition files: one section of the shortcut list per file,
// naming the settings schema whose string keys hold the accelerators and
// one KeyListEntry element per shortcut, optionally tied to a window
// manager.  Also the records of custom shortcuts, which live in dconf.
#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

enum class Comparison { COMPARISON_NONE = 0, COMPARISON_GT = 1, COMPARISON_LT = 2, COMPARISON_EQ = 3 };

// One shortcut of a section.
struct KeyListEntry {
    std::optional<std::string> settings_path;  // relocatable instance (custom shortcuts)
    std::string name;                          // key holding the accelerator
    int value = 0;                             // compared with the controlling key
    std::optional<std::string> value_schema;
    std::optional<std::string> value_key;
    std::optional<std::string> description;      // fixed text
    std::optional<std::string> description_name;  // key holding the description
    std::optional<std::string> cmd_name;          // key holding the command
    Comparison comparison = Comparison::COMPARISON_NONE;
};

// A definition file in memory.
struct KeyList {
    std::optional<std::string> name;  // section title, untranslated
    std::optional<std::string> package;
    std::optional<std::string> wm_name;
    std::optional<std::string> schema;
    std::vector<KeyListEntry> entries;
};

extern "C" {

// Start-element callback of the markup parser; user_data is the KeyList of
// the file being read.
void parse_start_tag(GMarkupParseContext* ctx, const gchar* element_name,
                     const gchar** attr_names, const gchar** attr_values, gpointer user_data,
                     GError** error);

// Whether an entry's visibility rule holds (always without a comparison).
gboolean should_show_key(const KeyListEntry* entry);

}  // extern "C"

namespace tcc::keys {

// Parses one file's text; false with a message when the markup is broken.
bool parse_key_list(const char* text, gssize length, KeyList* list, GError** error);

// A section ready for the list: title translated through its package.
struct Section {
    std::string title;
    std::string schema;
    std::optional<std::string> package;
    std::vector<KeyListEntry> entries;
};

// Reads the "*.xml" files of the folder in case-insensitive name order and
// keeps the ones with entries, a title and a matching (or no) wm_name.  A
// file that does not parse is logged as "Failed to parse '%s': '%s'" and
// skipped.  Returns false when the folder cannot be opened.
bool read_definition_files(const char* dir, const std::vector<std::string>& keybindings,
                           std::vector<Section>* sections);

// Makes sure the domain's texts come back as UTF-8 and translates.
const char* translate(const std::optional<std::string>& package, const char* text);

// The command that a chosen program file stands for: the program of a
// desktop file's Exec line (without arguments or field codes), the path of
// any other file; nullopt for a desktop file without Exec.
std::optional<std::string> command_from_file(const char* path);

}  // namespace tcc::keys
