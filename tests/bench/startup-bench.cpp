// Start-up benchmark, against an empty GtkWindow started in turns with the
// program in the same session:
// - first frame: exec to the first frame of the first top-level window
//   actually drawn (seen from outside through XDamage);
// - ready: exec to every panel set up and the search index made (the
//   program's "ready" mark, TARVO_READY_FD), with the longest main-loop
//   stall between the first frame and ready (_NET_WM_PING, stall-probe.h)
//   and each panel's set-up time;
// - memory: the peak RSS of the program after it visited every page
//   (bench-pages --memory) against the empty window's.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench-report.h"
#include "stall-probe.h"

namespace {

using Clock = std::chrono::steady_clock;

// The program's marks come on this descriptor.
constexpr int kMarksFd = 3;

struct Sample {
    double first_frame = 0;  // seconds from exec
    double ready = 0;        // seconds from exec, 0 when not asked for
    double stall_ms = 0;     // longest stall between first frame and ready
    long max_rss_kb = 0;
    int status = 0;          // exit status when the program ended by itself
    std::map<std::string, double> setup_ms;
    std::map<std::string, double> setup_done;  // seconds from exec
};

int g_damage_event = 0;

int ignore_errors(Display*, XErrorEvent*)
{
    return 0;  // windows that go away, input-only windows without damage
}

double seconds_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Waits for a top-level window to be mapped and drawn: damage is tracked on
// every window made on the root, so a frame drawn right after the map is
// not missed; the answer is the first damage of the window that was mapped.
Window wait_for_first_frame(Display* dpy, Clock::time_point deadline, Clock::time_point* drawn)
{
    std::map<Window, Clock::time_point> first_damage;
    std::vector<Damage> damages;
    Window mapped = None, done = None;
    while (done == None && Clock::now() < deadline) {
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
                done = mapped;
                break;
            }
        }
        if (done == None) {
            pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
            poll(&fd, 1, 1);
        }
    }
    for (Damage d : damages)
        XDamageDestroy(dpy, d);
    XSync(dpy, True);
    return done;
}

// Reads the program's marks until "ready"; false at the deadline or when
// the program closed its end.
bool wait_for_ready(int fd, Clock::time_point start, Clock::time_point deadline, Sample* out,
                    Clock::time_point* ready)
{
    std::string buffer;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0)
            continue;
        char chunk[512];
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buffer.append(chunk, size_t(n));
        size_t end;
        while ((end = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            char name[100];
            double ms = 0;
            if (line == "ready") {
                *ready = Clock::now();
                return true;
            }
            if (std::sscanf(line.c_str(), "setup %99s %lf", name, &ms) == 2) {
                out->setup_ms[name] = ms;
                out->setup_done[name] = seconds_between(start, Clock::now());
            }
        }
    }
    return false;
}

