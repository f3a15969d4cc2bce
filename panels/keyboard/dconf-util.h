#pragma once

// Small helpers over the dconf database for the custom shortcuts, which
// live in one dconf directory each.
#include <glib.h>

extern "C" {

// Names of the immediate sub-directories of a dconf directory path (those
// that end in "/"); with strip_slash the trailing "/" is removed.  Never
// nullptr.
gchar** dconf_util_list_subdirs(const gchar* dir, gboolean strip_slash);

// Removes every key below a dconf directory path; whether the write
// succeeded (a failure is logged).
gboolean dconf_util_recursive_reset(const gchar* dir, GError** error);

}  // extern "C"

namespace tcc::dconf {

// The sub-directory names among the entries of a dconf listing.
gchar** subdirs_of_listing(const gchar* const* names, gboolean strip_slash);

}  // namespace tcc::dconf
