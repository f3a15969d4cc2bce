#pragma once

// Real autostart folders for the tests: the user folder under
// XDG_CONFIG_HOME and system folders through XDG_CONFIG_DIRS, all inside
// the session's state folder.  GLib reads those variables once, so
// setup_environment() must run before anything asks GLib for them.
#include <gio/gio.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tcc::test {

struct AutostartDirs {
    std::string root;
    std::string user;  // position 0
    // Positions 1 to 4; position 3 repeats the folder of position 1.
    std::string etc_xdg;   // 1, a path ending in "/etc/xdg/autostart"
    std::string second;    // 2
    std::string fourth;    // 4
    std::string scratch;   // outside every autostart folder
};

// Sets XDG_CONFIG_HOME (kept when the session gave one) and
// XDG_CONFIG_DIRS, and makes the folders.  Call once, first thing.
const AutostartDirs& setup_environment(const char* name);
const AutostartDirs& dirs();

// Removes every file in the autostart folders and the scratch folder.
void clear_dirs();

std::string path_in(const std::string& dir, const std::string& basename);

// Writes a file in one step (temporary file and rename).
void write_file(const std::string& path, const std::string& contents);
std::string read_file(const std::string& path);
bool exists(const std::string& path);

// "[Desktop Entry]\n" followed by "key=value" lines.
std::string desktop_entry(const std::vector<std::pair<std::string, std::string>>& keys);

// Keys of the group "Desktop Entry" of a file (raw values, translations
// included); empty when the file does not load.
std::map<std::string, std::string> desktop_keys(const std::string& path);

// While it lives, files of this process cannot grow past 16 bytes: writes
// fail as on a full disk.
class FileSizeLimit {
public:
    FileSizeLimit();
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long old_limit_;
};

// Runs the main loop until the condition holds or the time is up (a safety
// net against hanging, not a measurement).  Returns the condition.
bool wait_until(const std::function<bool()>& condition, double seconds = 10);

// Runs the main loop for the given time.
void spin(double seconds);

// Warning-level messages logged since the last clear_log().
const std::vector<std::string>& warnings();
bool warned(const std::string& text);
void clear_log();

}  // namespace tcc::test