// Runs a program until its first frame (and its ready mark with
// `want_ready`), then ends it.  A program that draws no window is run to
// its end (bench-pages --memory), its exit status kept.
bool run_once(Display* dpy, const std::vector<std::string>& argv, bool want_ready, bool want_frame,
              Sample* out)
{
    *out = Sample{};
    XSync(dpy, True);  // drop events from earlier runs
    int marks[2] = {-1, -1};
    if (want_ready && pipe2(marks, O_CLOEXEC) != 0)
        return false;
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (want_ready) {
            dup2(marks[1], kMarksFd);
            setenv("TARVO_READY_FD", std::to_string(kMarksFd).c_str(), 1);
        }
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    if (want_ready)
        close(marks[1]);
    if (pid < 0)
        return false;
    bool ok = true;
    if (want_frame) {
        Clock::time_point drawn;
        Window shown = wait_for_first_frame(dpy, start + std::chrono::seconds(60), &drawn);
        ok = shown != None;
        out->first_frame = seconds_between(start, drawn);
        if (ok && want_ready) {
            tcc::bench::StallProbe probe(shown);
            Clock::time_point ready;
            ok = wait_for_ready(marks[0], start, start + std::chrono::seconds(60), out, &ready);
            out->stall_ms = probe.stop();
            out->ready = seconds_between(start, ready);
        }
        kill(pid, SIGTERM);
    }
    if (want_ready)
        close(marks[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    out->max_rss_kb = usage.ru_maxrss;
    out->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ok;
}

template <typename T>
T median(std::vector<T> v)
{
    if (v.empty())
        return T{};
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s PROGRAM EMPTY-WINDOW PAGE-VISITOR [ROUNDS]\n", argv[0]);
        return 2;
    }
    tcc::bench::Report report("startup");
    int rounds = tcc::bench::rounds(argc > 4 ? atoi(argv[4]) : 10);
    XInitThreads();
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        report.error("cannot open the display");
        return report.status();
    }
    int damage_error = 0;
    if (!XDamageQueryExtension(dpy, &g_damage_event, &damage_error)) {
        report.error("the X server has no DAMAGE extension");
        return report.status();
    }
    XSetErrorHandler(ignore_errors);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);

    const std::vector<std::string> program{argv[1]}, empty{argv[2]},
        visitor{argv[3], "--memory"};
    std::vector<double> frame_p, frame_e, ready_p, ready_ratio, stalls;
    std::vector<long> rss_visit, rss_empty;
    std::map<std::string, std::vector<double>> setups, setups_done;
    Sample s;
    // One warm-up run each, so that all meet warm file caches.
    run_once(dpy, program, true, true, &s);
    run_once(dpy, empty, false, true, &s);
    for (int i = 0; i < rounds; i++) {
        if (!report.check(run_once(dpy, program, true, true, &s),
                          "the program drew its window and became ready"))
            break;
        frame_p.push_back(s.first_frame);
        ready_p.push_back(s.ready);
        ready_ratio.push_back(s.ready / s.first_frame);
        stalls.push_back(s.stall_ms);
        for (const auto& [name, ms] : s.setup_ms)
            setups[name].push_back(ms);
        for (const auto& [name, at] : s.setup_done)
            setups_done[name].push_back(at * 1000);
        if (!report.check(run_once(dpy, empty, false, true, &s), "the empty window was drawn"))
            break;
        frame_e.push_back(s.first_frame);
        rss_empty.push_back(s.max_rss_kb);
        if (!report.check(run_once(dpy, visitor, false, false, &s) && s.status == 0,
                          "every page opened (bench-pages --memory)"))
            break;
        rss_visit.push_back(s.max_rss_kb);
    }
    XCloseDisplay(dpy);
    if (report.failed())
        return report.status();
    report.check(!setups.empty(), "the program marked its panels' set-up");

    double tp = median(frame_p), te = median(frame_e), tr = median(ready_p);
    printf("startup: medians of %d: first frame: program %.1f ms, empty window %.1f ms; "
           "ready %.1f ms\n", rounds, tp * 1000, te * 1000, tr * 1000);
    std::vector<std::pair<double, std::string>> by_time;
    for (const auto& [name, ms] : setups)
        by_time.emplace_back(median(ms), name);
    std::sort(by_time.rbegin(), by_time.rend());
    for (const auto& [ms, name] : by_time)
        printf("startup: set-up of %-34s %6.1f ms, done %6.1f ms after exec (medians)\n",
               name.c_str(), ms, median(setups_done[name]));
    report.ratio("first frame program/empty window", tp / te, 1.8);
    report.ratio("ready/first frame", median(ready_ratio), 3.0);
    report.at_most("longest stall between first frame and ready (median of rounds)",
                   median(stalls), 50, " ms");
    long mv = median(rss_visit), me = median(rss_empty);
    printf("startup: peak memory: every page visited %ld KiB, empty window %ld KiB\n", mv, me);
    report.note("ratio peak memory every page visited/empty window", double(mv) / double(me));
    return report.status();
}
