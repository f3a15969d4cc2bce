#pragma once

#include <gtk/gtk.h>

#include "tarvo-application.h"

// Command-line switches, the single instance and the help key.

G_BEGIN_DECLS

extern int switch_to_timeanddata_page;
extern int switch_to_appearance_page;
extern int switch_to_power_page;
extern int switch_to_sound_page;
extern int switch_to_user_page;
extern int switch_to_keyboard_page;
extern int switch_to_display_page;

extern TarvoApplication* unique_app;

void tarvo_init(int* argc, char*** argv);
TarvoResponse unique_signal_deal(TarvoApplication* app, int command, const char* screen,
                                 guint time, gpointer user_data);
gboolean dealKeyPress(GtkWidget* widget, GdkEventKey* event);

void tcc_drop_unique_app(void);

G_END_DECLS

namespace tcc {

// Creates and registers the single-instance application.  When another
// instance owns the name, hands the request over to it and returns false:
// the caller then ends with status 0.
bool unique_register(void);

// First instance, after the page table is filled: makes the window able to
// take focus and opens the page a switch asked for.
void unique_open_requested_page(void);

}  // namespace tcc
