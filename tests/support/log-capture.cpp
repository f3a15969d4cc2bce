#include "log-capture.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tcc::test {

namespace {

struct Expected {
    std::string text;
    Match how;
};

// Function-local, so that they exist before any static set-up logs.
std::mutex& lock()
{
    static std::mutex m;
    return m;
}

struct State {
    LogOptions options;
    bool installed = false;
    std::vector<LogEntry> entries;       // since clear_log()
    // CRITICALs since the running test started, each with whether the test
    // looked for it (logged(), count_logged()).
    std::vector<std::pair<LogEntry, bool>> criticals;
    std::vector<Expected> expected;      // CRITICALs the running test announced
};

State& state()
{
    static State s;
    return s;
}

GLogWriterOutput writer(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer)
{
    LogEntry entry{GLogLevelFlags(level & G_LOG_LEVEL_MASK), {}, {}};
    for (gsize i = 0; i < n; i++) {
        if (g_strcmp0(fields[i].key, "MESSAGE") == 0 && fields[i].value)
            entry.message = fields[i].length < 0
                                ? static_cast<const char*>(fields[i].value)
                                : std::string(static_cast<const char*>(fields[i].value),
                                              gsize(fields[i].length));
        else if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].value)
            entry.domain = static_cast<const char*>(fields[i].value);
    }
    bool debug = entry.level & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO);
    bool keep_debug = false;
    {
        std::lock_guard hold(lock());
        State& s = state();
        keep_debug = s.options.debug;
        if (!debug || keep_debug)
            s.entries.push_back(entry);
        if (entry.level & G_LOG_LEVEL_CRITICAL)
            s.criticals.emplace_back(entry, false);
    }
    // Debug lines kept for the test stay quiet unless G_MESSAGES_DEBUG asks
    // for them (GLib's own check says yes to all of them once debug output
    // is enabled).
    if (debug && keep_debug && !g_getenv("G_MESSAGES_DEBUG"))
        return G_LOG_WRITER_HANDLED;
    return g_log_writer_default(level, fields, n, nullptr);
}

// Fails a test that logged a CRITICAL it did not announce.
class CriticalListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        std::lock_guard hold(lock());
        state().criticals.clear();
        state().expected.clear();
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        std::vector<LogEntry> unexpected;
        {
            std::lock_guard hold(lock());
            State& s = state();
            for (const auto& [e, seen] : s.criticals) {
                bool announced = seen;
                for (const Expected& x : s.expected)
                    announced = announced || matches(e.message, x.text, x.how);
                if (!announced)
                    unexpected.push_back(e);
            }
            s.criticals.clear();
            s.expected.clear();
        }
        // Reported from the listener, after the test's own checks: an
        // ADD_FAILURE here still marks the test as failed.
        for (const LogEntry& e : unexpected)
            ADD_FAILURE() << "unexpected CRITICAL" << (e.domain.empty() ? "" : " in ")
                          << e.domain << ": " << e.message;
    }
};

}  // namespace

bool matches(const std::string& message, const std::string& text, Match how)
{
    switch (how) {
    case Match::Contains:
        return message.find(text) != std::string::npos;
    case Match::Prefix:
        return message.rfind(text, 0) == 0;
    case Match::Exact:
        return message == text;
    case Match::Glob:
        return g_pattern_match_simple(text.c_str(), message.c_str());
    }
    return false;
}

void install_log_capture(const LogOptions& options)
{
    bool install = false;
    {
        std::lock_guard hold(lock());
        State& s = state();
        install = !s.installed;
        if (install)
            s.options = options;
        s.installed = true;
    }
    if (!install)
        return;
    if (options.debug)
        g_log_set_debug_enabled(TRUE);  // g_debug() reaches the writer
    g_log_set_writer_func(writer, nullptr, nullptr);
    if (options.fail_on_critical)
        testing::UnitTest::GetInstance()->listeners().Append(new CriticalListener);
}

std::vector<LogEntry> log_entries(GLogLevelFlags levels)
{
    std::lock_guard hold(lock());
    std::vector<LogEntry> result;
    for (const LogEntry& e : state().entries)
        if (e.level & levels)
            result.push_back(e);
    return result;
}

std::vector<std::string> log_messages(GLogLevelFlags levels)
{
    std::vector<std::string> result;
    for (LogEntry& e : log_entries(levels))
        result.push_back(std::move(e.message));
    return result;
}

void clear_log()
{
    std::lock_guard hold(lock());
    state().entries.clear();
}

bool logged(const std::string& text, Match how, GLogLevelFlags levels)
{
    return count_logged(text, how, levels) > 0;
}

int count_logged(const std::string& text, Match how, GLogLevelFlags levels)
{
    int n = 0;
    for (const LogEntry& e : log_entries(levels))
        n += matches(e.message, text, how) ? 1 : 0;
    // A CRITICAL the test looks for is one it expects.
    if (levels & G_LOG_LEVEL_CRITICAL) {
        std::lock_guard hold(lock());
        for (auto& [e, seen] : state().criticals)
            seen = seen || matches(e.message, text, how);
    }
    return n;
}

void expect_critical(const std::string& text, Match how)
{
    std::lock_guard hold(lock());
    state().expected.push_back({text, how});
}

}  // namespace tcc::test

