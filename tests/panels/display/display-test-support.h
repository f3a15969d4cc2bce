#pragma once

// Small helpers of the display tests: real pointer events through XTest
// and a short settling of the main loop.

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/extensions/XTest.h>

#include "support/wait.h"

namespace tcc::display_test {

using tcc::test::iterate;
using tcc::test::wait_until;

// Lets queued redraws and events through for a moment.
inline void settle(int frames = 5)
{
    for (int i = 0; i < frames; i++) {
        gdk_display_flush(gdk_display_get_default());
        tcc::test::spin(0.01);
    }
}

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
