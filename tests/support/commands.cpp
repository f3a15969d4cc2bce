#include "commands.h"

#include <signal.h>
#include <sys/wait.h>

namespace tcc::test {

std::string source_root()
{
    const char* root = g_getenv("TARVO_SOURCE_ROOT");
    return root ? root : ".";
}

std::string run_command(const std::vector<std::string>& argv, bool* ok)
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    g_autofree char* out = nullptr;
    int status = 0;
    gboolean spawned = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                    nullptr, &out, nullptr, &status, nullptr);
    bool good = spawned && g_spawn_check_wait_status(status, nullptr);
    if (ok)
        *ok = good;
    return good && out ? out : "";
}

ChildProcess::ChildProcess(const std::string& shell_command)
{
    const char* argv[] = {"/bin/sh", "-c", shell_command.c_str(), nullptr};
    g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                  nullptr, &pid_, nullptr);
}

ChildProcess::~ChildProcess()
{
    stop();
}

void ChildProcess::stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
    g_spawn_close_pid(pid_);
    pid_ = 0;
}

}  // namespace tcc::test
