// The time-zone combo, its completion and the search entry of the date and
// time page.

#include <glib/gi18n.h>
#include <libintl.h>

#include <memory>
#include <string>
#include <vector>

#include "city-table.h"
#include "config.h"
#include "datetime-page.h"
#include "shell/search-index.h"
#include "shell/settings-lock.h"

namespace {

using namespace tcc::datetime;

// Passed to call_time_service() along with the SetTimezone call.
constexpr const char* kLabelTimezone = "timezone";

// Decides in one place whether rows show labels or zone ids. Filling the combo, finding a row and
// reading a choice back must all agree on this, or the row texts would not match.
bool shows_labels()
{
    return lang_shows_labels(g_getenv("LANG"));
}

std::vector<std::string> language_names()
{
    std::vector<std::string> names;
    // GLib owns this null-terminated array, so the names are copied and nothing is freed.
    for (const char* const* n = g_get_language_names(); n && *n; n++)
        names.emplace_back(*n);
    return names;
}

// The completion list: the best choices for the entry's text, refilled as
// it changes.
enum { kTextColumn, kKeyColumn, kZoneColumn, kColumns };
constexpr std::size_t kCompletionRows = 40;
constexpr const char* kCityDomain = "libmateweather";

enum class CityLoad { NotStarted, Loading, Done };

// The search of the zone entry over the zone table and the cities of the
// location database, which is read on first use.
struct ZoneSearch {
    ZoneFinder finder;
    bool table_ready = false;
    CityLoad load = CityLoad::NotStarted;
    std::string pending_enter;  // a name entered while the cities were read
    GtkListStore* results = nullptr;
};

ZoneSearch* g_search = nullptr;

ZoneSearch& zone_search()
{
    if (!g_search)
        g_search = new ZoneSearch;
    return *g_search;
}

// The database's own translations of the names it does not translate
// inline (those with a message context).
std::string translate_city_name(const char* context, const char* name)
{
    if (!context)
        return dgettext(kCityDomain, name);
    std::string id = std::string(context) + '\004' + name;
    const char* translated = dgettext(kCityDomain, id.c_str());
    return std::string_view(translated) == id ? std::string(name)
                                                                    : std::string(translated);
}

struct CityJob {
    std::string path;
    std::vector<std::string> languages;
    std::unordered_map<std::string, std::string> first_ids;
};

struct CityResult {
    std::vector<ZoneChoice> choices;
    std::string problem;
};

void read_cities_thread(GTask* task, gpointer, gpointer data, GCancellable*)
{
    auto* job = static_cast<CityJob*>(data);
    auto* result = new CityResult;
    std::string xml;
    if (read_locations_file(job->path, xml, result->problem)) {
        std::vector<City> cities = parse_locations(xml, job->languages, translate_city_name,
                                                   &result->problem);
        result->choices = make_city_choices(cities, job->first_ids);
    }
    g_task_return_pointer(task, result, [](gpointer r) { delete static_cast<CityResult*>(r); });
}

void refresh_results(const char* text);
void enter_zone(const char* typed);

void on_cities_read(GObject*, GAsyncResult* res, gpointer)
{
    g_autoptr(GError) error = nullptr;
    std::unique_ptr<CityResult> result(
        static_cast<CityResult*>(g_task_propagate_pointer(G_TASK(res), &error)));
    if (!result || !g_search)
        return;  // the page is gone
    ZoneSearch& s = zone_search();
    s.load = CityLoad::Done;
    if (!result->problem.empty())
        g_warning("Could not read the cities of %s: %s", locations_file.c_str(),
                  result->problem.c_str());
    s.finder.set_city_choices(std::move(result->choices));
    // The list is made again with the cities, and the completion, which
    // may have found nothing before them, looks again.
    GtkWidget* entry = timedata.searchEntry;
    if (entry && GTK_IS_ENTRY(entry) && *gtk_entry_get_text(GTK_ENTRY(entry)))
        g_signal_emit_by_name(entry, "changed");
    if (!s.pending_enter.empty()) {
        std::string typed = std::move(s.pending_enter);
        s.pending_enter.clear();
        enter_zone(typed.c_str());
    }
}

// Reads the cities off the main loop, once; without the database there is
// nothing to wait for.
void start_reading_cities()
{
    ZoneSearch& s = zone_search();
    if (s.load != CityLoad::NotStarted || !timedata.zone_table)
        return;
    if (!g_file_test(locations_file.c_str(), G_FILE_TEST_EXISTS)) {
        s.load = CityLoad::Done;
        return;
    }
    s.load = CityLoad::Loading;
    bindtextdomain(kCityDomain, "/usr/share/locale");
    bind_textdomain_codeset(kCityDomain, "UTF-8");
    auto* job = new CityJob{locations_file, {}, first_zone_ids(*timedata.zone_table)};
    for (const char* const* n = g_get_language_names(); n && *n; n++)
        job->languages.emplace_back(*n);
    GTask* task = g_task_new(nullptr, timedata.cancellable, on_cities_read, nullptr);
    g_task_set_task_data(task, job, [](gpointer j) { delete static_cast<CityJob*>(j); });
    g_task_run_in_thread(task, read_cities_thread);
    g_object_unref(task);
}

void refresh_results(const char* text)
{
    ZoneSearch& s = zone_search();
    if (!s.results)
        return;
    gtk_list_store_clear(s.results);
    if (!text || !*text || !timedata.zone_table)
        return;
    if (!s.table_ready) {
        s.finder.set_table_choices(make_table_choices(*timedata.zone_table));
        s.table_ready = true;
    }
    start_reading_cities();
    for (const ZoneChoice* choice : s.finder.find(text, kCompletionRows))
        gtk_list_store_insert_with_values(s.results, nullptr, -1, kTextColumn, choice->text.c_str(),
                                          kKeyColumn, choice->key.c_str(), kZoneColumn,
                                          choice->zone.empty() ? nullptr : choice->zone.c_str(), -1);
}

void on_search_changed(GtkEditable* entry, gpointer)
{
    refresh_results(gtk_entry_get_text(GTK_ENTRY(entry)));
}

void show_not_found(const char* typed)
{
    g_autofree char* text = g_strdup_printf(_("Can not find timezone %s"), typed);
    GtkWidget* dialog = tcc::show_message(nullptr, GTK_MESSAGE_QUESTION, text, nullptr, true);
    gtk_window_set_title(GTK_WINDOW(dialog), _("Tips"));
}

}  // namespace

