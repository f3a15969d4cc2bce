/*
 * Supplies an event box that GTK accepts as the editing widget of a cell. It handles no input
 * itself and keeps only the editing-canceled flag, which the cell-editable interface requires as a
 * property.
 */
#include "egg-cell-editable-event-box.h"

struct _EggCellEditableEventBox {
    GtkEventBox parent_instance;
    // GObject zeroes instance memory, so this starts as FALSE and the init function can stay
    // empty.
    gboolean editing_canceled;
};

// GObject reserves property id 0, so real ids start at 1.
enum { PROP_0, PROP_EDITING_CANCELED };

// Declared early because the type macro below refers to it.
static void egg_cell_editable_event_box_cell_editable_init(GtkCellEditableIface* iface);

G_DEFINE_TYPE_WITH_CODE(EggCellEditableEventBox, egg_cell_editable_event_box, GTK_TYPE_EVENT_BOX,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_CELL_EDITABLE,
                                              egg_cell_editable_event_box_cell_editable_init))

static void egg_cell_editable_event_box_start_editing(GtkCellEditable*, GdkEvent*)
{
    // Keys are taken by the tree view's key handler while capturing.
}

static void egg_cell_editable_event_box_cell_editable_init(GtkCellEditableIface* iface)
{
    // GTK calls this hook when editing begins, so it is filled in even though there is nothing to
    // do.
    iface->start_editing = egg_cell_editable_event_box_start_editing;
}

static void egg_cell_editable_event_box_set_property(GObject* object, guint prop_id,
                                                     const GValue* value, GParamSpec* pspec)
{
    auto* box = EGG_CELL_EDITABLE_EVENT_BOX(object);
    if (prop_id == PROP_EDITING_CANCELED)
        box->editing_canceled = g_value_get_boolean(value);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
}

static void egg_cell_editable_event_box_get_property(GObject* object, guint prop_id, GValue* value,
                                                     GParamSpec* pspec)
{
    auto* box = EGG_CELL_EDITABLE_EVENT_BOX(object);
    if (prop_id == PROP_EDITING_CANCELED)
        g_value_set_boolean(value, box->editing_canceled);
    else
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
}

static void egg_cell_editable_event_box_class_init(EggCellEditableEventBoxClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->set_property = egg_cell_editable_event_box_set_property;
    object_class->get_property = egg_cell_editable_event_box_get_property;
    // The property is defined by the interface, so it is overridden rather than installed anew;
    // this routes it to the two accessors above.
    g_object_class_override_property(object_class, PROP_EDITING_CANCELED, "editing-canceled");
}

static void egg_cell_editable_event_box_init(EggCellEditableEventBox*) {}
