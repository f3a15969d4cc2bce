#include "display-output-accessible.h"

#include <initializer_list>

struct _TccOutputAccessible {
    AtkObject parent_instance;
    gpointer output;
    int index;
    gboolean current;
    gboolean focused;
};

G_DEFINE_TYPE(TccOutputAccessible, tcc_output_accessible, ATK_TYPE_OBJECT)

namespace {

int get_index_in_parent(AtkObject* accessible)
{
    return TCC_OUTPUT_ACCESSIBLE(accessible)->index;
}

AtkStateSet* ref_state_set(AtkObject* accessible)
{
    auto* item = TCC_OUTPUT_ACCESSIBLE(accessible);
    AtkStateSet* states =
        ATK_OBJECT_CLASS(tcc_output_accessible_parent_class)->ref_state_set(accessible);
    for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE,
                               ATK_STATE_SHOWING, ATK_STATE_SELECTABLE, ATK_STATE_FOCUSABLE})
        atk_state_set_add_state(states, state);
    if (item->current)
        atk_state_set_add_state(states, ATK_STATE_SELECTED);
    if (item->current && item->focused)
        atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    return states;
}

}  // namespace

static void tcc_output_accessible_class_init(TccOutputAccessibleClass* klass)
{
    AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
    atk_class->get_index_in_parent = get_index_in_parent;
    atk_class->ref_state_set = ref_state_set;
}

static void tcc_output_accessible_init(TccOutputAccessible*) {}

AtkObject* tcc_output_accessible_new(gpointer output, int index)
{
    auto* item = TCC_OUTPUT_ACCESSIBLE(g_object_new(TCC_TYPE_OUTPUT_ACCESSIBLE, nullptr));
    item->output = output;
    item->index = index;
    atk_object_set_role(ATK_OBJECT(item), ATK_ROLE_LIST_ITEM);
    return ATK_OBJECT(item);
}

gpointer tcc_output_accessible_get_output(TccOutputAccessible* item)
{
    g_return_val_if_fail(TCC_IS_OUTPUT_ACCESSIBLE(item), nullptr);
    return item->output;
}

void tcc_output_accessible_set_texts(TccOutputAccessible* item, const char* name,
                                     const char* description)
{
    g_return_if_fail(TCC_IS_OUTPUT_ACCESSIBLE(item));
    AtkObject* accessible = ATK_OBJECT(item);
    if (g_strcmp0(atk_object_get_name(accessible), name) != 0)
        atk_object_set_name(accessible, name);
    if (g_strcmp0(atk_object_get_description(accessible), description) != 0)
        atk_object_set_description(accessible, description);
}

void tcc_output_accessible_set_current(TccOutputAccessible* item, gboolean current,
                                       gboolean focused)
{
    g_return_if_fail(TCC_IS_OUTPUT_ACCESSIBLE(item));
    bool was_focused = item->current && item->focused;
    bool now_focused = current && focused;
    bool selection_changed = item->current != current;
    item->current = current;
    item->focused = focused;
    if (selection_changed)
        atk_object_notify_state_change(ATK_OBJECT(item), ATK_STATE_SELECTED, current);
    if (was_focused != now_focused)
        atk_object_notify_state_change(ATK_OBJECT(item), ATK_STATE_FOCUSED, now_focused);
}
