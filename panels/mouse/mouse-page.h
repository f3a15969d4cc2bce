/*
 * Ties the set-up and teardown of the mouse page to the callbacks that serve it, all of them
 * declared for C linkage. They share one global record, mousedata, which holds the builder, the
 * two settings objects and the page's widgets. The callbacks also get a gpointer, as GLib passes
 * user data to signal handlers and source functions.
 */
#pragma once

// The mouse and touchpad page (page 6 of notebook2).

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct {
    GtkBuilder* builder;
    GSettings* mouse_settings;
    GSettings* touchpad_settings;

    GtkWidget* right_hand;
    GtkWidget* left_hand;
    GtkWidget* locate_pointer_position;
    GtkWidget* movtion_speed;
    GtkWidget* senstive_speed;
    GtkWidget* double_click_speed;
    GtkWidget* test_image;
    GtkWidget* prefs_widget;
    GtkWidget* disable_typing_toggle;
    GtkWidget* tap_to_click_toggle;
    GtkWidget* horiz_scroll_toggle;
    GtkWidget* touchpad_enabled;
    GtkWidget* scroll_disabled_radio;
    GtkWidget* scroll_edge_radio;
    GtkWidget* scroll_twofinger_radio;
    GtkWidget* mouse_mid_speed;
    GtkAdjustment* mouse_mid_adjustment;
} MouseData;

// The page record, filled by add_mouse_app() and cleared by destory_mouse_app().
extern MouseData mousedata;

// A picture of the double-click test and the file it is loaded from.
typedef struct {
    const char* stock_id;
    const char* filename;
} MouseStockItem;

// The bound is part of the declared type, so a definition with another number of entries does not
// compile where this header is included.
extern const MouseStockItem items[3];

void add_mouse_app(GtkBuilder* builder);
void destory_mouse_app(void);

gboolean radio_button_release(GtkWidget* button, GdkEventButton* event, gpointer data);
void radio_button_toggle(GtkToggleButton* button, gpointer data);
void transmit(GtkRange* range, gpointer data);
void mouse_mid_event(GtkAdjustment* adjustment, gpointer data);
gboolean event_box_button_press(GtkWidget* widget, GdkEventButton* event, gpointer data);
void scrollmethod_clicked_event(GtkButton* button, gpointer data);
void scrollmethod_gsettings_changed_event(GSettings* settings, const char* key, gpointer data);
gboolean reset_click_state_to_off(gpointer data);
gboolean set_mouse_mid_speed(gpointer data);

G_END_DECLS
