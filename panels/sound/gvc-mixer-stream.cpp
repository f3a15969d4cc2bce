#include "gvc-mixer-stream.h"

#include "gvc-mixer-stream-private.h"
#include "gvc-serial.h"

typedef struct {
    // Borrowed: the stream neither references nor releases the connection. Null means that there
    // is none to send through.
    pa_context* context;
    // Local serial number, separate from index, which is the server's number for the endpoint.
    guint32 id;
    guint32 index;
    gint64 card_index;
    // Owned reference; the volume-changed handler is connected for as long as the map is stored
    // here.
    GvcChannelMap* channel_map;
    char* name;
    char* description;
    char* application_id;
    char* icon_name;
    gboolean is_muted;
    gboolean can_decibel;
    gboolean is_event_stream;
    gboolean is_virtual;
    pa_volume_t base_volume;
    // The latest volume request, owned, or null. It is released when replaced, when the connection
    // is cleared, or once it is seen to have finished.
    pa_operation* change_volume_op;
    char* port;
    char* human_port;
    // Owned GvcMixerStreamPort entries, sorted by rising priority.
    GList* ports;
} GvcMixerStreamPrivate;

enum {
    // GObject reserves property id 0, so the real ids start at 1 and slot 0 of props stays null.
    PROP_0,
    PROP_ID,
    PROP_PA_CONTEXT,
    PROP_CHANNEL_MAP,
    PROP_INDEX,
    PROP_NAME,
    PROP_DESCRIPTION,
    PROP_APPLICATION_ID,
    PROP_ICON_NAME,
    PROP_VOLUME,
    PROP_DECIBEL,
    PROP_IS_MUTED,
    PROP_CAN_DECIBEL,
    PROP_IS_EVENT_STREAM,
    PROP_IS_VIRTUAL,
    PROP_CARD_INDEX,
    PROP_PORT,
    N_PROPS,
};
static GParamSpec* props[N_PROPS];

namespace {

guint32 stream_serial = 1;

}  // namespace

G_DEFINE_TYPE_WITH_PRIVATE(GvcMixerStream, gvc_mixer_stream, G_TYPE_OBJECT)

#define PRIV(s) ((GvcMixerStreamPrivate*)gvc_mixer_stream_get_instance_private(s))

namespace {

void free_port(gpointer data)
{
    auto* p = static_cast<GvcMixerStreamPort*>(data);
    g_free(p->port);
    g_free(p->human_port);
    g_free(p);
}

}  // namespace

const char* gvc_mixer_stream_context_error(pa_context* context)
{
    return pa_strerror(context ? pa_context_errno(context) : PA_ERR_BADSTATE);
}

void gvc_mixer_stream_set_pa_context(GvcMixerStream* stream, pa_context* context)
{
    g_return_if_fail(GVC_IS_MIXER_STREAM(stream));
    GvcMixerStreamPrivate* priv = PRIV(stream);
    priv->context = context;
    if (context == nullptr && priv->change_volume_op) {
        pa_operation_unref(priv->change_volume_op);
        priv->change_volume_op = nullptr;
    }
}

namespace {

void on_channel_map_volume_changed(GvcChannelMap* map, gboolean set, GvcMixerStream* stream)
{
    if (set)
        gvc_mixer_stream_push_volume(stream);
    g_object_notify_by_pspec(G_OBJECT(stream), props[PROP_VOLUME]);
}

void set_channel_map(GvcMixerStream* stream, GvcChannelMap* map)
{
    GvcMixerStreamPrivate* priv = PRIV(stream);
    if (map)
        g_object_ref(map);
    if (priv->channel_map) {
        g_signal_handlers_disconnect_by_func(priv->channel_map,
                                             (gpointer)on_channel_map_volume_changed, stream);
        g_object_unref(priv->channel_map);
    }
    priv->channel_map = map;
    if (map)
        g_signal_connect(map, "volume-changed", G_CALLBACK(on_channel_map_volume_changed), stream);
    g_object_notify_by_pspec(G_OBJECT(stream), props[PROP_CHANNEL_MAP]);
}

}  // namespace

