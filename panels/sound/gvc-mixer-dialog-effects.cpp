#include "gvc-mixer-dialog-internal.h"

#include <glib/gi18n-lib.h>

#include "gvc-channel-bar.h"
#include "gvc-sound-theme-chooser.h"

namespace tcc::mixer_dialog {

void build_effects_page(GvcMixerDialog* dialog)
{
    dialog->effects_page = add_tab(dialog, _("Sound Effects"), 20, 20);
    dialog->alert_volume_bar = create_bar(dialog, dialog->device_size_group, TRUE);
    gvc_channel_bar_set_name(GVC_CHANNEL_BAR(dialog->alert_volume_bar), _("_Alert volume: "));
    gtk_box_pack_start(GTK_BOX(dialog->effects_page), dialog->alert_volume_bar, FALSE, FALSE, 0);
    dialog->theme_chooser = gvc_sound_theme_chooser_new();
    set_margins(dialog->theme_chooser, 12, 0);
    gtk_box_pack_start(GTK_BOX(dialog->effects_page), dialog->theme_chooser, TRUE, TRUE, 0);
}

}  // namespace tcc::mixer_dialog
