#pragma once

#include <gtk/gtk.h>

// The sound theme and alert sound of the "Sound Effects" tab: a theme combo
// (with "No sounds"), the alert list with previews, and the "Custom" theme
// that a chosen alert makes in the user's data folder.

G_BEGIN_DECLS

#define GVC_TYPE_SOUND_THEME_CHOOSER (gvc_sound_theme_chooser_get_type())
G_DECLARE_FINAL_TYPE(GvcSoundThemeChooser, gvc_sound_theme_chooser, GVC, SOUND_THEME_CHOOSER,
                     GtkBox)

GtkWidget* gvc_sound_theme_chooser_new(void);

G_END_DECLS
