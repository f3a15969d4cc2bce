// Display-free logic of the display page.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "panels/display/display-logic.h"

namespace {

using namespace tcc::display;

// --- Modes ----------------------------------------------------------------

struct ModeCase {
    int width, height;
    bool listed;
};

class ResolutionListed : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ResolutionListed, FollowsTheLimits)
{
    const ModeCase& c = GetParam();
    EXPECT_EQ(resolution_listed(c.width, c.height), c.listed) << c.width << "x" << c.height;
}

// The list is not ordered by size alone: 1152x864 is refused although both sides exceed those of
// the accepted 1024x600, while 1152x900 passes. 1023x768 and 1024x599 each miss the lower bound by
// one pixel on one side, so a change from "at least" to "more than" shows up here.
INSTANTIATE_TEST_SUITE_P(Modes, ResolutionListed,
                         ::testing::Values(ModeCase{800, 600, false}, ModeCase{1024, 576, false},
                                           ModeCase{1152, 864, false}, ModeCase{1024, 600, true},
                                           ModeCase{1023, 768, false}, ModeCase{1024, 599, false},
                                           ModeCase{1024, 768, true}, ModeCase{1152, 900, true},
                                           ModeCase{1920, 1080, true}, ModeCase{640, 480, false}));

TEST(LargestSize, FirstOnTies)
{
    // An empty list gives -1, so a caller has to test the index before using it.
    EXPECT_EQ(largest_size_index({}), -1);
    // 1920x1080 and 1080x1920 both cover 2,073,600 pixels; the earlier index wins, so replacing
    // the kept entry on an equal size would return 2 and fail.
    EXPECT_EQ(largest_size_index({{1024, 768}, {1920, 1080}, {1080, 1920}, {800, 600}}), 1);
    EXPECT_EQ(largest_size_index({{1280, 1024}}), 0);
}

TEST(ListTexts, Formats)
{
    EXPECT_EQ(resolution_text(1920, 1080), "1920 x 1080");
    EXPECT_EQ(rate_text(60), "60 Hz");
    EXPECT_EQ(output_text("Dummy 24\"", "DUMMY0"), "Dummy 24\"<DUMMY0>");
}

// --- The output under the window -----------------------------------------

std::vector<OutputPlace> three_outputs()
{
    // A row without gaps: the outputs start at x 0, 1920 and 3840 and the last one ends at 5120.
    // The third is only 1024 high, so it leaves a strip below it that the others do not.
    return {{{0, 0, 1920, 1080}, true, true},
            {{1920, 0, 1920, 1080}, true, true},
            {{3840, 0, 1280, 1024}, true, true}};
}

struct WindowCase {
    const char* name;
    Rect window;
    // Index into three_outputs(); the plain tests further down also use -1, for no usable output.
    int expected;
};

class OutputForWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(OutputForWindow, Chooses)
{
    EXPECT_EQ(output_for_window(three_outputs(), GetParam().window), GetParam().expected);
}

