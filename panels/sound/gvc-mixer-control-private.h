#pragma once

#include <pulse/ext-stream-restore.h>

#include "gvc-mixer-control.h"

// Entry points of the server reports, for tests that feed the mirror
// records of their own (profiles no real card has, reports that arrive
// while a change of the page is on its way).

G_BEGIN_DECLS

void gvc_mixer_control_update_server(GvcMixerControl* control, const pa_server_info* info);
void gvc_mixer_control_update_client(GvcMixerControl* control, const pa_client_info* info);
void gvc_mixer_control_update_sink(GvcMixerControl* control, const pa_sink_info* info);
void gvc_mixer_control_update_source(GvcMixerControl* control, const pa_source_info* info);
void gvc_mixer_control_update_sink_input(GvcMixerControl* control, const pa_sink_input_info* info);
void gvc_mixer_control_update_source_output(GvcMixerControl* control,
                                            const pa_source_output_info* info);
void gvc_mixer_control_update_card(GvcMixerControl* control, const pa_card_info* info);
void gvc_mixer_control_update_event_role(GvcMixerControl* control,
                                         const pa_ext_stream_restore_info* info);
void gvc_mixer_control_remove_card(GvcMixerControl* control, guint index);

// The icon of an application stream from its properties.
const char* gvc_mixer_control_application_icon(pa_proplist* proplist, const char* fallback);

// Whether a stored stream-restore entry follows a new default output.
gboolean gvc_mixer_control_entry_follows_default_sink(const char* entry_name);

G_END_DECLS
