#include "admin-locks.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include "system-overlay.h"

namespace tcc::test {

namespace {

constexpr const char* kDatabases = "/etc/dconf/db";
constexpr const char* kName = "tarvotest";

std::string& folder()
{
    static std::string path;
    return path;
}

bool compile(std::string& message)
{
    const char* argv[] = {"dconf", "update", nullptr};
    g_autofree char* err = nullptr;
    int status = 0;
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, nullptr, &err, &status, &error)) {
        message = std::string("dconf update: ") + error->message;
        return false;
    }
    if (!g_spawn_check_wait_status(status, nullptr)) {
        message = std::string("dconf update: ") + (err ? err : "failed");
        return false;
    }
    return true;
}

}  // namespace

bool use_admin_database(std::string& message)
{
    if (!private_mount_namespace(message))
        return false;
    g_autofree char* dir = g_dir_make_tmp("tarvo-dconf-db-XXXXXX", nullptr);
    if (!dir) {
        message = "no temporary folder for the dconf database";
        return false;
    }
    folder() = dir;
    g_autofree char* locks =
        g_build_filename(dir, (std::string(kName) + ".d").c_str(), "locks", nullptr);
    g_mkdir_with_parents(locks, 0755);
    if (!mount_or_say(dir, kDatabases, nullptr, MS_BIND, nullptr, message))
        return false;
    g_autofree char* profile = g_build_filename(dir, "profile", nullptr);
    std::string text = std::string("user-db:user\nsystem-db:") + kName + "\n";
    if (!g_file_set_contents(profile, text.c_str(), -1, nullptr)) {
        message = "cannot write the dconf profile";
        return false;
    }
    g_setenv("DCONF_PROFILE", profile, TRUE);
    return compile(message);
}

void admin_lock(const std::vector<std::string>& keys)
{
    std::string text;
    for (const auto& key : keys)
        text += key + "\n";
    g_autofree char* path =
        g_build_filename(kDatabases, (std::string(kName) + ".d").c_str(), "locks", "tarvo-test", nullptr);
    ASSERT_TRUE(g_file_set_contents(path, text.c_str(), -1, nullptr)) << path;
    std::string message;
    ASSERT_TRUE(compile(message)) << message;
}

}  // namespace tcc::test
