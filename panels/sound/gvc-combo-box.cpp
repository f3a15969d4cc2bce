#include "gvc-combo-box.h"

#include "gvc-combo-box-private.h"
#include <glib/gi18n-lib.h>

#include "gvc-mixer-card.h"
#include "gvc-mixer-stream.h"

// COL_NAME is the id that is compared and emitted, COL_HUMAN_NAME the text on screen.
enum { COL_NAME, COL_HUMAN_NAME, NUM_COLS };
enum { PROP_0, PROP_LABEL, PROP_SHOW_BUTTON, PROP_BUTTON_LABEL, N_PROPS };
enum { CHANGED, BUTTON_CLICKED, LAST_SIGNAL };
static GParamSpec* props[N_PROPS];
static guint signals[LAST_SIGNAL];

G_DEFINE_TYPE(GvcComboBox, gvc_combo_box, GTK_TYPE_BOX)

namespace {

void on_combo_changed(GtkComboBox* widget, GvcComboBox* combo_box)
{
    GtkTreeIter iter;
    if (!gtk_combo_box_get_active_iter(widget, &iter)) {
        g_warning("Could not find an active profile or port");
        return;
    }
    g_autofree char* id = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(combo_box->model), &iter, COL_NAME, &id, -1);
    g_signal_emit(combo_box, signals[CHANGED], 0, id);
}

void on_button_clicked(GtkButton*, GvcComboBox* combo_box)
{
    g_signal_emit(combo_box, signals[BUTTON_CLICKED], 0);
}

void update_accessible_name(GvcComboBox* combo_box)
{
    AtkObject* a = gtk_widget_get_accessible(combo_box->combobox);
    const char* text = gtk_label_get_text(GTK_LABEL(combo_box->label));
    if (a && text)
        atk_object_set_name(a, text);
}

}  // namespace

static void gvc_combo_box_set_property(GObject* object, guint prop_id, const GValue* value,
                                       GParamSpec* pspec)
{
    auto* self = GVC_COMBO_BOX(object);
    switch (prop_id) {
    case PROP_LABEL:
        gtk_label_set_text_with_mnemonic(GTK_LABEL(self->label), g_value_get_string(value));
        update_accessible_name(self);
        break;
    case PROP_SHOW_BUTTON:
        gtk_widget_set_visible(self->button, g_value_get_boolean(value));
        break;
    case PROP_BUTTON_LABEL:
        gtk_button_set_label(GTK_BUTTON(self->button), g_value_get_string(value));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_combo_box_get_property(GObject* object, guint prop_id, GValue* value,
                                       GParamSpec* pspec)
{
    auto* self = GVC_COMBO_BOX(object);
    switch (prop_id) {
    case PROP_LABEL:
        g_value_set_string(value, gtk_label_get_label(GTK_LABEL(self->label)));
        break;
    case PROP_SHOW_BUTTON:
        g_value_set_boolean(value, gtk_widget_get_visible(self->button));
        break;
    case PROP_BUTTON_LABEL:
        g_value_set_string(value, gtk_button_get_label(GTK_BUTTON(self->button)));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
    }
}

static void gvc_combo_box_dispose(GObject* object)
{
    g_clear_object(&GVC_COMBO_BOX(object)->model);
    G_OBJECT_CLASS(gvc_combo_box_parent_class)->dispose(object);
}

static void gvc_combo_box_class_init(GvcComboBoxClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = gvc_combo_box_set_property;
    object_class->get_property = gvc_combo_box_get_property;
    object_class->dispose = gvc_combo_box_dispose;
    const auto rwc = (GParamFlags)(G_PARAM_READWRITE | G_PARAM_CONSTRUCT | G_PARAM_STATIC_STRINGS);
    props[PROP_LABEL] =
        g_param_spec_string("label", "label", "Label text", _("_Profile(_P):"), rwc);
    props[PROP_SHOW_BUTTON] =
        g_param_spec_boolean("show-button", "show button", "Button visible", FALSE, rwc);
    props[PROP_BUTTON_LABEL] =
        g_param_spec_string("button-label", "button label", "Button text", "APPLICATION BUG", rwc);
    g_object_class_install_properties(object_class, N_PROPS, props);
    signals[CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                    nullptr, nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
    signals[BUTTON_CLICKED] =
        g_signal_new("button-clicked", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                     nullptr, nullptr, G_TYPE_NONE, 0);
}

static void gvc_combo_box_init(GvcComboBox* self)
{
    gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_HORIZONTAL);
    self->model = gtk_list_store_new(NUM_COLS, G_TYPE_STRING, G_TYPE_STRING);
    self->label = gtk_label_new(nullptr);
    gtk_label_set_xalign(GTK_LABEL(self->label), 0.0);
    gtk_label_set_yalign(GTK_LABEL(self->label), 0.5);
    self->combobox = gtk_combo_box_new_with_model(GTK_TREE_MODEL(self->model));
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    // a long profile name is shortened, never widens the page
    g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars", 40, nullptr);
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(self->combobox), cell, TRUE);
    gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(self->combobox), cell, "text", COL_HUMAN_NAME,
                                   nullptr);
    gtk_label_set_mnemonic_widget(GTK_LABEL(self->label), self->combobox);
    self->button = gtk_button_new_with_label("APPLICATION BUG");
    gtk_widget_set_no_show_all(self->button, TRUE);

    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_NONE);
    gtk_box_pack_start(GTK_BOX(self), frame, TRUE, TRUE, 0);
    self->box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_container_add(GTK_CONTAINER(frame), self->box);
    self->start_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    self->end_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(self->box), self->start_box, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(self->start_box), self->label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(self->box), self->combobox, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(self->box), self->button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(self->box), self->end_box, FALSE, FALSE, 0);
    gtk_widget_show_all(frame);

    g_signal_connect(self->combobox, "changed", G_CALLBACK(on_combo_changed), self);
    g_signal_connect(self->button, "clicked", G_CALLBACK(on_button_clicked), self);
}

