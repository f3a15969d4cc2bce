// The time-zone combo, its completion and the search entry of the date and
// time page.

#include <glib/gi18n.h>

#include <string>
#include <vector>

#include "config.h"
#include "datetime-page.h"
#include "shell/settings-lock.h"

namespace {

using namespace tcc::datetime;

constexpr const char* kLabelTimezone = "timezone";

bool shows_labels()
{
    return lang_shows_labels(g_getenv("LANG"));
}

std::vector<std::string> language_names()
{
    std::vector<std::string> names;
    for (const char* const* n = g_get_language_names(); n && *n; n++)
        names.emplace_back(*n);
    return names;
}

void show_not_found(const char* typed)
{
    g_autofree char* text = g_strdup_printf(_("Can not find timezone %s"), typed);
    GtkWidget* dialog = tcc::show_message(nullptr, GTK_MESSAGE_QUESTION, text, nullptr, true);
    gtk_window_set_title(GTK_WINDOW(dialog), _("Tips"));
}

}  // namespace

namespace tcc::datetime {

ZoneTable* load_zone_table(const char* path, GtkListStore* store)
{
    std::vector<std::string> texts;
    auto added = [&](const ZoneRecord& record) {
        texts.clear();
        append_completion_texts(record, texts);
        for (const std::string& text : texts)
            gtk_list_store_insert_with_values(store, nullptr, -1, 0, text.c_str(), -1);
    };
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
        gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(c->data), kZoneCellWidth,
                                         text_height + 2 * ypad);
    }
    g_list_free(cells);
    std::vector<std::string> texts;
    texts.reserve(table.size());
    for (const ZoneRecord& record : table)
        texts.emplace_back(time_location_get_zone(&record));
    append_combo_texts(combo, texts);
}

void select_zone_row(const ZoneRecord& record, bool notify)
{
    GtkWidget* combo = timedata.time_zone_combobox;
    if (!combo || !GTK_IS_COMBO_BOX(combo))
        return;
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    if (!model)
        return;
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
    GtkEntryCompletion* completion = gtk_entry_completion_new();
    gtk_entry_completion_set_model(completion, GTK_TREE_MODEL(store));
    gtk_entry_completion_set_text_column(completion, 0);
    gtk_entry_completion_set_match_func(completion, pEntryCompletionMatchFunc, nullptr, nullptr);
    g_signal_connect(completion, "match-selected", G_CALLBACK(zoneSelectedDone), &timedata);
    timedata.completion = completion;
    timedata.completion_store = store;
    return table;
}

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
    g_autoptr(GVariant) zone = g_dbus_proxy_get_cached_property(timedata.proxy, "Timezone");
    if (!zone || !g_variant_is_of_type(zone, G_VARIANT_TYPE_STRING))
        return;
    if (const ZoneRecord* record = record_with_zone(*table, g_variant_get_string(zone, nullptr)))
        // Showing the system's zone is no choice: nothing is sent.
        select_zone_row(*record, false);
}

void on_timezone_changed(GtkComboBox* combo, gpointer)
{
    if (!GTK_IS_COMBO_BOX_TEXT(combo))
        return;
    g_autofree char* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
    if (!text)
        return;
    std::optional<std::string> zone;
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
    g_autofree char* text = nullptr;
    gtk_tree_model_get(model, iter, 0, &text, -1);
    return completion_matches(text, key);
}

gboolean zoneSelectedDone(GtkEntryCompletion*, GtkTreeModel* model, GtkTreeIter* iter, gpointer)
{
    g_autofree char* text = nullptr;
    gtk_tree_model_get(model, iter, 0, &text, -1);
    if (text && timedata.zone_table)
        if (const ZoneRecord* record = record_for_completion(*timedata.zone_table, text))
            select_zone_row(*record, true);
    return FALSE;  // the entry shows the chosen text
}

void set_zone_cb(GtkEntry* entry, gpointer)
{
    const char* typed = gtk_entry_get_text(entry);
    if (!typed || !*typed)
        return;
    const ZoneRecord* record =
        timedata.zone_table ? record_for_search(*timedata.zone_table, typed) : nullptr;
    if (record)
        select_zone_row(*record, true);
    else
        show_not_found(typed);
}

void destroy_loc(TimeLocation* record)
{
    if (!record)
        return;
    std::vector<std::string>().swap(record->zones);
    std::string().swap(record->label);
}

}  // extern "C"
