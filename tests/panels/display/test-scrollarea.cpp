// FooScrollArea on the real X server, with real pointer events (XTest).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "panels/display/scrollarea.h"
#include "display-test-support.h"
#include "support/log-capture.h"

namespace {

using namespace tcc::display_test;

// One event as an input callback saw it. who is the name of the shape whose input was hit, and x
// and y are stored just as delivered, which the scrolling test below shows to be canvas
// coordinates and not widget ones.
struct Received {
    std::string who;
    FooScrollAreaEventType type;
    int x, y;
};

struct Fixture;

// What one paint pass registers: rectangles (canvas coordinates) with a
// name; stroke ones as stroked outlines of width 10.
struct Shape {
    std::string name;
    double x, y, w, h;
    bool stroke = false;
};

// What the signal handlers write and the tests read. The handlers hold its address as their data,
// so it must stay in one place while the area lives. shapes is read anew in each paint, so a
// change to it does nothing until the area is painted again.
struct Fixture {
    GtkWidget* window = nullptr;
    FooScrollArea* area = nullptr;
    std::vector<Shape> shapes;
    std::vector<Received> received;
    std::vector<std::pair<GdkRectangle, GdkRectangle>> viewports;  // new, old
    int paints = 0;
    int x_presses = 0;  // button presses that reached the widget
    std::vector<std::string> names;  // stable storage for callback data
};

// data must be a pair made by tag(). It is dereferenced without a check, so on_input may be
// registered with null data only where no event can follow.
void on_input(FooScrollArea*, FooScrollAreaEvent* event, gpointer data)
{
    auto* who = static_cast<std::pair<Fixture*, std::string>*>(data);
    who->first->received.push_back({who->second, event->type, event->x, event->y});
}

// The input callbacks get these as their data: each tag keeps its address.
std::vector<std::unique_ptr<std::pair<Fixture*, std::string>>> g_tags;

gpointer tag(Fixture* f, const std::string& name)
{
    for (auto& t : g_tags)
        if (t->first == f && t->second == name)
            return t.get();
    g_tags.push_back(std::make_unique<std::pair<Fixture*, std::string>>(f, name));
    return g_tags.back().get();
}

// Registers the shapes in list order, which decides what lies on top where they overlap. Each
// input is taken from the current path before the drawing call, since cairo_fill and cairo_stroke
// clear that path.
void on_paint(FooScrollArea* area, cairo_t* cr, GdkRectangle*, cairo_region_t*, Fixture* f)
{
    f->paints++;
    for (const Shape& s : f->shapes) {
        cairo_new_path(cr);
        cairo_rectangle(cr, s.x, s.y, s.w, s.h);
        if (s.stroke) {
            // Must be set before the input is added, as the stroked outline depends on it: a width
            // of 10 reaches 5 to each side of the path.
            cairo_set_line_width(cr, 10);
            foo_scroll_area_add_input_from_stroke(area, cr, on_input, tag(f, s.name));
            cairo_stroke(cr);
        } else {
            foo_scroll_area_add_input_from_fill(area, cr, on_input, tag(f, s.name));
            cairo_fill(cr);
        }
    }
}

// Counts presses whether or not they hit a shape, which lets click() wait for a press that no
// callback reports. FALSE lets the emission go on; TRUE would stop it here.
gboolean on_button_press(GtkWidget*, GdkEventButton*, Fixture* f)
{
    f->x_presses++;
    return FALSE;
}

void on_viewport(FooScrollArea*, GdkRectangle* new_vp, GdkRectangle* old_vp, Fixture* f)
{
    // The rectangles are copied because the tests read them after the emission has ended.
    f->viewports.push_back({*new_vp, *old_vp});
}

// SetUp leaves the window hidden, so that a test can still choose shapes, set adjustments or move
// the area to another parent before it calls show().
class ScrollArea : public ::testing::Test {
protected:
    Fixture f;