static void gvc_mixer_stream_set_property(GObject* object, guint prop_id, const GValue* value,
                                          GParamSpec* pspec)
{
    auto* stream = GVC_MIXER_STREAM(object);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    switch (prop_id) {
    case PROP_ID:
        priv->id = (guint32)g_value_get_ulong(value);
        break;
    case PROP_PA_CONTEXT:
        priv->context = static_cast<pa_context*>(g_value_get_pointer(value));
        break;
    case PROP_INDEX:
        priv->index = (guint32)g_value_get_ulong(value);
        break;
    case PROP_CHANNEL_MAP:
        set_channel_map(stream, GVC_CHANNEL_MAP(g_value_get_object(value)));
        break;
    case PROP_NAME:
        gvc_mixer_stream_set_name(stream, g_value_get_string(value));
        break;
    case PROP_DESCRIPTION:
        gvc_mixer_stream_set_description(stream, g_value_get_string(value));
        break;
    case PROP_APPLICATION_ID:
        gvc_mixer_stream_set_application_id(stream, g_value_get_string(value));
        break;
    case PROP_ICON_NAME:
        gvc_mixer_stream_set_icon_name(stream, g_value_get_string(value));
        break;
    case PROP_VOLUME:
        gvc_mixer_stream_set_volume(stream, (pa_volume_t)g_value_get_ulong(value));
        break;
    case PROP_DECIBEL:
        gvc_mixer_stream_set_decibel(stream, g_value_get_double(value));
        break;
    case PROP_IS_MUTED:
        gvc_mixer_stream_set_is_muted(stream, g_value_get_boolean(value));
        break;
    case PROP_CAN_DECIBEL:
        gvc_mixer_stream_set_can_decibel(stream, g_value_get_boolean(value));
        break;
    case PROP_IS_EVENT_STREAM:
        gvc_mixer_stream_set_is_event_stream(stream, g_value_get_boolean(value));
        break;
    case PROP_IS_VIRTUAL:
        gvc_mixer_stream_set_is_virtual(stream, g_value_get_boolean(value));
        break;
    case PROP_CARD_INDEX:
        priv->card_index = g_value_get_long(value);
        break;
    case PROP_PORT:
        gvc_mixer_stream_set_port(stream, g_value_get_string(value));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_stream_get_property(GObject* object, guint prop_id, GValue* value,
                                          GParamSpec* pspec)
{
    auto* stream = GVC_MIXER_STREAM(object);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    switch (prop_id) {
    case PROP_ID:
        g_value_set_ulong(value, priv->id);
        break;
    case PROP_PA_CONTEXT:
        g_value_set_pointer(value, priv->context);
        break;
    case PROP_INDEX:
        g_value_set_ulong(value, priv->index);
        break;
    case PROP_CHANNEL_MAP:
        g_value_set_object(value, priv->channel_map);
        break;
    case PROP_NAME:
        g_value_set_string(value, priv->name);
        break;
    case PROP_DESCRIPTION:
        g_value_set_string(value, priv->description);
        break;
    case PROP_APPLICATION_ID:
        g_value_set_string(value, priv->application_id);
        break;
    case PROP_ICON_NAME:
        g_value_set_string(value, priv->icon_name);
        break;
    case PROP_VOLUME: {
        const pa_cvolume* cv =
            priv->channel_map ? gvc_channel_map_get_cvolume(priv->channel_map) : nullptr;
        g_value_set_ulong(value, cv ? pa_cvolume_max(cv) : 0);
        break;
    }
    case PROP_DECIBEL: {
        const pa_cvolume* cv =
            priv->channel_map ? gvc_channel_map_get_cvolume(priv->channel_map) : nullptr;
        g_value_set_double(value, cv ? pa_sw_volume_to_dB(pa_cvolume_max(cv)) : 0);
        break;
    }
    case PROP_IS_MUTED:
        g_value_set_boolean(value, priv->is_muted);
        break;
    case PROP_CAN_DECIBEL:
        g_value_set_boolean(value, priv->can_decibel);
        break;
    case PROP_IS_EVENT_STREAM:
        g_value_set_boolean(value, priv->is_event_stream);
        break;
    case PROP_IS_VIRTUAL:
        g_value_set_boolean(value, priv->is_virtual);
        break;
    case PROP_CARD_INDEX:
        g_value_set_long(value, priv->card_index);
        break;
    case PROP_PORT:
        g_value_set_string(value, priv->port);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_mixer_stream_constructed(GObject* object)
{
    G_OBJECT_CLASS(gvc_mixer_stream_parent_class)->constructed(object);
    GvcMixerStreamPrivate* priv = PRIV(GVC_MIXER_STREAM(object));
    if (priv->id == 0)
        priv->id = gvc_serial_take(&stream_serial);
}

static void gvc_mixer_stream_finalize(GObject* object)
{
    auto* stream = GVC_MIXER_STREAM(object);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    if (priv->channel_map) {
        g_signal_handlers_disconnect_by_func(priv->channel_map,
                                             (gpointer)on_channel_map_volume_changed, stream);
        g_clear_object(&priv->channel_map);
    }
    g_free(priv->name);
    g_free(priv->description);
    g_free(priv->application_id);
    g_free(priv->icon_name);
    g_free(priv->port);
    g_free(priv->human_port);
    g_list_free_full(priv->ports, free_port);
    if (priv->change_volume_op)
        pa_operation_unref(priv->change_volume_op);
    G_OBJECT_CLASS(gvc_mixer_stream_parent_class)->finalize(object);
}

namespace {

gboolean base_push_volume(GvcMixerStream*, pa_operation**)
{
    return FALSE;
}
gboolean base_change_is_muted(GvcMixerStream*, gboolean)
{
    return FALSE;
}
gboolean base_change_port(GvcMixerStream*, const char*)
{
    return FALSE;
}

}  // namespace

static void gvc_mixer_stream_class_init(GvcMixerStreamClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = gvc_mixer_stream_set_property;
    object_class->get_property = gvc_mixer_stream_get_property;
    object_class->constructed = gvc_mixer_stream_constructed;
    object_class->finalize = gvc_mixer_stream_finalize;
    klass->push_volume = base_push_volume;
    klass->change_is_muted = base_change_is_muted;
    klass->change_port = base_change_port;

    const auto rw = (GParamFlags)(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    const auto rwc = (GParamFlags)(rw | G_PARAM_CONSTRUCT);
    const auto rwco = (GParamFlags)(rw | G_PARAM_CONSTRUCT_ONLY);
    props[PROP_ID] = g_param_spec_ulong("id", "id", "Local serial number", 0, G_MAXULONG, 0, rwco);
    props[PROP_PA_CONTEXT] =
        g_param_spec_pointer("pa-context", "PulseAudio context", "Connection", rwco);
    props[PROP_CHANNEL_MAP] =
        g_param_spec_object("channel-map", "channel map", "Channel map", GVC_TYPE_CHANNEL_MAP, rwc);
    props[PROP_INDEX] =
        g_param_spec_ulong("index", "index", "Server index", 0, G_MAXULONG, 0, rwco);
    props[PROP_NAME] = g_param_spec_string("name", "name", "Name", nullptr, rwc);
    props[PROP_DESCRIPTION] =
        g_param_spec_string("description", "description", "Description", nullptr, rwc);
    props[PROP_APPLICATION_ID] =
        g_param_spec_string("application-id", "application id", "Application id", nullptr, rwc);
    props[PROP_ICON_NAME] = g_param_spec_string("icon-name", "icon name", "Icon", nullptr, rwc);
    props[PROP_VOLUME] =
        g_param_spec_ulong("volume", "volume", "Loudest channel", 0, G_MAXULONG, 0, rw);
    props[PROP_DECIBEL] = g_param_spec_double("decibel", "decibel", "Loudest channel in dB",
                                              -G_MAXDOUBLE, G_MAXDOUBLE, 0, rwc);
    props[PROP_IS_MUTED] = g_param_spec_boolean("is-muted", "is muted", "Muted", FALSE, rwc);
    props[PROP_CAN_DECIBEL] =
        g_param_spec_boolean("can-decibel", "can decibel", "Volume in dB", FALSE, rwc);
    props[PROP_IS_EVENT_STREAM] =
        g_param_spec_boolean("is-event-stream", "is event stream", "Event sound", FALSE, rwc);
    props[PROP_IS_VIRTUAL] =
        g_param_spec_boolean("is-virtual", "is virtual", "Without client", FALSE, rwc);
    props[PROP_CARD_INDEX] =
        g_param_spec_long("card-index", "card index", "Card of the device", (glong)PA_INVALID_INDEX,
                          G_MAXLONG, (glong)PA_INVALID_INDEX, rwc);
    props[PROP_PORT] = g_param_spec_string("port", "port", "Current port", nullptr, rw);
    g_object_class_install_properties(object_class, N_PROPS, props);
}

static void gvc_mixer_stream_init(GvcMixerStream* stream)
{
    GvcMixerStreamPrivate* priv = PRIV(stream);
    priv->card_index = GVC_MIXER_STREAM_NO_CARD;
    priv->base_volume = PA_VOLUME_NORM;
}

pa_context* gvc_mixer_stream_get_pa_context(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), nullptr);
    return PRIV(stream)->context;
}

guint gvc_mixer_stream_get_index(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), 0);
    return PRIV(stream)->index;
}

guint gvc_mixer_stream_get_id(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), 0);
    return PRIV(stream)->id;
}

