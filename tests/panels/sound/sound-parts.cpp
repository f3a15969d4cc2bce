// Accessors of the sound page's insides for its tests: they belong to the
// test build, the program has no use for them.
#include "sound-parts.h"

#include "panels/sound/gvc-channel-bar-private.h"
#include "panels/sound/gvc-combo-box-private.h"
#include "panels/sound/gvc-mixer-dialog-internal.h"
#include "panels/sound/gvc-mixer-dialog-private.h"
#include "panels/sound/gvc-sound-theme-chooser-private.h"
#include "panels/sound/gvc-speaker-test-private.h"
#include "panels/sound/sound-page.h"

using namespace tcc::mixer_dialog;

GtkWidget* gvc_channel_bar_get_scale(GvcChannelBar* bar)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_BAR(bar), nullptr);
    return bar->scale;
}

GtkWidget* gvc_channel_bar_get_mute_button(GvcChannelBar* bar)
{
    g_return_val_if_fail(GVC_IS_CHANNEL_BAR(bar), nullptr);
    return bar->mute_button;
}

GtkWidget* gvc_combo_box_get_combo(GvcComboBox* self)
{
    g_return_val_if_fail(GVC_IS_COMBO_BOX(self), nullptr);
    return self->combobox;
}

GtkWidget* gvc_combo_box_get_button(GvcComboBox* self)
{
    g_return_val_if_fail(GVC_IS_COMBO_BOX(self), nullptr);
    return self->button;
}

GtkWidget* gvc_speaker_test_get_control(GvcSpeakerTest* test, pa_channel_position_t position)
{
    g_return_val_if_fail(GVC_IS_SPEAKER_TEST(test), nullptr);
    if (position < 0 || position >= PA_CHANNEL_POSITION_MAX)
        return nullptr;
    return test->channel_controls[position];
}

GtkWidget* gvc_speaker_test_get_button(GtkWidget* control)
{
    return control ? GTK_WIDGET(g_object_get_data(G_OBJECT(control), "button")) : nullptr;
}

const char* gvc_speaker_test_get_device(GvcSpeakerTest* test)
{
    g_return_val_if_fail(GVC_IS_SPEAKER_TEST(test), nullptr);
    return test->device;
}

void gvc_sound_theme_chooser_get_parts(GvcSoundThemeChooser* chooser,
                                       GvcSoundThemeChooserParts* parts)
{
    g_return_if_fail(GVC_IS_SOUND_THEME_CHOOSER(chooser));
    *parts = {chooser->combo_box, chooser->treeview, chooser->selection_box,
              chooser->click_feedback_button, chooser->radio};
}

void gvc_mixer_dialog_get_parts(GvcMixerDialog* d, GvcMixerDialogParts* p)
{
    g_return_if_fail(GVC_IS_MIXER_DIALOG(d));
    *p = {d->pages,
          d->output_volume_bar,
          d->input_volume_bar,
          d->alert_volume_bar,
          d->level_meter,
          d->applications_box,
          d->no_applications_label,
          d->output_device_list,
          d->input_device_list,
          d->output_settings_box,
          d->balance_bar,
          d->fade_bar,
          d->subwoofer_bar,
          d->effects_page,
          d->hardware_page,
          d->card_list,
          d->profile_chooser,
          d->theme_chooser};
}

GtkWidget* gvc_mixer_dialog_get_bar(GvcMixerDialog* dialog, guint stream_id)
{
    g_return_val_if_fail(GVC_IS_MIXER_DIALOG(dialog), nullptr);
    return static_cast<GtkWidget*>(
        g_hash_table_lookup(dialog->bar_by_stream, GUINT_TO_POINTER(stream_id)));
}

GtkWidget* gvc_mixer_dialog_get_output_chooser(GvcMixerDialog* dialog, guint stream_id)
{
    GtkWidget* bar = gvc_mixer_dialog_get_bar(dialog, stream_id);
    return bar ? static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(bar), kChooserKey)) : nullptr;
}

guint gvc_mixer_dialog_get_application_count(GvcMixerDialog* dialog)
{
    g_return_val_if_fail(GVC_IS_MIXER_DIALOG(dialog), 0);
    return dialog->application_count;
}

gpointer gvc_mixer_dialog_get_monitor(GvcMixerDialog* dialog)
{
    g_return_val_if_fail(GVC_IS_MIXER_DIALOG(dialog), nullptr);
    return dialog->level_meter ? g_object_get_data(G_OBJECT(dialog->level_meter), "pa_stream")
                               : nullptr;
}

GvcMixerControl* volume_control_get_control(void)
{
    return tcc::sound::page_control;
}

GvcMixerDialog* volume_control_get_dialog(void)
{
    return dialog ? GVC_MIXER_DIALOG(dialog) : nullptr;
}

GtkWidget* volume_control_get_warning_dialog(void)
{
    return warning_dialog;
}
