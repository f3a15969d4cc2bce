#include "sound-recording.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <cstdlib>

namespace tcc::test {

MonitorRecording::MonitorRecording(const std::string& monitor)
{
    g_autofree char* d = g_dir_make_tmp("tcc-monitor-XXXXXX", nullptr);
    dir_ = d ? d : "/tmp";
    file_ = dir_ + "/rec.raw";
    g_autofree char* device = g_shell_quote(monitor.c_str());
    g_autofree char* out = g_shell_quote(file_.c_str());
    process_ = std::make_unique<ChildProcess>(
        std::string("exec parec --latency-msec=20 -d ") + device +
        " --format=s16le --channels=2 --rate=44100 --raw > " + out);
}

MonitorRecording::~MonitorRecording()
{
    stop();
    g_unlink(file_.c_str());
    g_rmdir(dir_.c_str());
}

std::pair<int, int> MonitorRecording::channel_peaks() const
{
    g_autofree char* data = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(file_.c_str(), &data, &length, nullptr))
        return {0, 0};
    int left = 0, right = 0;
    auto* s = reinterpret_cast<const gint16*>(data);
    for (gsize i = 0; i + 1 < length / 2; i += 2) {
        left = std::max(left, std::abs(int(s[i])));
        right = std::max(right, std::abs(int(s[i + 1])));
    }
    return {left, right};
}

}  // namespace tcc::test
