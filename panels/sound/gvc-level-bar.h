#pragma once

#include <gtk/gtk.h>

#include "sound-logic.h"

// A level meter of 15 rounded boxes: the boxes up to the current peak are lit
// half-transparently, the box of the highest recent peak solidly for one
// second.

G_BEGIN_DECLS

#define GVC_TYPE_LEVEL_BAR (gvc_level_bar_get_type())
G_DECLARE_FINAL_TYPE(GvcLevelBar, gvc_level_bar, GVC, LEVEL_BAR, GtkBox)

enum {
    GVC_LEVEL_SCALE_LINEAR = 0,
    GVC_LEVEL_SCALE_LOG = 1,
};

GtkWidget* gvc_level_bar_new(void);
void gvc_level_bar_set_orientation(GvcLevelBar* bar, GtkOrientation orientation);
GtkOrientation gvc_level_bar_get_orientation(GvcLevelBar* bar);
void gvc_level_bar_set_scale(GvcLevelBar* bar, int scale);
void gvc_level_bar_set_peak_adjustment(GvcLevelBar* bar, GtkAdjustment* adjustment);
GtkAdjustment* gvc_level_bar_get_peak_adjustment(GvcLevelBar* bar);
void gvc_level_bar_set_rms_adjustment(GvcLevelBar* bar, GtkAdjustment* adjustment);
GtkAdjustment* gvc_level_bar_get_rms_adjustment(GvcLevelBar* bar);

G_END_DECLS
