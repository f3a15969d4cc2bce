#include "sound-logic.h"

#include <cmath>
#include <cstring>

gdouble gvc_balance_value(GvcChannelMap* map, int type)
{
    const gdouble* v = gvc_channel_map_get_volume(map);
    if (v == nullptr)
        return 0;
    switch (type) {
    case GVC_BALANCE_TYPE_RIGHT:
        return v[GVC_BALANCE];
    case GVC_BALANCE_TYPE_REAR:
        return v[GVC_FADE];
    default:
        return v[GVC_LFE];
    }
}

gboolean gvc_balance_apply(GvcChannelMap* map, int type, gdouble value, pa_cvolume* out)
{
    const pa_cvolume* current = gvc_channel_map_get_cvolume(map);
    const pa_channel_map* pa_map = gvc_channel_map_get_pa_channel_map(map);
    g_return_val_if_fail(current != nullptr && pa_map != nullptr, FALSE);
    g_return_val_if_fail(pa_cvolume_compatible_with_channel_map(current, pa_map), FALSE);
    *out = *current;
    switch (type) {
    case GVC_BALANCE_TYPE_RIGHT:
        pa_cvolume_set_balance(out, pa_map, (float)value);
        break;
    case GVC_BALANCE_TYPE_REAR:
        pa_cvolume_set_fade(out, pa_map, (float)value);
        break;
    default:
        for (unsigned i = 0; i < pa_map->channels; i++)
            if (pa_map->map[i] == PA_CHANNEL_POSITION_LFE)
                out->values[i] = (pa_volume_t)value;
        break;
    }
    return TRUE;
}

void gvc_level_layout_compute(int alloc_width, int alloc_height, gboolean horizontal,
                              gdouble peak_fraction, gdouble max_peak, GvcLevelLayout* l)
{
    memset(l, 0, sizeof *l);
    l->area_width = MAX(alloc_width - 2, 0);
    l->area_height = MAX(alloc_height - 2, 0);
    int length;
    if (horizontal) {
        length = l->area_width;
        l->delta = length / GVC_LEVEL_BOXES;
        l->box_width = length / (GVC_LEVEL_BOXES * 2);
        l->box_height = l->area_height;
        l->box_radius = l->area_height / 2;
    } else {
        length = l->area_height;
        l->delta = length / GVC_LEVEL_BOXES;
        l->box_height = length / (GVC_LEVEL_BOXES * 2);
        l->box_width = l->area_width;
        l->box_radius = l->area_width / 2;
    }
    int peak_level = (int)(length * peak_fraction);
    int max_peak_level = (int)(length * max_peak);
    if (l->delta > 0) {
        l->peak_num = peak_level / l->delta;
        l->max_peak_num = max_peak_level / l->delta;
    }
}

gdouble gvc_level_fraction(gdouble value, gdouble lower, gdouble upper, int scale)
{
    if (scale == 0)
        return upper > lower ? (value - lower) / (upper - lower) : 0;
    return log10((value - lower + 1) / (upper - lower + 1));
}

gdouble gvc_level_next_value(gdouble last, gdouble value)
{
    if (last >= 0.15 && value < last - 0.15)
        value = last - 0.15;
    return value;
}

gboolean gvc_level_last_peak(const void* data, size_t length, float* out)
{
    if (data == nullptr || length < sizeof(float))
        return FALSE;
    size_t offset = (length / sizeof(float) - 1) * sizeof(float);
    memcpy(out, static_cast<const char*>(data) + offset, sizeof(float));
    return TRUE;
}

char* gvc_break_name(const char* name)
{
    if (name == nullptr)
        return nullptr;
    size_t len = strlen(name);
    if (len <= 75)
        return g_strdup(name);
    const char* cut = name + 75;
    // move back to the start of the character byte 75 falls in
    while (cut > name && (((unsigned char)*cut) & 0xC0) == 0x80)
        cut--;
    GString* s = g_string_new_len(name, cut - name);
    g_string_append_c(s, '\n');
    g_string_append(s, cut);
    return g_string_free(s, FALSE);
}

char* gvc_escape_mnemonic(const char* name)
{
    if (name == nullptr)
        return nullptr;
    GString* s = g_string_new(nullptr);
    for (const char* p = name; *p; p++) {
        if (*p == '_')
            g_string_append_c(s, '_');
        g_string_append_c(s, *p);
    }
    return g_string_free(s, FALSE);
}

namespace {

const GvcSpeakerPosition speaker_positions[] = {
    {PA_CHANNEL_POSITION_FRONT_LEFT, 0, 0, "audio-speaker-left", "audio-channel-front-left"},
    {PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER, 1, 0, nullptr, nullptr},
    {PA_CHANNEL_POSITION_FRONT_CENTER, 2, 0, "audio-speaker-center", "audio-channel-front-center"},
    {PA_CHANNEL_POSITION_MONO, 2, 0, nullptr, nullptr},
    {PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER, 3, 0, nullptr, nullptr},
    {PA_CHANNEL_POSITION_FRONT_RIGHT, 4, 0, "audio-speaker-right", "audio-channel-front-right"},
    {PA_CHANNEL_POSITION_SIDE_LEFT, 0, 1, "audio-speaker-left-side", "audio-channel-side-left"},
    {PA_CHANNEL_POSITION_SIDE_RIGHT, 4, 1, "audio-speaker-right-side", "audio-channel-side-right"},
    {PA_CHANNEL_POSITION_REAR_LEFT, 0, 2, "audio-speaker-left-back", "audio-channel-rear-left"},
    {PA_CHANNEL_POSITION_REAR_CENTER, 2, 2, "audio-speaker-center-back",
     "audio-channel-rear-center"},
    {PA_CHANNEL_POSITION_REAR_RIGHT, 4, 2, "audio-speaker-right-back", "audio-channel-rear-right"},
    {PA_CHANNEL_POSITION_LFE, 3, 2, "audio-subwoofer", "audio-channel-lfe"},
};

}  // namespace

const GvcSpeakerPosition* gvc_speaker_positions(size_t* count)
{
    *count = G_N_ELEMENTS(speaker_positions);
    return speaker_positions;
}

const GvcSpeakerPosition* gvc_speaker_position_find(pa_channel_position_t position)
{
    for (const GvcSpeakerPosition& pos : speaker_positions)
        if (pos.position == position)
            return &pos;
    return nullptr;
}

gboolean gvc_speaker_position_shown(GvcChannelMap* map, pa_channel_position_t position)
{
    return map && gvc_speaker_position_find(position) &&
           gvc_channel_map_has_position(map, position);
}

namespace tcc::sound {

int balance_percent(double value)
{
    return int(std::lround(CLAMP(value, -1.0, 1.0) * 100.0));
}

}  // namespace tcc::sound
