#pragma once

#include "appearance.h"

// The theme page: two picture buttons (blue and black) that switch the
// window-manager, GTK and icon themes in one press; the current theme's
// viewport is marked.

G_BEGIN_DECLS

// 1 when a press may change the theme; 0 for 100 ms after a change.
extern int mute_lock;

gboolean set_theme(GtkWidget* button, GdkEvent* event, const gchar* theme_name);
gboolean set_theme_focuse(GtkWidget* button, GdkEvent* event, GSList* themes);
gboolean reset_lock(gpointer user_data);

G_END_DECLS

namespace tcc::theme {

inline constexpr const char* kMarkColour = "#ccddff";
inline constexpr const char* kUnmarkedColour = "#ffffff";

// The icon theme that goes with a theme.
const char* icon_theme_for(const char* theme_name);

}  // namespace tcc::theme
