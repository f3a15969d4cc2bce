#pragma once

#include <glib.h>

#include <string>
#include <vector>

// Collects the messages logged at warning level while an instance lives
// (they are still written to stderr).
namespace tcc::test {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> warnings() const;
    bool contains(const std::string& message) const;
};

}  // namespace tcc::test