    void SetUp() override
    {
        tcc::test::clear_log();
        f.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_move(GTK_WINDOW(f.window), 0, 0);
        f.area = foo_scroll_area_new();
        // Several expected numbers follow from this size: the old viewport in the resize test, and
        // the page size and increments in the clamping test.
        foo_scroll_area_set_min_size(f.area, 400, 300);
        g_signal_connect(f.area, "paint", G_CALLBACK(on_paint), &f);
        g_signal_connect(f.area, "viewport_changed", G_CALLBACK(on_viewport), &f);
        g_signal_connect(f.area, "button-press-event", G_CALLBACK(on_button_press), &f);
        gtk_container_add(GTK_CONTAINER(f.window), GTK_WIDGET(f.area));
    }

    void show()
    {
        gtk_widget_show_all(f.window);
        // Inputs exist only once a paint has registered them, so a click before this would find
        // none. A failed assertion here leaves show() alone, and the test body goes on.
        ASSERT_TRUE(wait_until([&] { return f.paints > 0; }));
        settle();
    }

    void TearDown() override
    {
        // Takes the pointer off the window before it is destroyed, so that it does not rest where
        // the next test's window opens. The windows are placed at 0, 0 and the widest area is 500.
        pointer_move(1500, 1);
        settle(2);
        gtk_widget_destroy(f.window);
        settle(2);
    }

    // Presses and releases at a canvas point; returns what arrived.
    std::vector<Received> click(int x, int y)
    {
        f.received.clear();
        pointer_move_to(GTK_WIDGET(f.area), x, y);
        settle(2);
        // Moving the pointer may already have sent motion events to an input. They are dropped
        // here, so the result holds just what the press and release caused.
        f.received.clear();
        int presses = f.x_presses;
        pointer_button(true);
        // Waits for the widget's own count and not for a callback, as a click beside all shapes
        // brings none.
        EXPECT_TRUE(wait_until([&] { return f.x_presses > presses; }));
        pointer_button(false);
        settle(3);
        return f.received;
    }

