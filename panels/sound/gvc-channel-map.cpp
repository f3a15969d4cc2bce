#include "gvc-channel-map.h"

struct _GvcChannelMap {
    GObject parent_instance;

    pa_channel_map pa_map;
    // False until a first differing vector has been stored; that one raises no signal.
    gboolean volume_is_set;
    pa_cvolume pa_volume;
    // Result buffer of gvc_channel_map_get_volume, overwritten by each call.
    gdouble extern_volume[GVC_NUM_TYPES];
    gboolean can_balance;
    gboolean can_fade;
};

enum { VOLUME_CHANGED, LAST_SIGNAL };
static guint signals[LAST_SIGNAL];

G_DEFINE_TYPE(GvcChannelMap, gvc_channel_map, G_TYPE_OBJECT)

static void gvc_channel_map_class_init(GvcChannelMapClass* klass)
{
    signals[VOLUME_CHANGED] =
        g_signal_new("volume-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                     nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_BOOLEAN);
}

static void gvc_channel_map_init(GvcChannelMap* map)
{
    pa_channel_map_init(&map->pa_map);
    pa_cvolume_init(&map->pa_volume);
}

GvcChannelMap* gvc_channel_map_new_from_pa_channel_map(const pa_channel_map* pa_map)
{
    g_return_val_if_fail(pa_map != nullptr && pa_channel_map_valid(pa_map), nullptr);

    auto* map = GVC_CHANNEL_MAP(g_object_new(GVC_TYPE_CHANNEL_MAP, nullptr));
    map->pa_map = *pa_map;
    map->can_balance = pa_channel_map_can_balance(&map->pa_map);
    map->can_fade = pa_channel_map_can_fade(&map->pa_map);
    pa_cvolume_set(&map->pa_volume, map->pa_map.channels, PA_VOLUME_NORM);
    return map;
}

namespace {

gboolean map_is_valid(GvcChannelMap* map)
{
    return pa_channel_map_valid(&map->pa_map);
}

}  // namespace

guint gvc_channel_map_get_num_channels(GvcChannelMap* map)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_MAP(map), 0);
    return map_is_valid(map) ? map->pa_map.channels : 0;
}

gboolean gvc_channel_map_can_balance(GvcChannelMap* map)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_MAP(map), FALSE);
    return map->can_balance;
}

gboolean gvc_channel_map_can_fade(GvcChannelMap* map)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_MAP(map), FALSE);
    return map->can_fade;
}

const char* gvc_channel_map_get_mapping(GvcChannelMap* map)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_MAP(map), nullptr);
    if (!map_is_valid(map))
        return nullptr;
    return pa_channel_map_to_pretty_name(&map->pa_map);
}

gboolean gvc_channel_map_has_position(GvcChannelMap* map, pa_channel_position_t position)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_MAP(map), FALSE);
    return pa_channel_map_has_position(&map->pa_map, position);
}

const gdouble* gvc_channel_map_get_volume(GvcChannelMap* map)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_MAP(map), nullptr);
    if (!map_is_valid(map))
        return nullptr;

    map->extern_volume[GVC_VOLUME] = (gdouble)pa_cvolume_max(&map->pa_volume);
    map->extern_volume[GVC_BALANCE] =
        map->can_balance ? (gdouble)pa_cvolume_get_balance(&map->pa_volume, &map->pa_map) : 0;
    map->extern_volume[GVC_FADE] =
        map->can_fade ? (gdouble)pa_cvolume_get_fade(&map->pa_volume, &map->pa_map) : 0;
    map->extern_volume[GVC_LFE] = pa_channel_map_has_position(&map->pa_map, PA_CHANNEL_POSITION_LFE)
                                      ? (gdouble)pa_cvolume_get_position(
                                            &map->pa_volume, &map->pa_map, PA_CHANNEL_POSITION_LFE)
                                      : 0;
    return map->extern_volume;
}

const pa_channel_map* gvc_channel_map_get_pa_channel_map(GvcChannelMap* map)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_MAP(map), nullptr);
    return map_is_valid(map) ? &map->pa_map : nullptr;
}

const pa_cvolume* gvc_channel_map_get_cvolume(GvcChannelMap* map)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_MAP(map), nullptr);
    return map_is_valid(map) ? &map->pa_volume : nullptr;
}

void gvc_channel_map_volume_changed(GvcChannelMap* map, const pa_cvolume* volume, gboolean set)
{
    g_return_if_fail(GVC_IS_CHANNEL_MAP(map));

    if (volume == nullptr || !pa_cvolume_compatible_with_channel_map(volume, &map->pa_map)) {
        g_warning("Volume vector does not fit the channel map of %u channels",
                  map->pa_map.channels);
        return;
    }
    if (pa_cvolume_equal(volume, &map->pa_volume))
        return;

    map->pa_volume = *volume;
    if (!map->volume_is_set) {
        map->volume_is_set = TRUE;
        return;
    }
    g_signal_emit(map, signals[VOLUME_CHANGED], 0, set);
}