namespace {

// A city chosen: its group shown in the combo, its own zone sent.
void choose_city_zone(const std::string& zone)
{
    const ZoneRecord* record = record_with_zone(*timedata.zone_table, zone);
    if (!record)
        return;
    select_zone_row(*record, false);
    call_time_service("SetTimezone", g_variant_new("(sb)", zone.c_str(), TRUE), kLabelTimezone);
}

// A name entered: a group of the table, else a city of that name; while the
// cities are still being read, the answer waits for them.
void enter_zone(const char* typed)
{
    const ZoneRecord* record =
        timedata.zone_table ? record_for_search(*timedata.zone_table, typed) : nullptr;
    ZoneSearch& s = zone_search();
    if (!record && timedata.zone_table) {
        start_reading_cities();
        if (s.load == CityLoad::Loading) {
            s.pending_enter = typed;
            return;
        }
        if (const ZoneChoice* city = s.finder.city_named(typed)) {
            choose_city_zone(city->zone);
            return;
        }
    }
    if (record)
        select_zone_row(*record, true);
    else
        show_not_found(typed);
}

}  // namespace

namespace tcc::datetime {

std::string locations_file = "/usr/share/libmateweather/Locations.xml.gz";

void attach_zone_search(GtkEntry* entry)
{
    if (!entry || !timedata.completion)
        return;
    gtk_entry_set_completion(entry, timedata.completion);
    g_signal_connect(entry, "changed", G_CALLBACK(on_search_changed), &timedata);
}

bool zone_search_has_cities()
{
    return g_search && g_search->load == CityLoad::Done;
}

void zone_search_destroy()
{
    if (!g_search)
        return;
    g_clear_object(&g_search->results);
    delete g_search;
    g_search = nullptr;
}

// Reads the table and fills the completion store in the same pass. The caller owns the returned
// table; on nullptr the store still belongs to the caller.
ZoneTable* load_zone_table(const char* path, GtkListStore* store)
{
    std::vector<std::string> texts;
    auto added = [&](const ZoneRecord& record) {
        texts.clear();
        append_completion_texts(record, texts);
        // Position -1 appends, so the rows keep the order of the table file.
        for (const std::string& text : texts)
            gtk_list_store_insert_with_values(store, nullptr, -1, 0, text.c_str(), -1);
    };
    // A bad line costs only its own record: it is logged with its number and reading goes on.
    auto skipped = [&](unsigned line, LineProblem problem) {
        g_warning("%s:%u: %s, line skipped", path, line, line_problem_text(problem));
    };
    std::optional<ZoneTable> table = read_zone_table_file(path, added, skipped);
    return table ? new ZoneTable(std::move(*table)) : nullptr;
}

constexpr int kZoneCellWidth = 360;

void fill_zone_combo(GtkComboBoxText* combo, const ZoneTable& table)
{
    // Long place lists are cut at the end instead of widening the window.
    // The cells get a fixed size: without one, sizing the combo lays out
    // the text of every one of its hundreds of rows.
    g_autoptr(PangoLayout) sample = gtk_widget_create_pango_layout(GTK_WIDGET(combo), "Ag");
    int text_height = 0;
    pango_layout_get_pixel_size(sample, nullptr, &text_height);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
    for (GList* c = cells; c; c = c->next) {
        if (!GTK_IS_CELL_RENDERER_TEXT(c->data))
            continue;
        int ypad = 0;
        g_object_get(c->data, "ypad", &ypad, nullptr);
        g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
        // The padding counts above and below the text: a text height of 17 with a ypad of 2 gives
        // a cell height of 21.
        gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(c->data), kZoneCellWidth,
                                         text_height + 2 * ypad);
    }
    // Only the list is freed; the cell renderers still belong to the combo.
    g_list_free(cells);
    std::vector<std::string> texts;
    texts.reserve(table.size());
    // time_location_get_zone() returns nullptr for a record without zones, which a std::string
    // cannot be built from. Records from parse_zone_line() have at least one zone.
    for (const ZoneRecord& record : table)
        texts.emplace_back(time_location_get_zone(&record));
    append_combo_texts(combo, texts);
}

