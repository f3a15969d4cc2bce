// The cities of the location database and the zone entry's ranked search:
// display-free.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panels/datetime/city-table.h"

namespace {

using namespace tcc::datetime;

// The desktop's Locations.xml, cut down (see the file).
std::string fixture()
{
    g_autofree char* text = nullptr;
    gsize length = 0;
    EXPECT_TRUE(g_file_get_contents(LOCATIONS_FIXTURE, &text, &length, nullptr));
    return text ? std::string(text, length) : std::string();
}

const std::string kLocations = fixture();

const std::vector<std::string> kChinese = {"zh_CN.UTF-8", "zh_CN", "zh"};

std::string translate(const char* context, const char* name)
{
    if (context && std::string(context) == "City in Beijing, China")
        return "北京";
    return name;
}

TEST(Locations, CitiesWithTheirZonesAndLocalNames)
{
    std::string error;
    std::vector<City> cities = parse_locations(kLocations, kChinese, translate, &error);
    EXPECT_EQ(error, "");
    struct Expected {
        const char* name;
        const char* local;
        const char* country;
        const char* local_country;
        const char* zone;
    };
    // A city's zone: its station's hint, its state's, its country's, the
    // country's only zone; "Nowhere" has none (two zones, no hint).
    const Expected expected[] = {
        {"Hangzhou", "杭州", "China", "中国", "Asia/Shanghai"},
        {"Beijing", "北京", "China", "中国", "Asia/Shanghai"},
        {"Springfield", "", "United States", "", "America/Chicago"},
        {"Springfield", "", "United States", "", "America/New_York"},
        {"Springfield", "", "Australia", "", "Australia/Melbourne"},
    };
    ASSERT_EQ(cities.size(), std::size(expected));
    for (std::size_t i = 0; i < cities.size(); i++) {
        EXPECT_EQ(cities[i].name, expected[i].name) << i;
        EXPECT_EQ(cities[i].local_name, expected[i].local) << i;
        EXPECT_EQ(cities[i].country, expected[i].country) << i;
        EXPECT_EQ(cities[i].local_country, expected[i].local_country) << i;
        EXPECT_EQ(cities[i].zone, expected[i].zone) << i;
    }
    // In English no city has a local name.
    for (const City& city : parse_locations(kLocations, {"en_US.UTF-8", "en_US", "en", "C"}))
        EXPECT_EQ(city.local_name, "") << city.name;
}

TEST(Locations, BrokenTextGivesTheCitiesBeforeTheFault)
{
    std::string text = kLocations;
    text.resize(text.find("<name>Beijing</name>"));
    text += "<name>Bei</nam>";
    std::string error;
    std::vector<City> cities = parse_locations(text, kChinese, {}, &error);
    EXPECT_NE(error, "");
    ASSERT_EQ(cities.size(), 1u);
    EXPECT_EQ(cities[0].name, "Hangzhou");
    EXPECT_TRUE(parse_locations("", kChinese).empty());
    EXPECT_TRUE(parse_locations("not xml at all", kChinese).empty());
}

ZoneTable table()
{
    return {
        {{"Asia/Shanghai", "Asia/Harbin"}, "UTC+08:00 中国，上海"},
        {{"America/Chicago"}, "UTC-06:00 美国，芝加哥"},
        {{"America/New_York"}, "UTC-05:00 美国，纽约"},
        {{"Australia/Melbourne"}, "UTC+10:00 澳大利亚，墨尔本"},
        {{"Europe/Berlin"}, "UTC+01:00 德国，柏林"},
    };
}

ZoneFinder finder(const std::vector<std::string>& languages)
{
    ZoneTable t = table();
    ZoneFinder f;
    f.set_table_choices(make_table_choices(t));
    f.set_city_choices(
        make_city_choices(parse_locations(kLocations, languages, translate), first_zone_ids(t)));
    return f;
}

std::vector<std::string> texts(const ZoneFinder& f, const char* query, std::size_t limit = 20)
{
    std::vector<std::string> out;
    for (const ZoneChoice* c : f.find(query, limit))
        out.push_back(c->text);
    return out;
}

TEST(ZoneFinder, CitiesAreOfferedWithTheirZone)
{
    ZoneFinder f = finder(kChinese);
    using Texts = std::vector<std::string>;
    EXPECT_EQ(texts(f, "Hangzhou"), Texts{"Hangzhou (Asia/Shanghai)"});
    EXPECT_EQ(texts(f, "杭州"), Texts{"杭州 (Asia/Shanghai)"});
    EXPECT_EQ(texts(f, "北京"), Texts{"北京 (Asia/Shanghai)"});
    const ZoneChoice* hangzhou = f.city_named("HANGZHOU");
    ASSERT_NE(hangzhou, nullptr);
    EXPECT_EQ(hangzhou->zone, "Asia/Shanghai");
    EXPECT_EQ(f.city_named("Hangz"), nullptr);
    // A name of several countries names them; within one country the zone
    // tells the cities apart.
    EXPECT_EQ(texts(f, "springfield"), (Texts{"Springfield, United States (America/Chicago)",
                                              "Springfield, United States (America/New_York)",
                                              "Springfield, Australia (Australia/Melbourne)"}));
}

TEST(ZoneFinder, ExactBeforePrefixBeforeSubstringAcrossCitiesAndZones)
{
    ZoneFinder f = finder(kChinese);
    using Texts = std::vector<std::string>;
    // "Shanghai" (the id's city) is exact, the cities only hold "hai".
    EXPECT_EQ(texts(f, "shanghai"), Texts{"Shanghai"});
    EXPECT_EQ(texts(f, "hai"), Texts{"Shanghai"});
    // Exact "Berlin" first; prefix; substring; the table's text before a
    // city's of the same rank and length.
    EXPECT_EQ(texts(f, "ber"), Texts{"Berlin"});
    EXPECT_EQ(texts(f, "an"), (Texts{"Shanghai", "Hangzhou (Asia/Shanghai)"}));
    EXPECT_EQ(texts(f, "chicago"), Texts{"Chicago"});
    // Accents and case do not count; the limit holds.
    EXPECT_EQ(texts(f, "HÁNGZHOU"), Texts{"Hangzhou (Asia/Shanghai)"});
    EXPECT_EQ(texts(f, "n", 2).size(), 2u);
    EXPECT_TRUE(texts(f, "").empty());
    EXPECT_TRUE(texts(f, "atlantis").empty());
}

TEST(ZoneFinder, CitiesWhoseZoneIsInNoGroupAreLeftOut)
{
    ZoneTable t = {{{"Asia/Shanghai"}, "UTC+08:00 中国"}};
    std::vector<ZoneChoice> cities =
        make_city_choices(parse_locations(kLocations, {"C"}), first_zone_ids(t));
    ASSERT_EQ(cities.size(), 2u);
    EXPECT_EQ(cities[0].text, "Hangzhou (Asia/Shanghai)");
    EXPECT_EQ(cities[1].text, "Beijing (Asia/Shanghai)");
    // A city of a second id of a group keeps its own zone.
    t = {{{"Asia/Shanghai", "Asia/Harbin"}, "x"}};
    std::vector<City> harbin = {{"Harbin", "", "China", "", "Asia/Harbin"}};
    EXPECT_EQ(make_city_choices(harbin, first_zone_ids(t)).at(0).text, "Harbin (Asia/Harbin)");
}

}  // namespace
