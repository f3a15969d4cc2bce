#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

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
// Null arguments and keys the schema lacks are ignored.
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

// Writes several keys of `settings` in one batch, one change notification
// for them all: `write` sets them on the settings object it is given and
// returns whether every write was taken.  When any of `keys` is not
// writable, or a write fails, nothing is written, `revert` is called and
// show_write_refused() tells the user.  `settings` itself never enters delay
// mode, so that its other writes still reach the system at once.
bool settings_batch_checked(GSettings* settings, std::initializer_list<const char*> keys,
                            const std::function<bool(GSettings*)>& write, GtkWidget* near,
                            void (*revert)(gpointer), gpointer data);

// Sets the sensitivity a page wants for `widget` (its mode, another choice):
// while a key locks the widget it stays insensitive and the wish is taken
// once the lock goes.  Plain gtk_widget_set_sensitive() for other widgets.
void set_sensitive_unless_locked(GtkWidget* widget, bool sensitive);

// g_settings_bind() of `key` to `property` of `object` (a control or its
// adjustment) with bind_writable() on `control`, and a refused write never
// shown as done: when the system refuses a change of the property (a lock
// that came before its notice), the property returns to the stored value and
// show_write_refused() says so.  Undo with g_settings_unbind(object, property).
// Returns false, leaving `control` insensitive, when the key is missing.
bool bind_checked(GSettings* settings, const char* key, gpointer object, const char* property,
                  GtkWidget* control);

// The note of a page whose every control an administrator set: a label made
// at the top of `box` (a GtkBox of the page), shown while every one of
// `controls` is locked through bind_writable() and hidden otherwise, so that
// the page says it once instead of only through each control's tooltip.
// Null controls are left out; with none left the note never shows.
GtkWidget* add_page_locked_note(GtkWidget* box, const std::vector<GtkWidget*>& controls);

// "Every setting on this page is set by the system administrator.", translated.
const char* page_locked_note();

// Messages to the user.  Every box is named "tarvocc" and transient for
// `near`'s window (or none); `secondary` may be null.

// The one way a page tells the user about an error: a box that goes away with
// its button and never blocks the caller.
GtkWidget* show_error(GtkWidget* near, const char* primary, const char* secondary);

// The same box of another kind (news that is not an error, information); a
// `modal` one keeps the rest of the program from input while it is shown.
GtkWidget* show_message(GtkWidget* near, GtkMessageType type, const char* primary,
                        const char* secondary, bool modal = false);

// Questions.  A question box titled `title`, with these buttons and their
// responses, not shown yet; ask() shows it modal over `near`'s window without
// blocking the caller, and `answered` gets the response once
// (GTK_RESPONSE_DELETE_EVENT when the box is closed), after which the box is
// destroyed.  A box destroyed unanswered calls nothing.
GtkWidget* question_box(GtkMessageType type, const char* title, const char* text,
                        std::initializer_list<std::pair<const char*, int>> buttons);
void ask(GtkWidget* near, GtkWidget* dialog, void (*answered)(int response, gpointer data),
         gpointer data);

// A question whose answer the caller waits for (a step that cannot go on
// without it): the same box with the buttons `no_label` (the default, also
// Escape) and `yes_label`, run modal.  True when the user chose `yes_label`.
bool ask_question(GtkWidget* near, const char* title, const char* primary, const char* secondary,
                  const char* no_label, const char* yes_label);

}  // namespace tcc
