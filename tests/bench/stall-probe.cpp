#include "stall-probe.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <chrono>

namespace tcc::bench {

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

bool take_stalls_switch(int& argc, char**& argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--stalls") != 0)
        return false;
    argv[1] = argv[0];
    argc--;
    argv++;
    return true;
}

StallProbe::StallProbe(Window window, int interval_ms)
    : window_(window), interval_ms_(interval_ms), thread_([this] { run(); })
{
}

StallProbe::~StallProbe()
{
    stop();
}

double StallProbe::stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    return longest_ms_;
}

void StallProbe::run()
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return;
    Window root = DefaultRootWindow(dpy);
    // Answers go to the root window with the substructure masks.
    XSelectInput(dpy, root, SubstructureNotifyMask);
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);

    long serial = 0;
    bool waiting = false;
    Clock::time_point sent{}, next = Clock::now();
    // Raises the maximum only: with 12 stored, 8 changes nothing and 30 replaces it. A failed
    // exchange reloads old, so the comparison is repeated against the current value.
    auto note = [this](double ms) {
        double old = longest_ms_;
        while (ms > old && !longest_ms_.compare_exchange_weak(old, ms)) {
        }
    };

    while (!stop_) {
        auto now = Clock::now();
        // An unanswered ping holds back the next one. With a 100 ms interval and an answer after
        // 250 ms, the next ping is already due and goes out on the following pass.
        if (!waiting && now >= next) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window_;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(ping);
            event.xclient.data.l[1] = ++serial;  // the "timestamp" comes back as sent
            event.xclient.data.l[2] = long(window_);
            XSendEvent(dpy, window_, False, NoEventMask, &event);
            XFlush(dpy);
            sent = now;
            waiting = true;
            next = now + std::chrono::milliseconds(interval_ms_);
            if (longest_ms_ < 0)
                longest_ms_ = 0;
        }
        while (XPending(dpy)) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                Atom(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == serial &&
                waiting) {
                note(ms_between(sent, Clock::now()));
                answered_++;
                waiting = false;
            }
        }
        // The 5 ms limit lets the loop notice stop_ and the next due ping even when no event
        // arrives.
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, 5);
    }
    // A ping still unanswered at the stop counts with its wait so far, so a stall that outlasts
    // the probe is not lost.
    if (waiting)
        note(ms_between(sent, Clock::now()));
    XCloseDisplay(dpy);
}

}  // namespace tcc::bench
