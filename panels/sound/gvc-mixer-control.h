#pragma once

#include <glib-object.h>
#include <pulse/pulseaudio.h>

#include "gvc-mixer-card.h"
#include "gvc-mixer-stream.h"

// The connection to the sound server on the GLib main loop, and a mirror of
// the server: devices, application streams, clients, cards, the defaults and
// the stored volume of event sounds.  Every change is announced by a signal:
//
//   "connecting"                        a connection attempt starts
//   "ready"                             the first replies of a connection arrived
//                                       (once per connection)
//   "stream-added" / "stream-removed"   (guint stream id)
//   "card-added"                        (guint card index) a card was added or changed
//   "card-removed"                      (guint card index)
//   "default-sink-changed"              (guint stream id, or PA_INVALID_INDEX for none)
//   "default-source-changed"            (guint stream id, or PA_INVALID_INDEX for none)
//
// After a lost connection the control reconnects by itself 5 seconds later:
// every stream and card of the old connection is removed (with its signal)
// and the new server's ones are added when they are reported.

G_BEGIN_DECLS

#define GVC_TYPE_MIXER_CONTROL (gvc_mixer_control_get_type())
G_DECLARE_FINAL_TYPE(GvcMixerControl, gvc_mixer_control, GVC, MIXER_CONTROL, GObject)

GvcMixerControl* gvc_mixer_control_new(const char* name);

int gvc_mixer_control_open(GvcMixerControl* control);
gboolean gvc_mixer_control_close(GvcMixerControl* control);
gboolean gvc_mixer_control_is_ready(GvcMixerControl* control);

pa_context* gvc_mixer_control_get_pa_context(GvcMixerControl* control);

// New lists sorted by name; the caller frees the list, not the objects.
GSList* gvc_mixer_control_get_streams(GvcMixerControl* control);
GSList* gvc_mixer_control_get_sinks(GvcMixerControl* control);
GSList* gvc_mixer_control_get_sources(GvcMixerControl* control);
GSList* gvc_mixer_control_get_sink_inputs(GvcMixerControl* control);
GSList* gvc_mixer_control_get_source_outputs(GvcMixerControl* control);
GSList* gvc_mixer_control_get_cards(GvcMixerControl* control);

GvcMixerStream* gvc_mixer_control_lookup_stream_id(GvcMixerControl* control, guint id);
GvcMixerCard* gvc_mixer_control_lookup_card_id(GvcMixerControl* control, guint index);

GvcMixerStream* gvc_mixer_control_get_default_sink(GvcMixerControl* control);
GvcMixerStream* gvc_mixer_control_get_default_source(GvcMixerControl* control);
GvcMixerStream* gvc_mixer_control_get_event_sink_input(GvcMixerControl* control);

gboolean gvc_mixer_control_set_default_sink(GvcMixerControl* control, GvcMixerStream* stream);
gboolean gvc_mixer_control_set_default_source(GvcMixerControl* control, GvcMixerStream* stream);
// Moves a playing application to another output device; its "sink-index"
// follows when the server reports the move.
gboolean gvc_mixer_control_move_sink_input(GvcMixerControl* control, GvcMixerStream* stream,
                                           GvcMixerStream* sink);

// The process-wide log filter: only the levels in its mask reach GLib's
// default handler.  The mask starts as error, critical, warning and debug;
// gvc_log_set_debug() adds or removes the debug level.
void gvc_log_init(void);
void gvc_log_set_debug(gboolean enabled);

G_END_DECLS