    // Tests count by name and type instead of comparing whole lists, because motion events arrive
    // along with the button events.
    static int count(const std::vector<Received>& list, const std::string& who,
                     FooScrollAreaEventType type)
    {
        int n = 0;
        for (auto& r : list)
            if (r.who == who && r.type == type)
                n++;
        return n;
    }
};

// The point (150, 100) lies in both rectangles, as the first spans x 50 to 250 and y 50 to 200,
// and the second x 100 to 300 and y 80 to 230.
TEST_F(ScrollArea, PressOnTwoPathsGoesToTheOneAddedLast)
{
    f.shapes = {{"first", 50, 50, 200, 150}, {"second", 100, 80, 200, 150}};
    show();
    auto got = click(150, 100);
    EXPECT_EQ(count(got, "second", FOO_BUTTON_PRESS), 1);
    EXPECT_EQ(count(got, "first", FOO_BUTTON_PRESS), 0);
    // The motion that comes with a press must also go to the upper shape alone.
    EXPECT_EQ(count(got, "first", FOO_MOTION_NOTIFY), 0);
    // Only the first one covers this point.
    got = click(60, 60);
    EXPECT_EQ(count(got, "first", FOO_BUTTON_PRESS), 1);
    EXPECT_EQ(count(got, "second", FOO_BUTTON_PRESS), 0);
}

TEST_F(ScrollArea, PressComesAfterAMotionAtTheSamePoint)
{
    f.shapes = {{"box", 0, 0, 400, 300}};
    show();
    f.received.clear();
    pointer_move_to(GTK_WIDGET(f.area), 123, 77);
    settle(2);
    // With the list emptied after the move, the motion expected below can only come with the press
    // itself.
    f.received.clear();
    pointer_button(true);
    ASSERT_TRUE(wait_until([&] { return f.received.size() >= 2; }, 5));
    ASSERT_GE(f.received.size(), 2u);
    EXPECT_EQ(f.received[0].type, FOO_MOTION_NOTIFY);
    EXPECT_EQ(f.received[1].type, FOO_BUTTON_PRESS);
    EXPECT_EQ(f.received[0].x, 123);
    EXPECT_EQ(f.received[0].y, 77);
    EXPECT_EQ(f.received[1].x, 123);
    EXPECT_EQ(f.received[1].y, 77);
    f.received.clear();
    pointer_button(false);
    ASSERT_TRUE(wait_until([&] { return f.received.size() >= 2; }, 5));
    EXPECT_EQ(f.received[0].type, FOO_MOTION_NOTIFY);
    EXPECT_EQ(f.received[1].type, FOO_BUTTON_RELEASE);
}

// The box ends at (60, 60). click() has checked that the press reached the widget, so an empty
// list means that no input was hit and not that the press was lost.
TEST_F(ScrollArea, NothingOutsideTheInputs)
{
    f.shapes = {{"box", 10, 10, 50, 50}};
    show();
    auto got = click(300, 200);
    EXPECT_TRUE(got.empty());
}

std::vector<Received> g_grabbed;
void on_grab(FooScrollArea*, FooScrollAreaEvent* event, gpointer)
{
    g_grabbed.push_back({"grab", event->type, event->x, event->y});
}

TEST_F(ScrollArea, GrabReceivesEventsOutsideEveryInput)
{
    f.shapes = {{"box", 10, 10, 50, 50}};
    show();
    foo_scroll_area_begin_grab(f.area, on_grab, nullptr);
    EXPECT_TRUE(foo_scroll_area_is_grabbed(f.area));
    g_grabbed.clear();
    auto got = click(300, 200);
    EXPECT_TRUE(got.empty());
    // Press and release each come with a motion, which makes four events. There may be more, since
    // the pointer's move to the point is also reported to the grab.
    ASSERT_TRUE(wait_until([&] { return g_grabbed.size() >= 4; }, 3));
    EXPECT_EQ(count(g_grabbed, "grab", FOO_BUTTON_PRESS), 1);
    EXPECT_EQ(count(g_grabbed, "grab", FOO_BUTTON_RELEASE), 1);
    for (auto& r : g_grabbed) {
        EXPECT_TRUE(r.x == 300 && r.y == 200) << r.x << "," << r.y;
    }

    // A second grab is refused.
    tcc::test::expect_critical("!scroll_area->priv->grabbed");
    // The null data relies on the refusal: had on_input become the grab callback, the next event
    // would make it dereference null.
    foo_scroll_area_begin_grab(f.area, on_input, nullptr);
    EXPECT_TRUE(tcc::test::logged("!scroll_area->priv->grabbed"));

    foo_scroll_area_end_grab(f.area);
    EXPECT_FALSE(foo_scroll_area_is_grabbed(f.area));
    g_grabbed.clear();
    // The point is inside the box, whose input must work again now that the grab has ended.
    got = click(30, 30);
    EXPECT_EQ(count(got, "box", FOO_BUTTON_PRESS), 1);
    EXPECT_TRUE(g_grabbed.empty());
}

// The left edge at x 50 with width 10 covers 45 to 55, so 52 hits. The point (150, 120) is 70 or
// more from every edge and falls in the empty middle.
TEST_F(ScrollArea, StrokeInputsCoverTheLineOnly)
{
    f.shapes = {{"outline", 50, 50, 200, 150, true}};
    show();
    EXPECT_EQ(count(click(52, 120), "outline", FOO_BUTTON_PRESS), 1);
    EXPECT_EQ(count(click(150, 120), "outline", FOO_BUTTON_PRESS), 0);
}

TEST_F(ScrollArea, PartialRepaintKeepsTheInputsOfTheRest)
{
    f.shapes = {{"left", 0, 0, 200, 300}, {"right", 200, 0, 200, 300}};
    show();
    // The next paint registers nothing: only the right half is repainted,
    // so the left half keeps its input and the right one loses it.
    f.shapes.clear();
    // Read before the invalidation, so that the wait below ends only with a later paint.
    int before = f.paints;
    foo_scroll_area_invalidate_rect(f.area, 200, 0, 200, 300);
    ASSERT_TRUE(wait_until([&] { return f.paints > before; }));
    settle();
    EXPECT_EQ(count(click(100, 100), "left", FOO_BUTTON_PRESS), 1);
    EXPECT_EQ(count(click(300, 100), "right", FOO_BUTTON_PRESS), 0);
}

TEST_F(ScrollArea, ResizeSendsTheNewViewportFirst)
{
    show();
    f.viewports.clear();
    gtk_widget_set_size_request(GTK_WIDGET(f.area), 500, 350);
    ASSERT_TRUE(wait_until([&] { return !f.viewports.empty(); }));
    // The last emission must go straight from 400 by 300 to 500 by 350; a step in between would
    // show up as another old size.
    auto [new_vp, old_vp] = f.viewports.back();
    EXPECT_EQ(new_vp.width, 500);
    EXPECT_EQ(new_vp.height, 350);
    EXPECT_EQ(old_vp.width, 400);
    EXPECT_EQ(old_vp.height, 300);
    GdkRectangle vp;
    foo_scroll_area_get_viewport(f.area, &vp);
    EXPECT_EQ(vp.width, 500);
    EXPECT_EQ(vp.x, 0);
}

TEST_F(ScrollArea, SmallCanvasClampsTheAdjustments)
{
    GtkAdjustment* h = gtk_adjustment_new(0, 0, 1000, 1, 10, 100);
    GtkAdjustment* v = gtk_adjustment_new(0, 0, 1000, 1, 10, 100);
    foo_scroll_area_set_scroll_adjustments(f.area, h, v);
    show();
    foo_scroll_area_set_size(f.area, 1000, 1);
    // Fits the range: a canvas of 1000 less a page of 400 allows values up to 600.
    gtk_adjustment_set_value(h, 300);
    gtk_adjustment_set_value(v, 200);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(h), 300);
    // The canvas is now smaller than the view in both directions, so both values must fall back to
    // 0. The upper bound stays at the canvas size of 100 although the page is 400. The increments
    // follow the view: 40 is a tenth of 400, and 270 is nine tenths of 300.
    foo_scroll_area_set_size(f.area, 100, 100);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(h), 0);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(v), 0);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_page_size(h), 400);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(h), 100);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_step_increment(h), 40);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_page_increment(v), 270);
}

