#pragma once

// The arrangement canvas of the display page: the connected outputs of the
// page's configuration drawn to scale on the scroll area, chosen by a click
// or the keys and moved by dragging or Shift+arrows, snapping to the edges
// and corners of the others.  It reads the page's state and tells the page
// what happened through app->canvas_hooks only.

#include "display-state.h"

G_BEGIN_DECLS

gboolean on_area_paint(FooScrollArea* area, cairo_t* cr, GdkRectangle* extent,
                       cairo_region_t* region, gpointer data);
void on_viewport_changed(FooScrollArea* scroll_area, GdkRectangle* new_viewport,
                         GdkRectangle* old_viewport, gpointer data);
void on_output_event(FooScrollArea* area, FooScrollAreaEvent* event, gpointer data);
void on_canvas_event(FooScrollArea* area, FooScrollAreaEvent* event, gpointer data);
double compute_scale(App* app);
GList* list_connected_outputs(App* app, int* total_w, int* total_h);
int get_n_connected(App* app);
void get_geometry(MateRROutputInfo* output, int* w, int* h);
gboolean output_overlaps(MateRROutputInfo* output, MateRRConfig* config);
void set_cursor(GtkWidget* widget, int cursor);

G_END_DECLS

namespace tcc::display {

// Makes the canvas of `app` (app->area), with its tooltip, size, keys and
// accessible children, its handlers connected.
GtkWidget* canvas_new(App* app);

// The configuration, its outputs or the current output changed: the canvas
// is redrawn and its accessible children follow.
void canvas_update(App* app);

}  // namespace tcc::display
