#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Shared pieces of the system check page's session tests: the fixed paths
// /etc/lsb-release and /tmp/sysinfo in a private mount namespace, the main
// loop, the log, and the system-information stand-in.
namespace tcc::test {

// Moves this process into a mount namespace of its own with a private /tmp
// (the directories of the machine's /tmp are bound back into it, so the
// session's sockets and folders stay reachable) and a writable layer over
// /etc.  Must run before any thread starts.  Root only.
bool enter_private_paths(std::string& message);

// Writes /etc/lsb-release, or removes it for nullopt.
void set_lsb_release(const std::optional<std::string>& text);
// Leaves exactly these files (names under /tmp/sysinfo) in /tmp/sysinfo;
// an empty list removes the folder.
void set_sysinfo_files(const std::vector<std::string>& names);

// Hides a folder behind an empty one until unhide_folder().
bool hide_folder(const std::string& path);
void unhide_folder(const std::string& path);

void iterate();
bool spin_until(const std::function<bool()>& condition, int timeout_ms = 10000);

// Messages of every level logged since the last clear_log().
void capture_log();
void clear_log();
bool logged(const std::string& text);

// The system-information stand-in.
// Calls a method of its Mock interface (args floating or nullptr).
void sysinfo_mock(const char* method, GVariant* args);
int sysinfo_call_count(const char* method);
// The statuses of each export_info_daemon call, oldest first.
std::vector<std::vector<bool>> export_calls();
// Default answers, no calls recorded.
void sysinfo_reset();

// Runs a program, waits for it, returns whether it succeeded.
bool run(const std::vector<std::string>& argv);

}  // namespace tcc::test
