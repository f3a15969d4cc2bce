#pragma once

#include "gvc-mixer-stream.h"

// An input device of the sound server (a source; monitors are not mirrored).

G_BEGIN_DECLS

#define GVC_TYPE_MIXER_SOURCE (gvc_mixer_source_get_type())
G_DECLARE_FINAL_TYPE(GvcMixerSource, gvc_mixer_source, GVC, MIXER_SOURCE, GvcMixerStream)

GvcMixerStream* gvc_mixer_source_new(pa_context* context, guint index, GvcChannelMap* channel_map);

G_END_DECLS
