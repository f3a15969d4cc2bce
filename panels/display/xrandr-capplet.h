#pragma once

// The display page: outputs, modes, rotation, mirroring, the primary output
// and their arrangement, applied through the settings daemon; and the
// window-manager chooser.

#include <gtk/gtk.h>

#ifndef MATE_DESKTOP_USE_UNSTABLE_API
#define MATE_DESKTOP_USE_UNSTABLE_API
#endif
// The output configuration layer's headers declare no C linkage of their own.
G_BEGIN_DECLS
#include <libmate-desktop/mate-rr-config.h>
#include <libmate-desktop/mate-rr.h>
G_END_DECLS

#include "scrollarea.h"

G_BEGIN_DECLS

// The page's state, one for the life of the program.
typedef struct App {
    MateRRScreen* screen;
    MateRRConfig* current_configuration;
    MateRROutputInfo* current_output;

    GtkWidget* window;
    GtkWidget* notebook;
    GtkWidget* radio_on;
    GtkWidget* radio_off;
    GtkWidget* combo_display;
    GtkWidget* resolution_combo;
    GtkWidget* refresh_combo;
    GtkWidget* rotation_combo;
    GtkWidget* clone_checkbox;
    GtkWidget* primary_button;
    GtkWidget* wm_buttons[3];  // high_performance, compatible, automatic_detection
    GtkWidget* threshold_entry;
    GtkWidget* threshold_apply;
    GtkWidget* threshold_reset;
    GtkWidget* apply_button;
    guint32 apply_button_clicked_timestamp;
    GtkWidget* area;
    gboolean ignore_gui_changes;
    GSettings* settings;          // org.mate.SettingsDaemon.plugins.xrandr
    GSettings* session_settings;  // org.mate.session.required-components

    // The apply request while it runs: the bus connection and the pending
    // call (cancellable); apply_state 1 for version 2 of the interface, 0
    // for version 1.
    GDBusConnection* connection;
    GCancellable* proxy_call;
    int apply_state;

    guint refresh_source;  // the scheduled desktop refresh
} App;

// Wall-clock seconds of the last accepted press of the keep-settings button.
extern gint64 backup_timestamp;

int add_display_app(GtkBuilder* builder);

void on_screen_changed(MateRRScreen* scr, gpointer data);
gboolean dialog_map_event_cb(GtkWidget* widget, GdkEvent* event, gpointer data);
void monitor_on_off_toggled_cb(GtkToggleButton* toggle, gpointer data);
void on_display_changed(GtkComboBox* box, gpointer data);
void on_resolution_changed(GtkComboBox* box, gpointer data);
void on_rate_changed(GtkComboBox* box, gpointer data);
void on_rotation_changed(GtkComboBox* box, gpointer data);
void on_clone_changed(GtkWidget* box, gpointer data);
void set_primary(GtkWidget* widget, gpointer data);
void apply_button_clicked_cb(GtkButton* button, gpointer data);
void on_xrandr_apply(GSettings* settings, const char* key, gpointer data);
void display_mode_radiobutton_clicked_cb(GtkWidget* button, gpointer data);
void display_mode_gsettings_changed(GSettings* settings, const char* key, gpointer data);
void preferences_apply_button_clicked(GtkWidget* button, gpointer data);
void preferences_reset_button_clicked(GtkWidget* button, gpointer data);
void apply_configuration_returned_cb(GObject* source, GAsyncResult* result, gpointer data);

void error_message(App* app, const char* primary_text, const char* secondary_text);
int get_n_connected(App* app);
void get_geometry(MateRROutputInfo* output, int* w, int* h);
void rebuild_gui(App* app);
MateRRMode** get_current_modes(App* app);

// The arrangement canvas.
gboolean on_area_paint(FooScrollArea* area, cairo_t* cr, GdkRectangle* extent,
                       cairo_region_t* region, gpointer data);
void on_viewport_changed(FooScrollArea* scroll_area, GdkRectangle* new_viewport,
                         GdkRectangle* old_viewport, gpointer data);
void on_output_event(FooScrollArea* area, FooScrollAreaEvent* event, gpointer data);
void on_canvas_event(FooScrollArea* area, FooScrollAreaEvent* event, gpointer data);
double compute_scale(App* app);
GList* list_connected_outputs(App* app, int* total_w, int* total_h);
gboolean output_overlaps(MateRROutputInfo* output, MateRRConfig* config);
void set_cursor(GtkWidget* widget, int cursor);

G_END_DECLS

namespace tcc::display {

// The page's state after add_display_app(), or nullptr.
App* page_for_tests();
// Undoes the set-up (the page itself has no tear-down), so that a test can
// set the page up again on a fresh builder.
void reset_page_for_tests();

}  // namespace tcc::display