GvcChannelMap* gvc_mixer_stream_get_channel_map(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), nullptr);
    return PRIV(stream)->channel_map;
}

const char* gvc_mixer_stream_get_name(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), nullptr);
    return PRIV(stream)->name;
}

const char* gvc_mixer_stream_get_description(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), nullptr);
    return PRIV(stream)->description;
}

const char* gvc_mixer_stream_get_application_id(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), nullptr);
    return PRIV(stream)->application_id;
}

const char* gvc_mixer_stream_get_icon_name(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), nullptr);
    return PRIV(stream)->icon_name;
}

gboolean gvc_mixer_stream_get_is_muted(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    return PRIV(stream)->is_muted;
}

gboolean gvc_mixer_stream_get_can_decibel(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    return PRIV(stream)->can_decibel;
}

gboolean gvc_mixer_stream_is_event_stream(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    return PRIV(stream)->is_event_stream;
}

gboolean gvc_mixer_stream_is_virtual(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    return PRIV(stream)->is_virtual;
}

pa_volume_t gvc_mixer_stream_get_base_volume(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), 0);
    return PRIV(stream)->base_volume;
}

gint64 gvc_mixer_stream_get_card_index(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), GVC_MIXER_STREAM_NO_CARD);
    return PRIV(stream)->card_index;
}

