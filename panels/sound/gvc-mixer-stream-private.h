#pragma once

#include "gvc-mixer-stream.h"

// For the mixer control only: the connection a stream sends through.  The
// control clears it (nullptr) before it releases a connection, so that no
// stream keeps a pointer to a freed one; requests then fail with a warning.

G_BEGIN_DECLS

void gvc_mixer_stream_set_pa_context(GvcMixerStream* stream, pa_context* context);

// The warning text for a request that could not be made.
const char* gvc_mixer_stream_context_error(pa_context* context);

G_END_DECLS
