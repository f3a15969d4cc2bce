#pragma once

#include <gtk/gtk.h>

#include "gvc-mixer-control.h"
#include "gvc-mixer-dialog.h"

// The sound page's set-up: the mixer control is made at once, the page when
// the sound server first answers.

G_BEGIN_DECLS

void add_volume_control_app(GtkBuilder* builder);
void destroy_volume_control(void);

// The page's state: the shared builder, the page object (none until the
// sound server first answered), the waiting message (none unless shown) and
// the id of its timer.
extern GtkBuilder* top_builder;
extern GtkWidget* dialog;
extern GtkWidget* warning_dialog;
extern guint popup_id;

G_END_DECLS

namespace tcc::sound {

// The mixer control of the page, from its set-up to the end of the window.
extern GvcMixerControl* page_control;

}  // namespace tcc::sound
