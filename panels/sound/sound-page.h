#pragma once

#include <gtk/gtk.h>

#include "gvc-mixer-control.h"
#include "gvc-mixer-dialog.h"

// The sound page's set-up: the mixer control is made at once, the page when
// the sound server first answers.

G_BEGIN_DECLS

void add_volume_control_app(GtkBuilder* builder);
void destroy_volume_control(void);

// The page's objects, for tests: the control, the page object (none until
// the server answered) and the waiting message (none unless shown).
GvcMixerControl* volume_control_get_control(void);
GvcMixerDialog* volume_control_get_dialog(void);
GtkWidget* volume_control_get_warning_dialog(void);

G_END_DECLS
