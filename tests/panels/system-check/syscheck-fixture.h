#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

// Shared pieces of the system check page's session tests: the fixed paths
// /etc/lsb-release and /tmp/sysinfo in a private mount namespace, and the
// system-information stand-in's answers.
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

// Steers the system-information stand-in through its Mock interface.
void sysinfo_steer(const char* method, GVariant* args);
// The statuses of each export_info_daemon call, oldest first.
std::vector<std::vector<bool>> export_calls();
// Default answers, no calls recorded.
void sysinfo_reset();

// Runs a program, waits for it, returns whether it succeeded.
bool run(const std::vector<std::string>& argv);

}  // namespace tcc::test
