#pragma once

// What the display page's files share among themselves: the lists, the
// apply request, the window-manager chooser and the handlers.

#include <string>
#include <vector>

#include "display-logic.h"
#include "xrandr-capplet.h"

namespace tcc::display {

// The page's state after add_display_app(), or nullptr.
extern App* page_state;

// Columns of every drop-down list of the page.
enum {
    COL_TEXT,
    COL_OUTPUT,
    COL_WIDTH,
    COL_HEIGHT,
    COL_RATE,
    COL_AREA,
    COL_ROTATION,
    N_COLUMNS
};

// --- The outputs of a configuration ------------------------------------------

std::vector<MateRROutputInfo*> config_outputs(MateRRConfig* config);
std::vector<MateRROutputInfo*> connected_outputs(MateRRConfig* config);
Rect output_geometry(MateRROutputInfo* output);
std::vector<MateRRMode*> mode_list(MateRRMode** modes);
// Index of the largest mode (the first on ties), or -1.
int largest_mode(const std::vector<MateRRMode*>& modes);
// The mirror size: the largest mirror mode, usable only with a positive size.
bool mirror_size(App* app, int* width, int* height);
bool output_supports_size(App* app, MateRROutputInfo* info, int width, int height);
int count_active(App* app);

void set_sensitive(GtkWidget* widget, gboolean sensitive);
void redraw(App* app);

// --- The lists (display-lists.cpp) -------------------------------------------

// Gives a list its store of the combo row model, its text cell and its
// handler; nullptr when the builder has no such combo.
GtkWidget* setup_combo(GtkBuilder* builder, const char* id, int sort_column, GCallback handler,
                       App* app, const char* accessible_name);
// The selected row's value in `column`; `found` tells whether a row is selected.
int selected_int(GtkWidget* combo, int column, bool* found);
void rebuild_resolution_combo(App* app);
void rebuild_rate_combo(App* app);
void rebuild_rotation_combo(App* app);
void rebuild_output_combo(App* app);
void rebuild_mirror_button(App* app);
void rebuild_on_off_radios(App* app);
// Forgets the lists' rows (the stores go with their combos).
void forget_rows();
// Forgets what the screen was found to take (it changed).
void forget_applicable();

void set_accessible_name(GtkWidget* widget, const char* name);

// The output under the main window becomes the current output.
void select_current_output_from_window_position(App* app);

// --- Applying (display-apply.cpp) ----------------------------------------------

// Ends the apply request: the bus and the pending call dropped, the window
// sensitive again.
void end_apply(App* app);

// --- Window-manager chooser (display-wm-chooser.cpp) -------------------------------

std::string current_window_manager(App* app);
void set_wm_buttons_blocked(App* app, bool block);

}  // namespace tcc::display
