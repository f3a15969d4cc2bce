#include "gvc-mixer-source-output.h"

struct _GvcMixerSourceOutput {
    GvcMixerStream parent_instance;
};

G_DEFINE_TYPE(GvcMixerSourceOutput, gvc_mixer_source_output, GVC_TYPE_MIXER_STREAM)

static gboolean gvc_mixer_source_output_push_volume(GvcMixerStream*, pa_operation** op)
{
    *op = nullptr;
    return TRUE;
}

static gboolean gvc_mixer_source_output_change_is_muted(GvcMixerStream*, gboolean)
{
    return TRUE;
}

static void gvc_mixer_source_output_class_init(GvcMixerSourceOutputClass* klass)
{
    GvcMixerStreamClass* stream_class = GVC_MIXER_STREAM_CLASS(klass);
    stream_class->push_volume = gvc_mixer_source_output_push_volume;
    stream_class->change_is_muted = gvc_mixer_source_output_change_is_muted;
}

static void gvc_mixer_source_output_init(GvcMixerSourceOutput*) {}

GvcMixerStream* gvc_mixer_source_output_new(pa_context* context, guint index,
                                            GvcChannelMap* channel_map)
{
    return GVC_MIXER_STREAM(g_object_new(GVC_TYPE_MIXER_SOURCE_OUTPUT, "pa-context", context,
                                         "index", (gulong)index, "channel-map", channel_map,
                                         nullptr));
}
