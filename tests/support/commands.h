#pragma once

// Running programs from tests: a command line to its end, and a background
// process (a playing or recording client, a stand-in) ended by its id.
#include <glib.h>

#include <string>
#include <vector>

namespace tcc::test {

// The source tree ($TARVO_SOURCE_ROOT, which the session sets; "." without it).
std::string source_root();

// Runs a command line (searched in PATH) to its end; the main loop is not
// run meanwhile.  Its output, or "" with `ok` false when it failed.
std::string run_command(const std::vector<std::string>& argv, bool* ok = nullptr);

// A shell command run in the background until stop() or the end of the
// object: SIGTERM, then reaped.
class ChildProcess {
public:
    explicit ChildProcess(const std::string& shell_command);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void stop();
    GPid pid() const { return pid_; }

private:
    GPid pid_ = 0;
};

}  // namespace tcc::test
