#pragma once

// The session's system dconf database (tarvo-session --dconf-db DIR): the
// keyfiles of DIR compiled into /etc/dconf/db/site of the session's own
// mount namespace, named by its profile after the user's database.  A test
// changes the administrator's lock list while the program runs; `dconf
// update` recompiles the database and tells every client at once, so a page
// sees "writable-changed" as on a managed machine.
#include <string>

namespace tcc::test {

// The database folder ($TARVO_SESSION_DCONF_DB, holding "site" and
// "site.d/"), or empty when the session has none.
std::string dconf_db_dir();

// Adds `path` (a key's dconf path, "/org/mate/desktop/peripherals/mouse/double-click",
// or a folder ending in "/") to the lock list, or removes it, and runs `dconf
// update`.  False, with a test failure, when there is no database or the
// update fails.
bool set_dconf_lock(const std::string& path, bool locked = true);

}  // namespace tcc::test
