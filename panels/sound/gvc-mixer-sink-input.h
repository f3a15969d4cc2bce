#pragma once

#include "gvc-mixer-stream.h"

// An application that plays sound (a sink input), with the output device it
// plays on ("sink-index", notified with every report of the stream).

G_BEGIN_DECLS

#define GVC_TYPE_MIXER_SINK_INPUT (gvc_mixer_sink_input_get_type())
G_DECLARE_FINAL_TYPE(GvcMixerSinkInput, gvc_mixer_sink_input, GVC, MIXER_SINK_INPUT, GvcMixerStream)

GvcMixerStream* gvc_mixer_sink_input_new(pa_context* context, guint index,
                                         GvcChannelMap* channel_map);
guint gvc_mixer_sink_input_get_sink_index(GvcMixerSinkInput* input);
void gvc_mixer_sink_input_set_sink_index(GvcMixerSinkInput* input, guint sink_index);

G_END_DECLS
