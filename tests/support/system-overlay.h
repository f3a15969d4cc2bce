#pragma once

// Fixtures at fixed system paths (folders that belong to other packages):
// inside a private mount namespace (the test runs under
// `unshare --mount --propagation private` as root), /usr/share is made
// writable through an overlay, so that a test can add files there that the
// machine never sees.
#include <string>

namespace tcc::test {

// Mounts the overlay with its writable layer in `layer_dir` (made when
// missing).  False, with the reason in `message`, when there is no private
// mount namespace to be had.
bool overlay_usr_share(const std::string& layer_dir, std::string& message);

}  // namespace tcc::test
