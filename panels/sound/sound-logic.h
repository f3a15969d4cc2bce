#pragma once

// Display-free pieces of the sound page's widgets: the balance, fade and
// subwoofer values of a channel map, the level meter's layout and fall-off,
// the speaker test's positions,
// the level monitor's reading of peak data, and the break of long names.

#include <glib.h>
#include <pulse/pulseaudio.h>

#include "gvc-channel-map.h"

G_BEGIN_DECLS

// Balance bar types.
enum {
    GVC_BALANCE_TYPE_RIGHT = 0,
    GVC_BALANCE_TYPE_REAR = 1,
    GVC_BALANCE_TYPE_SUBWOOFER = 2,
};

// The value a balance bar of the type shows for the map.
gdouble gvc_balance_value(GvcChannelMap* map, int type);
// The map's volume vector with the bar's value applied; false (and a critical
// message) when the vector does not fit the map.
gboolean gvc_balance_apply(GvcChannelMap* map, int type, gdouble value, pa_cvolume* out);

// Level meter layout (15 boxes).
#define GVC_LEVEL_BOXES 15

typedef struct {
    int peak_num;
    int max_peak_num;
    int area_x, area_y, area_width, area_height;
    int delta;
    int box_width, box_height, box_radius;
} GvcLevelLayout;

void gvc_level_layout_compute(int alloc_width, int alloc_height, gboolean horizontal,
                              gdouble peak_fraction, gdouble max_peak, GvcLevelLayout* out);
// Fraction of an adjustment value: scale 0 linear, 1 logarithmic.
gdouble gvc_level_fraction(gdouble value, gdouble lower, gdouble upper, int scale);

// The next value the input meter shows after "last" for a reading of "value"
// (already clamped to 0 … 1, or -1 for a suspended device): it rises at
// once and falls by at most 0.15 per reading.
gdouble gvc_level_next_value(gdouble last, gdouble value);

// The last complete float of a peak-detect reading; false for a hole (no
// data) or for data shorter than one float.
gboolean gvc_level_last_peak(const void* data, size_t length, float* out);

// A device or card name with a line break after its first 75 bytes (moved
// back to the start of a character); a new string.
char* gvc_break_name(const char* name);

// The loudspeaker positions of the speaker test: the place of each in its
// room grid (front row, sides, rear row), its idle icon and its test sound
// (none for positions shown with the general icon and sound).
typedef struct {
    pa_channel_position_t position;
    int column, row;
    const char* icon;
    const char* event;
} GvcSpeakerPosition;

const GvcSpeakerPosition* gvc_speaker_positions(size_t* count);
// The entry of a position, or NULL when the test has no control for it.
const GvcSpeakerPosition* gvc_speaker_position_find(pa_channel_position_t position);
// Whether the control of a position shows for a device with this map (none
// shows without a map).
gboolean gvc_speaker_position_shown(GvcChannelMap* map, pa_channel_position_t position);

// An application name with every "_" doubled, so that it is no mnemonic.
char* gvc_escape_mnemonic(const char* name);

G_END_DECLS

namespace tcc::sound {

// A balance or fade value (-1 … 1) as a side and its share in percent, or 0
// for the centre; negative percents are the `low` side.
int balance_percent(double value);

}  // namespace tcc::sound
