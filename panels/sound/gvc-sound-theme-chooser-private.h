#pragma once

#include "gvc-sound-theme-chooser.h"

// The chooser's parts, for tests.

G_BEGIN_DECLS

typedef struct {
    GtkWidget* combo_box;      // the theme combo
    GtkWidget* treeview;       // the alert list
    GtkWidget* selection_box;  // the alert frame
    GtkWidget* click_feedback_button;
    GtkCellRenderer* radio;  // the alert list's radio renderer
} GvcSoundThemeChooserParts;

void gvc_sound_theme_chooser_get_parts(GvcSoundThemeChooser* chooser,
                                       GvcSoundThemeChooserParts* parts);

// Theme list columns and alert list columns.
enum { THEME_DISPLAY_COL, THEME_IDENTIFIER_COL, THEME_PARENT_ID_COL, THEME_NUM_COLS };
enum {
    ALERT_DISPLAY_COL,
    ALERT_IDENTIFIER_COL,
    ALERT_SOUND_TYPE_COL,
    ALERT_ACTIVE_COL,
    ALERT_NUM_COLS
};

G_END_DECLS
