#pragma once

// Helpers of the shortcut tests: captured log messages, waiting on the main
// loop for a condition, and files in a scratch folder.
#include <glib.h>

#include <functional>
#include <string>
#include <vector>

namespace tcc::test {

// Collects the messages logged at warning and critical level while an
// instance lives (they are still written to stderr).
class ShortcutLog {
public:
    ShortcutLog();
    ~ShortcutLog();
    ShortcutLog(const ShortcutLog&) = delete;
    ShortcutLog& operator=(const ShortcutLog&) = delete;

    std::vector<std::string> messages() const;
    bool contains(const std::string& text) const;  // a message containing text
    int count(const std::string& text) const;
};

// Runs the default main context until the condition holds or the time is up
// (a safety net, not a measurement).  Returns the condition.
bool wait_until(const std::function<bool()>& condition, double seconds = 10);

// A new folder under the temporary folder, removed with its files at exit.
std::string scratch_dir(const char* name);
void write_file(const std::string& path, const std::string& text);

}  // namespace tcc::test
