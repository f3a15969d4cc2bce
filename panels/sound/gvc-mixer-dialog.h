#pragma once

#include <gtk/gtk.h>

#include "gvc-mixer-control.h"

// The sound page: a dialog object that is never shown; its content is moved
// into the viewport "volume_control_viewport" of the shared builder.

G_BEGIN_DECLS

#define GVC_TYPE_MIXER_DIALOG (gvc_mixer_dialog_get_type())
G_DECLARE_FINAL_TYPE(GvcMixerDialog, gvc_mixer_dialog, GVC, MIXER_DIALOG, GtkDialog)

// The shared builder the page was made with (it looks up its place there).
extern GtkBuilder* main_builder;

GvcMixerDialog* gvc_mixer_dialog_new(GvcMixerControl* control, GtkBuilder* builder);
// "applications", "effects", "input", "output" or "hardware"; anything else
// shows the first tab.
gboolean gvc_mixer_dialog_set_page(GvcMixerDialog* dialog, const char* page);

G_END_DECLS
