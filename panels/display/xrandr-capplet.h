#pragma once

// The display page: outputs, modes, rotation, mirroring, the primary output
// and their arrangement, applied through the settings daemon; and the
// window-manager chooser.

#include <gtk/gtk.h>

#include "display-canvas.h"
#include "display-state.h"

G_BEGIN_DECLS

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
void rebuild_gui(App* app);
MateRRMode** get_current_modes(App* app);

G_END_DECLS
