#pragma once

// Small helpers of the display tests: the main loop, captured log lines and
// real pointer events through XTest.

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/extensions/XTest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tcc::display_test {

inline void iterate()
{
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

// Spins the main loop until the condition holds; false after the time-out.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 15000)
{
    gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
    while (!done()) {
        if (g_get_monotonic_time() > deadline)
            return false;
        iterate();
        g_usleep(1000);
    }
    return true;
}

// Lets queued redraws and events through for a moment.
inline void settle(int frames = 5)
{
    for (int i = 0; i < frames; i++) {
        gdk_display_flush(gdk_display_get_default());
        iterate();
        g_usleep(10000);
        iterate();
    }
}

// Warnings and criticals of this process, in order.
struct LogCapture {
    std::mutex mutex;
    std::vector<std::string> lines;

    static LogCapture& get()
    {
        static LogCapture capture;
        return capture;
    }

    static GLogWriterOutput writer(GLogLevelFlags level, const GLogField* fields, gsize n,
                                   gpointer)
    {
        if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) {
            for (gsize i = 0; i < n; i++) {
                if (g_strcmp0(fields[i].key, "MESSAGE") == 0) {
                    std::lock_guard<std::mutex> lock(get().mutex);
                    get().lines.emplace_back(static_cast<const char*>(fields[i].value));
                }
            }
            // Expected criticals and warnings are checked by the tests.
            return G_LOG_WRITER_HANDLED;
        }
        return g_log_writer_default(level, fields, n, nullptr);
    }

    static void install() { g_log_set_writer_func(writer, nullptr, nullptr); }

    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }

    bool has(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string text;
        for (const auto& line : lines)
            text += line + "\n";
        return text;
    }
};

inline Display* xdisplay()
{
    return GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
}

// Real pointer events at root coordinates.
inline void pointer_move(int root_x, int root_y)
{
    XTestFakeMotionEvent(xdisplay(), -1, root_x, root_y, CurrentTime);
    XFlush(xdisplay());
}

inline void pointer_button(bool press, unsigned button = 1)
{
    XTestFakeButtonEvent(xdisplay(), button, press ? True : False, CurrentTime);
    XFlush(xdisplay());
}

// Root position of a point of a widget.
inline void widget_root_point(GtkWidget* widget, int x, int y, int* root_x, int* root_y)
{
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    int wx = 0, wy = 0;
    gtk_widget_translate_coordinates(widget, toplevel, x, y, &wx, &wy);
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(toplevel), &ox, &oy);
    *root_x = ox + wx;
    *root_y = oy + wy;
}

inline void pointer_move_to(GtkWidget* widget, int x, int y)
{
    int rx = 0, ry = 0;
    widget_root_point(widget, x, y, &rx, &ry);
    pointer_move(rx, ry);
}

}  // namespace tcc::display_test
