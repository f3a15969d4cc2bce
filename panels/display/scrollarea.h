#pragma once

#include <gtk/gtk.h>

// A canvas widget: the user paints it with cairo in "paint" and, while
// painting, registers the current path as an input area with a callback.
// Pointer presses, releases and motions are delivered to the callback of the
// topmost input area under the pointer, or to the grab callback during a
// grab.  Only invalidated areas are repainted, into a backing surface; the
// rest of the picture (and its input areas) is kept.  The canvas has a size
// of its own and a viewport whose position lives in two adjustments
// (the widget is a GtkScrollable, so a scrolled window can drive them).

G_BEGIN_DECLS

#define FOO_TYPE_SCROLL_AREA (foo_scroll_area_get_type())
#define FOO_SCROLL_AREA(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), FOO_TYPE_SCROLL_AREA, FooScrollArea))
#define FOO_SCROLL_AREA_CLASS(klass) \
    (G_TYPE_CHECK_CLASS_CAST((klass), FOO_TYPE_SCROLL_AREA, FooScrollAreaClass))
#define FOO_IS_SCROLL_AREA(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), FOO_TYPE_SCROLL_AREA))
#define FOO_IS_SCROLL_AREA_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), FOO_TYPE_SCROLL_AREA))
#define FOO_SCROLL_AREA_GET_CLASS(obj) \
    (G_TYPE_INSTANCE_GET_CLASS((obj), FOO_TYPE_SCROLL_AREA, FooScrollAreaClass))

typedef struct _FooScrollArea FooScrollArea;
typedef struct _FooScrollAreaClass FooScrollAreaClass;
typedef struct _FooScrollAreaPrivate FooScrollAreaPrivate;

typedef enum {
    FOO_BUTTON_PRESS = 0,
    FOO_BUTTON_RELEASE = 1,
    FOO_MOTION_NOTIFY = 2,
} FooScrollAreaEventType;

// An event handed to input callbacks; x and y in canvas coordinates.
typedef struct {
    FooScrollAreaEventType type;
    int x;
    int y;
} FooScrollAreaEvent;

typedef void (*FooScrollAreaEventFunc)(FooScrollArea* area, FooScrollAreaEvent* event,
                                       gpointer data);

struct _FooScrollArea {
    GtkContainer parent_instance;
    FooScrollAreaPrivate* priv;
};

struct _FooScrollAreaClass {
    GtkContainerClass parent_class;

    void (*set_scroll_adjustments)(FooScrollArea* area, GtkAdjustment* hadjustment,
                                   GtkAdjustment* vadjustment);
    void (*viewport_changed)(FooScrollArea* area, GdkRectangle* new_viewport,
                             GdkRectangle* old_viewport);
    void (*paint)(FooScrollArea* area, cairo_t* cr, GdkRectangle* extents,
                  cairo_region_t* region);
};

GType foo_scroll_area_get_type(void);

FooScrollArea* foo_scroll_area_new(void);

// Sets the size request (-1: none in that direction) and queues a resize.
void foo_scroll_area_set_min_size(FooScrollArea* scroll_area, int min_width, int min_height);
// Sets the canvas size and updates the adjustments.
void foo_scroll_area_set_size(FooScrollArea* scroll_area, int width, int height);
// The visible part in canvas coordinates.
void foo_scroll_area_get_viewport(FooScrollArea* scroll_area, GdkRectangle* viewport);

// Only from a "paint" handler: the current path of cr becomes an input
// area, filled or stroked with cr's fill rule and line width.
void foo_scroll_area_add_input_from_fill(FooScrollArea* scroll_area, cairo_t* cr,
                                         FooScrollAreaEventFunc func, gpointer data);
void foo_scroll_area_add_input_from_stroke(FooScrollArea* scroll_area, cairo_t* cr,
                                           FooScrollAreaEventFunc func, gpointer data);

void foo_scroll_area_invalidate(FooScrollArea* scroll_area);
void foo_scroll_area_invalidate_rect(FooScrollArea* scroll_area, int x, int y, int width,
                                     int height);
void foo_scroll_area_invalidate_region(FooScrollArea* area, cairo_region_t* region);

void foo_scroll_area_begin_grab(FooScrollArea* scroll_area, FooScrollAreaEventFunc func,
                                gpointer input_data);
void foo_scroll_area_end_grab(FooScrollArea* scroll_area);
gboolean foo_scroll_area_is_grabbed(FooScrollArea* scroll_area);

// The input-only window over the widget (nullptr unless realized); the
// canvas's own cursor is set on it.
GdkWindow* foo_scroll_area_get_input_window(FooScrollArea* scroll_area);

// Accessible objects for the shapes the area paints (they are no widgets):
// they become the children of the area's accessible, in this order, in
// place of those given before.  The area keeps a reference to the array.
void foo_scroll_area_set_accessible_children(FooScrollArea* scroll_area, GPtrArray* children);
// The children given last, or nullptr.
GPtrArray* foo_scroll_area_get_accessible_children(FooScrollArea* scroll_area);

void foo_scroll_area_set_scroll_adjustments(FooScrollArea* scroll_area,
                                            GtkAdjustment* hadjustment,
                                            GtkAdjustment* vadjustment);

G_END_DECLS
