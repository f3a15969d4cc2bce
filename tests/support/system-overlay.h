#pragma once

// Fixtures at fixed system paths (folders that belong to other packages):
// inside a private mount namespace (the test runs under
// `unshare --mount --propagation private` as root), files are laid over the
// system's, and /usr/share can be made writable through an overlay, so that
// a test can add files there that the machine never sees.
#include <string>

namespace tcc::test {

// A mount namespace of this process's own, nothing in it propagating to the
// machine's.  False, with the reason in `message`, when there is none to be
// had (not root, or no namespaces).
bool private_mount_namespace(std::string& message);

// mount(2); false with "mount TARGET: reason" in `message`.
bool mount_or_say(const char* source, const char* target, const char* type, unsigned long flags,
                  const char* options, std::string& message);

// Enters the private namespace (once) and mounts the overlay on /usr/share
// with its writable layer in `layer_dir` (made when missing).
bool overlay_usr_share(const std::string& layer_dir, std::string& message);

}  // namespace tcc::test
