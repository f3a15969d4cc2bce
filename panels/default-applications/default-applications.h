#pragma once

#include <gtk/gtk.h>

// The default applications page: one combo box per kind of application,
// filled from GIO's applications for a content type; a choice makes the
// application the user's default for a group of content types.

G_BEGIN_DECLS

// Number of combo boxes on the page, in the order of
// tcc::default_apps::choices().
#define DEFAULT_APP_CHOICES 7

typedef struct {
    // The combo boxes (weak pointers: they become NULL with their widgets).
    GtkWidget* combos[DEFAULT_APP_CHOICES];
    // The icon theme of the default screen, and the "changed" handler on it.
    GtkIconTheme* icon_theme;
    gulong theme_changed_id;
    // Per combo the GAppInfo list it was filled from (owned); row i of the
    // combo is element i of the list.
    GList* apps[DEFAULT_APP_CHOICES];
} DefaultAppCapplet;

// The page's record: made by the first add_default_app(), kept for the run.
extern DefaultAppCapplet* capplet;

void add_default_app(GtkBuilder* builder);
void default_app_destory(void);

void show_dialog(GtkBuilder* builder);
void fill_combo_box(GtkIconTheme* theme, GtkWidget* combo, GList* app_list,
                    const char* content_type);
void theme_changed_cb(GtkIconTheme* theme, GtkBuilder* builder);

void web_combo_changed_cb(GtkComboBox* combo, gpointer data);
void mail_combo_changed_cb(GtkComboBox* combo, gpointer data);
void media_combo_changed_cb(GtkComboBox* combo, gpointer data);
void video_combo_changed_cb(GtkComboBox* combo, gpointer data);
void image_combo_changed_cb(GtkComboBox* combo, gpointer data);
void text_combo_changed_cb(GtkComboBox* combo, gpointer data);
void file_combo_changed_cb(GtkComboBox* combo, gpointer data);

// Combo model columns.
enum {
    DEFAULT_APP_COL_PIXBUF,
    DEFAULT_APP_COL_NAME,
    DEFAULT_APP_COL_ID,
    DEFAULT_APP_COL_ICON_NAME,
    DEFAULT_APP_N_COLS
};

G_END_DECLS
