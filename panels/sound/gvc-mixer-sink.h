#pragma once

#include "gvc-mixer-stream.h"

// An output device of the sound server (a sink).

G_BEGIN_DECLS

#define GVC_TYPE_MIXER_SINK (gvc_mixer_sink_get_type())
G_DECLARE_FINAL_TYPE(GvcMixerSink, gvc_mixer_sink, GVC, MIXER_SINK, GvcMixerStream)

GvcMixerStream* gvc_mixer_sink_new(pa_context* context, guint index, GvcChannelMap* channel_map);

G_END_DECLS
