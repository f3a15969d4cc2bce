#pragma once

// The display page's state: one record for the life of the program, shared
// by the page's files and read by the arrangement canvas.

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

namespace tcc::display {
struct MonitorFiles;
}

G_BEGIN_DECLS

typedef struct App App;

// What the canvas tells the page: it knows nothing else of it.
typedef struct CanvasHooks {
    // A click or a key made app->current_output the current output.
    void (*output_chosen)(App* app);
    // The keys moved app->current_output.
    void (*output_moved)(App* app);
} CanvasHooks;

struct App {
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
    CanvasHooks canvas_hooks;
    gboolean ignore_gui_changes;
    // The lists are made when the page is first shown: until then a new
    // configuration only marks them out of date.
    gboolean page_shown;
    gboolean lists_stale;
    GSettings* settings;          // org.mate.SettingsDaemon.plugins.xrandr
    GSettings* session_settings;  // org.mate.session.required-components

    // The apply request while it runs: the bus connection and the pending
    // call (cancellable); apply_state 1 for version 2 of the interface, 0
    // for version 1.
    GDBusConnection* connection;
    GCancellable* proxy_call;
    int apply_state;
    // The monitor files as they were before the request wrote them, put
    // back when the configuration is not taken.
    tcc::display::MonitorFiles* files_before;

    GtkWidget* question;   // the open warning or window-manager question
    const char* wanted_window_manager;  // what the window-manager question offers
    guint refresh_source;  // the scheduled desktop refresh
};

G_END_DECLS
