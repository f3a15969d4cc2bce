#pragma once

#include <gtk/gtk.h>

// Keys an administrator locked (dconf's system databases and their lock
// lists) and writes the system refuses.  Every page uses these, so that a
// locked control looks and reads the same everywhere.
namespace tcc {

// The note a locked control carries (its tooltip, and so its accessible
// description): "Set by the system administrator", translated.
const char* locked_note();

// Keeps `widget` insensitive, with locked_note() as its tooltip, while `key`
// of `settings` is not writable, and follows "writable-changed" for as long
// as both live.  A widget may be tied to several keys: it is locked while any
// of them is.  Its own tooltip comes back when every key is writable again.
// Null arguments and keys the schema lacks are ignored.  While it is locked,
// the widget stays insensitive whatever the page sets; the page's last
// choice comes back with the unlock.
void bind_writable(GtkWidget* widget, GSettings* settings, const char* key);

// True while a key bound with bind_writable() locks the widget.
bool widget_locked(GtkWidget* widget);

// Tells the user that the system refused to change a setting; `near` is any
// widget of the page (its window becomes the message's parent).  The message
// does not block: it goes away with its button.
void show_write_refused(GtkWidget* near);

// Writes `value` (floating references are sunk) to `key`.  When the system
// refuses it, `revert` is called so that the control shows the stored value
// again, and show_write_refused() tells the user.  Returns whether the write
// was taken.
bool settings_set_checked(GSettings* settings, const char* key, GVariant* value, GtkWidget* near,
                          void (*revert)(gpointer), gpointer data);

// The one way a page tells the user about an error: a message box with the
// widget name "tarvocc", transient for `near`'s window (or none), that goes
// away with its button and never blocks the caller.  `secondary` may be null.
GtkWidget* show_error(GtkWidget* near, const char* primary, const char* secondary);

// The one way a page asks the user before it goes on: a modal question box
// named "tarvocc", transient for `near`'s window, titled `title`, with the
// buttons `no_label` (the default, also Escape) and `yes_label`.  Returns
// true when the user chose `yes_label`.  `secondary` may be null.
bool ask_question(GtkWidget* near, const char* title, const char* primary, const char* secondary,
                  const char* no_label, const char* yes_label);

}  // namespace tcc
