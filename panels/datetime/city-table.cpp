#include "city-table.h"

#include <gio/gio.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>

#include "shell/search-index.h"

namespace tcc::datetime {

namespace {

// A name of the database with its translations as far as they are read.
struct Names {
    std::string name;
    std::string context;
    bool has_context = false;
    std::string local;
    int local_rank = INT_MAX;

    void clear() { *this = Names{}; }

    // The local name, from the database or the translator; empty when it is
    // the English one.
    std::string local_name(const NameTranslator& translate) const
    {
        std::string local_text = local;
        if (local_text.empty() && translate && !name.empty())
            local_text = translate(has_context ? context.c_str() : nullptr, name.c_str());
        return local_text == name ? std::string() : local_text;
    }
};

struct Parser {
    const std::vector<std::string>& languages;
    const NameTranslator& translate;
    std::vector<City> cities;
    std::vector<std::string> stack;

    // The element whose text is being read: a name or a time-zone hint.
    bool reading = false;
    std::string text;
    std::string lang;
    std::string context;
    bool has_context = false;

    Names country;
    std::string country_local;
    bool country_local_known = false;
    std::string country_hint;
    std::vector<std::string> country_zones;
    std::string state_hint;
    bool in_city = false;
    Names city;
    std::string city_hint;

    const std::string& parent() const
    {
        static const std::string none;
        return stack.size() >= 2 ? stack[stack.size() - 2] : none;
    }

    Names* names_of(const std::string& element)
    {
        if (element == "country")
            return &country;
        if (element == "city")
            return &city;
        return nullptr;
    }

    int rank_of(const std::string& language) const
    {
        for (std::size_t i = 0; i < languages.size(); i++)
            if (languages[i] == language)
                return int(i);
        return INT_MAX;
    }

    void start(const char* element, const char** names, const char** values)
    {
        stack.emplace_back(element);
        std::string_view e(element);
        if (e == "name" || e == "tz-hint") {
            reading = true;
            text.clear();
            lang.clear();
            context.clear();
            has_context = false;
            for (int i = 0; names[i]; i++) {
                if (g_strcmp0(names[i], "xml:lang") == 0)
                    lang = values[i];
                else if (g_strcmp0(names[i], "msgctxt") == 0) {
                    context = values[i];
                    has_context = true;
                }
            }
        } else if (e == "country") {
            country.clear();
            country_local.clear();
            country_local_known = false;
            country_hint.clear();
            country_zones.clear();
            state_hint.clear();
        } else if (e == "state") {
            state_hint.clear();
        } else if (e == "city") {
            in_city = true;
            city.clear();
            city_hint.clear();
        } else if (e == "timezone" && parent() == "timezones") {
            for (int i = 0; names[i]; i++)
                if (g_strcmp0(names[i], "id") == 0)
                    country_zones.emplace_back(values[i]);
        }
    }

    void end_name()
    {
        Names* target = names_of(parent());
        if (!target)
            return;
        std::string value(g_strstrip(text.data()));
        if (lang.empty()) {
            if (target->name.empty()) {
                target->name = value.c_str();
                target->context = context;
                target->has_context = has_context;
            }
        } else if (int rank = rank_of(lang); rank < target->local_rank) {
            target->local = value.c_str();
            target->local_rank = rank;
        }
    }

    void end_hint()
    {
        std::string value(g_strstrip(text.data()));
        const std::string& where = parent();
        if (where == "country")
            country_hint = value.c_str();
        else if (where == "state")
            state_hint = value.c_str();
        else if (where == "location" && in_city && city_hint.empty() && stack.size() >= 3 &&
                 stack[stack.size() - 3] == "city")
            city_hint = value.c_str();
    }

    void end_city()
    {
        in_city = false;
        std::string zone = !city_hint.empty()      ? city_hint
                           : !state_hint.empty()   ? state_hint
                           : !country_hint.empty() ? country_hint
                           : country_zones.size() == 1 ? country_zones.front()
                                                       : std::string();
        if (zone.empty() || city.name.empty())
            return;
        if (!country_local_known) {
            country_local = country.local_name(translate);
            country_local_known = true;
        }
        cities.push_back({city.name, city.local_name(translate), country.name, country_local, zone});
    }

