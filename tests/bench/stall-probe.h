#pragma once

// Measures how long a window's main loop stops answering, from outside it:
// a connection of its own to the X server sends the window a _NET_WM_PING
// every 50 ms (GTK answers it from the main loop) and times each answer.
// The longest wait between a ping and its answer is the longest stall the
// window showed to the desktop while the probe ran.
#include <X11/Xlib.h>

#include <atomic>
#include <thread>

namespace tcc::bench {

// The benchmarks that `./dev bench stalls` runs take a first argument
// "--stalls" for their stall measurements alone: removes it from the
// arguments and returns true when it is there.
bool take_stalls_switch(int& argc, char**& argv);

class StallProbe {
public:
    // Starts pinging the top-level X window `window` on $DISPLAY.
    explicit StallProbe(Window window, int interval_ms = 50);
    ~StallProbe();
    StallProbe(const StallProbe&) = delete;
    StallProbe& operator=(const StallProbe&) = delete;

    // Stops pinging; a ping still unanswered counts up to now.  Returns the
    // longest round trip in milliseconds (negative when no ping could be sent).
    double stop();
    int answered() const { return answered_; }

private:
    void run();

    Window window_;
    int interval_ms_;
    std::atomic<bool> stop_{false};
    std::atomic<double> longest_ms_{-1};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

}  // namespace tcc::bench
