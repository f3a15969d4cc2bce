#pragma once

#include <canberra.h>

#include "gvc-speaker-test.h"

// The object's insides, for its own file and for the tests' accessors.

struct _GvcSpeakerTest {
    GtkGrid parent_instance;

    GtkWidget* channel_controls[PA_CHANNEL_POSITION_MAX];
    ca_context* canberra;
    GvcMixerCard* card;
    GvcMixerControl* control;
    char* device;
};

G_BEGIN_DECLS

// Accessors for tests, defined in the test build (tests/panels/sound/):
// the control of a channel position (a vertical box holding image, label
// and the "Test" button) or nullptr, its button, and the output device the
// sounds play on.
GtkWidget* gvc_speaker_test_get_control(GvcSpeakerTest* test, pa_channel_position_t position);
GtkWidget* gvc_speaker_test_get_button(GtkWidget* control);
const char* gvc_speaker_test_get_device(GvcSpeakerTest* test);

G_END_DECLS