    void end(const char* element)
    {
        std::string_view e(element);
        if (e == "name" && reading)
            end_name();
        else if (e == "tz-hint" && reading)
            end_hint();
        else if (e == "city")
            end_city();
        else if (e == "state")
            state_hint.clear();
        if (e == "name" || e == "tz-hint")
            reading = false;
        if (!stack.empty())
            stack.pop_back();
    }
};

void on_start(GMarkupParseContext*, const char* element, const char** names, const char** values,
              gpointer data, GError**)
{
    static_cast<Parser*>(data)->start(element, names, values);
}

void on_end(GMarkupParseContext*, const char* element, gpointer data, GError**)
{
    static_cast<Parser*>(data)->end(element);
}

void on_text(GMarkupParseContext*, const char* text, gsize length, gpointer data, GError**)
{
    auto* p = static_cast<Parser*>(data);
    if (p->reading)
        p->text.append(text, length);
}

}  // namespace

std::vector<City> parse_locations(std::string_view xml, const std::vector<std::string>& languages,
                                  const NameTranslator& translate, std::string* error)
{
    Parser parser{languages, translate, {}, {}};
    GMarkupParser callbacks = {on_start, on_end, on_text, nullptr, nullptr};
    GMarkupParseContext* context =
        g_markup_parse_context_new(&callbacks, GMarkupParseFlags(0), &parser, nullptr);
    g_autoptr(GError) failure = nullptr;
    if (g_markup_parse_context_parse(context, xml.data(), gssize(xml.size()), &failure))
        g_markup_parse_context_end_parse(context, &failure);
    g_markup_parse_context_free(context);
    if (error)
        *error = failure ? failure->message : "";
    return std::move(parser.cities);
}

bool read_locations_file(const std::string& path, std::string& out, std::string& problem)
{
    g_autofree char* bytes = nullptr;
    gsize length = 0;
    g_autoptr(GError) error = nullptr;
    if (!g_file_get_contents(path.c_str(), &bytes, &length, &error)) {
        problem = error->message;
        return false;
    }
    if (length < 2 || guchar(bytes[0]) != 0x1f || guchar(bytes[1]) != 0x8b) {
        out.assign(bytes, length);
        return true;
    }
    g_autoptr(GZlibDecompressor) unzip = g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP);
    std::string unpacked;
    char buffer[65536];
    gsize offset = 0;
    for (;;) {
        gsize read = 0, written = 0;
        GConverterResult r = g_converter_convert(G_CONVERTER(unzip), bytes + offset, length - offset,
                                                 buffer, sizeof buffer, G_CONVERTER_INPUT_AT_END,
                                                 &read, &written, &error);
        if (r == G_CONVERTER_ERROR) {
            problem = error->message;
            return false;
        }
        offset += read;
        unpacked.append(buffer, written);
        if (r == G_CONVERTER_FINISHED)
            break;
    }
    out = std::move(unpacked);
    return true;
}

std::unordered_map<std::string, std::string> first_zone_ids(const ZoneTable& table)
{
    std::unordered_map<std::string, std::string> first;
    for (const ZoneRecord& record : table)
        for (const std::string& zone : record.zones)
            first.emplace(zone, record.zones.front());
    return first;
}

std::vector<ZoneChoice> make_table_choices(const ZoneTable& table)
{
    std::vector<ZoneChoice> choices;
    std::vector<std::string> texts;
    for (const ZoneRecord& record : table) {
        texts.clear();
        append_completion_texts(record, texts);
        for (std::string& text : texts) {
            std::string key = fold_for_search(text);
            choices.push_back({std::move(text), std::move(key), {}});
        }
    }
    return choices;
}

std::vector<ZoneChoice> make_city_choices(const std::vector<City>& cities,
                                          const std::unordered_map<std::string, std::string>& first_ids)
{
    struct Named {
        std::string name;
        std::string country;
        std::string key;
        const std::string* zone;
    };
    std::vector<Named> named;
    named.reserve(cities.size() * 2);
    std::map<std::string, std::set<std::string>> countries_of;  // folded name -> countries
    for (const City& city : cities) {
        if (!first_ids.count(city.zone))
            continue;
        auto add = [&](const std::string& name, const std::string& country) {
            std::string key = fold_for_search(name);
            if (key.empty())
                return;
            countries_of[key].insert(country);
            named.push_back({name, country, std::move(key), &city.zone});
        };
        add(city.name, city.country);
        if (!city.local_name.empty())
            add(city.local_name, city.local_country.empty() ? city.country : city.local_country);
    }
    std::vector<ZoneChoice> choices;
    choices.reserve(named.size());
    std::unordered_set<std::string> texts;
    for (Named& n : named) {
        std::string text = n.name;
        if (countries_of[n.key].size() > 1)
            text += ", " + n.country;
        text += " (" + *n.zone + ")";
        if (texts.insert(text).second)
            choices.push_back({std::move(text), std::move(n.key), *n.zone});
    }
    return choices;
}

std::vector<const ZoneChoice*> ZoneFinder::find(std::string_view query, std::size_t limit) const
{
    std::string q = fold_for_search(query);
    if (q.empty() || limit == 0)
        return {};
    // (rank, length of the name, order)
    std::vector<std::tuple<int, std::size_t, std::size_t, const ZoneChoice*>> found;
    std::size_t order = 0;
    for (const std::vector<ZoneChoice>* list : {&table_, &cities_})
        for (const ZoneChoice& choice : *list) {
            order++;
            std::size_t at = choice.key.find(q);
            if (at == std::string::npos)
                continue;
            int rank = choice.key.size() == q.size() ? 0 : at == 0 ? 1 : 2;
            found.emplace_back(rank, choice.key.size(), order, &choice);
        }
    std::sort(found.begin(), found.end());
    std::vector<const ZoneChoice*> best;
    std::unordered_set<std::string_view> seen;
    for (const auto& f : found) {
        const ZoneChoice* choice = std::get<3>(f);
        if (!seen.insert(choice->text).second)
            continue;
        best.push_back(choice);
        if (best.size() >= limit)
            break;
    }
    return best;
}

const ZoneChoice* ZoneFinder::city_named(std::string_view typed) const
{
    std::string key = fold_for_search(typed);
    if (key.empty())
        return nullptr;
    for (const ZoneChoice& choice : cities_)
        if (choice.key == key)
            return &choice;
    return nullptr;
}

}  // namespace tcc::datetime