// Finds the row by comparing its text with the record's display text, so the row order need not
// match the table. The first equal row wins, and without one the selection stays as it was. With
// notify false, on_timezone_changed() does not run for this selection.
void select_zone_row(const ZoneRecord& record, bool notify)
{
    GtkWidget* combo = timedata.time_zone_combobox;
    if (!combo || !GTK_IS_COMBO_BOX(combo))
        return;
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    if (!model)
        return;
    // A GtkComboBoxText keeps its text in column 0; other combos are asked for their entry's text
    // column.
    int column = GTK_IS_COMBO_BOX_TEXT(combo)
                     ? 0 : gtk_combo_box_get_entry_text_column(GTK_COMBO_BOX(combo));
    const char* wanted = time_location_get_zone(&record);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* text = nullptr;
        gtk_tree_model_get(model, &iter, column, &text, -1);
        if (g_strcmp0(text, wanted) != 0)
            continue;
        // The block finds the handler by function and data together, so &timedata must be the same
        // pointer that was used to connect it. The unblock below has to match this call, or later
        // choices by the user would go unnoticed.
        if (!notify)
            g_signal_handlers_block_by_func(combo, reinterpret_cast<gpointer>(on_timezone_changed),
                                            &timedata);
        gtk_combo_box_set_active_iter(GTK_COMBO_BOX(combo), &iter);
        if (!notify)
            g_signal_handlers_unblock_by_func(
                combo, reinterpret_cast<gpointer>(on_timezone_changed), &timedata);
        return;
    }
}

}  // namespace tcc::datetime

