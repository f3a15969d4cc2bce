#pragma once

// Settings an administrator fixes, as a managed machine has them: a dconf
// system database "tarvotest" (a keyfile folder with its locks/ list,
// compiled by `dconf update`) at /etc/dconf/db inside a private mount
// namespace (the test runs under `unshare --mount --propagation private` as
// root), named by this process's dconf profile.  `dconf update` tells the
// session's system bus, so that every open settings object sees a new lock
// at once ("writable-changed").
#include <string>
#include <vector>

namespace tcc::test {

// Lays an empty database folder over /etc/dconf/db, compiles it and points
// DCONF_PROFILE at a profile naming it.  Call in main() before anything
// opens a settings object.  False, with the reason, when it cannot.
bool use_admin_database(std::string& message);

// Locks these keys (dconf paths such as
// "/org/mate/desktop/background/picture-options"): the database gives them
// no value, so they read as their schema's default.  An empty list lifts
// every lock.  Fails the test when the database does not compile.
void admin_lock(const std::vector<std::string>& keys);

}  // namespace tcc::test
