// The layout list's rules over plain lists: button sensitivity, moving,
// removing and dropping rows.
#include <gtest/gtest.h>

#include "panels/keyboard/xkb-layout-list.h"

namespace {

using namespace tcc::keyboard;

// The four ints go to layout_buttons in the order they are declared, and each table row fills them
// by position, so swapping two of them would still compile and quietly test something else.
struct ButtonCase {
    const char* name;
    int n, s, k, max;
    LayoutButtons expected;  // add, remove, show, move_up, move_down
};

class Buttons : public testing::TestWithParam<ButtonCase> {};

TEST_P(Buttons, FollowRowsSelectionAndLimit)
{
    const auto& c = GetParam();
    EXPECT_EQ(layout_buttons(c.n, c.s, c.k, c.max), c.expected);
}

// Add turns off once the count reaches a positive maximum: 4 of 4 and 6 of 4 both refuse, while a
// maximum of 0 or -1 sets no limit even with nine rows. Remove needs a selection and more than one
// row. Moving depends on the selected index: 0 of two rows can only go down, 1 of two only up, 1
// of three both ways.
INSTANTIATE_TEST_SUITE_P(
    Table, Buttons,
    testing::Values(
        ButtonCase{"EmptyListNothingSelected", 0, 0, -1, 4, {true, false, false, false, false}},
        ButtonCase{"OneLayoutSelectedCannotBeRemoved", 1, 1, 0, 4, {true, false, true, false, false}},
        ButtonCase{"TwoLayoutsFirstSelected", 2, 1, 0, 4, {true, true, true, false, true}},
        ButtonCase{"TwoLayoutsLastSelected", 2, 1, 1, 4, {true, true, true, true, false}},
        ButtonCase{"ThreeLayoutsMiddleSelected", 3, 1, 1, 4, {true, true, true, true, true}},
        ButtonCase{"ThreeLayoutsNoneSelected", 3, 0, -1, 4, {true, false, false, false, false}},
        ButtonCase{"AtTheEnginesMaximum", 4, 1, 3, 4, {false, true, true, true, false}},
        ButtonCase{"BeyondTheEnginesMaximum", 6, 1, 5, 4, {false, true, true, true, false}},
        ButtonCase{"EngineWithoutLimit", 9, 0, -1, 0, {true, false, false, false, false}},
        ButtonCase{"EngineNotAsked", 9, 0, -1, -1, {true, false, false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows count from 0, so with a maximum of 4 index 3 is the last usable row and index 4 the first
// greyed one. A maximum of 0 means no limit, which keeps row 7 sensitive.
TEST(LayoutRows, BeyondTheMaximumAreGreyed)
{
    EXPECT_TRUE(layout_row_sensitive(0, 4));
    EXPECT_TRUE(layout_row_sensitive(3, 4));
    EXPECT_FALSE(layout_row_sensitive(4, 4));
    EXPECT_FALSE(layout_row_sensitive(7, 4));
    EXPECT_TRUE(layout_row_sensitive(7, 0));
}

// The middle id contains a tab and must travel as one entry when rows are moved, removed or
// dropped.
const LayoutList kThree = {"us", "de\tneo", "fr"};

struct MoveCase {
    const char* name;
    int k, delta;
    // An empty optional means the move is refused; the index below is then never compared.
    std::optional<LayoutList> expected;
    int index;
};

class Move : public testing::TestWithParam<MoveCase> {};

TEST_P(Move, MovesTheSelectedId)
{
    const auto& c = GetParam();
    auto moved = move_layout(kThree, c.k, c.delta);
    // This has to be an ASSERT: if only one side held a value, going on would dereference an empty
    // optional.
    ASSERT_EQ(moved.has_value(), c.expected.has_value());
    if (!moved)
        return;
    EXPECT_EQ(moved->list, *c.expected);
    EXPECT_EQ(moved->index, c.index);
}

// A move that succeeds returns the new position as well as the list, so the selection can follow
// the row: index 2 with delta -1 gives index 1, with the last two ids swapped.
INSTANTIATE_TEST_SUITE_P(
    Table, Move,
    testing::Values(MoveCase{"SecondUp", 1, -1, LayoutList{"de\tneo", "us", "fr"}, 0},
                    MoveCase{"LastUp", 2, -1, LayoutList{"us", "fr", "de\tneo"}, 1},
                    MoveCase{"FirstDown", 0, +1, LayoutList{"de\tneo", "us", "fr"}, 1},
                    MoveCase{"FirstUpIsNothing", 0, -1, std::nullopt, 0},
                    MoveCase{"LastDownIsNothing", 2, +1, std::nullopt, 0},
                    MoveCase{"NoSelection", -1, +1, std::nullopt, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Remove, DropsOnlyTheSelectedId)
{
    EXPECT_EQ(remove_layout(kThree, 1), (LayoutList{"us", "fr"}));
    EXPECT_EQ(remove_layout(kThree, 0), (LayoutList{"de\tneo", "fr"}));
    // Removing the only id yields a present but empty list, which differs from the nullopt for an
    // index outside the list. The ban on removing the last layout is therefore kept by
    // layout_buttons, not here.
    EXPECT_EQ(remove_layout({"us"}, 0), LayoutList{});
    EXPECT_EQ(remove_layout(kThree, -1), std::nullopt);
    EXPECT_EQ(remove_layout(kThree, 3), std::nullopt);
}

struct DropCase {
    const char* name;
    int k;
    std::optional<int> d;
    std::optional<LayoutList> expected;
};

class Drop : public testing::TestWithParam<DropCase> {};

TEST_P(Drop, FollowsTheDropRule)
{
    const auto& c = GetParam();
    EXPECT_EQ(drop_layout(kThree, c.k, c.d), c.expected);
}

// The dragged id ends up at the index of the row it is dropped on: 0 onto 2 puts "us" last, and 2
// onto 0 puts "fr" first. Without a target row it goes to the end. Dropping the last row there
// returns the unchanged list, whereas dropping a row onto itself returns nullopt.
INSTANTIATE_TEST_SUITE_P(
    Table, Drop,
    testing::Values(
        DropCase{"FirstBelowTheLastRow", 0, std::nullopt, LayoutList{"de\tneo", "fr", "us"}},
        DropCase{"LastBelowTheLastRowKeepsTheOrder", 2, std::nullopt, kThree},
        DropCase{"OntoItselfWritesNothing", 1, 1, std::nullopt},
        DropCase{"FirstOntoSecond", 0, 1, LayoutList{"de\tneo", "us", "fr"}},
        DropCase{"FirstOntoLast", 0, 2, LayoutList{"de\tneo", "fr", "us"}},
        DropCase{"LastOntoFirst", 2, 0, LayoutList{"fr", "us", "de\tneo"}},
        DropCase{"NoSelection", -1, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