extern "C" {

ZoneTable* init_timedb(void)
{
    std::string path = zone_table_path(ZONEINFODIR, wants_traditional_table(language_names()));
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    ZoneTable* table = load_zone_table(path.c_str(), store);
    if (!table) {
        g_warning("Could not open tzfile *%s*\n", path.c_str());
        g_object_unref(store);
        return nullptr;
    }
    ZoneSearch& s = zone_search();
    g_clear_object(&s.results);
    s.results = gtk_list_store_new(kColumns, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    GtkEntryCompletion* completion = gtk_entry_completion_new();
    gtk_entry_completion_set_model(completion, GTK_TREE_MODEL(s.results));
    gtk_entry_completion_set_text_column(completion, 0);
    gtk_entry_completion_set_match_func(completion, pEntryCompletionMatchFunc, nullptr, nullptr);
    g_signal_connect(completion, "match-selected", G_CALLBACK(zoneSelectedDone), &timedata);
    timedata.completion = completion;
    timedata.completion_store = store;
    return table;
}

// The returned text belongs to the record: it must not be freed, and it is valid only while the
// record exists unchanged.
const char* time_location_get_zone(const TimeLocation* record)
{
    if (!record || record->zones.empty())
        return nullptr;
    return display_text(*record, shows_labels()).c_str();
}

void show_timezone_system_sets(ZoneTable* table)
{
    if (!table || !timedata.proxy)
        return;
    // Reads the proxy's cache without asking the service, so the result is null when the property
    // has not been cached.
    g_autoptr(GVariant) zone = g_dbus_proxy_get_cached_property(timedata.proxy, "Timezone");
    if (!zone || !g_variant_is_of_type(zone, G_VARIANT_TYPE_STRING))
        return;
    if (const ZoneRecord* record = record_with_zone(*table, g_variant_get_string(zone, nullptr)))
        // Showing the system's zone is no choice: nothing is sent.
        select_zone_row(*record, false);
}

// Runs for a row picked by the user and for select_zone_row() with notify true, and sends the zone
// to the time service.
void on_timezone_changed(GtkComboBox* combo, gpointer)
{
    if (!GTK_IS_COMBO_BOX_TEXT(combo))
        return;
    g_autofree char* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
    if (!text)
        return;
    std::optional<std::string> zone;
    // Without labels the row text is already the zone id. With labels it must be translated
    // through the table; if there is no table or no matching label, nothing is sent.
    if (!shows_labels())
        zone = text;
    else if (timedata.zone_table)
        zone = zone_for_row_text(*timedata.zone_table, text, true);
    if (!zone)
        return;
    call_time_service("SetTimezone", g_variant_new("(sb)", zone->c_str(), TRUE), kLabelTimezone);
}

gboolean pEntryCompletionMatchFunc(GtkEntryCompletion* completion, const char* key,
                                   GtkTreeIter* iter, gpointer)
{
    GtkTreeModel* model = gtk_entry_completion_get_model(completion);
    if (!model || !key)
        return FALSE;
    // The list holds the best choices for the entry's text: a row is shown
    // when its name holds the text.
    g_autofree char* name = nullptr;
    gtk_tree_model_get(model, iter, kKeyColumn, &name, -1);
    return name && std::string_view(name).find(tcc::fold_for_search(key)) != std::string_view::npos;
}

gboolean zoneSelectedDone(GtkEntryCompletion*, GtkTreeModel* model, GtkTreeIter* iter, gpointer)
{
    g_autofree char* text = nullptr;
    g_autofree char* zone = nullptr;
    gtk_tree_model_get(model, iter, kTextColumn, &text, kZoneColumn, &zone, -1);
    if (!text || !timedata.zone_table)
        return FALSE;
    // A city leads to its zone; a text of the table is found as the table
    // finds it.
    if (zone) {
        choose_city_zone(zone);
        return FALSE;
    }
    if (const ZoneRecord* record = record_for_completion(*timedata.zone_table, text))
        select_zone_row(*record, true);
    return FALSE;  // the entry shows the chosen text
}

void set_zone_cb(GtkEntry* entry, gpointer)
{
    const char* typed = gtk_entry_get_text(entry);
    if (!typed || !*typed)
        return;
    enter_zone(typed);
}

void destroy_loc(TimeLocation* record)
{
    if (!record)
        return;
    // Swapping with an empty temporary releases the memory, which clear() need not do. The record
    // itself is not freed, and time_location_get_zone() returns nullptr for it afterwards.
    std::vector<std::string>().swap(record->zones);
    std::string().swap(record->label);
}

}  // extern "C"
