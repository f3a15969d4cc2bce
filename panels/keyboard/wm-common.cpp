/*
 * Tracks the running window manager through the check window that it announces on the X root
 * window. update_wm_window reads and verifies that window and keeps it in wm_window, from which
 * the property readers take the name and keybinding sets. Registration installs an event filter
 * and does the first look-up, so without it wm_window stays 0 and the name is "Unknown". When the
 * check window or its name changes, the filter looks it up again before it calls back. On a
 * display that is not X11 the look-ups find nothing.
 */
#include "wm-common.h"

#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

Window wm_window = 0;

namespace {

// The event filter receives this as its user data, so it must live as long as the filter is
// installed.
struct Registration {
    WMCallback func;
    gpointer data;
};

Display* xdisplay()
{
    GdkDisplay* display = gdk_display_get_default();
    return GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

void update_wm_window()
{
    Display* dpy = xdisplay();
    // Reset first, so that each early return leaves no window recorded instead of a stale one.
    wm_window = 0;
    if (!dpy)
        return;
    Atom type = None;
    int format = 0;
    unsigned long nitems = 0, bytes_after = 0;
    unsigned char* data = nullptr;
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    int status = XGetWindowProperty(dpy, DefaultRootWindow(dpy),
                                    gdk_x11_get_xatom_by_name("_NET_SUPPORTING_WM_CHECK"), 0,
                                    G_MAXLONG, False, XA_WINDOW, &type, &format, &nitems,
                                    &bytes_after, &data);
    gdk_x11_display_error_trap_pop_ignored(display);
    Window candidate = 0;
    // Xlib delivers 32-bit format items as C longs, which is the size of Window, so the cast is
    // also right where a long has 64 bits.
    if (status == Success && type == XA_WINDOW && format == 32 && nitems > 0 && data)
        candidate = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    if (!candidate)
        return;
    gdk_x11_display_error_trap_push(display);
    XSelectInput(dpy, candidate, StructureNotifyMask | PropertyChangeMask);
    // The root property can name a window that no longer exists. Its error arrives asynchronously,
    // so the sync forces it to come in while the trap is still set; the window is recorded only if
    // there was none.
    XSync(dpy, False);
    if (gdk_x11_display_error_trap_pop(display) == 0)
        wm_window = candidate;
}

GdkFilterReturn wm_window_event_filter(GdkXEvent* xevent, GdkEvent*, gpointer data)
{
    auto* reg = static_cast<Registration*>(data);
    auto* event = static_cast<XEvent*>(xevent);
    Display* dpy = xdisplay();
    if (!dpy)
        return GDK_FILTER_CONTINUE;
    // Three events count: the check window is destroyed, the root window names another one, or the
    // check window gets a new name. The zero tests keep events from matching when no window is
    // known.
    bool changed =
        (event->type == DestroyNotify && wm_window != 0 &&
         event->xdestroywindow.window == wm_window) ||
        (event->type == PropertyNotify && event->xproperty.window == DefaultRootWindow(dpy) &&
         event->xproperty.atom == gdk_x11_get_xatom_by_name("_NET_SUPPORTING_WM_CHECK")) ||
        (event->type == PropertyNotify && wm_window != 0 &&
         event->xproperty.window == wm_window &&
         event->xproperty.atom == gdk_x11_get_xatom_by_name("_NET_WM_NAME"));
    if (changed) {
        update_wm_window();
        g_autofree char* name = wm_common_get_current_window_manager();
        // The name is freed right after the callback, so a receiver that needs it longer must copy
        // it.
        reg->func(name, reg->data);
    }
    return GDK_FILTER_CONTINUE;
}

}  // namespace

extern "C" char* wm_common_get_window_manager_property(Atom atom)
{
    Display* dpy = xdisplay();
    if (!dpy || wm_window == 0)
        return nullptr;
    GdkDisplay* display = gdk_display_get_default();
    Atom utf8 = gdk_x11_get_xatom_by_name("UTF8_STRING");
    Atom type = None;
    int format = 0;
    unsigned long nitems = 0, bytes_after = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(display);
    int status = XGetWindowProperty(dpy, wm_window, atom, 0, G_MAXLONG, False, utf8, &type,
                                    &format, &nitems, &bytes_after, &data);
    int error = gdk_x11_display_error_trap_pop(display);
    char* value = nullptr;
    // Only a non-empty UTF8_STRING property with valid text is accepted. The result is a
    // terminated copy that the caller frees with g_free, apart from the Xlib buffer that is
    // released below.
    if (error == 0 && status == Success && type == utf8 && format == 8 && nitems > 0 && data &&
        g_utf8_validate(reinterpret_cast<const char*>(data), glong(nitems), nullptr))
        value = g_strndup(reinterpret_cast<const char*>(data), nitems);
    if (data)
        XFree(data);
    return value;
}

extern "C" char* wm_common_get_current_window_manager(void)
{
    char* name = wm_common_get_window_manager_property(gdk_x11_get_xatom_by_name("_NET_WM_NAME"));
    return name ? name : g_strdup("Unknown");
}

extern "C" char** wm_common_get_current_keybindings(void)
{
    g_autofree char* sets =
        wm_common_get_window_manager_property(gdk_x11_get_xatom_by_name("_MATE_WM_KEYBINDINGS"));
    if (sets) {
        char** names = g_strsplit(sets, ",", -1);
        // Blanks around the commas are dropped, so "A, B" gives "A" and "B". The caller frees the
        // array with g_strfreev in either case.
        for (char** p = names; *p; p++)
            g_strstrip(*p);
        return names;
    }
    // Two zeroed slots: the name and the terminating null.
    char** single = g_new0(char*, 2);
    single[0] = wm_common_get_current_window_manager();
    return single;
}

extern "C" void wm_common_register_window_manager_change(WMCallback func, gpointer data)
{
    g_return_if_fail(func != nullptr);
    Display* dpy = xdisplay();
    if (!dpy)
        return;
    auto* reg = new Registration{func, data};
    // A null window makes the filter see the events of all windows, including the check window,
    // which GDK did not create. The callback is not run for the state found at registration, only
    // for later changes.
    gdk_window_add_filter(nullptr, wm_window_event_filter, reg);
    update_wm_window();
    // Added to the events the toolkit already selects on the root window.
    GdkWindow* root = gdk_get_default_root_window();
    gdk_window_set_events(root, GdkEventMask(gdk_window_get_events(root) |
                                             GDK_PROPERTY_CHANGE_MASK));
    XFlush(dpy);
}