const GList* gvc_mixer_stream_get_ports(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), nullptr);
    return PRIV(stream)->ports;
}

const GvcMixerStreamPort* gvc_mixer_stream_get_port(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), nullptr);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    g_return_val_if_fail(priv->ports != nullptr, nullptr);
    for (GList* l = priv->ports; l; l = l->next) {
        auto* p = static_cast<GvcMixerStreamPort*>(l->data);
        if (g_strcmp0(p->port, priv->port) == 0)
            return p;
    }
    return nullptr;
}

pa_volume_t gvc_mixer_stream_get_volume(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), 0);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    if (priv->channel_map == nullptr)
        return 0;
    const gdouble* v = gvc_channel_map_get_volume(priv->channel_map);
    return v ? (pa_volume_t)v[GVC_VOLUME] : 0;
}

gdouble gvc_mixer_stream_get_decibel(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), 0);
    return pa_sw_volume_to_dB(gvc_mixer_stream_get_volume(stream));
}

gboolean gvc_mixer_stream_set_volume(GvcMixerStream* stream, pa_volume_t volume)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    if (priv->channel_map == nullptr)
        return FALSE;
    const pa_cvolume* current = gvc_channel_map_get_cvolume(priv->channel_map);
    if (current == nullptr)
        return FALSE;

    pa_cvolume cv = *current;
    pa_cvolume_scale(&cv, volume);
    if (pa_cvolume_equal(&cv, current))
        return FALSE;
    gvc_channel_map_volume_changed(priv->channel_map, &cv, FALSE);
    g_object_notify_by_pspec(G_OBJECT(stream), props[PROP_VOLUME]);
    return TRUE;
}

gboolean gvc_mixer_stream_set_decibel(GvcMixerStream* stream, gdouble db)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    gvc_mixer_stream_set_volume(stream, pa_sw_volume_from_dB(db));
    return TRUE;
}

gboolean gvc_mixer_stream_set_is_muted(GvcMixerStream* stream, gboolean is_muted)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    is_muted = !!is_muted;
    if (is_muted != priv->is_muted) {
        priv->is_muted = is_muted;
        g_object_notify_by_pspec(G_OBJECT(stream), props[PROP_IS_MUTED]);
    }
    return TRUE;
}

gboolean gvc_mixer_stream_set_can_decibel(GvcMixerStream* stream, gboolean can_decibel)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    can_decibel = !!can_decibel;
    if (can_decibel != priv->can_decibel) {
        priv->can_decibel = can_decibel;
        g_object_notify_by_pspec(G_OBJECT(stream), props[PROP_CAN_DECIBEL]);
    }
    return TRUE;
}

namespace {

gboolean replace_string(GvcMixerStream* stream, char** field, const char* value, int prop)
{
    g_free(*field);
    *field = g_strdup(value);
    g_object_notify_by_pspec(G_OBJECT(stream), props[prop]);
    return TRUE;
}

}  // namespace

