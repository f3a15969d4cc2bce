#pragma once

#include "gvc-mixer-card.h"

// For the mixer control only: the connection a card sends through.  Clearing
// it (nullptr) cancels a pending profile change; requests then fail.

G_BEGIN_DECLS

void gvc_mixer_card_set_pa_context(GvcMixerCard* card, pa_context* context);
// The pending profile change, for tests.
gboolean gvc_mixer_card_is_changing_profile(GvcMixerCard* card);
const char* gvc_mixer_card_get_target_profile(GvcMixerCard* card);

G_END_DECLS
