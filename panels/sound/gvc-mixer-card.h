#pragma once

#include <glib-object.h>
#include <pulse/pulseaudio.h>

// One sound card of the server: its profiles, the active one, and a profile
// change that is remembered until the server confirms it.

G_BEGIN_DECLS

#define GVC_TYPE_MIXER_CARD (gvc_mixer_card_get_type())
G_DECLARE_FINAL_TYPE(GvcMixerCard, gvc_mixer_card, GVC, MIXER_CARD, GObject)

typedef struct {
    char* profile;
    char* human_profile;
    char* status;
    guint priority;
    guint n_sinks;
    guint n_sources;
} GvcMixerCardProfile;

GvcMixerCard* gvc_mixer_card_new(pa_context* context, guint index);

guint gvc_mixer_card_get_index(GvcMixerCard* card);
guint gvc_mixer_card_get_id(GvcMixerCard* card);
pa_context* gvc_mixer_card_get_pa_context(GvcMixerCard* card);
const char* gvc_mixer_card_get_name(GvcMixerCard* card);
const char* gvc_mixer_card_get_icon_name(GvcMixerCard* card);
gboolean gvc_mixer_card_set_name(GvcMixerCard* card, const char* name);
gboolean gvc_mixer_card_set_icon_name(GvcMixerCard* card, const char* name);

// Takes the list and its entries, once; sorts it by priority.
gboolean gvc_mixer_card_set_profiles(GvcMixerCard* card, GList* profiles);
const GList* gvc_mixer_card_get_profiles(GvcMixerCard* card);
gboolean gvc_mixer_card_set_profile(GvcMixerCard* card, const char* profile);
const GvcMixerCardProfile* gvc_mixer_card_get_profile(GvcMixerCard* card);
gboolean gvc_mixer_card_change_profile(GvcMixerCard* card, const char* profile);

// The profile entries of a server card report, in reverse server order, as
// gvc_mixer_card_set_profiles() takes them.
GList* gvc_mixer_card_profiles_from_info(const pa_card_info* info);
// "Disabled", "%u Output(s)", "%u Input(s)" or both joined by "%s / %s".
char* gvc_mixer_card_profile_status(guint n_sinks, guint n_sources);
void gvc_mixer_card_profile_free(GvcMixerCardProfile* profile);

G_END_DECLS
