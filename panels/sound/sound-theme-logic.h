#pragma once

// Sound themes without a display: reading a theme's "index.theme", the list
// of themes found in the data folders, the built-in alert catalogue, what
// choosing an alert does, and the custom theme folder on disk.

#include <glib.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tcc::sound {

inline constexpr const char* kNoSoundsTheme = "__no_sounds";
inline constexpr const char* kCustomTheme = "__custom";
inline constexpr const char* kDefaultAlert = "__default";
inline constexpr const char* kFallbackTheme = "freedesktop";
inline constexpr const char* kThemeGroup = "Sound Theme";
// The largest index.theme or alert catalogue read; anything larger is no
// theme's.
inline constexpr gsize kMaxThemeFileSize = 1 << 20;
// A custom alert always applies to both events.
inline constexpr std::array<const char*, 2> kAlertIds = {"bell-terminal", "bell-window-system"};

// The group "Sound Theme" of an index.theme.
struct ThemeIndex {
    bool hidden = false;
    std::optional<std::string> name;  // localized
    std::string inherits;
};

// Reads an index.theme text; nullopt when it is no key file or lacks the
// group.  The name is taken for `locale` (nullptr: the user's languages).
std::optional<ThemeIndex> parse_theme_index(std::string_view text, const char* locale = nullptr);

// One entry of a "sounds" folder: its name, and its index when it is a
// folder holding a readable index.theme.
struct ThemeFolder {
    std::string dir_name;
    std::optional<ThemeIndex> index;
};

// The entries of one "sounds" folder (empty when it cannot be read).
std::vector<ThemeFolder> read_theme_folders(const std::string& sounds_dir);

// A row of the theme combo.
struct ThemeRow {
    std::string display;
    std::string id;
    std::string parent;  // set on the custom row only
    bool operator==(const ThemeRow&) const = default;
};

// The themes of the "sounds" folders, system ones first and the user's last:
// hidden ones and ones without a name are left out, a later folder of the
// same name replaces an earlier one, the name "Default" is shown as
// `default_text`, and the custom theme carries its Inherits as parent.
// Sorted by display text.  Empty when there is no theme at all.
std::vector<ThemeRow> theme_rows(const std::vector<std::vector<ThemeFolder>>& folders,
                                 std::string_view default_text);

// The same, read from the "sounds" folders of the system data folders and
// of the user's data folder.
std::vector<ThemeRow> find_themes(std::string_view default_text);

// The row a theme id selects: the first of that id; an empty id means
// "freedesktop"; an unknown one falls back to "freedesktop"; nullopt when
// that is missing too.
std::optional<size_t> theme_row_for(const std::vector<std::string>& ids, std::string_view id);

// A built-in alert sound.
struct Alert {
    std::string name;
    std::string filename;
    bool operator==(const Alert&) const = default;
};

// The "sound" entries of one catalogue file's text, each named in the best
// language of `languages` (earlier is better; a name without language comes
// just after them, any other language last; the later of equals wins).
// Entries without a name or a filename are skipped.
std::vector<Alert> parse_alert_catalogue(std::string_view xml,
                                         const std::vector<std::string>& languages);

// Every ".xml" file of the folder, in name order.
std::vector<Alert> read_alert_catalogue(const std::string& dir,
                                        const std::vector<std::string>& languages);

// What choosing the alert `alert` ("__default" or a file) does while the
// theme row `theme` (with its parent column `theme_parent`) is selected.
struct AlertPlan {
    bool remove_custom = false;         // remove the custom theme and its row
    bool make_custom = false;           // make the custom theme inheriting `parent`
    bool save_alerts = false;           // save the alerts with the choice
    bool remove_if_only_index = false;  // then remove it when nothing but index.theme is left
    bool add_custom_row = false;        // add the row "Custom" with `parent`
    std::string parent;
    std::string select;  // theme row to select afterwards ("" none)
    bool operator==(const AlertPlan&) const = default;
};

AlertPlan plan_alert_choice(std::string_view theme, std::string_view theme_parent,
                            std::string_view alert);

// The custom theme's folder, "$XDG_DATA_HOME/sounds/__custom" (computed once).
const std::string& custom_theme_dir();

// Makes the folder (with its parents, mode 0755) and writes its index.theme
// (Name `name`, Inherits `parent`, Directories ".") by replacing the file
// atomically, then sets the folder's times to now.
// False with `error` set when the folder or the file cannot be made.
bool make_custom_theme(const std::string& dir, std::string_view name, std::string_view parent,
                       GError** error = nullptr);

// Removes "%s.ogg" and "%s.disabled" of both alert ids and, for an alert
// file, links "%s.ogg" of each to it; then sets the folder's times to now.
// Only the folder's own entries are touched, a planted link or folder is
// never followed.
void save_custom_alerts(const std::string& dir, std::string_view alert);

// Whether the folder holds nothing but index.theme (true when it cannot be
// listed, after a warning).
bool custom_theme_holds_only_index(const std::string& dir);

// Unlinks the folder's own entries (index.theme and the alerts' files) and
// then the folder; stops at the first failure.  Nothing else inside is
// touched and no link is followed: whatever else was put there stays.
void remove_custom_theme(const std::string& dir);

// The target of "bell-terminal.ogg" when it is a link and no
// "bell-terminal.disabled" file is there.
std::optional<std::string> custom_alert_link(const std::string& dir);

}  // namespace tcc::sound
