#pragma once

// Keys as the keyboard gives them: a press and a release event sent to a
// realized widget, with the key code of the session's keymap, so that the
// widget's key bindings see what a user's key stroke gives them.
#include <gtk/gtk.h>

namespace tcc::test {

void press_key(GtkWidget* widget, guint keyval, GdkModifierType modifiers = GdkModifierType(0));

}  // namespace tcc::test