// The largest shared area decides first: the window at 1800 has 120 columns on the first output
// and 680 on the second, while the one at 1520 has 400 on each. Without any overlap, the window's
// centre is measured against each output and the smaller of the x and y distances counts. The
// window at 6000 has its centre at y 200, inside the vertical range of all three outputs, so each
// distance is 0 and the first output wins the tie, although the third is closest on screen.
INSTANTIATE_TEST_SUITE_P(
    Places, OutputForWindow,
    ::testing::Values(WindowCase{"inside_first", {100, 100, 800, 600}, 0},
                      WindowCase{"mostly_second", {1800, 0, 800, 600}, 1},
                      // Equal areas: the earlier output keeps it.
                      WindowCase{"equal_split", {1520, 0, 800, 600}, 0},
                      WindowCase{"third", {4000, 100, 300, 300}, 2},
                      // Below the outputs: the nearest by the smaller axis distance.
                      WindowCase{"below_first", {100, 2000, 200, 200}, 0},
                      WindowCase{"right_of_all", {6000, 100, 200, 200}, 0},
                      WindowCase{"below_third", {4000, 1500, 200, 200}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputForWindow, NearestSkipsInactiveOnes)
{
    auto outputs = three_outputs();
    // Only the active flag is cleared. The output keeps its rectangle and stays connected, so the
    // search must look at the flag itself; by distance alone this output would win with an x
    // distance of 0.
    outputs[2].active = false;
    // Below the third output, which is off: the second one is nearer than the
    // first (x distances 261 and 2181, y distance 521 for both).
    EXPECT_EQ(output_for_window(outputs, {4000, 1500, 200, 200}), 1);
    outputs[0].active = false;
    outputs[1].active = false;
    // With every output inactive there is no fallback to the first one; the result is -1.
    EXPECT_EQ(output_for_window(outputs, {4000, 1500, 200, 200}), -1);
}

TEST(OutputForWindow, DisconnectedOutputsAreNeverChosen)
{
    auto outputs = three_outputs();
    // The window lies wholly on output 0 and touches no other, so refusing that output leads to
    // the nearest search. The centre's y distance is 0 for both remaining outputs, and the lower
    // index, 1, is taken.
    outputs[0].connected = false;
    EXPECT_EQ(output_for_window(outputs, {100, 100, 800, 600}), 1);
}

TEST(AxisDistance, BeforeInsideAfter)
{
    // The arguments are start, length and point. The span 100 with length 50 covers 100 to 149,
    // and the distance runs to the nearest covered coordinate: 150 is 1 away from 149, just as 90
    // is 10 away from 100.
    EXPECT_EQ(axis_distance(100, 50, 90), 10);
    EXPECT_EQ(axis_distance(100, 50, 100), 0);
    EXPECT_EQ(axis_distance(100, 50, 149), 0);
    EXPECT_EQ(axis_distance(100, 50, 150), 1);
    EXPECT_EQ(axis_distance(100, 50, 160), 11);
}

// --- Reflow ---------------------------------------------------------------

TEST(Reflow, OutputsRightOfTheResizedOneMoveAlong)
{
    // Middle output 1920x1080 at 1920 becomes 1280x1024: the right one moves
    // left by 640; the left one, whose bottom lined up, keeps lining up.
    std::vector<Rect> others = {{0, 0, 1920, 1080}, {3840, 0, 1280, 1024}};
    auto moved = reflow_after_resize(others, {1920, 0, 1920, 1080}, 1280, 1024);
    ASSERT_EQ(moved.size(), 2u);
    // The old bottom 1080 becomes 1024, and 1024 - 1080 gives -56. Negative origins are returned
    // as they are, not shifted back to zero.
    EXPECT_EQ(moved[0], (Point{0, -56}));
    // Its bottom was 1024 and not the resized output's 1080, so only x changes: 3840 - 640.
    EXPECT_EQ(moved[1], (Point{3200, 0}));
}

TEST(Reflow, AlignedRightSidesAndBottomsStayAligned)
{
    // The size goes from 1000x800 to 1200x900, so outputs to the right move by 200 and outputs
    // below by 100. Results come back in the order of the input list.
    Rect changed{0, 0, 1000, 800};
    std::vector<Rect> others = {
        {0, 800, 1000, 600},   // below, same width: moves down, right side aligned
        {500, 800, 500, 600},  // below, right sides equal
        {1000, 200, 400, 600}, // right, bottoms equal
        {200, 900, 100, 100},  // below, nothing aligned
    };
    auto moved = reflow_after_resize(others, changed, 1200, 900);
    // Left and right sides were both aligned before; the right side is the one kept, so x is 1200
    // - 1000 = 200 and not 0.
    EXPECT_EQ(moved[0], (Point{200, 900}));
    EXPECT_EQ(moved[1], (Point{700, 900}));
    // The bottom stays aligned at the new height: 900 - 600 = 300.
    EXPECT_EQ(moved[2], (Point{1200, 300}));
    EXPECT_EQ(moved[3], (Point{200, 1000}));
}

TEST(RowLayout, SumsTheWidths)
{
    auto places = row_layout({1920, 1280, 1024});
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], (Point{0, 0}));
    EXPECT_EQ(places[1], (Point{1920, 0}));
    EXPECT_EQ(places[2], (Point{3200, 0}));
}

