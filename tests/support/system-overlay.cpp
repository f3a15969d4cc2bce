#include "system-overlay.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>

namespace tcc::test {

bool mount_or_say(const char* source, const char* target, const char* type, unsigned long flags,
                  const char* options, std::string& message)
{
    if (mount(source, target, type, flags, options) == 0)
        return true;
    message = std::string("mount ") + target + ": " + g_strerror(errno);
    return false;
}

bool private_mount_namespace(std::string& message)
{
    static bool entered = false;
    if (entered)
        return true;
    // A namespace of this process's own inside the one unshare(1) made.
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) {
        message = std::string("cannot make a private mount namespace: ") + g_strerror(errno);
        return false;
    }
    entered = mount_or_say("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr, message);
    return entered;
}

bool overlay_usr_share(const std::string& layer_dir, std::string& message)
{
    if (!private_mount_namespace(message))
        return false;
    std::string upper = layer_dir + "/upper", work = layer_dir + "/work";
    if (g_mkdir_with_parents(upper.c_str(), 0755) != 0 ||
        g_mkdir_with_parents(work.c_str(), 0755) != 0) {
        message = "cannot make " + layer_dir + ": " + g_strerror(errno);
        return false;
    }
    std::string options = "lowerdir=/usr/share,upperdir=" + upper + ",workdir=" + work;
    return mount_or_say("overlay", "/usr/share", "overlay", 0, options.c_str(), message);
}

}  // namespace tcc::test
