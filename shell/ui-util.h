#pragma once

#include <gtk/gtk.h>

// Small GTK helpers shared by the shell and the panels.
namespace tcc {

// The object with this id in the builder, or nullptr (also for a null
// builder).  A missing id is logged once as "Could not find widget %s".
GObject* builder_object(GtkBuilder* builder, const char* id);
GtkWidget* builder_widget(GtkBuilder* builder, const char* id);

// Background / foreground colour of a widget through one CSS provider per
// colour rule.  A second call replaces the colour set by the first.
void set_widget_background(GtkWidget* widget, const char* colour);
void set_widget_foreground(GtkWidget* widget, const char* colour);

// Installs the rule of a foreground colour now, before the widgets that
// take it are made: a rule installed later makes every widget's style be
// worked out again.
void prepare_foreground(const char* colour);

// Gives a combo the list style: its rows pop up as a scrolled list, not as
// a menu, which makes a menu item for every row and again on every change
// of the rows.  The combo takes the style up when its style is next worked
// out (emit "style-updated" to have it now).
void use_list_style(GtkWidget* combo);

// The colour last set with set_widget_background(), or nullptr.
const char* widget_background(GtkWidget* widget);

// A home-page button picture by its name (the installed PNG's name without
// ".png") and its installed file: the pixels compiled into the program when
// the file is the very PNG they were made from, so that it is not decoded.
// nullptr when the file is another, missing or unreadable, or the program
// has no picture of that name (the caller then loads the file itself).
GdkPixbuf* home_icon(const char* name, const char* path);

// Draws one grey separator line (0.3, 0.3, 0.3; width 0.2) from (x1, y1) to
// (x2, y2), as every page's heading lines are drawn.
void draw_separator(cairo_t* cr, double x1, double y1, double x2, double y2);

// Connects a "draw" handler painting draw_separator() with these
// coordinates before the widget's own drawing.
void connect_separator(GtkWidget* widget, double x1, double y1, double x2, double y2);

// Work started at idle time once a window has drawn its first frame, so that
// nothing of it delays that frame.  The state keeps the draw handler and the
// idle source; the work clears `idle_id` when it returns G_SOURCE_REMOVE.
struct AfterFirstFrame {
    GtkWidget* window = nullptr;  // weak
    gulong draw_id = 0;
    guint idle_id = 0;
    int priority = G_PRIORITY_DEFAULT_IDLE;
    GSourceFunc work = nullptr;
};

// Runs `work` (an idle source at `priority`) after the next frame `window`
// draws; replaces what `pending` was waiting for.
void run_after_first_frame(AfterFirstFrame& pending, GtkWidget* window, int priority,
                           GSourceFunc work);

// Stops the wait or the idle source, whichever is pending.
void cancel_after_first_frame(AfterFirstFrame& pending);

}  // namespace tcc
