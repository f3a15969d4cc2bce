#pragma once

#include <gtk/gtk.h>

#include "gvc-mixer-card.h"
#include "gvc-mixer-control.h"

// One control per loudspeaker position of a card's output, laid out like a
// room; each plays its test sound through exactly that channel.

G_BEGIN_DECLS

#define GVC_TYPE_SPEAKER_TEST (gvc_speaker_test_get_type())
G_DECLARE_FINAL_TYPE(GvcSpeakerTest, gvc_speaker_test, GVC, SPEAKER_TEST, GtkGrid)

GtkWidget* gvc_speaker_test_new(GvcMixerControl* control, GvcMixerCard* card);

G_END_DECLS
