#include "shortcut-fixture.h"

#include <gio/gio.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace tcc::test {

namespace {

std::mutex g_lock;
std::vector<std::string> g_messages;
bool g_capturing = false;

GLogWriterOutput writer(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer)
{
    if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) {
        std::lock_guard guard(g_lock);
        if (g_capturing)
            for (gsize i = 0; i < n; i++)
                if (g_strcmp0(fields[i].key, "MESSAGE") == 0)
                    g_messages.emplace_back(static_cast<const char*>(fields[i].value));
    }
    // Never fatal: a test that expects a critical message must see it.
    return g_log_writer_standard_streams(GLogLevelFlags(level & ~G_LOG_FLAG_FATAL), fields, n,
                                         nullptr);
}

std::vector<std::string> g_dirs;

void remove_tree(const std::string& path)
{
    if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
        while (const char* name = g_dir_read_name(dir))
            remove_tree(path + "/" + name);
        g_dir_close(dir);
        g_rmdir(path.c_str());
    } else {
        g_unlink(path.c_str());
    }
}

}  // namespace

ShortcutLog::ShortcutLog()
{
    static std::once_flag once;
    std::call_once(once, [] { g_log_set_writer_func(writer, nullptr, nullptr); });
    std::lock_guard guard(g_lock);
    g_messages.clear();
    g_capturing = true;
}

ShortcutLog::~ShortcutLog()
{
    std::lock_guard guard(g_lock);
    g_capturing = false;
}

std::vector<std::string> ShortcutLog::messages() const
{
    std::lock_guard guard(g_lock);
    return g_messages;
}

bool ShortcutLog::contains(const std::string& text) const
{
    return count(text) > 0;
}

int ShortcutLog::count(const std::string& text) const
{
    auto all = messages();
    return int(std::count_if(all.begin(), all.end(), [&](const std::string& m) {
        return m.find(text) != std::string::npos;
    }));
}

bool wait_until(const std::function<bool()>& condition, double seconds)
{
    gint64 deadline = g_get_monotonic_time() + gint64(seconds * G_USEC_PER_SEC);
    while (!condition()) {
        if (g_get_monotonic_time() > deadline)
            return condition();
        // Wake up now and then even when no event comes.
        g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

std::string scratch_dir(const char* name)
{
    g_autofree char* tmpl = g_strdup_printf("tarvo-%s-XXXXXX", name);
    g_autofree char* dir = g_dir_make_tmp(tmpl, nullptr);
    static bool registered = false;
    if (!registered) {
        registered = true;
        atexit([] {
            for (const auto& d : g_dirs)
                remove_tree(d);
        });
    }
    g_dirs.emplace_back(dir);
    return dir;
}

void write_file(const std::string& path, const std::string& text)
{
    g_file_set_contents(path.c_str(), text.data(), gssize(text.size()), nullptr);
}

}  // namespace tcc::test
