#include "gvc-mixer-source.h"

#include "gvc-mixer-stream-private.h"

struct _GvcMixerSource {
    GvcMixerStream parent_instance;
};

G_DEFINE_TYPE(GvcMixerSource, gvc_mixer_source, GVC_TYPE_MIXER_STREAM)

static gboolean gvc_mixer_source_push_volume(GvcMixerStream* stream, pa_operation** op)
{
    pa_context* context = gvc_mixer_stream_get_pa_context(stream);
    GvcChannelMap* map = gvc_mixer_stream_get_channel_map(stream);
    const pa_cvolume* cv = map ? gvc_channel_map_get_cvolume(map) : nullptr;
    pa_operation* o = nullptr;
    if (context && cv)
        o = pa_context_set_source_volume_by_index(context, gvc_mixer_stream_get_index(stream), cv,
                                                  nullptr, nullptr);
    if (o == nullptr) {
        g_warning("pa_context_set_source_volume_by_index() failed: %s",
                  gvc_mixer_stream_context_error(context));
        return FALSE;
    }
    *op = o;
    return TRUE;
}

static gboolean gvc_mixer_source_change_is_muted(GvcMixerStream* stream, gboolean is_muted)
{
    pa_context* context = gvc_mixer_stream_get_pa_context(stream);
    pa_operation* o = nullptr;
    if (context)
        o = pa_context_set_source_mute_by_index(context, gvc_mixer_stream_get_index(stream),
                                                is_muted, nullptr, nullptr);
    if (o == nullptr) {
        g_warning("pa_context_set_source_mute_by_index() failed: %s",
                  gvc_mixer_stream_context_error(context));
        return FALSE;
    }
    pa_operation_unref(o);
    return TRUE;
}

static gboolean gvc_mixer_source_change_port(GvcMixerStream*, const char*)
{
    return FALSE;
}

static void gvc_mixer_source_class_init(GvcMixerSourceClass* klass)
{
    GvcMixerStreamClass* stream_class = GVC_MIXER_STREAM_CLASS(klass);
    stream_class->push_volume = gvc_mixer_source_push_volume;
    stream_class->change_is_muted = gvc_mixer_source_change_is_muted;
    stream_class->change_port = gvc_mixer_source_change_port;
}

static void gvc_mixer_source_init(GvcMixerSource*) {}

GvcMixerStream* gvc_mixer_source_new(pa_context* context, guint index, GvcChannelMap* channel_map)
{
    return GVC_MIXER_STREAM(g_object_new(GVC_TYPE_MIXER_SOURCE, "pa-context", context, "index",
                                         (gulong)index, "channel-map", channel_map, nullptr));
}
