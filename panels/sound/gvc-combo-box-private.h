#pragma once

#include "gvc-combo-box.h"

// The object's insides, for its own file and for the tests' accessors.

struct _GvcComboBox {
    GtkBox parent_instance;

    GtkWidget* box;
    GtkWidget* start_box;
    GtkWidget* end_box;
    GtkWidget* label;
    GtkWidget* button;
    GtkListStore* model;
    GtkWidget* combobox;
    gboolean set_called;
    GtkSizeGroup* size_group;
    gboolean symmetric;
};

G_BEGIN_DECLS

// Accessors for tests, defined in the test build (tests/panels/sound/).
GtkWidget* gvc_combo_box_get_combo(GvcComboBox* combo_box);
GtkWidget* gvc_combo_box_get_button(GvcComboBox* combo_box);

G_END_DECLS
