// The two shipped zone tables against the system's tz database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "panels/datetime/zone-table.h"

namespace {

using namespace tcc::datetime;

const std::string kTables = ZONE_TABLE_DIR;
const std::string kTzdir = "/usr/share/zoneinfo";

struct Loaded {
    ZoneTable table;
    std::vector<std::pair<unsigned, LineProblem>> skipped;
};

// A table that can't be read fails the calling test but still yields an empty Loaded; gtest's
// ASSERT macros don't work in a function that returns a value.
Loaded load(const char* name)
{
    Loaded l;
    auto table = read_zone_table_file(kTables + "/" + name, {}, [&](unsigned line, LineProblem p) {
        l.skipped.emplace_back(line, p);
    });
    EXPECT_TRUE(table.has_value()) << name;
    if (table)
        l.table = std::move(*table);
    return l;
}

class ShippedTable : public testing::TestWithParam<const char*> {};

TEST_P(ShippedTable, EveryLineFollowsTheFormat)
{
    Loaded l = load(GetParam());
    // The message is evaluated only on failure, so front() is reached only when skipped holds an
    // entry.
    EXPECT_TRUE(l.skipped.empty()) << "line " << l.skipped.front().first;
    EXPECT_GT(l.table.size(), 200u);
    // Both sets outlive the loop, so a label or id repeated anywhere in the table makes insert
    // report false.
    std::set<std::string> labels, ids;
    for (const ZoneRecord& r : l.table) {
        // The offset word, a space, the place names.
        EXPECT_EQ(r.label.rfind("UTC", 0), 0u) << r.label;
        std::size_t space = r.label.find(' ');
        // Fatal, because npos + 1 would wrap to 0 and the next search would start at the beginning
        // of the label.
        ASSERT_NE(space, std::string::npos) << r.label;
        EXPECT_EQ(r.label.find(' ', space + 1), std::string::npos) << r.label;
        EXPECT_TRUE(labels.insert(r.label).second) << "two groups shown as " << r.label;
        for (const std::string& id : r.zones)
            EXPECT_TRUE(ids.insert(id).second) << id << " stands in two groups";
    }
}

TEST_P(ShippedTable, EveryZoneOf1970TabStandsInAGroup)
{
    Loaded l = load(GetParam());
    std::ifstream tab(kTzdir + "/zone1970.tab");
    ASSERT_TRUE(tab.good());
    std::string line;
    int zones = 0;
    while (std::getline(tab, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string codes, coordinates, zone;
        std::getline(fields, codes, '\t');
        std::getline(fields, coordinates, '\t');
        // The zone name is the third tab-separated column; the first two are read only to get past
        // them.
        std::getline(fields, zone, '\t');
        zones++;
        EXPECT_NE(record_with_zone(l.table, zone), nullptr) << zone;
    }
    // Without this count the test would pass on a list with no zone lines, as the loop would check
    // nothing.
    EXPECT_GT(zones, 300);
}

TEST_P(ShippedTable, FirstIdsAreZonesOfTheSystem)
{
    // The first id is what the time service is asked to set.
    for (const ZoneRecord& r : load(GetParam()).table)
        EXPECT_EQ(access((kTzdir + "/" + r.zones.front()).c_str(), R_OK), 0) << r.zones.front();
}

INSTANTIATE_TEST_SUITE_P(Tables, ShippedTable, testing::Values("zone_utc", "zone_utc_tc"));

TEST(ShippedTables, SameGroupsInTheSameOrder)
{
    ZoneTable simplified = load("zone_utc").table, traditional = load("zone_utc_tc").table;
    // Fatal, since the loop uses one index for both tables.
    ASSERT_EQ(simplified.size(), traditional.size());
    for (std::size_t i = 0; i < simplified.size(); i++) {
        EXPECT_EQ(simplified[i].zones, traditional[i].zones) << i;
        // Nine characters cover an offset word such as UTC+08:00; the place names after it may
        // differ between the tables.
        EXPECT_EQ(simplified[i].label.substr(0, 9), traditional[i].label.substr(0, 9)) << i;
    }
    const ZoneRecord* shanghai = record_with_zone(simplified, "Asia/Shanghai");
    ASSERT_NE(shanghai, nullptr);
    EXPECT_EQ(shanghai->zones.front(), "Asia/Shanghai");
    EXPECT_EQ(shanghai->label.substr(0, 10), "UTC+08:00 ");
    EXPECT_EQ(record_for_search(simplified, "shanghai"), shanghai);
    EXPECT_EQ(record_for_search(simplified, "上海"), shanghai);
    EXPECT_NE(record_for_search(traditional, "紐約"), nullptr);
}

}  // namespace
