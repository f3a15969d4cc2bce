// Accessors of a card's pending profile change for the tests; the program
// has no use for them.
#include "panels/sound/gvc-mixer-card-private.h"

gboolean gvc_mixer_card_is_changing_profile(GvcMixerCard* card)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), FALSE);
    return card->profile_op != nullptr;
}

const char* gvc_mixer_card_get_target_profile(GvcMixerCard* card)
{
    g_return_val_if_fail(GVC_IS_MIXER_CARD(card), nullptr);
    return card->target_profile;
}
