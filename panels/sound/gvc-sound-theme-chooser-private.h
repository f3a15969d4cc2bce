#pragma once

#include "gvc-sound-theme-chooser.h"

// The chooser's insides and its columns.

G_BEGIN_DECLS

struct _GvcSoundThemeChooser {
    GtkBox parent_instance;

    GtkWidget* combo_box;
    GtkWidget* treeview;
    GtkWidget* theme_box;
    GtkWidget* selection_box;
    GtkWidget* click_feedback_button;
    GtkCellRenderer* radio;
    GSettings* sound_settings;
    GSettings* wm_settings;
    GSettings* marco_settings;
};

typedef struct {
    GtkWidget* combo_box;      // the theme combo
    GtkWidget* treeview;       // the alert list
    GtkWidget* selection_box;  // the alert frame
    GtkWidget* click_feedback_button;
    GtkCellRenderer* radio;  // the alert list's radio renderer
} GvcSoundThemeChooserParts;

// Theme list columns and alert list columns.
enum { THEME_DISPLAY_COL, THEME_IDENTIFIER_COL, THEME_PARENT_ID_COL, THEME_NUM_COLS };
enum {
    ALERT_DISPLAY_COL,
    ALERT_IDENTIFIER_COL,
    ALERT_SOUND_TYPE_COL,
    ALERT_ACTIVE_COL,
    ALERT_NUM_COLS
};

// Accessors for tests, defined in the test build (tests/panels/sound/).
void gvc_sound_theme_chooser_get_parts(GvcSoundThemeChooser* chooser,
                                       GvcSoundThemeChooserParts* parts);

G_END_DECLS
