#pragma once

#include <glib-object.h>
#include <pulse/pulseaudio.h>

// A device's channel layout with one volume per channel, and the balance,
// fade and subwoofer values derived from it.

G_BEGIN_DECLS

#define GVC_TYPE_CHANNEL_MAP (gvc_channel_map_get_type())
G_DECLARE_FINAL_TYPE(GvcChannelMap, gvc_channel_map, GVC, CHANNEL_MAP, GObject)

// Indexes into the derived values of gvc_channel_map_get_volume().
enum {
    GVC_VOLUME = 0,
    GVC_BALANCE = 1,
    GVC_FADE = 2,
    GVC_LFE = 3,
    GVC_NUM_TYPES = 4,
};

GvcChannelMap* gvc_channel_map_new_from_pa_channel_map(const pa_channel_map* map);

guint gvc_channel_map_get_num_channels(GvcChannelMap* map);
gboolean gvc_channel_map_can_balance(GvcChannelMap* map);
gboolean gvc_channel_map_can_fade(GvcChannelMap* map);
const char* gvc_channel_map_get_mapping(GvcChannelMap* map);
gboolean gvc_channel_map_has_position(GvcChannelMap* map, pa_channel_position_t position);

// The four derived values (volume, balance, fade, LFE), recomputed on each
// call; owned by the map.
const gdouble* gvc_channel_map_get_volume(GvcChannelMap* map);

const pa_channel_map* gvc_channel_map_get_pa_channel_map(GvcChannelMap* map);
const pa_cvolume* gvc_channel_map_get_cvolume(GvcChannelMap* map);

// Stores a new per-channel volume.  "set" is true for a change of the user,
// which the owning stream sends to the server, false for one that mirrors it.
void gvc_channel_map_volume_changed(GvcChannelMap* map, const pa_cvolume* volume, gboolean set);

G_END_DECLS
