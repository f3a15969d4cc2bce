#pragma once

// Every message the process logs, kept under a lock: GDBus and dconf log
// from their own threads too.  install_log_capture() puts the writer in
// place once (in main(), after gtk_init); each message is still written to
// stderr as GLib's default writer would (debug lines only when asked for).
//
// A gtest listener fails the running test when it logs a CRITICAL that the
// test neither announced with expect_critical() nor looked for with
// logged() or count_logged().
#include <glib.h>

#include <string>
#include <vector>

namespace tcc::test {

inline constexpr GLogLevelFlags kWarnings =
    GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
inline constexpr GLogLevelFlags kAllLevels = G_LOG_LEVEL_MASK;

struct LogOptions {
    // Keep debug lines (g_debug) as well; they are not printed unless
    // G_MESSAGES_DEBUG asks for them.
    bool debug = false;
    // Fail a test that logs a CRITICAL it did not expect.
    bool fail_on_critical = true;
};

struct LogEntry {
    GLogLevelFlags level;
    std::string domain;
    std::string message;
};

// How a text is matched against a message.
enum class Match {
    Contains,  // the text is part of the message
    Prefix,    // the message starts with the text
    Exact,     // the message is the text
    Glob,      // the message matches the pattern (g_pattern_match_simple: * and ?)
};

bool matches(const std::string& message, const std::string& text, Match how);

// The first call puts the writer in place; later calls change nothing.
void install_log_capture(const LogOptions& options = {});

// Messages of the given levels logged since the last clear_log(), oldest first.
std::vector<LogEntry> log_entries(GLogLevelFlags levels = kWarnings);
std::vector<std::string> log_messages(GLogLevelFlags levels = kWarnings);
void clear_log();

bool logged(const std::string& text, Match how = Match::Contains,
            GLogLevelFlags levels = kWarnings);
int count_logged(const std::string& text, Match how = Match::Exact,
                 GLogLevelFlags levels = kWarnings);

// Announces a CRITICAL the running test provokes on purpose (matched like
// logged()); it then does not fail the test.  Cleared after each test.
void expect_critical(const std::string& text, Match how = Match::Contains);

// Clears the log and gives a view of it (for tests that look at a few
// steps in one test).  Installs the capture if main() did not, without the
// CRITICAL check (link test_main_dep for a main() that has both).
class LogCapture {
public:
    LogCapture()
    {
        install_log_capture({.fail_on_critical = false});
        clear_log();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> warnings() const { return log_messages(kWarnings); }
    bool contains(const std::string& text, Match how = Match::Exact) const
    {
        return logged(text, how);
    }
};

}  // namespace tcc::test