// --- Canvas geometry ------------------------------------------------------

TEST(Scale, SmallerOfTheTwoFits)
{
    // 600x200 viewport, three outputs totalling 5120 x 3104.
    double scale = compute_scale(600, 200, 3, 5120, 3104);
    // Horizontally 540 / 5120 is about 0.105, vertically 140 / 3104 about 0.045. The vertical fit
    // is the smaller one and must win, or the drawing would run out of the viewport.
    EXPECT_DOUBLE_EQ(scale, std::min((600 - 60) / 5120.0, (200 - 60) / 3104.0));
    // Without outputs both totals are 0; the result is a neutral 1.0 instead of a division by
    // zero.
    EXPECT_DOUBLE_EQ(compute_scale(100, 100, 0, 0, 0), 1.0);
}

TEST(CanvasRect, CentredWithMargins)
{
    double scale = 0.1;
    CanvasRect r = output_rect_on_canvas(600, 200, scale, 3000, 1000, 1000, 0, 1000, 1000);
    // A margin of 15 on each side leaves 570x170. The whole arrangement is 300x100 at this scale,
    // so it starts at 135 + 15 = 150, and this output's own offset of 1000 adds 100: x is 250. In
    // the same way y is 35 + 15 = 50.
    EXPECT_DOUBLE_EQ(r.x, (570 - 300) / 2.0 + 100 + 15);
    EXPECT_DOUBLE_EQ(r.y, (170 - 100) / 2.0 + 15);
    EXPECT_DOUBLE_EQ(r.width, 100);
    EXPECT_DOUBLE_EQ(r.height, 100);
    // 1280 * 0.0333 is 42.6, and the width becomes a whole 43 pixels rather than being cut to 42.
    EXPECT_DOUBLE_EQ(output_rect_on_canvas(600, 200, 0.0333, 0, 0, 0, 0, 1280, 1024).width, 43);
}

TEST(LabelFactor, LongLabelsShrinkSixPixelsNarrower)
{
    // Six pixels of the 100 are reserved, so labels up to 94 wide keep their size and a wider one
    // is scaled to fit: 94 / 188 = 0.5. Short labels are not enlarged.
    EXPECT_DOUBLE_EQ(label_factor(100, 50), 1.0);
    EXPECT_DOUBLE_EQ(label_factor(100, 94), 1.0);
    EXPECT_DOUBLE_EQ(label_factor(100, 188), 0.5);
}

// --- Edges and snapping ---------------------------------------------------

TEST(Edges, FourPerOutputInOrder)
{
    auto edges = list_edges({{10, 20, 100, 50}});
    ASSERT_EQ(edges.size(), 4u);
    // Compares the coordinates only; the leading member of an Edge is left out. Right and bottom
    // are start plus size (110 and 70), so two adjacent outputs have edges on the same coordinate.
    auto same = [](const Edge& e, int x1, int y1, int x2, int y2) {
        return e.x1 == x1 && e.y1 == y1 && e.x2 == x2 && e.y2 == y2;
    };
    EXPECT_TRUE(same(edges[0], 10, 20, 110, 20));   // top
    EXPECT_TRUE(same(edges[1], 10, 70, 110, 70));   // bottom
    EXPECT_TRUE(same(edges[2], 10, 20, 10, 70));    // left
    EXPECT_TRUE(same(edges[3], 110, 20, 110, 70));  // right
}

struct CornerCase {
    int x, y;
    // The braces in the cases below hold one leading value and then x1, y1, x2, y2: {0, 10, 0, 10,
    // 50} is the vertical line x = 10 from y 0 to 50, both ends included.
    Edge edge;
    bool on;
};

