#pragma once

#include <gtk/gtk.h>

#define MATE_DESKTOP_USE_UNSTABLE_API
#include <libmate-desktop/mate-desktop-thumbnail.h>

// The personalization panel (page 2 of notebook2): a notebook of sub-pages
// (desktop background first; lock-screen background, theme and fonts beside
// it) sharing one record of settings objects and widgets.

G_BEGIN_DECLS

typedef struct _WpGridFill WpGridFill;  // a wallpaper grid filling (wp-grid.h)

typedef struct _AppearanceData {
    // Settings shared by the sub-pages; NULL when a schema is not installed.
    GSettings* settings;              // org.mate.background
    GSettings* screensaver_settings;  // org.vorn.screensaver
    GSettings* caja_settings;         // org.mate.caja.desktop
    GSettings* interface_settings;    // org.mate.interface
    GSettings* marco_settings;        // org.mate.Marco.general, else org.gnome.desktop.wm.preferences
    GSettings* wm_settings;           // org.gnome.desktop.wm.preferences
    GSettings* font_settings;         // org.mate.font-rendering

    GtkBuilder* ui;
    MateDesktopThumbnailFactory* thumb_factory;
    gulong screen_size_handler;
    gulong screen_monitors_handler;

    // Desktop background page.
    GHashTable* wp_hash;  // filename -> MateWPItem
    GtkIconView* wp_view;
    GtkTreeModel* wp_model;  // columns: thumbnail, item
    GtkWidget* wp_style_menu;
    GtkWidget* wp_rem_button;
    GtkFileChooser* wp_filesel;
    GtkWidget* wp_image;
    GtkWidget* tiplabel;
    gint frame;  // frame of the selected slide show, -1: the whole picture
    gint thumb_width;
    gint thumb_height;
    GSList* wp_uris;  // pictures to add after loading

    // Lock-screen background page.
    GHashTable* lswp_hash;
    GtkIconView* lswp_view;
    GtkTreeModel* lswp_model;
    GtkWidget* lswp_rem_button;
    GtkFileChooser* lswp_filesel;
    GtkWidget* lswp_image;
    GSList* lswp_uris;

    // Bookkeeping of this program's own.
    GtkWidget* notebook;          // appearance_notebook
    GtkWidget* window;            // appearance_window
    GtkCellRenderer* buttons_cell;
    gulong wp_selected_handler;   // wp_props_wp_selected, blocked while rows go
    guint load_idle;
    gboolean wp_loaded;
    GFileMonitor* wp_monitor;
    GFileMonitor* lswp_monitor;
    GCancellable* cancellable;    // pending accounts-service calls
    WpGridFill* wp_fill;          // while wp_load_stuffs fills the grid
} AppearanceData;

extern AppearanceData* data;

// Column numbers of the wallpaper grids' models.
enum { WP_COLUMN_THUMBNAIL = 0, WP_COLUMN_ITEM = 1 };

void add_appearance_app(GtkBuilder* builder);
void destory_appearance_app(void);
AppearanceData* init_appearance_data(GtkBuilder* builder);

// Desktop background page.
void desktop_init(AppearanceData* data, const gchar** uris);
void desktop_shutdown(AppearanceData* data);

// The other sub-pages; the entry and exit call those that are linked in.
#define APPEARANCE_WEAK __attribute__((weak))
APPEARANCE_WEAK void lockscreen_init(AppearanceData* data, const gchar** uris);
APPEARANCE_WEAK void lockscreen_shutdown(AppearanceData* data);
APPEARANCE_WEAK void font_init(AppearanceData* data);
APPEARANCE_WEAK void font_shutdown(void);
APPEARANCE_WEAK void theme_init(AppearanceData* data);
APPEARANCE_WEAK void destory_theme(void);

G_END_DECLS
