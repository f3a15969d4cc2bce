#pragma once

// Helpers of the sound tests: a locked log capture (every level, so that the
// tests can see what the log filter drops), waiting on the main loop for a
// condition, running the PulseAudio command-line tools, and recording what a
// sink plays.

#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/bench/bench-report.h"

namespace sound_test {

struct LogEntry {
    GLogLevelFlags level;
    std::string message;
};

class LogCapture {
public:
    LogCapture() {
        std::lock_guard guard(lock());
        entries().clear();
        active() = true;
        static std::once_flag once;
        std::call_once(once, [] { g_log_set_writer_func(writer, nullptr, nullptr); });
    }
    ~LogCapture() {
        std::lock_guard guard(lock());
        active() = false;
    }
    bool contains(const std::string& text, GLogLevelFlags level = G_LOG_LEVEL_MASK) const {
        std::lock_guard guard(lock());
        return std::any_of(entries().begin(), entries().end(), [&](const LogEntry& e) {
            return (e.level & level) && e.message.find(text) != std::string::npos;
        });
    }
    std::vector<LogEntry> all() const {
        std::lock_guard guard(lock());
        return entries();
    }
    void clear() {
        std::lock_guard guard(lock());
        entries().clear();
    }

private:
    static std::mutex& lock() {
        static std::mutex m;
        return m;
    }
    static std::vector<LogEntry>& entries() {
        static std::vector<LogEntry> e;
        return e;
    }
    static bool& active() {
        static bool a = false;
        return a;
    }
    static GLogWriterOutput writer(GLogLevelFlags level, const GLogField* fields, gsize n,
                                   gpointer) {
        {
            std::lock_guard guard(lock());
            if (active())
                for (gsize i = 0; i < n; i++)
                    if (g_strcmp0(fields[i].key, "MESSAGE") == 0)
                        entries().push_back({level, static_cast<const char*>(fields[i].value)});
        }
        return g_log_writer_default(level, fields, n, nullptr);
    }
};

// Runs the default main context until cond() holds; false after the time-out.
inline bool wait_until(const std::function<bool()>& cond, double seconds = 10.0) {
    gint64 end = g_get_monotonic_time() + (gint64)(seconds * G_USEC_PER_SEC);
    while (!cond()) {
        if (g_get_monotonic_time() > end)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

// Runs a command line to its end (the main loop is not run meanwhile);
// returns its output, or "" with ok = false when it failed.
inline std::string run(const std::vector<std::string>& argv, bool* ok = nullptr) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    g_autofree char* out = nullptr;
    int status = 0;
    g_autoptr(GError) error = nullptr;
    gboolean spawned = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                    nullptr, &out, nullptr, &status, &error);
    bool good = spawned && g_spawn_check_wait_status(status, nullptr);
    if (ok)
        *ok = good;
    return good && out ? out : "";
}

// A background process (a playing or recording client), ended by its id.
class Process {
public:
    explicit Process(const std::string& shell_command) {
        const char* argv[] = {"/bin/sh", "-c", shell_command.c_str(), nullptr};
        g_autoptr(GError) error = nullptr;
        g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                      nullptr, nullptr, &pid_, &error);
    }
    ~Process() { stop(); }
    void stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
        g_spawn_close_pid(pid_);
        pid_ = 0;
    }
    GPid pid() const { return pid_; }

private:
    GPid pid_ = 0;
};

// Records a sink's monitor (16-bit stereo, 44.1 kHz) with parec into a
// file of its own until stop(); then the peak of each channel.
class MonitorRecording {
public:
    explicit MonitorRecording(const std::string& monitor) {
        g_autofree char* d = g_dir_make_tmp("tcc-monitor-XXXXXX", nullptr);
        dir_ = d ? d : "/tmp";
        file_ = dir_ + "/rec.raw";
        g_autofree char* device = g_shell_quote(monitor.c_str());
        g_autofree char* out = g_shell_quote(file_.c_str());
        process_ = std::make_unique<Process>(std::string("exec parec --latency-msec=20 -d ") + device +
                                             " --format=s16le --channels=2 --rate=44100 --raw > " +
                                             out);
    }
    ~MonitorRecording() {
        stop();
        g_unlink(file_.c_str());
        g_rmdir(dir_.c_str());
    }
    void stop() { process_->stop(); }
    // Peak of the left and of the right channel of what was recorded.
    std::pair<int, int> channel_peaks() const {
        g_autofree char* data = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(file_.c_str(), &data, &length, nullptr))
            return {0, 0};
        int left = 0, right = 0;
        auto* s = reinterpret_cast<const gint16*>(data);
        for (gsize i = 0; i + 1 < length / 2; i += 2) {
            left = std::max(left, std::abs((int)s[i]));
            right = std::max(right, std::abs((int)s[i + 1]));
        }
        return {left, right};
    }

private:
    std::string dir_, file_;
    std::unique_ptr<Process> process_;
};

// The median of a benchmark's runs.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A benchmark at two sizes: for each, prepare(size) and then `runs` runs of
// ours() and of floor() (seconds each, negative when the work went wrong,
// which the report takes as an error); prints the medians, their ratio and
// the growth from the small size to the large one.  In quick mode each runs
// once.
struct GrowthLabels {
    const char* items;  // "theme folders"
    const char* ours;   // "chooser"
    const char* floor;  // "reading the index files"
};

inline void report_growth(tcc::bench::Report& report, const int (&sizes)[2], int runs,
                          const GrowthLabels& labels, const std::function<void(int)>& prepare,
                          const std::function<double(int)>& ours,
                          const std::function<double(int)>& floor) {
    double ours_ms[2], floor_ms[2];
    for (int k = 0; k < 2; k++) {
        prepare(sizes[k]);
        std::vector<double> a, b;
        for (int run = 0; run < tcc::bench::rounds(runs); run++) {
            a.push_back(ours(sizes[k]));
            b.push_back(floor(sizes[k]));
            std::string at = " (" + std::to_string(sizes[k]) + " " + labels.items + ")";
            if (!report.check(a.back() >= 0, std::string(labels.ours) + " did its work" + at) ||
                !report.check(b.back() >= 0, std::string(labels.floor) + " did its work" + at))
                return;
        }
        ours_ms[k] = median(a) * 1000;
        floor_ms[k] = median(b) * 1000;
        printf("%3d %s: %s %.2f ms, %s %.2f ms, ratio %.2f\n", sizes[k], labels.items, labels.ours,
               ours_ms[k], labels.floor, floor_ms[k], ours_ms[k] / floor_ms[k]);
    }
    printf("growth %d/%d: %s %.2f, %s %.2f (10 or less is linear)\n", sizes[1], sizes[0],
           labels.ours, ours_ms[1] / ours_ms[0], labels.floor, floor_ms[1] / floor_ms[0]);
}

inline std::string source_root() {
    const char* root = g_getenv("TARVO_SOURCE_ROOT");
    return root ? root : ".";
}

}  // namespace sound_test
