// Start-up benchmark: time from exec to the first top-level window mapped,
// and the peak memory up to then, of the control center against a baseline
// program that only loads and shows the same shell.ui.  Runs both in turns in
// the same session and prints the ratios of the medians.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sample {
    double seconds;
    long max_rss_kb;
};

bool wait_for_map(Display* dpy, std::chrono::steady_clock::time_point deadline)
{
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == MapNotify && ev.xmap.event == DefaultRootWindow(dpy) &&
                !ev.xmap.override_redirect)
                return true;
        }
        usleep(200);
    }
    return false;
}

bool run_once(Display* dpy, const char* program, Sample* out)
{
    XSync(dpy, True);  // drop events from earlier runs
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return false;
    bool mapped = wait_for_map(dpy, start + std::chrono::seconds(60));
    auto end = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    out->seconds = std::chrono::duration<double>(end - start).count();
    out->max_rss_kb = usage.ru_maxrss;
    return mapped;
}

template <typename T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s PROGRAM BASELINE [ROUNDS]\n", argv[0]);
        return 2;
    }
    int rounds = argc > 3 ? atoi(argv[3]) : 7;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);

    std::vector<double> t_prog, t_base;
    std::vector<long> m_prog, m_base;
    Sample s;
    // One warm-up run each, so that both meet warm file caches.
    run_once(dpy, argv[1], &s);
    run_once(dpy, argv[2], &s);
    for (int i = 0; i < rounds; i++) {
        if (!run_once(dpy, argv[1], &s)) {
            fprintf(stderr, "%s mapped no window\n", argv[1]);
            return 1;
        }
        t_prog.push_back(s.seconds);
        m_prog.push_back(s.max_rss_kb);
        if (!run_once(dpy, argv[2], &s)) {
            fprintf(stderr, "%s mapped no window\n", argv[2]);
            return 1;
        }
        t_base.push_back(s.seconds);
        m_base.push_back(s.max_rss_kb);
    }
    double tp = median(t_prog), tb = median(t_base);
    long mp = median(m_prog), mb = median(m_base);
    printf("startup: program %.1f ms, baseline %.1f ms (median of %d)\n", tp * 1000, tb * 1000, rounds);
    printf("startup: program %ld KiB, baseline %ld KiB peak memory\n", mp, mb);
    printf("ratio startup time program/baseline: %.2f (goal <= 1.5)\n", tp / tb);
    printf("ratio startup peak memory program/baseline: %.2f (goal <= 1.5)\n", double(mp) / double(mb));
    XCloseDisplay(dpy);
    return 0;
}
