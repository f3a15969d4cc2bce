#pragma once

#include <gtk/gtk.h>

// A labelled combo box of (id, text) items with an optional button beside it;
// "changed" (id of the new active item) and "button-clicked".

G_BEGIN_DECLS

#define GVC_TYPE_COMBO_BOX (gvc_combo_box_get_type())
G_DECLARE_FINAL_TYPE(GvcComboBox, gvc_combo_box, GVC, COMBO_BOX, GtkBox)

GtkWidget* gvc_combo_box_new(const char* label);
// Lists of GvcMixerCardProfile / GvcMixerStreamPort entries; once only.
gboolean gvc_combo_box_set_profiles(GvcComboBox* combo_box, const GList* profiles);
gboolean gvc_combo_box_set_ports(GvcComboBox* combo_box, const GList* ports);
void gvc_combo_box_set_active(GvcComboBox* combo_box, const char* id);
void gvc_combo_box_set_size_group(GvcComboBox* combo_box, GtkSizeGroup* group, gboolean symmetric);

G_END_DECLS
