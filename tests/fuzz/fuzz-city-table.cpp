// The location database's cities: parsing a whole Locations.xml text, the
// choices made from it and the search with every name it gave.
#include <string>
#include <string_view>

#include "panels/datetime/city-table.h"

using namespace tcc::datetime;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<City> cities = parse_locations(xml, {"zh_CN.UTF-8", "zh_CN", "zh"},
                                               [](const char*, const char* name) {
                                                   return std::string(name) + "x";
                                               },
                                               &error);
    ZoneTable table;
    for (const City& city : cities)
        table.push_back({{city.zone}, "UTC " + city.country});
    ZoneFinder finder;
    finder.set_table_choices(make_table_choices(table));
    finder.set_city_choices(make_city_choices(cities, first_zone_ids(table)));
    for (const City& city : cities) {
        for (const ZoneChoice* choice : finder.find(city.name, 5))
            if (choice->key.empty())
                __builtin_trap();
        finder.city_named(city.local_name);
    }
    return 0;
}
