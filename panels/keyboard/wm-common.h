#pragma once

// The running window manager, as it names itself on its check window, and
// notification when it is replaced or goes away.
#include <gdk/gdk.h>
#include <X11/Xlib.h>

extern "C" {

typedef void (*WMCallback)(const char* wm_name, gpointer user_data);

// The UTF-8 _NET_WM_NAME of the window manager, or "Unknown".
char* wm_common_get_current_window_manager(void);

// The window manager's keybinding-set names (_MATE_WM_KEYBINDINGS split at
// ","), or a one-item array of its name.
char** wm_common_get_current_keybindings(void);

// A UTF8_STRING property of the check window, or nullptr.
char* wm_common_get_window_manager_property(Atom atom);

void wm_common_register_window_manager_change(WMCallback func, gpointer data);

// The check window, 0 without a window manager.
extern Window wm_window;

}  // extern "C"
