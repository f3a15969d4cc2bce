/*
 * Hooks into GLib's structured logging with a writer that copies warning texts into a list while a
 * capture is alive and then hands the message on to GLib's default writer. The writer is installed
 * by the first capture and stays for the life of the process; a capture's constructor empties the
 * list and points the writer at it, and its destructor takes the pointer away. List and pointer
 * are shared by the whole process under one mutex, so captures must not overlap: the end of one
 * would stop the other.
 */
#include "log-capture.h"

#include <algorithm>
#include <mutex>

namespace tcc::test {

namespace {

std::mutex g_lock;
std::vector<std::string>* g_target = nullptr;

GLogWriterOutput writer(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer)
{
    if (level & G_LOG_LEVEL_WARNING) {
        std::lock_guard guard(g_lock);
        if (g_target)
            for (gsize i = 0; i < n; i++)
                if (g_strcmp0(fields[i].key, "MESSAGE") == 0)
                    g_target->emplace_back(static_cast<const char*>(fields[i].value));
    }
    return g_log_writer_default(level, fields, n, nullptr);
}

std::vector<std::string>& installed()
{
    static std::vector<std::string> messages;
    static std::once_flag once;
    // GLib allows the writer function to be set just once per process, hence the once_flag.
    std::call_once(once, [] { g_log_set_writer_func(writer, nullptr, nullptr); });
    return messages;
}

}  // namespace

LogCapture::LogCapture()
{
    auto& messages = installed();
    std::lock_guard guard(g_lock);
    messages.clear();
    g_target = &messages;
}

LogCapture::~LogCapture()
{
    std::lock_guard guard(g_lock);
    g_target = nullptr;
}

std::vector<std::string> LogCapture::warnings() const
{
    std::lock_guard guard(g_lock);
    // The copy is made while the lock is still held, so a warning from another thread cannot
    // change the list midway.
    return installed();
}

bool LogCapture::contains(const std::string& message) const
{
    auto all = warnings();
    // The whole message has to match; a part of it is not enough.
    return std::find(all.begin(), all.end(), message) != all.end();
}

}  // namespace tcc::test
