#pragma once

// Internal interface of the mouse page for its tests.

#include <gtk/gtk.h>

#include <optional>

#include "mouse-logic.h"

namespace tcc::mouse {

// The picture registered under a name ("mouse-dblclck-off", ...), or nullptr.
GdkPixbuf* registered_picture(const char* name);

// State of the double-click test.
int click_state();
bool click_timer_pending();

}  // namespace tcc::mouse
