#include "gvc-mixer-sink-input.h"

struct _GvcMixerSinkInput {
    GvcMixerStream parent_instance;
    guint sink_index;
};

// Property ids start at 1 because GObject reserves 0, hence the unused first slot.
enum { PROP_0, PROP_SINK_INDEX, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(GvcMixerSinkInput, gvc_mixer_sink_input, GVC_TYPE_MIXER_STREAM)

static gboolean gvc_mixer_sink_input_push_volume(GvcMixerStream* stream, pa_operation** op)
{
    pa_context* context = gvc_mixer_stream_get_pa_context(stream);
    GvcChannelMap* map = gvc_mixer_stream_get_channel_map(stream);
    const pa_cvolume* cv = map ? gvc_channel_map_get_cvolume(map) : nullptr;
    pa_operation* o = nullptr;
    if (context && cv)
        o = pa_context_set_sink_input_volume(context, gvc_mixer_stream_get_index(stream), cv,
                                             nullptr, nullptr);
    if (o == nullptr) {
        g_warning("pa_context_set_sink_input_volume() failed");
        return FALSE;
    }
    *op = o;
    return TRUE;
}

static gboolean gvc_mixer_sink_input_change_is_muted(GvcMixerStream* stream, gboolean is_muted)
{
    pa_context* context = gvc_mixer_stream_get_pa_context(stream);
    pa_operation* o = nullptr;
    if (context)
        o = pa_context_set_sink_input_mute(context, gvc_mixer_stream_get_index(stream), is_muted,
                                           nullptr, nullptr);
    if (o == nullptr) {
        g_warning("pa_context_set_sink_input_mute_by_index() failed");
        return FALSE;
    }
    pa_operation_unref(o);
    return TRUE;
}

static void gvc_mixer_sink_input_get_property(GObject* object, guint prop_id, GValue* value,
                                              GParamSpec* pspec)
{
    switch (prop_id) {
    case PROP_SINK_INDEX:
        g_value_set_uint(value, GVC_MIXER_SINK_INPUT(object)->sink_index);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_sink_input_class_init(GvcMixerSinkInputClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->get_property = gvc_mixer_sink_input_get_property;
    props[PROP_SINK_INDEX] = g_param_spec_uint(
        "sink-index", "sink index", "Output device the stream plays on", 0, G_MAXUINT,
        PA_INVALID_INDEX, (GParamFlags)(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);
    GvcMixerStreamClass* stream_class = GVC_MIXER_STREAM_CLASS(klass);
    stream_class->push_volume = gvc_mixer_sink_input_push_volume;
    stream_class->change_is_muted = gvc_mixer_sink_input_change_is_muted;
}

static void gvc_mixer_sink_input_init(GvcMixerSinkInput* input)
{
    input->sink_index = PA_INVALID_INDEX;
}

guint gvc_mixer_sink_input_get_sink_index(GvcMixerSinkInput* input)
{
    g_return_val_if_fail(GVC_IS_MIXER_SINK_INPUT(input), PA_INVALID_INDEX);
    return input->sink_index;
}

void gvc_mixer_sink_input_set_sink_index(GvcMixerSinkInput* input, guint sink_index)
{
    g_return_if_fail(GVC_IS_MIXER_SINK_INPUT(input));
    // notified with every report, also an unchanged one: a chooser that shows
    // a move still on its way goes back to where the stream really plays
    input->sink_index = sink_index;
    g_object_notify_by_pspec(G_OBJECT(input), props[PROP_SINK_INDEX]);
}

GvcMixerStream* gvc_mixer_sink_input_new(pa_context* context, guint index,
                                         GvcChannelMap* channel_map)
{
    return GVC_MIXER_STREAM(g_object_new(GVC_TYPE_MIXER_SINK_INPUT, "pa-context", context, "index",
                                         (gulong)index, "channel-map", channel_map, nullptr));
}
