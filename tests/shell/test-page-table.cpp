/*
 * Checks the fixed data and the decisions that lead from a command-line switch to a page. The path
 * is: choose_command picks one command from the switches, command_entry turns its number into an
 * entry name, and find_page_entry turns that name into a row of page_table. Each step has its own
 * table of cases, and CommandEntryTest also checks that the names from the second step are found
 * by the third. The rule for hiding protected pages is tested separately, from plain numbers, so
 * it needs no change of user.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/page-table.h"

namespace {

// A row's index must equal its page number, because the tests and callers can then index the table
// by page. Home buttons count from one: row 4 must name button5.
TEST(PageTable, EveryPageOnceInOrder)
{
    const auto& table = tcc::page_table();
    std::set<std::string_view> viewports, buttons;
    for (unsigned i = 0; i < table.size(); i++) {
        EXPECT_EQ(table[i].page, i);
        // insert reports false in second when the name is already in the set, so a viewport shared
        // by two rows fails here.
        EXPECT_TRUE(viewports.insert(table[i].viewport).second) << table[i].viewport;
        EXPECT_TRUE(buttons.insert(table[i].home_button).second) << table[i].home_button;
        EXPECT_EQ(table[i].home_button, "button" + std::to_string(i + 1));
        EXPECT_FALSE(table[i].icon.empty());
        EXPECT_FALSE(table[i].tooltip.empty());
    }
}

struct EntryCase {
    std::string_view entry;
    unsigned page;
    std::string_view viewport;
    std::string_view title;
};

class PageEntryTest : public testing::TestWithParam<EntryCase> {};

TEST_P(PageEntryTest, FindsEntry)
{
    const EntryCase& c = GetParam();
    const tcc::PageInfo* info = tcc::find_page_entry(c.entry);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->page, c.page);
    EXPECT_EQ(info->viewport, c.viewport);
    EXPECT_EQ(info->title, c.title);
}

// Page 4 is left out because its row has no entry name. Titles are compared exactly with the
// stored text, so a change of spelling in the table needs the same change here.
INSTANTIATE_TEST_SUITE_P(Table, PageEntryTest, testing::Values(
    EntryCase{"data_time", 0, "vp_time", "Time and Dates"},
    EntryCase{"data_count", 1, "vp_count", "User Account"},
    EntryCase{"data_theme", 2, "vp_theme", "Personalization"},
    EntryCase{"data_app", 3, "vp_app", "Default Aplication"},
    EntryCase{"data_key", 5, "vp_key", "Keyboard"},
    EntryCase{"data_mouse", 6, "vp_mouse", "Mouse"},
    EntryCase{"data_printer", 7, "vp_printer", "打印机"},
    EntryCase{"data_sound", 8, "vp_sound", "Sound"},
    EntryCase{"data_net", 9, "vp_net", "Network Agent"},
    EntryCase{"data_start", 10, "vp_start", "Autostart"},
    EntryCase{"data_display", 11, "vp_display", "MonitorMainpage"},
    EntryCase{"data_power", 12, "vp_power", "Power Management"},
    EntryCase{"data_system", 13, "vp_system", "System Check"}));

TEST(PageTable, NetworkPageHasNoEntryAndPrinterTitleIsNotTranslated)
{
    const auto& table = tcc::page_table();
    EXPECT_TRUE(table[4].entry.empty());
    EXPECT_EQ(table[4].kind, tcc::PageKind::Network);
    EXPECT_EQ(table[7].kind, tcc::PageKind::Printer);
    EXPECT_FALSE(table[7].translate_title);
    // Row 4 has an empty entry, so a plain comparison would match it. The lookup must still return
    // null for an empty name.
    EXPECT_EQ(tcc::find_page_entry(""), nullptr);
    EXPECT_EQ(tcc::find_page_entry("data_nothing"), nullptr);
}

struct SwitchCase {
    const char* name;
    tcc::PageSwitches switches;
    tcc::Command command;
};

class SwitchPriorityTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchPriorityTest, ChoosesFirstSwitchInOrder)
{
    EXPECT_EQ(tcc::choose_command(GetParam().switches), GetParam().command);
}

// Builds a switch set from pointers to members, so a case names just the switches it turns on. It
// relies on a new PageSwitches having the others off; the case "none" would fail otherwise.
tcc::PageSwitches with(std::initializer_list<bool tcc::PageSwitches::*> fields)
{
    tcc::PageSwitches s;
    for (auto f : fields)
        s.*f = true;
    return s;
}

using S = tcc::PageSwitches;
// When several switches are given, one wins by a fixed rank, whatever order the case lists them
// in. The cases put appearance first, then power, sound and time, with time ahead of user and
// keyboard, and keyboard ahead of display. For example, user, time and keyboard together give
// kCmdTime.
INSTANTIATE_TEST_SUITE_P(Table, SwitchPriorityTest, testing::Values(
    SwitchCase{"none", with({}), tcc::kCmdNoArgument},
    SwitchCase{"time", with({&S::time}), tcc::kCmdTime},
    SwitchCase{"appearance", with({&S::appearance}), tcc::kCmdAppearance},
    SwitchCase{"power", with({&S::power}), tcc::kCmdPower},
    SwitchCase{"sound", with({&S::sound}), tcc::kCmdSound},
    SwitchCase{"user", with({&S::user}), tcc::kCmdUser},
    SwitchCase{"keyboard", with({&S::keyboard}), tcc::kCmdKeyboard},
    SwitchCase{"display", with({&S::display}), tcc::kCmdDisplay},
    SwitchCase{"sound_before_time", with({&S::time, &S::sound}), tcc::kCmdSound},
    SwitchCase{"appearance_first", with({&S::display, &S::appearance, &S::power}), tcc::kCmdAppearance},
    SwitchCase{"power_before_sound", with({&S::sound, &S::power}), tcc::kCmdPower},
    SwitchCase{"time_before_user", with({&S::user, &S::time, &S::keyboard}), tcc::kCmdTime},
    SwitchCase{"keyboard_before_display", with({&S::display, &S::keyboard}), tcc::kCmdKeyboard},
    SwitchCase{"all", with({&S::time, &S::appearance, &S::power, &S::sound, &S::user, &S::keyboard,
                            &S::display}), tcc::kCmdAppearance}),
    [](const auto& info) { return std::string(info.param.name); });

struct CommandCase {
    int command;
    const char* entry;  // nullptr: no page
};

class CommandEntryTest : public testing::TestWithParam<CommandCase> {};

TEST_P(CommandEntryTest, MapsCommandToEntry)
{
    auto entry = tcc::command_entry(GetParam().command);
    if (GetParam().entry) {
        // This must be an ASSERT: the next line dereferences the optional, which is undefined when
        // it is empty.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(*entry, GetParam().entry);
        EXPECT_NE(tcc::find_page_entry(*entry), nullptr);
    } else {
        EXPECT_FALSE(entry.has_value());
    }
}

// The commands are plain numbers here, so renumbering them breaks these cases. 6 and 8 lie inside
// the range but open no page; 0, 10 and -1 lie outside it and must give an empty result as well.
INSTANTIATE_TEST_SUITE_P(Table, CommandEntryTest, testing::Values(
    CommandCase{1, "data_time"}, CommandCase{2, "data_sound"}, CommandCase{3, "data_theme"},
    CommandCase{4, "data_power"}, CommandCase{5, "data_count"}, CommandCase{6, nullptr},
    CommandCase{7, "data_key"}, CommandCase{8, nullptr}, CommandCase{9, "data_display"},
    CommandCase{0, nullptr}, CommandCase{10, nullptr}, CommandCase{-1, nullptr}));

struct HideCase {
    int status;
    unsigned ruid, euid;
    bool hidden;
};

class ProtectedHidingTest : public testing::TestWithParam<HideCase> {};

TEST_P(ProtectedHidingTest, HidesOnlyForNonRootWithFunctionOn)
{
    const HideCase& c = GetParam();
    EXPECT_EQ(tcc::protected_pages_hidden(c.status, c.ruid, c.euid), c.hidden);
}

// Pages are hidden when the status is not zero and at least one of the two ids is not root. Status
// 1 with ids 0 and 1000 hides, in either order, while 0 and 0 does not. A status of -1 counts as
// on, so only 0 leaves the pages shown to a user.
INSTANTIATE_TEST_SUITE_P(Table, ProtectedHidingTest, testing::Values(
    HideCase{0, 1000, 1000, false}, HideCase{0, 0, 0, false}, HideCase{1, 0, 0, false},
    HideCase{1, 1000, 1000, true}, HideCase{1, 0, 1000, true}, HideCase{1, 1000, 0, true},
    HideCase{-1, 1000, 1000, true}));

}  // namespace