class CornerOnEdge : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerOnEdge, Decides)
{
    const auto& c = GetParam();
    EXPECT_EQ(corner_on_edge(c.x, c.y, c.edge), c.on);
}

INSTANTIATE_TEST_SUITE_P(
    Points, CornerOnEdge,
    ::testing::Values(CornerCase{10, 30, {0, 10, 0, 10, 50}, true},    // on a vertical edge
                      CornerCase{10, 50, {0, 10, 0, 10, 50}, true},    // its end
                      CornerCase{10, 51, {0, 10, 0, 10, 50}, false},   // past it
                      CornerCase{11, 30, {0, 10, 0, 10, 50}, false},   // beside it
                      CornerCase{5, 0, {0, 0, 0, 10, 0}, true},        // on a horizontal edge
                      CornerCase{-1, 0, {0, 0, 0, 10, 0}, false}));

TEST(CompareSnaps, SmallerMoveThenDiagonalFirst)
{
    Snap a, b;
    a.dx = 3; a.dy = 0;
    b.dx = 5; b.dy = 0;
    EXPECT_LT(compare_snaps(a, b), 0);
    EXPECT_GT(compare_snaps(b, a), 0);
    a.dx = 5; a.dy = 0;
    b.dx = 5; b.dy = -2;
    // The extra -2 does not put b behind a: both moves reach 5 on their longer axis, and the tie
    // goes to the one that moves on both axes.
    EXPECT_GT(compare_snaps(a, b), 0);  // b is diagonal
    EXPECT_LT(compare_snaps(b, a), 0);
    a.dx = 0; a.dy = 5;
    EXPECT_GT(compare_snaps(a, b), 0);
    b.dx = 0; b.dy = -5;
    // Direction does not count, so 5 down and 5 up compare as equal.
    EXPECT_EQ(compare_snaps(a, b), 0);
}

TEST(Overlap, NonEmptyIntersectionOnly)
{
    EXPECT_TRUE(rects_overlap({0, 0, 100, 100}, {50, 50, 100, 100}));
    // Sharing an edge must not count as overlap, because an acceptable arrangement needs outputs
    // that touch.
    EXPECT_FALSE(rects_overlap({0, 0, 100, 100}, {100, 0, 100, 100}));  // touching
    EXPECT_FALSE(rects_overlap({0, 0, 100, 100}, {0, 200, 100, 100}));
}

