#pragma once

// Runs a stretch of a test with an ordinary user's rights when the test runs
// as root (CI does): root ignores file modes, so error paths such as a
// read-only folder or an unreadable file are only reached as a user.
#include <sys/types.h>

#include <string>

namespace tcc::test {

// The user that stands in for an ordinary one ("nobody").
inline constexpr uid_t kOrdinaryUid = 65534;
inline constexpr gid_t kOrdinaryGid = 65534;

class AsOrdinaryUser {
public:
    // Gives `tree` (recursively) to the ordinary user, then takes on its
    // effective ids; the destructor goes back to root and gives the tree back.
    // Does nothing when the process is not root.
    explicit AsOrdinaryUser(const std::string& tree);
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    // False when dropping the rights failed (the test should then fail).
    bool ok() const { return ok_; }

private:
    std::string tree_;
    bool dropped_ = false;
    bool ok_ = true;
};

}  // namespace tcc::test
