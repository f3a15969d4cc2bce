#pragma once

#include "gvc-mixer-dialog.h"

// The page's parts: accessors for tests, defined in the test build
// (tests/panels/sound/).

G_BEGIN_DECLS

typedef struct {
    GtkWidget* notebook;
    GtkWidget* output_volume_bar;
    GtkWidget* input_volume_bar;
    GtkWidget* alert_volume_bar;
    GtkWidget* level_meter;
    GtkWidget* applications_box;
    GtkWidget* no_applications_label;
    GtkWidget* output_device_list;
    GtkWidget* input_device_list;
    GtkWidget* output_settings_box;
    GtkWidget* balance_bar;
    GtkWidget* fade_bar;
    GtkWidget* subwoofer_bar;
    GtkWidget* effects_page;
    GtkWidget* hardware_page;
    GtkWidget* card_list;
    GtkWidget* profile_chooser;
    GtkWidget* theme_chooser;
} GvcMixerDialogParts;

void gvc_mixer_dialog_get_parts(GvcMixerDialog* dialog, GvcMixerDialogParts* parts);
// The bar of a stream id, or nullptr.
GtkWidget* gvc_mixer_dialog_get_bar(GvcMixerDialog* dialog, guint stream_id);
// The output chooser of a playing application's row, or nullptr.
GtkWidget* gvc_mixer_dialog_get_output_chooser(GvcMixerDialog* dialog, guint stream_id);
guint gvc_mixer_dialog_get_application_count(GvcMixerDialog* dialog);
// The level monitor's record stream (pa_stream*), or nullptr.
gpointer gvc_mixer_dialog_get_monitor(GvcMixerDialog* dialog);

G_END_DECLS
