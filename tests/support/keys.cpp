/*
 * Synthesizes a key press and then its release, and hands both directly to the widget instead of
 * passing them through the display's input queue.
 */
#include "keys.h"

#include <initializer_list>

namespace tcc::test {

void press_key(GtkWidget* widget, guint keyval, GdkModifierType modifiers)
{
    g_return_if_fail(gtk_widget_get_realized(widget));
    GdkDisplay* display = gtk_widget_get_display(widget);
    g_autofree GdkKeymapKey* keys = nullptr;
    int n = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // gdk_event_free() drops the event's window reference, so the event must hold one of its
        // own.
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
        event->key.keyval = keyval;
        event->key.state = modifiers;
        // A keyval the keymap lacks leaves n at 0 and keys null; the event then carries code 0.
        event->key.hardware_keycode = n > 0 ? guint16(keys[0].keycode) : 0;
        event->key.group = n > 0 ? guint8(keys[0].group) : 0;
        event->key.time = GDK_CURRENT_TIME;
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        gtk_widget_event(widget, event);
        gdk_event_free(event);
    }
}

}  // namespace tcc::test
