#pragma once

#include "gvc-mixer-card.h"

G_BEGIN_DECLS

struct _GvcMixerCard {
    GObject parent_instance;

    pa_context* context;
    guint32 id;
    guint32 index;
    char* name;
    char* icon_name;
    char* profile;
    char* target_profile;
    char* human_profile;
    GList* profiles;
    pa_operation* profile_op;
};

// For the mixer control only: the connection a card sends through.  Clearing
// it (nullptr) cancels a pending profile change; requests then fail.
void gvc_mixer_card_set_pa_context(GvcMixerCard* card, pa_context* context);

// The pending profile change: accessors for tests, defined in the test build
// (tests/panels/sound/).
gboolean gvc_mixer_card_is_changing_profile(GvcMixerCard* card);
const char* gvc_mixer_card_get_target_profile(GvcMixerCard* card);

G_END_DECLS
