// ./dev bench sound-model: the mixer control's fill time (open until "ready"
// with every playing stream mirrored) with 200 playing streams against 20,
// and against bare libpulse introspection of the same streams in the same run.
// Prints the medians of five runs and their ratios.

#include <pulse/glib-mainloop.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "panels/sound/gvc-mixer-control.h"
#include "support/commands.h"
#include "support/growth-report.h"
#include "support/wait.h"

using tcc::test::poll_until;
using tcc::test::report_growth;
using tcc::test::spin;
using tcc::test::wait_until;

namespace {

using Clock = std::chrono::steady_clock;

pa_context* connect_context(pa_glib_mainloop* loop, const char* name)
{
    pa_context* c = pa_context_new(pa_glib_mainloop_get_api(loop), name);
    pa_context_connect(c, nullptr, PA_CONTEXT_NOFLAGS, nullptr);
    if (!poll_until([&] { return pa_context_get_state(c) == PA_CONTEXT_READY; }, 30)) {
        fprintf(stderr, "cannot connect to the sound server\n");
        exit(1);
    }
    return c;
}

// Corked playback streams of one client: sink inputs without sound.
std::vector<pa_stream*> make_streams(pa_context* c, int n)
{
    pa_sample_spec format = {PA_SAMPLE_S16LE, 44100, 2};
    std::vector<pa_stream*> streams;
    for (int i = 0; i < n; i++) {
        char name[32];
        snprintf(name, sizeof name, "bench %d", i);
        pa_stream* s = pa_stream_new(c, name, &format, nullptr);
        pa_stream_connect_playback(s, nullptr, nullptr, PA_STREAM_START_CORKED, nullptr, nullptr);
        streams.push_back(s);
    }
    poll_until(
        [&] {
            return std::all_of(streams.begin(), streams.end(), [](pa_stream* s) {
                return pa_stream_get_state(s) == PA_STREAM_READY;
            });
        },
        60);
    return streams;
}

double control_fill(int n)
{
    auto t0 = Clock::now();
    GvcMixerControl* control = gvc_mixer_control_new("bench");
    bool ready = false;
    g_signal_connect(control, "ready", G_CALLBACK(+[](GvcMixerControl*, bool* r) { *r = true; }),
                     &ready);
    gvc_mixer_control_open(control);
    bool filled = poll_until([&] {
        if (!ready)
            return false;
        GSList* inputs = gvc_mixer_control_get_sink_inputs(control);
        int count = g_slist_length(inputs);
        g_slist_free(inputs);
        return count >= n;
    }, 60);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    g_object_unref(control);
    if (!filled)
        fprintf(stderr, "the control did not mirror the %d streams\n", n);
    return filled ? s : -1;
}

double bare_introspection(pa_glib_mainloop* loop, int n)
{
    auto t0 = Clock::now();
    pa_context* c = connect_context(loop, "bench-bare");
    struct Count {
        int items = 0;
        bool done = false;
    } count;
    pa_operation* o = pa_context_get_sink_input_info_list(
        c,
        [](pa_context*, const pa_sink_input_info*, int eol, void* d) {
            auto* cnt = static_cast<Count*>(d);
            if (eol)
                cnt->done = true;
            else
                cnt->items++;
        },
        &count);
    pa_operation_unref(o);
    poll_until([&] { return count.done; }, 60);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (count.items < n)
        fprintf(stderr, "only %d of %d streams listed\n", count.items, n);
    pa_context_disconnect(c);
    pa_context_unref(c);
    return count.items < n ? -1 : s;
}

}  // namespace

int main()
{
    pa_glib_mainloop* loop = pa_glib_mainloop_new(g_main_context_default());
    pa_context* owner = connect_context(loop, "bench-streams");
    std::vector<pa_stream*> streams;
    tcc::bench::Report report("sound-model");
    report_growth(report, {20, 200}, 5, {"playing streams", "control", "bare libpulse"},
                  [&](int size) {
                      auto more = make_streams(owner, size - (int)streams.size());
                      streams.insert(streams.end(), more.begin(), more.end());
                  },
                  [](int size) { return control_fill(size); },
                  [&](int size) { return bare_introspection(loop, size); });
    for (pa_stream* s : streams) {
        pa_stream_disconnect(s);
        pa_stream_unref(s);
    }
    pa_context_disconnect(owner);
    pa_context_unref(owner);
    pa_glib_mainloop_free(loop);
    return report.status();
}
