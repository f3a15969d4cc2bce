#pragma once

#include <glib-object.h>
#include <pulse/pulseaudio.h>

#include "gvc-channel-map.h"

// One endpoint of the sound server as the sound page shows it: an output or
// input device, a playing or recording application, or the stored volume of
// event sounds.  Setters change only the local model; push_volume,
// change_is_muted and change_port send requests to the server.

G_BEGIN_DECLS

#define GVC_TYPE_MIXER_STREAM (gvc_mixer_stream_get_type())
G_DECLARE_DERIVABLE_TYPE(GvcMixerStream, gvc_mixer_stream, GVC, MIXER_STREAM, GObject)

struct _GvcMixerStreamClass {
    // Must stay the first member, so that GObject can use this structure as a GObjectClass.
    GObjectClass parent_class;

    // On TRUE, operation holds either a reference that the stream takes over or null if nothing
    // was sent. On FALSE the stream ignores it.
    gboolean (*push_volume)(GvcMixerStream* stream, pa_operation** operation);
    gboolean (*change_is_muted)(GvcMixerStream* stream, gboolean is_muted);
    gboolean (*change_port)(GvcMixerStream* stream, const char* port);
};

// A port of a device.
typedef struct {
    char* port;
    char* human_port;
    // Lower values come first in the stored list.
    guint priority;
} GvcMixerStreamPort;

// The card index of a stream that belongs to no card.
#define GVC_MIXER_STREAM_NO_CARD ((gint64)PA_INVALID_INDEX)

pa_context* gvc_mixer_stream_get_pa_context(GvcMixerStream* stream);
guint gvc_mixer_stream_get_index(GvcMixerStream* stream);
guint gvc_mixer_stream_get_id(GvcMixerStream* stream);
GvcChannelMap* gvc_mixer_stream_get_channel_map(GvcMixerStream* stream);
const char* gvc_mixer_stream_get_name(GvcMixerStream* stream);
const char* gvc_mixer_stream_get_description(GvcMixerStream* stream);
const char* gvc_mixer_stream_get_application_id(GvcMixerStream* stream);
const char* gvc_mixer_stream_get_icon_name(GvcMixerStream* stream);
gboolean gvc_mixer_stream_get_is_muted(GvcMixerStream* stream);
gboolean gvc_mixer_stream_get_can_decibel(GvcMixerStream* stream);
gboolean gvc_mixer_stream_is_event_stream(GvcMixerStream* stream);
gboolean gvc_mixer_stream_is_virtual(GvcMixerStream* stream);
pa_volume_t gvc_mixer_stream_get_base_volume(GvcMixerStream* stream);
gint64 gvc_mixer_stream_get_card_index(GvcMixerStream* stream);
const GList* gvc_mixer_stream_get_ports(GvcMixerStream* stream);
// Null when the current name matches no entry.
const GvcMixerStreamPort* gvc_mixer_stream_get_port(GvcMixerStream* stream);

pa_volume_t gvc_mixer_stream_get_volume(GvcMixerStream* stream);
gdouble gvc_mixer_stream_get_decibel(GvcMixerStream* stream);

// FALSE can simply mean that the volume was already at this value, so it is not proof of an error.
gboolean gvc_mixer_stream_set_volume(GvcMixerStream* stream, pa_volume_t volume);
gboolean gvc_mixer_stream_set_decibel(GvcMixerStream* stream, gdouble db);
gboolean gvc_mixer_stream_set_is_muted(GvcMixerStream* stream, gboolean is_muted);
gboolean gvc_mixer_stream_set_can_decibel(GvcMixerStream* stream, gboolean can_decibel);
gboolean gvc_mixer_stream_set_name(GvcMixerStream* stream, const char* name);
gboolean gvc_mixer_stream_set_description(GvcMixerStream* stream, const char* description);
gboolean gvc_mixer_stream_set_application_id(GvcMixerStream* stream, const char* application_id);
gboolean gvc_mixer_stream_set_icon_name(GvcMixerStream* stream, const char* icon_name);
gboolean gvc_mixer_stream_set_is_event_stream(GvcMixerStream* stream, gboolean is_event_stream);
gboolean gvc_mixer_stream_set_is_virtual(GvcMixerStream* stream, gboolean is_virtual);
gboolean gvc_mixer_stream_set_card_index(GvcMixerStream* stream, gint64 card_index);
gboolean gvc_mixer_stream_set_base_volume(GvcMixerStream* stream, pa_volume_t base_volume);
gboolean gvc_mixer_stream_set_port(GvcMixerStream* stream, const char* port);
// Takes the list and its entries, once.
gboolean gvc_mixer_stream_set_ports(GvcMixerStream* stream, GList* ports);

// TRUE does not prove that the server has applied the volume; gvc_mixer_stream_is_running tells
// whether the request is pending.
gboolean gvc_mixer_stream_push_volume(GvcMixerStream* stream);
gboolean gvc_mixer_stream_change_is_muted(GvcMixerStream* stream, gboolean is_muted);
gboolean gvc_mixer_stream_change_port(GvcMixerStream* stream, const char* port);
// Covers volume requests only; mute and port requests are not tracked.
gboolean gvc_mixer_stream_is_running(GvcMixerStream* stream);

G_END_DECLS
