#include "wait.h"

#include <gtest/gtest.h>

namespace tcc::test {

void iterate()
{
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

bool poll_until(const std::function<bool()>& condition, double seconds)
{
    iterate();
    if (condition())
        return true;
    gint64 end = g_get_monotonic_time() + gint64(seconds * G_USEC_PER_SEC);
    // A periodic wake-up, so that conditions that no source reports (a file
    // another process writes, a D-Bus call made here) are checked again
    // without busy waiting.
    guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool ok = false;
    while (!ok && g_get_monotonic_time() < end) {
        g_main_context_iteration(nullptr, TRUE);
        iterate();
        ok = condition();
    }
    g_source_remove(tick);
    return ok;
}

double wait_scale()
{
    static const double scale = [] {
        const char* text = g_getenv("TARVO_WAIT_SCALE");
        double value = text ? g_ascii_strtod(text, nullptr) : 1;
        return value >= 1 ? value : 1;
    }();
    return scale;
}

bool wait_until(const std::function<bool()>& condition, double seconds, const std::string& what,
                std::source_location where)
{
    seconds *= wait_scale();
    if (poll_until(condition, seconds))
        return true;
    ADD_FAILURE_AT(where.file_name(), int(where.line()))
        << "timed out after " << seconds << " s waiting"
        << (what.empty() ? std::string() : " for " + what);
    return false;
}

void spin(double seconds)
{
    gint64 end = g_get_monotonic_time() + gint64(seconds * G_USEC_PER_SEC);
    poll_until([end] { return g_get_monotonic_time() >= end; }, seconds + 1);
}

}  // namespace tcc::test
