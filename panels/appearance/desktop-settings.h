#pragma once

#include "appearance.h"
#include "mate-wp-item.h"

// What the desktop background page reads from and writes to the desktop
// background settings (org.mate.background, the appearance data's
// `settings`).  A write the system refuses calls `revert` and tells the
// user.
namespace tcc::wp {

// The five keys of a chosen wallpaper in one batch; false when refused.
bool write_background_settings(AppearanceData* data, MateWPItem* item, GtkWidget* near,
                               void (*revert)(gpointer), gpointer revert_data);

// picture-options as the placement combo's index.
bool write_placement(AppearanceData* data, int placement, GtkWidget* near,
                     void (*revert)(gpointer), gpointer revert_data);

// picture-options as its text ("none" when the key is missing).
char* stored_options_text(AppearanceData* data);

// The placement picture-options holds, or kDefaultOption when it holds
// none the renderer knows (the "none" of schemas that have it).
int stored_placement(AppearanceData* data);

// picture-filename as the file system spells it; "(none)" when empty.
char* stored_filename(AppearanceData* data);

// picture-filename as it is stored (nullptr without the key).
char* stored_filename_text(AppearanceData* data);

}  // namespace tcc::wp
