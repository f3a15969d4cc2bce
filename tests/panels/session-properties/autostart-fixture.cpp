/*
 * Gives the autostart tests a private set of XDG folders, captured log messages and ways to run
 * the main loop for a while. setup_environment() works out the paths, stores them in one shared
 * structure, exports the variables and installs the log writer; dirs() and clear_dirs() then read
 * that structure, and warnings(), warned() and clear_log() work on the messages the writer has
 * collected. Until it has run, the paths are empty and no message is collected. The waiting
 * helpers drive the default main context, so timeouts and file monitors of the code under test go
 * on working during a wait.
 */
#include "autostart-fixture.h"

#include <signal.h>
#include <sys/resource.h>

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace tcc::test {

namespace {

// Function-local, so that they exist before the tests' static set-up.
AutostartDirs& dir_storage()
{
    static AutostartDirs d;
    return d;
}

std::vector<std::string>& warning_storage()
{
    static std::vector<std::string> w;
    return w;
}

// Critical messages are kept along with warnings. Each message is also passed on to GLib's default
// writer, so the test output still shows it.
GLogWriterOutput writer(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer)
{
    if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))
        for (gsize i = 0; i < n; i++)
            if (g_strcmp0(fields[i].key, "MESSAGE") == 0)
                warning_storage().emplace_back(static_cast<const char*>(fields[i].value));
    return g_log_writer_default(level, fields, n, nullptr);
}

void make_dir(const std::string& dir)
{
    g_mkdir_with_parents(dir.c_str(), 0700);
}

void empty_dir(const std::string& dir)
{
    g_autoptr(GDir) d = g_dir_open(dir.c_str(), 0, nullptr);
    if (!d)
        return;
    while (const char* name = g_dir_read_name(d)) {
        std::string path = path_in(dir, name);
        // The directory test follows symbolic links, so links are ruled out separately: a link to
        // a folder is unlinked, and the folder it points to keeps its contents. Real subfolders
        // are emptied first because g_rmdir() removes only empty ones.
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR) &&
            !g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
            empty_dir(path);
            g_rmdir(path.c_str());
        } else {
            g_unlink(path.c_str());
        }
    }
}

}  // namespace

const AutostartDirs& setup_environment(const char* name)
{
    const char* state = g_getenv("TARVO_SESSION_STATE");
    std::string root;
    if (state) {
        root = std::string(state) + "/" + name;
    } else {
        g_autofree char* tmp = g_dir_make_tmp("tarvo-autostart-XXXXXX", nullptr);
        root = tmp;
    }
    std::string config_home;
    const char* session_home = g_getenv("XDG_CONFIG_HOME");
    // The session's own folder is kept only if its path starts with the state folder's. Otherwise
    // the tests would write into a configuration folder outside their own tree.
    if (state && session_home && g_str_has_prefix(session_home, state))
        config_home = session_home;
    else
        config_home = root + "/home/.config";

    dir_storage().root = root;
    dir_storage().user = config_home + "/autostart";
    dir_storage().etc_xdg = root + "/etc/xdg/autostart";
    dir_storage().second = root + "/second/autostart";
    dir_storage().fourth = root + "/fourth/autostart";
    dir_storage().scratch = root + "/scratch";

    std::string config_dirs = root + "/etc/xdg:" + root + "/second:" + root + "/etc/xdg:" +
                              root + "/fourth";
    g_setenv("XDG_CONFIG_HOME", config_home.c_str(), TRUE);
    g_setenv("XDG_CONFIG_DIRS", config_dirs.c_str(), TRUE);
    for (const auto& d : {dir_storage().user, dir_storage().etc_xdg, dir_storage().second, dir_storage().fourth,
                          dir_storage().scratch})
        make_dir(d);
    g_log_set_writer_func(writer, nullptr, nullptr);
    return dir_storage();
}

const AutostartDirs& dirs()
{
    return dir_storage();
}

void clear_dirs()
{
    for (const auto& d : {dir_storage().user, dir_storage().etc_xdg, dir_storage().second, dir_storage().fourth,
                          dir_storage().scratch}) {
        // A test may have taken permissions away from a folder; without them its entries could be
        // neither listed nor removed.
        g_chmod(d.c_str(), 0700);
        empty_dir(d);
    }
}

std::string path_in(const std::string& dir, const std::string& basename)
{
    return dir + "/" + basename;
}

void write_file(const std::string& path, const std::string& contents)
{
    g_autoptr(GError) error = nullptr;
    if (!g_file_set_contents(path.c_str(), contents.data(), gssize(contents.size()), &error))
        ADD_FAILURE() << "could not write " << path << ": " << error->message;
}

std::string read_file(const std::string& path)
{
    g_autofree char* data = nullptr;
    gsize length = 0;
    // An unreadable file and an empty one both give an empty string; exists() tells a missing file
    // apart.
    if (!g_file_get_contents(path.c_str(), &data, &length, nullptr))
        return {};
    return std::string(data, length);
}

bool exists(const std::string& path)
{
    GStatBuf st;
    // lstat() does not follow links, so a dangling symbolic link counts as existing.
    return g_lstat(path.c_str(), &st) == 0;
}

std::string desktop_entry(const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::string text = "[Desktop Entry]\n";
    for (const auto& [key, value] : keys)
        text += key + "=" + value + "\n";
    return text;
}

std::map<std::string, std::string> desktop_keys(const std::string& path)
{
    std::map<std::string, std::string> result;
    g_autoptr(GKeyFile) keyfile = g_key_file_new();
    if (!g_key_file_load_from_file(keyfile, path.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr))
        return result;
    g_auto(GStrv) keys = g_key_file_get_keys(keyfile, "Desktop Entry", nullptr, nullptr);
    // `keys` is null when the file loads but has no such group, hence the check in the loop
    // condition.
    for (int i = 0; keys && keys[i]; i++) {
        g_autofree char* value = g_key_file_get_value(keyfile, "Desktop Entry", keys[i], nullptr);
        result[keys[i]] = value ? value : "";
    }
    return result;
}

bool wait_until(const std::function<bool()>& condition, double seconds)
{
    gint64 end = g_get_monotonic_time() + gint64(seconds * G_USEC_PER_SEC);
    // A periodic wake-up, so that the loop re-checks without busy waiting.
    guint tick = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // The condition is tested before the loop runs at all, so one that already holds returns
    // without handling any event.
    bool ok = condition();
    while (!ok && g_get_monotonic_time() < end) {
        g_main_context_iteration(nullptr, TRUE);
        ok = condition();
    }
    g_source_remove(tick);
    return ok;
}

void spin(double seconds)
{
    gint64 end = g_get_monotonic_time() + gint64(seconds * G_USEC_PER_SEC);
    // The extra second keeps the limit of wait_until() behind the end time: spin(0.3) ends by its
    // condition at 0.3 s, well before the limit at 1.3 s.
    wait_until([end] { return g_get_monotonic_time() >= end; }, seconds + 1);
}

const std::vector<std::string>& warnings()
{
    return warning_storage();
}

bool warned(const std::string& text)
{
    return std::any_of(warning_storage().begin(), warning_storage().end(),
                       [&](const std::string& w) { return w.find(text) != std::string::npos; });
}

void clear_log()
{
    warning_storage().clear();
}

FileSizeLimit::FileSizeLimit()
{
    // The default action of SIGXFSZ ends the process. When it is ignored, a write past the limit
    // fails with an error instead. The signal stays ignored after the object is gone.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    old_limit_ = limit.rlim_cur;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without privileges.
    limit.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(old_limit_);
    setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace tcc::test
