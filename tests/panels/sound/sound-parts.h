#pragma once

// The sound page's objects for its tests (sound-parts.cpp): the mixer
// control, the page object (none until the server answered) and the waiting
// message (none unless shown).  The widgets' own accessors are declared in
// their -private.h headers.
#include "panels/sound/gvc-mixer-control.h"
#include "panels/sound/gvc-mixer-dialog.h"

G_BEGIN_DECLS

GvcMixerControl* volume_control_get_control(void);
GvcMixerDialog* volume_control_get_dialog(void);
GtkWidget* volume_control_get_warning_dialog(void);

G_END_DECLS
