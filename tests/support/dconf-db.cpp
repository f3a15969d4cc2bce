#include "dconf-db.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace tcc::test {

namespace {

// The list the tests change; the administrator's own lists stay as given.
constexpr char kLiveLocks[] = "site.d/locks/tests";

}  // namespace

std::string dconf_db_dir()
{
    const char* dir = g_getenv("TARVO_SESSION_DCONF_DB");
    return dir ? dir : "";
}

bool set_dconf_lock(const std::string& path, bool locked)
{
    std::string dir = dconf_db_dir();
    if (dir.empty()) {
        ADD_FAILURE() << "the session has no system database (tarvo-session --dconf-db)";
        return false;
    }
    std::string file = dir + "/" + kLiveLocks;
    std::vector<std::string> lines;
    {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line != path)
                lines.push_back(line);
    }
    if (locked)
        lines.push_back(path);
    std::ostringstream text;
    for (const std::string& line : lines)
        text << line << '\n';
    g_autoptr(GError) error = nullptr;
    if (!g_file_set_contents(file.c_str(), text.str().c_str(), -1, &error)) {
        ADD_FAILURE() << error->message;
        return false;
    }
    const char* argv[] = {"dconf", "update", dir.c_str(), nullptr};
    int status = 0;
    g_autofree char* err = nullptr;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, nullptr, &err, &status, &error) ||
        !g_spawn_check_wait_status(status, &error)) {
        ADD_FAILURE() << "dconf update " << dir << ": " << (error ? error->message : "")
                      << (err ? err : "");
        return false;
    }
    return true;
}

}  // namespace tcc::test
