#pragma once

#include <string_view>

// The edition flag: set when the guide package of the edition with the
// system check is installed, that is, when the package list (as "dpkg -l"
// prints it) has a line naming "tarvo-user-guide" and "qeb".
namespace tcc {

inline constexpr const char* kDpkgStatusPath = "/var/lib/dpkg/status";

// Reads the answer from the text of dpkg's status file.
bool edition_from_dpkg_status(std::string_view status);

// Reads dpkg's status file at path; false when it cannot be read.
bool read_edition_flag(const char* path = kDpkgStatusPath);

}  // namespace tcc