TEST_F(ScrollArea, ScrollingMovesTheViewportAndTheInputs)
{
    f.shapes = {{"far", 600, 400, 100, 100}};
    // The adjustments start with no range at all and get it from the area. A canvas of 1000 by
    // 1000 allows values up to 600 and 700, so 500 and 300 are not clamped.
    GtkAdjustment* h = gtk_adjustment_new(0, 0, 0, 0, 0, 0);
    GtkAdjustment* v = gtk_adjustment_new(0, 0, 0, 0, 0, 0);
    foo_scroll_area_set_scroll_adjustments(f.area, h, v);
    show();
    foo_scroll_area_set_size(f.area, 1000, 1000);
    f.viewports.clear();
    int before = f.paints;
    gtk_adjustment_set_value(h, 500);
    gtk_adjustment_set_value(v, 300);
    // There is no wait here: each value change must emit viewport_changed before
    // gtk_adjustment_set_value returns. The second emission changes y alone, from 0 to 300.
    ASSERT_EQ(f.viewports.size(), 2u);
    EXPECT_EQ(f.viewports[1].first.x, 500);
    EXPECT_EQ(f.viewports[1].first.y, 300);
    EXPECT_EQ(f.viewports[1].second.y, 0);
    // The shape lay wholly outside the first 400 by 300 view, so a paint at the new position has
    // to come before the click.
    ASSERT_TRUE(wait_until([&] { return f.paints > before; }));
    settle();
    // Canvas (650, 450) is now at widget (150, 150).
    auto got = click(150, 150);
    ASSERT_EQ(count(got, "far", FOO_BUTTON_PRESS), 1);
    for (auto& r : got) {
        if (r.type == FOO_BUTTON_PRESS) {
            EXPECT_TRUE(r.x == 650 && r.y == 450) << r.x << "," << r.y;
        }
    }
}

