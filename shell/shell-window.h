#pragma once

#include <gtk/gtk.h>

// The main window, its page table and navigation.  Every name here is
// exported from the program so that the outside panel libraries can reach it.

G_BEGIN_DECLS

typedef struct {
    GtkWidget* viewport;
    guint32 page;
    const char* title;
} PageEntry;

extern GtkBuilder* builder;
extern GtkWidget* window;
extern GtkWidget* notebook1;
extern GtkWidget* notebook2;

extern GtkWidget *vp_time, *vp_count, *vp_theme, *vp_app, *vp_network, *vp_key, *vp_mouse,
    *vp_printer, *vp_sound, *vp_net, *vp_start, *vp_display, *vp_power, *vp_system;
extern GtkWidget *bt_time, *bt_count, *bt_theme, *bt_app, *bt_connection, *bt_key, *bt_mouse,
    *bt_printer, *bt_sound, *bt_net, *bt_start, *bt_display, *bt_power, *bt_system;
extern GtkWidget *button1, *button2, *button3, *button4, *button5, *button6, *button7, *button8,
    *button9, *button10, *button11, *button12, *button13, *button14;
extern GtkWidget* bt_startpage;

extern PageEntry data_time, data_count, data_theme, data_app, data_key, data_mouse, data_printer,
    data_sound, data_net, data_start, data_display, data_power, data_system;

extern int isPMQ;
extern int dispalyIsOk;
extern GdkRGBA vp_blue;

#define TCC_VP_BLUE "#c0ddf9"
#define TCC_PAGE_BUTTON_BG "#f2f2f2"
#define TCC_BUTTON_TEXT "#074ca6"

void init_mainwindow(void);
void init_signals(void);
void show_next_page(GtkWidget* button, PageEntry* entry);
void switch_page(GtkWidget* button, PageEntry* entry);
void show_mainpage(void);
void modify_vp_color(void);
void init_button_text_color(const char* colour);
void modify_font_color(GtkWidget* button, const char* colour);
void set_button_image(GtkWidget* button, const char* icon);
void init_lines(void);
gboolean on_expose_event(GtkWidget* widget, cairo_t* cr, gpointer data);
void sec_hide(void);
void hide_widget_object(const char* id);
void direct_call_program(GtkWidget* button, const char* program);
int getRunCmdOutput(const char* command, char* buffer, int length);
gboolean on_all_quit(GtkWidget* widget, GdkEvent* event, gpointer builder);

G_END_DECLS

namespace tcc {

// Loads shell.ui into builder like init_mainwindow(), but without the pages
// of the panel notebook: each page is loaded when its panel is set up.
void init_mainwindow_without_pages(void);

// Shows the page of an entry the way a page request does: notebooks first,
// then the viewport colours and the title.  Runs the security-module hiding
// between the two when asked to.
void open_page_entry(PageEntry* entry, bool run_sec_hide);

// Loads the panel area (the navigation row and notebook2) and sets its
// navigation up, when init_signals() ran without it (the fast start-up
// path makes only the home page before the first frame).  Every path that
// shows a page or sets a panel up calls this first.
void ensure_navigation(void);

// The page entry of that name ("data_time", ...); nullptr for a name that has
// none (the network page has no entry).
PageEntry* page_entry_by_name(const char* name);

}  // namespace tcc
