#pragma once

#include "gvc-channel-bar.h"

// The object's insides, for its own file and for the tests' accessors.

struct _GvcChannelBar {
    GtkBox parent_instance;

    GtkOrientation orientation;
    GtkWidget* scale_box;
    GtkWidget* start_box;
    GtkWidget* end_box;
    GtkWidget* image;
    GtkWidget* label;
    GtkWidget* low_image;
    GtkWidget* scale;
    GtkWidget* high_image;
    GtkWidget* mute_box;
    GtkWidget* mute_button;
    GtkAdjustment* adjustment;
    GtkAdjustment* zero_adjustment;
    gboolean show_mute;
    gboolean is_muted;
    char* name;
    char* icon_name;
    char* low_icon_name;
    char* high_icon_name;
    GtkSizeGroup* size_group;
    gboolean symmetric;
    gboolean click_lock;
    gboolean is_amplified;
    pa_volume_t base_volume;
    GtkWidget* frame;
};

G_BEGIN_DECLS

// Accessors for tests, defined in the test build (tests/panels/sound/): the
// slider itself and the "Mute" check box.
GtkWidget* gvc_channel_bar_get_scale(GvcChannelBar* bar);
GtkWidget* gvc_channel_bar_get_mute_button(GvcChannelBar* bar);

G_END_DECLS