TEST_F(ScrollArea, ScrolledWindowDrivesTheAdjustments)
{
    // Removing the area from the window drops the window's reference, which would destroy the
    // area. This one keeps it alive until the scrolled window holds its own.
    g_object_ref(f.area);
    gtk_container_remove(GTK_CONTAINER(f.window), GTK_WIDGET(f.area));
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_size_request(scrolled, 300, 200);
    gtk_container_add(GTK_CONTAINER(scrolled), GTK_WIDGET(f.area));
    g_object_unref(f.area);
    gtk_container_add(GTK_CONTAINER(f.window), scrolled);
    // Replaces the minimum from SetUp, which is larger than the 300 by 200 scrolled window.
    foo_scroll_area_set_min_size(f.area, -1, -1);
    f.shapes = {{"box", 0, 0, 1000, 1000}};
    show();
    GtkAdjustment* h = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scrolled));
    GtkAdjustment* own = nullptr;
    g_object_get(f.area, "hadjustment", &own, nullptr);
    // Equal pointers show that the scrolled window gave its adjustment to the area directly, with
    // no GtkViewport in between. g_object_get returned a reference, which is dropped below.
    EXPECT_EQ(own, h);
    if (own)
        g_object_unref(own);
    // A canvas larger than the scrolled window scrolls.
    foo_scroll_area_set_size(f.area, 1000, 1);
    EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(h), 1000);
    gtk_adjustment_set_value(h, 200);
    GdkRectangle vp;
    foo_scroll_area_get_viewport(f.area, &vp);
    EXPECT_EQ(vp.x, 200);
}

TEST(ScrollAreaChecks, ProgrammingErrorsAreReported)
{
    tcc::test::clear_log();
    for (const char* check : {"scroll_area->priv->current_input", "cr != NULL",
                              "FOO_IS_SCROLL_AREA (scroll_area)", "FOO_IS_SCROLL_AREA (area)",
                              "GTK_IS_ADJUSTMENT (adjustment)"})
        tcc::test::expect_critical(check);
    FooScrollArea* area = foo_scroll_area_new();
    // No container takes this area, so the test turns the floating reference into its own and
    // releases it at the end.
    g_object_ref_sink(area);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(surface);
    // No paint is in progress, and outside one there is no current input to add to.
    foo_scroll_area_add_input_from_fill(area, cr, on_input, nullptr);
    EXPECT_TRUE(tcc::test::logged("scroll_area->priv->current_input"));
    foo_scroll_area_add_input_from_stroke(area, nullptr, on_input, nullptr);
    EXPECT_TRUE(tcc::test::logged("cr != NULL"));
    foo_scroll_area_invalidate(nullptr);
    EXPECT_TRUE(tcc::test::logged("FOO_IS_SCROLL_AREA (scroll_area)"));
    foo_scroll_area_invalidate_region(nullptr, nullptr);
    EXPECT_TRUE(tcc::test::logged("FOO_IS_SCROLL_AREA (area)"));
    GtkWidget* label = gtk_label_new("x");
    g_object_ref_sink(label);
    // A label is a real object of the wrong type, so the type check has a valid instance to look
    // at.
    foo_scroll_area_set_scroll_adjustments(area, reinterpret_cast<GtkAdjustment*>(label),
                                           nullptr);
    EXPECT_TRUE(tcc::test::logged("GTK_IS_ADJUSTMENT (adjustment)"));
    g_object_unref(label);
    // The same adjustment again changes nothing; none gives a fresh one.
    GtkAdjustment* h = nullptr;
    g_object_get(area, "hadjustment", &h, nullptr);
    foo_scroll_area_set_scroll_adjustments(area, h, nullptr);
    GtkAdjustment* again = nullptr;
    g_object_get(area, "hadjustment", &again, nullptr);
    // The reference in h is held until after this comparison, so a new adjustment could not have
    // taken the same address.
    EXPECT_EQ(h, again);
    g_object_unref(h);
    g_object_unref(again);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(area);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    tcc::test::install_log_capture();
    gtk_init(&argc, &argv);
    return RUN_ALL_TESTS();
}