GtkWidget* gvc_combo_box_new(const char* label)
{
    return GTK_WIDGET(g_object_new(GVC_TYPE_COMBO_BOX, "label", label, nullptr));
}

gboolean gvc_combo_box_set_profiles(GvcComboBox* self, const GList* profiles)
{
    g_return_val_if_fail(GVC_IS_COMBO_BOX(self), FALSE);
    g_return_val_if_fail(self->set_called == FALSE, FALSE);
    for (const GList* l = profiles; l; l = l->next) {
        auto* p = static_cast<GvcMixerCardProfile*>(l->data);
        gtk_list_store_insert_with_values(self->model, nullptr, -1, COL_NAME, p->profile,
                                          COL_HUMAN_NAME, p->human_profile, -1);
    }
    self->set_called = TRUE;
    return TRUE;
}

gboolean gvc_combo_box_set_ports(GvcComboBox* self, const GList* ports)
{
    g_return_val_if_fail(GVC_IS_COMBO_BOX(self), FALSE);
    g_return_val_if_fail(self->set_called == FALSE, FALSE);
    for (const GList* l = ports; l; l = l->next) {
        auto* p = static_cast<GvcMixerStreamPort*>(l->data);
        gtk_list_store_insert_with_values(self->model, nullptr, -1, COL_NAME, p->port,
                                          COL_HUMAN_NAME, p->human_port, -1);
    }
    self->set_called = TRUE;
    return TRUE;
}

void gvc_combo_box_set_active(GvcComboBox* self, const char* id)
{
    g_return_if_fail(GVC_IS_COMBO_BOX(self));
    GtkTreeIter iter;
    GtkTreeModel* model = GTK_TREE_MODEL(self->model);
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* name = nullptr;
        gtk_tree_model_get(model, &iter, COL_NAME, &name, -1);
        if (g_strcmp0(name, id) == 0) {
            gtk_combo_box_set_active_iter(GTK_COMBO_BOX(self->combobox), &iter);
            return;
        }
    }
    g_warning("Could not find id '%s' in combo box", id ? id : "(null)");
}

void gvc_combo_box_set_size_group(GvcComboBox* self, GtkSizeGroup* group, gboolean symmetric)
{
    g_return_if_fail(GVC_IS_COMBO_BOX(self));
    self->size_group = group;
    self->symmetric = symmetric;
    if (group) {
        gtk_size_group_add_widget(group, self->start_box);
        if (symmetric)
            gtk_size_group_add_widget(group, self->end_box);
    }
    gtk_widget_queue_draw(GTK_WIDGET(self));
}