gboolean gvc_mixer_stream_set_name(GvcMixerStream* stream, const char* name)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    return replace_string(stream, &PRIV(stream)->name, name, PROP_NAME);
}

gboolean gvc_mixer_stream_set_description(GvcMixerStream* stream, const char* description)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    return replace_string(stream, &PRIV(stream)->description, description, PROP_DESCRIPTION);
}

gboolean gvc_mixer_stream_set_application_id(GvcMixerStream* stream, const char* application_id)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    return replace_string(stream, &PRIV(stream)->application_id, application_id,
                          PROP_APPLICATION_ID);
}

gboolean gvc_mixer_stream_set_icon_name(GvcMixerStream* stream, const char* icon_name)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    return replace_string(stream, &PRIV(stream)->icon_name, icon_name, PROP_ICON_NAME);
}

gboolean gvc_mixer_stream_set_is_event_stream(GvcMixerStream* stream, gboolean is_event_stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    PRIV(stream)->is_event_stream = !!is_event_stream;
    g_object_notify_by_pspec(G_OBJECT(stream), props[PROP_IS_EVENT_STREAM]);
    return TRUE;
}

gboolean gvc_mixer_stream_set_is_virtual(GvcMixerStream* stream, gboolean is_virtual)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    PRIV(stream)->is_virtual = !!is_virtual;
    g_object_notify_by_pspec(G_OBJECT(stream), props[PROP_IS_VIRTUAL]);
    return TRUE;
}

gboolean gvc_mixer_stream_set_card_index(GvcMixerStream* stream, gint64 card_index)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    PRIV(stream)->card_index = card_index;
    g_object_notify_by_pspec(G_OBJECT(stream), props[PROP_CARD_INDEX]);
    return TRUE;
}

gboolean gvc_mixer_stream_set_base_volume(GvcMixerStream* stream, pa_volume_t base_volume)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    PRIV(stream)->base_volume = base_volume;
    return TRUE;
}

gboolean gvc_mixer_stream_set_port(GvcMixerStream* stream, const char* port)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    g_return_val_if_fail(priv->ports != nullptr, FALSE);

    g_free(priv->port);
    priv->port = g_strdup(port);
    g_clear_pointer(&priv->human_port, g_free);
    for (GList* l = priv->ports; l; l = l->next) {
        auto* p = static_cast<GvcMixerStreamPort*>(l->data);
        if (g_str_equal(p->port, port ? port : "")) {
            priv->human_port = g_strdup(p->human_port);
            break;
        }
    }
    g_object_notify_by_pspec(G_OBJECT(stream), props[PROP_PORT]);
    return TRUE;
}

namespace {

gint compare_port_priority(gconstpointer a, gconstpointer b)
{
    guint pa = static_cast<const GvcMixerStreamPort*>(a)->priority;
    guint pb = static_cast<const GvcMixerStreamPort*>(b)->priority;
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

}  // namespace

gboolean gvc_mixer_stream_set_ports(GvcMixerStream* stream, GList* ports)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    g_return_val_if_fail(priv->ports == nullptr, FALSE);
    priv->ports = g_list_sort(ports, compare_port_priority);
    return TRUE;
}

gboolean gvc_mixer_stream_push_volume(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    if (priv->is_event_stream)
        return TRUE;

    pa_operation* op = nullptr;
    if (!GVC_MIXER_STREAM_GET_CLASS(stream)->push_volume(stream, &op))
        return FALSE;
    if (priv->change_volume_op)
        pa_operation_unref(priv->change_volume_op);
    priv->change_volume_op = op;
    return TRUE;
}

gboolean gvc_mixer_stream_change_is_muted(GvcMixerStream* stream, gboolean is_muted)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    return GVC_MIXER_STREAM_GET_CLASS(stream)->change_is_muted(stream, is_muted);
}

gboolean gvc_mixer_stream_change_port(GvcMixerStream* stream, const char* port)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    return GVC_MIXER_STREAM_GET_CLASS(stream)->change_port(stream, port);
}

gboolean gvc_mixer_stream_is_running(GvcMixerStream* stream)
{
    g_return_val_if_fail(GVC_IS_MIXER_STREAM(stream), FALSE);
    GvcMixerStreamPrivate* priv = PRIV(stream);
    if (priv->change_volume_op == nullptr)
        return FALSE;
    if (pa_operation_get_state(priv->change_volume_op) == PA_OPERATION_RUNNING)
        return TRUE;
    pa_operation_unref(priv->change_volume_op);
    priv->change_volume_op = nullptr;
    return FALSE;
}
