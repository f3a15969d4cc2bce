#pragma once

#include <glib.h>

#include <optional>
#include <string_view>

// The community edition is told by a line of /etc/lsb-release whose value
// (the text after the first "=", without surrounding white space) is exactly
// "community".

G_BEGIN_DECLS

// 1 in the community edition, else 0.  A missing file logs
// "the lsb-release does not exist" and counts as not community.
int is_community(void);

G_END_DECLS

namespace tcc::syscheck {

inline constexpr const char* kLsbReleasePath = "/etc/lsb-release";

// Whether one line of the file makes the edition the community edition.
bool lsb_line_is_community(std::string_view line);

// Reads the file line by line (lines of any length).  nullopt when it
// cannot be opened.
std::optional<bool> lsb_release_is_community(const char* path);

}  // namespace tcc::syscheck
