#pragma once

#include <gtk/gtk.h>

#include "gvc-channel-map.h"
#include "sound-logic.h"

// A slider bound to a channel map that shows and changes its left/right
// balance, front/rear fade or subwoofer level (the GVC_BALANCE_TYPE_* types).

G_BEGIN_DECLS

#define GVC_TYPE_BALANCE_BAR (gvc_balance_bar_get_type())
G_DECLARE_FINAL_TYPE(GvcBalanceBar, gvc_balance_bar, GVC, BALANCE_BAR, GtkBox)

GtkWidget* gvc_balance_bar_new(GvcChannelMap* channel_map, int balance_type);
void gvc_balance_bar_set_size_group(GvcBalanceBar* bar, GtkSizeGroup* group, gboolean symmetric);

GtkAdjustment* gvc_balance_bar_get_adjustment(GvcBalanceBar* bar);
int gvc_balance_bar_get_balance_type(GvcBalanceBar* bar);

G_END_DECLS
