// The table of the default applications page and the hidden browsers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "panels/default-applications/default-app-types.h"

namespace da = tcc::default_apps;

namespace {

// The fill type decides which applications a combo lists and which is preselected; the set types
// receive the choice. Were the fill type not among them, a choice would not show as the default
// when the page is next opened.
TEST(DefaultAppTypes, EveryFillTypeIsAmongItsSetTypes)
{
    for (const auto& info : da::choices()) {
        SCOPED_TRACE(std::string(info.combo_id));
        EXPECT_NE(std::find(info.set_types.begin(), info.set_types.end(), info.fill_type),
                  info.set_types.end());
    }
}

// insert reports false for a type seen before. With a shared type, choosing in one combo would
// silently change the default of another.
TEST(DefaultAppTypes, NoContentTypeBelongsToTwoChoices)
{
    std::set<std::string_view> seen;
    for (const auto& info : da::choices())
        for (std::string_view type : info.set_types)
            EXPECT_TRUE(seen.insert(type).second) << type;
}

// Compares addresses, so choice_info has to return the table's own entry, and the enum and the
// table must agree on which entry that is.
TEST(DefaultAppTypes, LookupByChoiceMatchesTheTableOrder)
{
    for (const auto& info : da::choices())
        EXPECT_EQ(&da::choice_info(info.choice), &info);
}

// Expected combo and number of set types for one choice; a type added to the table needs its
// number changed here.
struct SizeCase {
    da::Choice choice;
    const char* combo_id;
    std::size_t set_types;
};

class DefaultAppChoiceSize : public testing::TestWithParam<SizeCase> {};

TEST_P(DefaultAppChoiceSize, ComboAndNumberOfSetTypes)
{
    const auto& info = da::choice_info(GetParam().choice);
    EXPECT_EQ(info.combo_id, GetParam().combo_id);
    EXPECT_EQ(info.set_types.size(), GetParam().set_types);
}

// With the seven counts adding up to 29 and no type used twice, the table covers 29 different
// content types.
INSTANTIATE_TEST_SUITE_P(Table, DefaultAppChoiceSize,
                         testing::Values(SizeCase{da::Choice::WebBrowser, "web_browser_combobox", 3},
                                         SizeCase{da::Choice::MailReader, "mail_reader_combobox", 3},
                                         SizeCase{da::Choice::MediaPlayer, "media_player_combobox", 5},
                                         SizeCase{da::Choice::Video, "video_combobox", 11},
                                         SizeCase{da::Choice::Image, "image_combobox", 5},
                                         SizeCase{da::Choice::Text, "text_combobox", 1},
                                         SizeCase{da::Choice::FileManager, "filemanager_combobox", 1}));

struct BrowserCase {
    const char* desktop_file;
    bool hidden;
};

class HiddenBrowser : public testing::TestWithParam<BrowserCase> {};

// The name is searched for "firefox-wayland" after the last slash, case-sensitively: the nightly
// variant is hidden, a home folder of that name hides nothing.
TEST_P(HiddenBrowser, OnlyTheDesktopFileNameCounts)
{
    EXPECT_EQ(da::is_hidden_browser(GetParam().desktop_file), GetParam().hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HiddenBrowser,
    testing::Values(BrowserCase{"/usr/share/applications/firefox-wayland.desktop", true},
                    BrowserCase{"firefox-wayland.desktop", true},
                    BrowserCase{"/usr/share/applications/org.mozilla.firefox-wayland-nightly.desktop", true},
                    BrowserCase{"/usr/share/applications/firefox.desktop", false},
                    BrowserCase{"/usr/share/applications/firefox-esr.desktop", false},
                    BrowserCase{"/home/firefox-wayland/.local/share/applications/firefox.desktop", false},
                    BrowserCase{"/usr/share/applications/Firefox-Wayland.desktop", false},
                    BrowserCase{"", false}));

}  // namespace
