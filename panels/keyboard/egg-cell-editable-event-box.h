#pragma once

// The widget that stands in an accelerator cell while a key is captured:
// an event box with the cell-editable interface.
#include <gtk/gtk.h>

G_BEGIN_DECLS

#define EGG_TYPE_CELL_EDITABLE_EVENT_BOX (egg_cell_editable_event_box_get_type())
G_DECLARE_FINAL_TYPE(EggCellEditableEventBox, egg_cell_editable_event_box, EGG,
                     CELL_EDITABLE_EVENT_BOX, GtkEventBox)

G_END_DECLS
