// Start-up benchmark: time from exec to the first frame of the first
// top-level window actually drawn (seen from outside through XDamage), and
// the peak memory up to then.  The control center runs in turns with an
// empty GtkWindow and with a baseline program that only loads and shows the
// same shell.ui, in the same session; the ratios of the medians are printed.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    double seconds;
    long max_rss_kb;
};

int g_damage_event = 0;

int ignore_errors(Display*, XErrorEvent*)
{
    return 0;  // windows that go away, input-only windows without damage
}

// Waits for a top-level window to be mapped and drawn: damage is tracked on
// every window made on the root, so a frame drawn right after the map is
// not missed; the answer is the first damage of the window that was mapped.
bool wait_for_first_frame(Display* dpy, Clock::time_point deadline, Clock::time_point* drawn)
{
    std::map<Window, Clock::time_point> first_damage;
    std::vector<Damage> damages;
    Window mapped = None;
    bool done = false;
    while (!done && Clock::now() < deadline) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            auto now = Clock::now();
            if (ev.type == CreateNotify && ev.xcreatewindow.parent == DefaultRootWindow(dpy) &&
                !ev.xcreatewindow.override_redirect) {
                damages.push_back(XDamageCreate(dpy, ev.xcreatewindow.window, XDamageReportNonEmpty));
            } else if (ev.type == MapNotify && ev.xmap.event == DefaultRootWindow(dpy) &&
                       !ev.xmap.override_redirect && mapped == None) {
                mapped = ev.xmap.window;
            } else if (ev.type == g_damage_event + XDamageNotify) {
                auto* d = reinterpret_cast<XDamageNotifyEvent*>(&ev);
                first_damage.emplace(d->drawable, now);
                XDamageSubtract(dpy, d->damage, None, None);
            }
            if (mapped != None && first_damage.count(mapped)) {
                *drawn = first_damage[mapped];
                done = true;
                break;
            }
        }
        if (!done)
            usleep(100);
    }
    for (Damage d : damages)
        XDamageDestroy(dpy, d);
    XSync(dpy, True);
    return done;
}

bool run_once(Display* dpy, const char* program, Sample* out)
{
    XSync(dpy, True);  // drop events from earlier runs
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return false;
    Clock::time_point drawn;
    bool ok = wait_for_first_frame(dpy, start + std::chrono::seconds(60), &drawn);
    kill(pid, SIGTERM);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    out->seconds = std::chrono::duration<double>(drawn - start).count();
    out->max_rss_kb = usage.ru_maxrss;
    return ok;
}

template <typename T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Series {
    const char* program;
    std::vector<double> seconds;
    std::vector<long> memory;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s PROGRAM BASELINE EMPTY-WINDOW [ROUNDS]\n", argv[0]);
        return 2;
    }
    int rounds = argc > 4 ? atoi(argv[4]) : 10;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int damage_error = 0;
    if (!XDamageQueryExtension(dpy, &g_damage_event, &damage_error)) {
        fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);

    Series series[] = {{argv[1], {}, {}}, {argv[2], {}, {}}, {argv[3], {}, {}}};
    Sample s;
    // One warm-up run each, so that all meet warm file caches.
    for (Series& x : series)
        run_once(dpy, x.program, &s);
    for (int i = 0; i < rounds; i++) {
        for (Series& x : series) {
            if (!run_once(dpy, x.program, &s)) {
                fprintf(stderr, "%s drew no window\n", x.program);
                return 1;
            }
            x.seconds.push_back(s.seconds);
            x.memory.push_back(s.max_rss_kb);
        }
    }
    double tp = median(series[0].seconds), tb = median(series[1].seconds),
           te = median(series[2].seconds);
    long mp = median(series[0].memory), mb = median(series[1].memory), me = median(series[2].memory);
    printf("startup: first frame drawn, median of %d: program %.1f ms, baseline %.1f ms, "
           "empty window %.1f ms\n", rounds, tp * 1000, tb * 1000, te * 1000);
    printf("startup: peak memory: program %ld KiB, baseline %ld KiB, empty window %ld KiB\n",
           mp, mb, me);
    printf("ratio startup time program/empty window: %.2f (goal <= 2.0)\n", tp / te);
    printf("ratio startup time program/baseline: %.2f (goal <= 1.5)\n", tp / tb);
    printf("ratio startup peak memory program/baseline: %.2f (goal <= 1.5)\n",
           double(mp) / double(mb));
    XCloseDisplay(dpy);
    return 0;
}
