#pragma once

#include <gtk/gtk.h>

// The shell's calls into the panels, made from the panel table
// (panel-registry.h).  Panels are set up after the home page is first
// drawn, one per idle turn in the fixed order; a page that is opened before
// its turn is set up at once, before it is shown.  Only panels that were
// set up are torn down at quit.

namespace tcc {

// Sets every panel up now, in the fixed order.  Returns the display
// panel's result (0 when it failed or is not in the tree).
int run_panel_setup(GtkBuilder* builder);

// Marks every panel as waiting for its set-up.  A panel's page is loaded
// from shell.ui and put into its slot of the panel notebook as the panel is
// set up, so that pages that are not shown cost nothing before the first
// frame (the builder holds the window without its pages,
// init_mainwindow_without_pages()).
void defer_panel_setup(GtkBuilder* builder);

// Starts setting the waiting panels up, one per idle turn, once the window
// has drawn its first frame.  With TARVO_PANELS_ON_DEMAND=1 in the
// environment panels are set up only when their page is opened.
void set_up_panels_after_first_frame(GtkWidget* window);

// Sets the panel of a page of the panel notebook up now when it is still
// waiting, and shows its page.  Panels set up after the first frame keep
// their pages out of notebook2 until the page is first opened here, so that
// laying the window out never measures pages nobody looks at.
void prepare_panel_page(unsigned page);

// Whether a panel still waits for its set-up.
bool panels_waiting(void);

// Whether the display page can be opened: its panel was set up (now, if it
// was still waiting) and came up.
bool display_panel_usable(void);

// Runs the tear-down calls of the panels that were set up, in the quit
// order, then their quit calls.  Without a start-up through
// run_panel_setup() or defer_panel_setup() it runs every panel's.
void run_panel_teardown(GtkBuilder* builder);

}  // namespace tcc
