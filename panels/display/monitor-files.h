#pragma once

// The user's monitor configuration files ("monitors.xml" and its backup)
// around an apply: what stood there before, put back when the settings
// daemon did not take the new configuration.

#include <glib.h>

#include <string>

namespace tcc::display {

// Larger monitor files than this are not taken in (a real one holds a few
// kilobytes).
constexpr gsize kMonitorFileMax = 4 * 1024 * 1024;

// One file as it stood.
struct FileState {
    enum class Kind { Absent, Regular, Link };
    Kind kind = Kind::Absent;
    std::string contents;     // Regular; Link: of its target, when that is a regular file
    std::string link_target;  // Link: what the link says
    bool target_kept = false; // Link: the target's contents are in `contents`
};

// What stands at `path`, read without opening anything but a regular file:
// false with `error` set for a FIFO, a device, a folder (also behind a
// link), an unreadable or too large file.  The apply stops then: the output
// library reads the file, and would wait on a FIFO for good.
bool read_file_state(const std::string& path, FileState* state, GError** error);

// Puts `path` back as `state` says: the file written atomically (links
// kept), a link made again, a file that was not there removed.
bool restore_file_state(const std::string& path, const FileState& state, GError** error);

struct MonitorFiles {
    FileState intended;
    FileState backup;
};

}  // namespace tcc::display
