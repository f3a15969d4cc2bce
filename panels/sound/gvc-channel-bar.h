#pragma once

#include <gtk/gtk.h>
#include <pulse/pulseaudio.h>

// A volume slider (0 … 65536) with an optional icon and name, low and high
// volume icons at its ends and a "Mute" check box.

G_BEGIN_DECLS

#define GVC_TYPE_CHANNEL_BAR (gvc_channel_bar_get_type())
G_DECLARE_FINAL_TYPE(GvcChannelBar, gvc_channel_bar, GVC, CHANNEL_BAR, GtkBox)

GtkWidget* gvc_channel_bar_new(void);

GtkAdjustment* gvc_channel_bar_get_adjustment(GvcChannelBar* bar);
void gvc_channel_bar_set_orientation(GvcChannelBar* bar, GtkOrientation orientation);
GtkOrientation gvc_channel_bar_get_orientation(GvcChannelBar* bar);
void gvc_channel_bar_set_size_group(GvcChannelBar* bar, GtkSizeGroup* group, gboolean symmetric);
void gvc_channel_bar_set_name(GvcChannelBar* bar, const char* name);
void gvc_channel_bar_set_icon_name(GvcChannelBar* bar, const char* icon_name);
void gvc_channel_bar_set_low_icon_name(GvcChannelBar* bar, const char* icon_name);
void gvc_channel_bar_set_high_icon_name(GvcChannelBar* bar, const char* icon_name);
void gvc_channel_bar_set_show_mute(GvcChannelBar* bar, gboolean show_mute);
gboolean gvc_channel_bar_get_show_mute(GvcChannelBar* bar);
void gvc_channel_bar_set_is_muted(GvcChannelBar* bar, gboolean is_muted);
gboolean gvc_channel_bar_get_is_muted(GvcChannelBar* bar);
void gvc_channel_bar_set_is_amplified(GvcChannelBar* bar, gboolean amplified);
// pa_volume_t is PulseAudio's integer scale, on which PA_VOLUME_NORM, 65536, stands for 100 %.
void gvc_channel_bar_set_base_volume(GvcChannelBar* bar, pa_volume_t base_volume);
gboolean gvc_channel_bar_scroll(GvcChannelBar* bar, GdkScrollDirection direction);

// Closes the C linkage block; a declaration placed below it would get a C++ name in C++ callers.
G_END_DECLS
