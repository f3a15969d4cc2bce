#pragma once

// The cities of the desktop's location database (libmateweather's
// Locations.xml, the one its clock and weather applets use), each with the
// time zone it lies in, and the ranked search of the date page's zone
// entry over the zone table's texts and those cities.  No GTK here.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zone-table.h"

namespace tcc::datetime {

struct City {
    std::string name;           // as the database writes it (English)
    std::string local_name;     // in the shown language; empty when it has none of its own
    std::string country;        // English
    std::string local_country;  // in the shown language; empty when it has none of its own
    std::string zone;           // the zone id the database gives the city
};

// The translation of a name the database does not translate itself:
// (message context or nullptr, English name).  Returns the name itself when
// it has no translation.
using NameTranslator = std::function<std::string(const char* context, const char* name)>;

// The cities of a Locations.xml text.  `languages` are the shown language's
// names, best first ("zh_CN.UTF-8", "zh_CN", "zh"): a name element whose
// xml:lang is one of them gives the local name; a name without one is
// handed to `translate`.  A city's zone is the time-zone hint of its first
// station, else of its state, else of its country, else the country's only
// zone; a city without one is left out.  Malformed text gives the cities
// read up to the fault and the parser's message in `error`.
std::vector<City> parse_locations(std::string_view xml, const std::vector<std::string>& languages,
                                  const NameTranslator& translate = {},
                                  std::string* error = nullptr);

// The text of a Locations.xml file, unpacked when it is gzip-compressed
// (as Debian ships it); false with the reason when it cannot be read.
bool read_locations_file(const std::string& path, std::string& out, std::string& problem);

// One thing the zone entry can offer: a text of the zone table (a city of
// an id, a place name of a label), or a city of the database.
struct ZoneChoice {
    std::string text;  // as the list shows it
    std::string key;   // the name it is found by, folded for search
    std::string zone;  // the zone id it leads to; empty for a text of the table
};

// The city choices, made once (off the main loop: folding thousands of names
// takes a while).  `first_ids` maps every zone id of the table to the first
// id of its group: a city leads to its own zone, shown in the group that
// holds it, and is left out when no group does.  Each city is offered by its English and its
// local name, as "Hangzhou (Asia/Shanghai)"; a name that cities of several
// countries share names the country as well ("Springfield, Australia
// (Australia/Melbourne)").
std::vector<ZoneChoice> make_city_choices(const std::vector<City>& cities,
                                          const std::unordered_map<std::string, std::string>& first_ids);

// Every id of the table mapped to the first id of its group (the first
// group that holds it).
std::unordered_map<std::string, std::string> first_zone_ids(const ZoneTable& table);

// The choices of the table: every completion text of every record.
std::vector<ZoneChoice> make_table_choices(const ZoneTable& table);

// The ranked search over the table's and the cities' choices together.
class ZoneFinder {
public:
    void set_table_choices(std::vector<ZoneChoice> choices) { table_ = std::move(choices); }
    void set_city_choices(std::vector<ZoneChoice> choices) { cities_ = std::move(choices); }
    bool has_cities() const { return !cities_.empty(); }
    std::size_t size() const { return table_.size() + cities_.size(); }

    // The choices whose name holds the query (folded), best first: names
    // equal to it, then names it starts, then the others; among equals the
    // shorter name first, then the table's before the cities', in order.
    // Choices of the same text are offered once.  At most `limit`.
    std::vector<const ZoneChoice*> find(std::string_view query, std::size_t limit) const;

    // The choice of a city whose name is the typed text (folded), or nullptr.
    const ZoneChoice* city_named(std::string_view typed) const;

private:
    std::vector<ZoneChoice> table_;
    std::vector<ZoneChoice> cities_;
};

}  // namespace tcc::datetime