TEST(Arrangement, ConnectedAndWithoutOverlaps)
{
    EXPECT_TRUE(arrangement_ok({{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}));
    // Sides need not line up: a corner at (1920, 500) on the other output's right edge is enough
    // contact.
    EXPECT_TRUE(arrangement_ok({{0, 0, 1920, 1080}, {1920, 500, 1920, 1080}}));
    EXPECT_FALSE(arrangement_ok({{0, 0, 1920, 1080}, {1921, 0, 1920, 1080}}));  // gap
    EXPECT_FALSE(arrangement_ok({{0, 0, 1920, 1080}, {1900, 0, 1920, 1080}}));  // overlap
    EXPECT_FALSE(arrangement_ok({{0, 0, 100, 100}}));  // alone: touches nothing
}

TEST(Arrangement, CornersMeetingDiagonallyTouch)
{
    // B's top-left corner on A's bottom-right one: B's start lies on A's edges.
    EXPECT_TRUE(arrangement_ok({{0, 0, 100, 100}, {100, 100, 100, 100}}));
    // The shared point is (100, 100), but here the second output's own origin (0, 100) is not on
    // the first one, so testing origins alone would miss this contact.
    EXPECT_TRUE(arrangement_ok({{100, 0, 100, 100}, {0, 100, 100, 100}}));
    EXPECT_FALSE(arrangement_ok({{0, 0, 100, 100}, {101, 100, 100, 100}}));
}

struct DragCase {
    const char* name;
    Point unsnapped;
    Point expected;
};

class DragRightOutput : public ::testing::TestWithParam<DragCase> {};

// Two outputs side by side, the right one dragged from (1920, 0).
TEST_P(DragRightOutput, Snaps)
{
    std::vector<Rect> outputs = {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
    Point p = drag_position(outputs, 1, GetParam().unsnapped, {1920, 0});
    EXPECT_EQ(p, GetParam().expected) << p.x << "," << p.y;
    std::vector<Rect> after = {outputs[0], {p.x, p.y, 1920, 1080}};
    // Holds for the fallback too: the start position returned for "far_away" is itself an
    // acceptable arrangement.
    EXPECT_TRUE(arrangement_ok(after));
}

// The first and third cases differ only in height. From (1925, -3) the moves (-5, 3) and (-5, 0)
// both have 5 as their longer axis, and the diagonal one goes first, which lines up the tops. From
// (1925, -12) lining up the tops would need 12, so the plain side move of 5 is tried earlier.
INSTANTIATE_TEST_SUITE_P(
    Moves, DragRightOutput,
    ::testing::Values(
        // Up and a little to the right: the corner snap lines the top edges
        // up again (smaller than the side snap of 5).
        DragCase{"up_right_lines_up_the_tops", {1925, -3}, {1920, 0}},
        // Straight up: the sides stay attached, no move needed.
        DragCase{"straight_up_stays_attached", {1920, -12}, {1920, -12}},
        // Up and away from the side: back onto the side.
        DragCase{"up_and_away_back_to_the_side", {1925, -12}, {1920, -12}},
        // Under the left output, a little off: onto its bottom edge.
        DragCase{"under_the_left_one", {300, 1090}, {300, 1080}},
        // So far away that no snap is found: the start position.
        DragCase{"far_away", {20000, 20000}, {1920, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Drag, NoAcceptableSnapKeepsThePressPosition)
{
    // The third output touches nothing, and the dragged one cannot bridge
    // the gap: every snap fails.
    std::vector<Rect> outputs = {{0, 0, 100, 100}, {100, 0, 100, 100}, {1000, 0, 100, 100}};
    // Makes sure candidates exist, so the result below comes from rejecting each of them and not
    // from an empty list.
    ASSERT_FALSE(collect_snaps(outputs, 1).empty());
    Point p = drag_position(outputs, 1, {110, 5}, {100, 0});
    // The press position is returned without being tested; with the third output still detached,
    // it is no acceptable arrangement either.
    EXPECT_EQ(p, (Point{100, 0}));
}

TEST(Drag, SnapsAreSortedSmallestFirst)
{
    std::vector<Rect> outputs = {{0, 0, 100, 100}, {105, 3, 100, 100}};
    auto snaps = collect_snaps(outputs, 1);
    ASSERT_FALSE(snaps.empty());
    // Neighbours may compare equal, hence "less or equal"; a strict comparison would fail on ties.
    for (size_t i = 1; i < snaps.size(); i++)
        EXPECT_LE(compare_snaps(snaps[i - 1], snaps[i]), 0);
}

TEST(Drag, UnsnappedPositionScalesBackAndTruncates)
{
    // Pointer travel is divided by the scale and added to the start: 10 / 0.1 = 100 gives 1920 +
    // 100, and -10 / 0.1 gives -100.
    EXPECT_EQ(unsnapped_position(110, 50, 100, 60, 1920, 0, 0.1), (Point{2020, -100}));
    EXPECT_EQ(unsnapped_position(101, 60, 100, 60, 0, 0, 0.3), (Point{3, 0}));
    // -1 / 0.3 is -3.33 and becomes -3, not -4: cutting goes towards zero, so equal travel left
    // and right gives equal distances.
    EXPECT_EQ(unsnapped_position(99, 60, 100, 60, 0, 0, 0.3), (Point{-3, 0}));
}

// --- Applying -------------------------------------------------------------

// Three outputs in a row and one below the middle one.
const std::vector<Rect> kKeyLayout = {
    {0, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {3840, 0, 1280, 1024}, {1920, 1080, 1024, 768}};

TEST(Keys, ArrowsLeadToTheNearestOutputThatWay)
{
    struct Case {
        int from, dx, dy, to;
    };
    for (Case c : {Case{0, 1, 0, 1}, Case{1, 1, 0, 2}, Case{2, 1, 0, -1}, Case{1, -1, 0, 0},
                   Case{1, 0, 1, 3}, Case{3, 0, -1, 1}, Case{0, 0, -1, -1}, Case{3, 1, 0, 2},
                   Case{-1, 1, 0, 0}})
        EXPECT_EQ(output_in_direction(kKeyLayout, c.from, c.dx, c.dy), c.to)
            << c.from << " " << c.dx << "," << c.dy;
}

TEST(Keys, ShiftArrowsMoveWithTheDragsSnapping)
{
    // The right output of a row goes left: it cannot pass through the
    // middle one, so it lands on the first place a drag that way snaps to
    // (above or under the middle one), attached and free of overlaps.
    std::vector<Rect> row = {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}, {3840, 0, 1280, 1024}};
    Point p = keyboard_move(row, 2, -1, 0, 120);
    EXPECT_LT(p.x, 3840);
    std::vector<Rect> moved = row;
    moved[2].x = p.x;
    moved[2].y = p.y;
    EXPECT_TRUE(arrangement_ok(moved)) << p.x << "," << p.y;
    EXPECT_TRUE(p.y == 1080 || p.y == -1024) << p.y;
    // Along that edge it then slides one step at a time, snapped.
    Point next = keyboard_move(moved, 2, -1, 0, 120);
    EXPECT_EQ(next.y, p.y);
    EXPECT_LT(next.x, p.x);
    EXPECT_GE(next.x, p.x - 120 - 200);
    // Down from the row: nothing keeps it attached below itself, so it
    // comes under the one before it or stays; never loose.
    Point down = keyboard_move(row, 2, 0, 1, 120);
    moved = row;
    moved[2].x = down.x;
    moved[2].y = down.y;
    EXPECT_TRUE(arrangement_ok(moved)) << down.x << "," << down.y;
    // A lone output has nowhere to go.
    EXPECT_EQ(keyboard_move({{0, 0, 1920, 1080}}, 0, 1, 0, 120), (Point{0, 0}));
}

TEST(ApplyInterval, TwoSecondsOrLess)
{
    EXPECT_TRUE(within_apply_interval(1000, 1000));
    EXPECT_TRUE(within_apply_interval(1002, 1000));
    // The difference counts in both directions, so a time slightly before the other one is also
    // within the interval.
    EXPECT_TRUE(within_apply_interval(998, 1000));
    EXPECT_FALSE(within_apply_interval(1003, 1000));
    EXPECT_FALSE(within_apply_interval(1766000000, 0));
    // Only the low 32 bits count.
    EXPECT_TRUE(within_apply_interval((1LL << 32) + 5, 4));
}

TEST(ApplyReaction, ThreeValuesReact)
{
    EXPECT_EQ(apply_reaction(0), ApplyReaction::Ignored);
    EXPECT_EQ(apply_reaction(1), ApplyReaction::Busy);
    EXPECT_EQ(apply_reaction(2), ApplyReaction::Done);
    EXPECT_EQ(apply_reaction(3), ApplyReaction::DoneAndRefresh);
    EXPECT_EQ(apply_reaction(4), ApplyReaction::Ignored);
    // Busy refreshes although nothing is done yet; of the three reacting values only the plain
    // Done leaves the page as it is.
    EXPECT_TRUE(reaction_refreshes(ApplyReaction::Busy));
    EXPECT_FALSE(reaction_refreshes(ApplyReaction::Done));
    EXPECT_TRUE(reaction_refreshes(ApplyReaction::DoneAndRefresh));
}

// --- Window-manager chooser -----------------------------------------------

TEST(WindowManager, ValuesAndIndices)
{
    // Index and value must stay inverse to each other. Unknown names give -1 and an index past the
    // end gives a null pointer, so callers check both.
    EXPECT_EQ(window_manager_index("mutter"), 0);
    EXPECT_EQ(window_manager_index("marco"), 1);
    EXPECT_EQ(window_manager_index("tarvo-wm-chooser"), 2);
    EXPECT_EQ(window_manager_index("openbox"), -1);
    EXPECT_STREQ(window_manager_value(2), "tarvo-wm-chooser");
    EXPECT_EQ(window_manager_value(3), nullptr);
}

struct ThresholdCase {
    const char* text;
    int value;  // -1: refused
};

class Threshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(Threshold, Parses)
{
    auto v = parse_threshold(GetParam().text);
    if (GetParam().value < 0)
        EXPECT_FALSE(v.has_value()) << GetParam().text;
    else
        EXPECT_EQ(v.value_or(-1), GetParam().value) << GetParam().text;
}

// Accepted are whole numbers from 1 to 100000, both ends included. Blanks around the number are
// dropped, but anything else after or between the digits refuses the whole text rather than using
// the leading number. 99999999999 does not fit a 32-bit int and must be refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Texts, Threshold,
    ::testing::Values(ThresholdCase{"256", 256}, ThresholdCase{" 512 ", 512},
                      ThresholdCase{"1", 1}, ThresholdCase{"100000", 100000},
                      ThresholdCase{"0", -1}, ThresholdCase{"100001", -1},
                      ThresholdCase{"-5", -1}, ThresholdCase{"12a", -1},
                      ThresholdCase{"", -1}, ThresholdCase{"1e3", -1},
                      ThresholdCase{"256; rm -rf /", -1}, ThresholdCase{"99999999999", -1},
                      ThresholdCase{"2 56", -1}));

TEST(ChooserConfig, ThresholdSetAndCommentsKept)
{
    std::string text = "# chooser settings\n[mutter]\n# the limit\nthreshold=128\nother=x\n";
    auto changed = config_with_threshold(text, 300);
    ASSERT_TRUE(changed.has_value());
    EXPECT_NE(changed->find("# chooser settings"), std::string::npos);
    EXPECT_NE(changed->find("# the limit"), std::string::npos);
    EXPECT_NE(changed->find("threshold=300"), std::string::npos);
    EXPECT_NE(changed->find("other=x"), std::string::npos);
    // Reads the value back through the other function, so writer and reader have to agree on group
    // and key.
    EXPECT_EQ(threshold_from_config(*changed).value_or(""), "300");
}

TEST(ChooserConfig, MissingGroupIsAdded)
{
    // The existing group does not matter; the threshold is stored in a group of its own that the
    // reader finds.
    auto changed = config_with_threshold("[other]\na=1\n", 42);
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(threshold_from_config(*changed).value_or(""), "42");
}

TEST(ChooserConfig, NotAKeyFile)
{
    EXPECT_FALSE(config_with_threshold("this is not [ a key file\n", 1).has_value());
    EXPECT_FALSE(threshold_from_config("garbage without groups\n").has_value());
    // A valid file without the key gives no value, whereas the writer adds what is missing; only
    // text that cannot be parsed makes it fail.
    EXPECT_FALSE(threshold_from_config("[mutter]\nother=1\n").has_value());
}

TEST(MoveCommand, PathIsQuoted)
{
    EXPECT_EQ(move_into_etc_command("/tmp/tcc-ab12/tarvo-wm-chooser.conf"),
              "mv '/tmp/tcc-ab12/tarvo-wm-chooser.conf' /etc/");
    // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
    // quote added, and the quoting opened again. The blank and the semicolon stay literal, and the
    // shell sees one argument.
    EXPECT_EQ(move_into_etc_command("/tmp/a b'c;d"), "mv '/tmp/a b'\\''c;d' /etc/");
}

}  // namespace
