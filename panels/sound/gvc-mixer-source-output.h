#pragma once

#include "gvc-mixer-stream.h"

// An application that records (a source output).  Its volume stays local: the
// server is never asked to change it.

G_BEGIN_DECLS

#define GVC_TYPE_MIXER_SOURCE_OUTPUT (gvc_mixer_source_output_get_type())
G_DECLARE_FINAL_TYPE(GvcMixerSourceOutput, gvc_mixer_source_output, GVC, MIXER_SOURCE_OUTPUT,
                     GvcMixerStream)

GvcMixerStream* gvc_mixer_source_output_new(pa_context* context, guint index,
                                            GvcChannelMap* channel_map);

G_END_DECLS
