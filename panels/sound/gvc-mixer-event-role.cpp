#include "gvc-mixer-event-role.h"

#include <pulse/ext-stream-restore.h>

struct _GvcMixerEventRole {
    GvcMixerStream parent_instance;
    // Owned copy, may be null; replaced by the property setter and freed in finalize.
    char* device;
};

enum { PROP_0, PROP_DEVICE, N_PROPS };
static GParamSpec* props[N_PROPS];

G_DEFINE_TYPE(GvcMixerEventRole, gvc_mixer_event_role, GVC_TYPE_MIXER_STREAM)

namespace {

pa_operation* write_entry(GvcMixerStream* stream, gboolean is_muted)
{
    pa_context* context = gvc_mixer_stream_get_pa_context(stream);
    GvcChannelMap* map = gvc_mixer_stream_get_channel_map(stream);
    if (context == nullptr || map == nullptr || gvc_channel_map_get_cvolume(map) == nullptr)
        return nullptr;

    pa_ext_stream_restore_info info = {};
    info.name = "sink-input-by-media-role:event";
    info.channel_map = *gvc_channel_map_get_pa_channel_map(map);
    info.volume = *gvc_channel_map_get_cvolume(map);
    info.device = GVC_MIXER_EVENT_ROLE(stream)->device;
    info.mute = is_muted;
    return pa_ext_stream_restore_write(context, PA_UPDATE_REPLACE, &info, 1, TRUE, nullptr,
                                       nullptr);
}

}  // namespace

static gboolean gvc_mixer_event_role_push_volume(GvcMixerStream* stream, pa_operation** op)
{
    pa_operation* o = write_entry(stream, gvc_mixer_stream_get_is_muted(stream));
    if (o == nullptr) {
        g_warning("pa_ext_stream_restore_write() failed");
        return FALSE;
    }
    *op = o;
    return TRUE;
}

static gboolean gvc_mixer_event_role_change_is_muted(GvcMixerStream* stream, gboolean is_muted)
{
    pa_operation* o = write_entry(stream, is_muted);
    if (o == nullptr) {
        g_warning("pa_ext_stream_restore_write() failed");
        return FALSE;
    }
    pa_operation_unref(o);
    return TRUE;
}

static void gvc_mixer_event_role_set_property(GObject* object, guint prop_id, const GValue* value,
                                              GParamSpec* pspec)
{
    auto* role = GVC_MIXER_EVENT_ROLE(object);
    switch (prop_id) {
    case PROP_DEVICE:
        g_free(role->device);
        role->device = g_value_dup_string(value);
        g_object_notify_by_pspec(object, props[PROP_DEVICE]);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_event_role_get_property(GObject* object, guint prop_id, GValue* value,
                                              GParamSpec* pspec)
{
    switch (prop_id) {
    case PROP_DEVICE:
        g_value_set_string(value, GVC_MIXER_EVENT_ROLE(object)->device);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_event_role_finalize(GObject* object)
{
    g_free(GVC_MIXER_EVENT_ROLE(object)->device);
    G_OBJECT_CLASS(gvc_mixer_event_role_parent_class)->finalize(object);
}

static void gvc_mixer_event_role_class_init(GvcMixerEventRoleClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = gvc_mixer_event_role_set_property;
    object_class->get_property = gvc_mixer_event_role_get_property;
    object_class->finalize = gvc_mixer_event_role_finalize;
    GvcMixerStreamClass* stream_class = GVC_MIXER_STREAM_CLASS(klass);
    stream_class->push_volume = gvc_mixer_event_role_push_volume;
    stream_class->change_is_muted = gvc_mixer_event_role_change_is_muted;

    props[PROP_DEVICE] = g_param_spec_string(
        "device", "device", "Device named in the entry", nullptr,
        (GParamFlags)(G_PARAM_READWRITE | G_PARAM_CONSTRUCT | G_PARAM_STATIC_STRINGS));
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void gvc_mixer_event_role_init(GvcMixerEventRole*) {}

GvcMixerStream* gvc_mixer_event_role_new(pa_context* context, const char* device,
                                         GvcChannelMap* channel_map)
{
    return GVC_MIXER_STREAM(g_object_new(GVC_TYPE_MIXER_EVENT_ROLE, "pa-context", context, "index",
                                         (gulong)0, "device", device, "channel-map", channel_map,
                                         nullptr));
}

const char* gvc_mixer_event_role_get_device(GvcMixerEventRole* role)
{
    g_return_val_if_fail(GVC_IS_MIXER_EVENT_ROLE(role), nullptr);
    return role->device;
}
