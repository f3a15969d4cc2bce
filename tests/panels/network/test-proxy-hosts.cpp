// The proxy page's display-free pieces: radio positions, section
// sensitivity and the ignored-hosts list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/network/proxy-hosts.h"

namespace {

using Hosts = std::vector<std::string>;

// Takes the same route into a list as the code under test: pointers borrowed from `hosts`, then a
// closing null. An empty vector still passes a valid array that holds just the null, which is a
// different case from the null array in NullGivesAnEmptyList.
GSList* make(const Hosts& hosts)
{
    std::vector<const char*> strv;
    for (const auto& h : hosts)
        strv.push_back(h.c_str());
    strv.push_back(nullptr);
    return tcc::proxy::hosts_from_strv(strv.data());
}

Hosts contents(const GSList* list)
{
    Hosts result;
    for (const GSList* l = list; l; l = l->next)
        result.emplace_back(static_cast<const char*>(l->data));
    return result;
}

// A valid index gives length - 1 - index, so in a group of three index 0 gives 3 - 1 - 0 = 2. An
// index equal to the length, a negative one or an empty group must give -1.
struct PositionCase {
    int index;
    int length;
    int position;
};

class CreationPosition : public testing::TestWithParam<PositionCase> {};

TEST_P(CreationPosition, CountsFromTheOldestButton)
{
    const auto& c = GetParam();
    EXPECT_EQ(tcc::proxy::creation_position(c.index, c.length), c.position);
}

INSTANTIATE_TEST_SUITE_P(Group, CreationPosition, testing::Values(
    // a group of three made none, manual, automatic is kept as auto, manual, none
    PositionCase{0, 3, 2}, PositionCase{1, 3, 1}, PositionCase{2, 3, 0},
    PositionCase{0, 1, 0},
    // not in the group
    PositionCase{-1, 3, -1}, PositionCase{3, 3, -1}, PositionCase{0, 0, -1}));

struct SensitivityCase {
    int mode;
    bool manual;
    bool automatic;
};

class SectionSensitivity : public testing::TestWithParam<SensitivityCase> {};

TEST_P(SectionSensitivity, OnlyTheModesOwnSection)
{
    const auto& c = GetParam();
    EXPECT_EQ(tcc::proxy::manual_section_sensitive(c.mode), c.manual);
    EXPECT_EQ(tcc::proxy::auto_section_sensitive(c.mode), c.automatic);
}

// Mode 1 enables the manual section alone and mode 2 the automatic one. Mode 0 enables neither,
// and numbers beyond the three modes, here 3 and -1, must behave like 0.
INSTANTIATE_TEST_SUITE_P(Modes, SectionSensitivity, testing::Values(
    SensitivityCase{0, false, false}, SensitivityCase{1, true, false},
    SensitivityCase{2, false, true}, SensitivityCase{3, false, false},
    SensitivityCase{-1, false, false}));

struct AppendCase {
    Hosts before;
    const char* text;
    bool added;
    Hosts after;
};

class AppendHost : public testing::TestWithParam<AppendCase> {};

TEST_P(AppendHost, AppendsAnyNonEmptyText)
{
    const auto& c = GetParam();
    GSList* list = make(c.before);
    // The list goes in by address because the first append to an empty list changes the head from
    // null to a new node.
    EXPECT_EQ(tcc::proxy::append_host(&list, c.text), c.added);
    EXPECT_EQ(contents(list), c.after);
    tcc::proxy::free_hosts(&list);
    // free_hosts() also has to reset the caller's pointer, so that a freed list reads as an empty
    // one.
    EXPECT_EQ(list, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Texts, AppendHost, testing::Values(
    AppendCase{{}, "localhost", true, {"localhost"}},
    AppendCase{{"a", "b"}, "c", true, {"a", "b", "c"}},
    AppendCase{{"a"}, "a", true, {"a", "a"}},
    AppendCase{{"a"}, "", false, {"a"}},
    AppendCase{{"a"}, nullptr, false, {"a"}},
    AppendCase{{}, "*.example.com", true, {"*.example.com"}},
    AppendCase{{}, "192.168.0.0/16", true, {"192.168.0.0/16"}}));

struct RemoveCase {
    Hosts before;
    const char* host;
    bool removed;
    Hosts after;
};

class RemoveHost : public testing::TestWithParam<RemoveCase> {};

TEST_P(RemoveHost, RemovesOnlyTheFirstEqualEntry)
{
    const auto& c = GetParam();
    GSList* list = make(c.before);
    EXPECT_EQ(tcc::proxy::remove_first_host(&list, c.host), c.removed);
    EXPECT_EQ(contents(list), c.after);
    tcc::proxy::free_hosts(&list);
}

// Removing "a" from a, b, a replaces the head and leaves b, a. Removing the last entry must leave
// a null list, and a null or unknown host must change nothing.
INSTANTIATE_TEST_SUITE_P(Hosts, RemoveHost, testing::Values(
    RemoveCase{{"a", "b", "a"}, "a", true, {"b", "a"}},
    RemoveCase{{"a", "b", "c"}, "c", true, {"a", "b"}},
    RemoveCase{{"a"}, "a", true, {}},
    RemoveCase{{"a", "b"}, "x", false, {"a", "b"}},
    RemoveCase{{}, "a", false, {}},
    RemoveCase{{"a"}, nullptr, false, {"a"}},
    // no pattern matching: "*.example.com" is one entry like any other
    RemoveCase{{"*.example.com", "www.example.com"}, "www.example.com", true, {"*.example.com"}}));

class StrvRoundTrip : public testing::TestWithParam<Hosts> {};

TEST_P(StrvRoundTrip, KeepsOrderAndDuplicates)
{
    GSList* list = make(GetParam());
    g_auto(GStrv) strv = tcc::proxy::hosts_to_strv(list);
    // An empty list must also convert to an array, one with no strings, because g_strv_length()
    // cannot take null.
    ASSERT_NE(strv, nullptr);
    EXPECT_EQ(g_strv_length(strv), GetParam().size());
    GSList* again = tcc::proxy::hosts_from_strv(strv);
    EXPECT_EQ(contents(again), GetParam());
    tcc::proxy::free_hosts(&list);
    tcc::proxy::free_hosts(&again);
}

INSTANTIATE_TEST_SUITE_P(Lists, StrvRoundTrip, testing::Values(
    Hosts{}, Hosts{"localhost", "127.0.0.0/8", "::1"}, Hosts{"a", "a", "b"}));

TEST(HostsFromStrv, NullGivesAnEmptyList)
{
    EXPECT_EQ(tcc::proxy::hosts_from_strv(nullptr), nullptr);
}

}  // namespace
