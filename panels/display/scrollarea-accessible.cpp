#include "scrollarea-accessible.h"

#include "scrollarea.h"

struct _FooScrollAreaAccessible {
    GtkContainerAccessible parent_instance;
};

G_DEFINE_TYPE(FooScrollAreaAccessible, foo_scroll_area_accessible,
              GTK_TYPE_CONTAINER_ACCESSIBLE)

namespace {

GPtrArray* children_of(AtkObject* accessible)
{
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
    if (!widget || !FOO_IS_SCROLL_AREA(widget))
        return nullptr;
    return foo_scroll_area_get_accessible_children(FOO_SCROLL_AREA(widget));
}

int get_n_children(AtkObject* accessible)
{
    GPtrArray* children = children_of(accessible);
    return children ? int(children->len) : 0;
}

AtkObject* ref_child(AtkObject* accessible, int index)
{
    GPtrArray* children = children_of(accessible);
    if (!children || index < 0 || guint(index) >= children->len)
        return nullptr;
    return ATK_OBJECT(g_object_ref(g_ptr_array_index(children, guint(index))));
}

}  // namespace

static void foo_scroll_area_accessible_class_init(FooScrollAreaAccessibleClass* klass)
{
    AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
    atk_class->get_n_children = get_n_children;
    atk_class->ref_child = ref_child;
}

static void foo_scroll_area_accessible_init(FooScrollAreaAccessible*) {}
