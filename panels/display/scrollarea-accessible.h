#pragma once

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

// The accessible of a FooScrollArea: a container whose children are the
// accessible objects its user gave for the shapes it paints
// (foo_scroll_area_set_accessible_children), which are no widgets.

G_BEGIN_DECLS

#define FOO_TYPE_SCROLL_AREA_ACCESSIBLE (foo_scroll_area_accessible_get_type())
G_DECLARE_FINAL_TYPE(FooScrollAreaAccessible, foo_scroll_area_accessible, FOO,
                     SCROLL_AREA_ACCESSIBLE, GtkContainerAccessible)

G_END_DECLS
