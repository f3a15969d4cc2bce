/*
 * Gives the process a view of the file system in which tests can rewrite /etc and /tmp, and
 * scripts the mock service that answers them. enter_private_paths() has to succeed first: the
 * functions that write /etc/lsb-release, fill /tmp/sysinfo or mount over a folder use the real
 * path names and rely on its mounts to keep the changes from the machine. Steering goes to the
 * mock as method calls; export_calls() turns the calls it recorded back into booleans, and
 * sysinfo_reset() restores the answers and empties the record.
 */
#include "syscheck-fixture.h"

#include "support/mock-calls.h"

#include <glib/gstdio.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tcc::test {

namespace {

// Lies on the private tmpfs, so whatever is written to /etc during the run vanishes with the
// namespace.
constexpr const char* kLayer = "/tmp/.tarvo-etc-layer";

bool do_mount(const char* source, const char* target, const char* type, unsigned long flags,
              const char* options, std::string& message)
{
    if (mount(source, target, type, flags, options) == 0)
        return true;
    message = std::string("mount ") + target + ": " + g_strerror(errno);
    return false;
}

// Children go first because rmdir takes empty folders only. A path that does not open as a folder
// is removed as a file; for a missing path that fails and the failure is ignored.
void remove_tree(const std::string& path)
{
    GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
    if (dir) {
        while (const char* name = g_dir_read_name(dir))
            remove_tree(path + "/" + name);
        g_dir_close(dir);
        g_rmdir(path.c_str());
    } else {
        g_remove(path.c_str());
    }
}

}  // namespace

bool enter_private_paths(std::string& message)
{
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) {
        message = std::string("cannot make a private mount namespace: ") + g_strerror(errno);
        return false;
    }
    // Nothing mounted here may reach the machine's namespace.
    if (!do_mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr, message))
        return false;
    // Keeps a handle on the machine's /tmp, since the tmpfs mounted below covers the path itself.
    int old_tmp = open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (old_tmp < 0) {
        message = std::string("open /tmp: ") + g_strerror(errno);
        return false;
    }
    std::vector<std::string> folders;
    if (int listing = openat(old_tmp, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); listing >= 0) {
        if (DIR* dir = fdopendir(listing)) {
            while (dirent* entry = readdir(dir)) {
                std::string name = entry->d_name;
                // sysinfo is left out so that the tests start without the machine's own collected
                // files.
                if (name == "." || name == ".." || name == "sysinfo")
                    continue;
                struct stat st;
                if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISDIR(st.st_mode))
                    folders.push_back(name);
            }
            closedir(dir);
        } else {
            // fdopendir() takes over the descriptor only on success, where closedir() closes it;
            // here it is still ours.
            close(listing);
        }
    }
    bool ok = do_mount("tarvo-private-tmp", "/tmp", "tmpfs", 0, "mode=1777", message);
    // The session's folders (state folder, X socket folder) come back.
    for (size_t i = 0; ok && i < folders.size(); i++) {
        std::string target = "/tmp/" + folders[i];
        // Reaches the covered folder through the open handle: descriptor 5 and folder "x" give
        // /proc/self/fd/5/x.
        std::string source = "/proc/self/fd/" + std::to_string(old_tmp) + "/" + folders[i];
        g_mkdir(target.c_str(), 0700);
        ok = do_mount(source.c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr, message);
    }
    close(old_tmp);
    if (!ok)
        return false;
    // Has to follow the tmpfs mount: overlayfs wants upper and work on one file system that can be
    // written. Changes to /etc land in upper, and the lower /etc stays as it was.
    std::string upper = std::string(kLayer) + "/upper", work = std::string(kLayer) + "/work";
    g_mkdir_with_parents(upper.c_str(), 0755);
    g_mkdir_with_parents(work.c_str(), 0755);
    std::string options = "lowerdir=/etc,upperdir=" + upper + ",workdir=" + work;
    return do_mount("overlay", "/etc", "overlay", 0, options.c_str(), message);
}

void set_lsb_release(const std::optional<std::string>& text)
{
    if (!text) {
        g_remove("/etc/lsb-release");
        return;
    }
    g_file_set_contents("/etc/lsb-release", text->data(), gssize(text->size()), nullptr);
}

void set_sysinfo_files(const std::vector<std::string>& names)
{
    // Clearing first keeps names from an earlier call from lingering.
    remove_tree("/tmp/sysinfo");
    if (names.empty())
        return;
    g_mkdir("/tmp/sysinfo", 0755);
    for (const auto& name : names) {
        std::string path = "/tmp/sysinfo/" + name;
        std::string text = "collected " + name + "\n";
        g_file_set_contents(path.c_str(), text.c_str(), -1, nullptr);
    }
}

bool hide_folder(const std::string& path)
{
    std::string empty = "/tmp/.tarvo-empty";
    // From the second call on the folder exists already and the failure does not matter.
    g_mkdir(empty.c_str(), 0755);
    std::string message;
    if (!do_mount(empty.c_str(), path.c_str(), nullptr, MS_BIND, nullptr, message)) {
        g_printerr("%s\n", message.c_str());
        return false;
    }
    return true;
}

void unhide_folder(const std::string& path)
{
    // Detaching frees the path at once, even while something still has the folder open.
    umount2(path.c_str(), MNT_DETACH);
}

void sysinfo_steer(const char* method, GVariant* args)
{
    g_autoptr(GVariant) reply = sysinfo_mock().mock_call(method, args);
}

std::vector<std::vector<bool>> export_calls()
{
    std::vector<std::vector<bool>> result;
    for (const auto& call : sysinfo_mock().calls("export_info_daemon")) {
        std::vector<bool> statuses;
        // A call without arguments, or with text that does not parse, still adds an empty list, so
        // the outer index keeps counting calls. The text "[true, false]" becomes {true, false}.
        if (!call.args.empty()) {
            g_autoptr(GVariant) array =
                g_variant_parse(G_VARIANT_TYPE("ab"), call.args[0].c_str(), nullptr, nullptr, nullptr);
            for (gsize i = 0; array && i < g_variant_n_children(array); i++) {
                g_autoptr(GVariant) b = g_variant_get_child_value(array, i);
                statuses.push_back(g_variant_get_boolean(b));
            }
        }
        result.push_back(std::move(statuses));
    }
    return result;
}

void sysinfo_reset()
{
    sysinfo_steer("SetStartMode", g_variant_new("(s)", "reply"));
    sysinfo_steer("SetReturnDelay", g_variant_new("(u)", 0u));
    sysinfo_steer("SetAutoReturn", g_variant_new("(b)", TRUE));
    sysinfo_steer("SetDiagnosisResult", g_variant_new("(s)", "ok"));
    sysinfo_steer("SetExportReply", g_variant_new("(s)", "Info has Been Export At Desktop"));
    sysinfo_steer("SetExportError", g_variant_new("(s)", ""));
    // Comes last, so that nothing recorded before or during the steering is left for a test to
    // count.
    sysinfo_mock().clear_calls();
}

// argv needs at least the program's name, which is looked up in PATH. The pointers handed to GLib
// borrow from argv, which outlives the synchronous call.
bool run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int status = 0;
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                      nullptr, nullptr, &status, &error)) {
        g_printerr("%s: %s\n", argv[0].c_str(), error->message);
        return false;
    }
    // True for exit status 0; another status or death by a signal gives false.
    return g_spawn_check_wait_status(status, nullptr);
}

}  // namespace tcc::test
