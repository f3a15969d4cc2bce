// The community-edition rule of /etc/lsb-release, on files of our own.
#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include <string>

#include "panels/system-check/lsb-release.h"

namespace {

struct LsbCase {
    const char* name;
    std::string text;
    bool community;
};

// Gives each case a fresh folder, so no text is left over from the case before.
class LsbRelease : public testing::TestWithParam<LsbCase> {
protected:
    void SetUp() override
    {
        g_autofree char* dir = g_dir_make_tmp("tarvo-lsb-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
        dir_ = dir;
        path_ = dir_ + "/lsb-release";
    }
    void TearDown() override
    {
        // The file goes before the folder, as rmdir fails on a folder with content.
        g_remove(path_.c_str());
        g_rmdir(dir_.c_str());
    }
    std::string dir_, path_;
};

TEST_P(LsbRelease, TellsTheCommunityEdition)
{
    const auto& c = GetParam();
    // Passing the length makes the empty text an empty file, which must answer false and not count
    // as missing.
    ASSERT_TRUE(g_file_set_contents(path_.c_str(), c.text.data(), gssize(c.text.size()), nullptr));
    auto community = tcc::syscheck::lsb_release_is_community(path_.c_str());
    ASSERT_TRUE(community.has_value());
    EXPECT_EQ(*community, c.community);
}

const std::string kLongValue(300, 'a');

// The cases pin down the rule: the key's name is irrelevant, a line has exactly one equals sign,
// and the value without surrounding blanks is the bare word. Case names may hold only letters,
// digits and underscores, because they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Texts, LsbRelease,
    testing::Values(
        LsbCase{"plain", "DISTRIB_ID=community\n", true},
        LsbCase{"among_other_lines",
                "DISTRIB_ID=Tarvo\nDISTRIB_RELEASE=3.1\nDISTRIB_EDITION=community\n", true},
        LsbCase{"spaces_around_the_value", "DISTRIB_EDITION =  community \t\n", true},
        LsbCase{"no_final_newline", "DISTRIB_EDITION=community", true},
        LsbCase{"crlf", "DISTRIB_EDITION=community\r\n", true},
        LsbCase{"longer_word", "DISTRIB_EDITION=communityx\n", false},
        LsbCase{"other_edition", "DISTRIB_EDITION=professional\n", false},
        LsbCase{"quoted", "DISTRIB_EDITION=\"community\"\n", false},
        LsbCase{"two_equals", "DISTRIB_EDITION=x=community\n", false},
        LsbCase{"two_equals_together", "DISTRIB_EDITION==community\n", false},
        LsbCase{"no_equals", "community\n", false},
        LsbCase{"empty_file", "", false},
        // A line longer than 127 bytes is one line: its tail is not a
        // line of its own ...
        LsbCase{"long_line_ending_in_the_word",
                "DISTRIB_DESCRIPTION=" + kLongValue + "=community\n", false},
        // ... and a long line counts as a whole.
        LsbCase{"long_key", std::string(200, 'K') + "=community\n", true},
        LsbCase{"after_a_long_line", "DISTRIB_DESCRIPTION=" + kLongValue + "\nED=community\n",
                true}),
    [](const testing::TestParamInfo<LsbCase>& info) { return std::string(info.param.name); });

// No answer is distinct from false: the optional stays empty when the file cannot be found.
TEST(LsbReleaseFile, MissingFileIsNoAnswer)
{
    EXPECT_FALSE(tcc::syscheck::lsb_release_is_community("/nonexistent/lsb-release").has_value());
}

}  // namespace
