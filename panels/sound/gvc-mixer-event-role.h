#pragma once

#include "gvc-mixer-stream.h"

// The server's stored volume of event sounds: the stream-restore entry
// "sink-input-by-media-role:event".

G_BEGIN_DECLS

#define GVC_TYPE_MIXER_EVENT_ROLE (gvc_mixer_event_role_get_type())
G_DECLARE_FINAL_TYPE(GvcMixerEventRole, gvc_mixer_event_role, GVC, MIXER_EVENT_ROLE, GvcMixerStream)

GvcMixerStream* gvc_mixer_event_role_new(pa_context* context, const char* device,
                                         GvcChannelMap* channel_map);
const char* gvc_mixer_event_role_get_device(GvcMixerEventRole* role);

G_END_DECLS
