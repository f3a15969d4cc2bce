#include "mate-wp-xml.h"

#include "config.h"

#include <string>
#include <vector>

#include "mate-wp-item-private.h"
#include "shell/settings-util.h"
#include "wp-values.h"
#include "wp-list-file.h"

namespace {

// What became of the user list at loading, and whether the user changed the
// table since: a user list that could not be read is never written over
// unless the user changed something, and then it is kept as a copy first.
struct ListState {
    // Set from the outcome of load_lists; tells save_list that the table lacks the user's own
    // entries.
    bool user_list_failed = false;
    bool changed = false;
};

// What differs between the two pages' lists. The state is held by pointer, so that loading and
// saving can change it while the kinds stay const.
struct ListKind {
    const char* user_file;
    const char* system_id;
    ListState* state;
};

// One state per page, kept for the life of the process: a failed read of the desktop list does not
// hold back saving the lock-screen list.
ListState g_desktop_state;
ListState g_lockscreen_state;
const ListKind kDesktop = {"backgrounds.xml", "mate-wp-list.dtd", &g_desktop_state};
const ListKind kLockScreen = {"lockscreenbackgrounds.xml", "mate-lswp-list.dtd",
                              &g_lockscreen_state};

std::string user_list_path(const ListKind& kind)
{
    g_autofree char* path = g_build_filename(g_get_user_config_dir(), "mate", kind.user_file, nullptr);
    return path;
}

std::string old_list_path()
{
    g_autofree char* path = g_build_filename(g_get_home_dir(), ".gnome2", "wallpapers.list", nullptr);
    return path;
}

// Scales 16-bit channels to the 0.0 to 1.0 range of GdkRGBA: 65535 becomes 1.0 and 13107 becomes
// 0.2. A missing colour gives opaque black. The caller owns the returned copy.
GdkRGBA* rgba_from(const std::optional<tcc::wp::Colour16>& colour)
{
    GdkRGBA rgba = {0.0, 0.0, 0.0, 1.0};
    if (colour) {
        rgba.red = colour->red / 65535.0;
        rgba.green = colour->green / 65535.0;
        rgba.blue = colour->blue / 65535.0;
    }
    return gdk_rgba_copy(&rgba);
}

int setting_enum(const char* key, int fallback)
{
    GSettings* settings = tcc::wp::background_settings();
    return tcc::settings_has_key(settings, key) ? g_settings_get_enum(settings, key) : fallback;
}

// A list entry without its own placement takes the stored one, unless the
// renderer does not know it (the "none" of schemas that have it).
int setting_placement()
{
    int value = setting_enum("picture-options", tcc::wp::kDefaultOption);
    return tcc::wp::known_placement(value) ? value : tcc::wp::kDefaultOption;
}

int setting_shading()
{
    int value = setting_enum("color-shading-type", tcc::wp::kDefaultShading);
    return tcc::wp::known_shading(value) ? value : tcc::wp::kDefaultShading;
}

// Turns a list entry into an item of the table.
void insert_entry(GHashTable* table, MateDesktopThumbnailFactory* thumbs,
                  tcc::wp::ListEntry&& entry)
{
    g_autoptr(MateWPItem) item = mate_wp_item_new_empty();
    item->deleted = entry.deleted;
    item->filename = g_strdup(entry.filename.c_str());
    item->name = entry.name.empty() ? nullptr : g_strdup(entry.name.c_str());
    item->options = entry.options ? *entry.options
                                  : setting_placement();
    item->shade_type = entry.shade_type
                           ? *entry.shade_type
                           : setting_shading();
    item->artist = g_strdup(entry.artist ? entry.artist->c_str() : tcc::wp::kNoneFilename);
    item->pcolor = rgba_from(entry.pcolor);
    item->scolor = rgba_from(entry.scolor);

    // The file's information, renderer and description wait until the
    // item's row is shown: a long list is read without touching each file
    // more than once.
    if (mate_wp_item_is_none(item)) {
        item->fileinfo = mate_wp_info_new(item->filename, thumbs);
        g_free(item->name);
        item->name = g_strdup(item->fileinfo ? item->fileinfo->name : nullptr);
    } else if (!item->name) {
        item->name = mate_wp_item_name_for_file(item->filename);
    }
    if (!item->name)
        item->name = g_filename_display_basename(item->filename);
    char* key = g_strdup(item->filename);
    g_hash_table_insert(table, key, g_steal_pointer(&item));
}

// The view of a table that the list readers get: a membership test and an insertion. The callbacks
// hold plain pointers, so they must not outlive the table.
tcc::wp::ListTable table_of(GHashTable* table, MateDesktopThumbnailFactory* thumbs)
{
    return {
        [table](const std::string& filename) {
            return g_hash_table_contains(table, filename.c_str()) != FALSE;
        },
        [table, thumbs](tcc::wp::ListEntry&& entry) {
            insert_entry(table, thumbs, std::move(entry));
        },
    };
}

void load_xml(GHashTable* table, MateDesktopThumbnailFactory* thumbs, const char* filename)
{
    if (!table || !filename)
        return;
    tcc::wp::load_list_file(filename, g_get_language_names(), table_of(table, thumbs));
}

// The folder of the system list: the desktop's fixed one, unless only the
// copy that a build under another prefix installed below it holds the list.
std::string system_list_dir()
{
    const std::string fixed = WP_SYSTEM_LIST_DIR;
    const std::string prefixed = std::string(DATADIR) + "/mate-background-properties";
    auto holds_list = [](const std::string& dir) {
        g_autofree char* path = g_build_filename(dir.c_str(), WP_SYSTEM_LIST_NAME, nullptr);
        return g_file_test(path, G_FILE_TEST_IS_REGULAR);
    };
    // The fixed folder wins when both hold the list, and also when neither does, so there is
    // always a folder to read and to watch.
    return !holds_list(fixed) && holds_list(prefixed) ? prefixed : fixed;
}

// Returns a monitor that the caller owns, or nullptr after a warning; the lists are then still
// usable but later changes go unnoticed.
GFileMonitor* watch_system_dir(AppearanceData* data, GCallback handler)
{
    g_autoptr(GFile) dir = g_file_new_for_path(system_list_dir().c_str());
    g_autoptr(GError) error = nullptr;
    GFileMonitor* monitor = g_file_monitor_directory(dir, G_FILE_MONITOR_NONE, nullptr, &error);
    if (!monitor) {
        g_autofree char* name = g_file_get_parse_name(dir);
        g_warning("Unable to monitor directory %s: %s", name, error ? error->message : "");
        return nullptr;
    }
    g_signal_connect(monitor, "changed", handler, data);
    return monitor;
}

void load_list(AppearanceData* data, GHashTable* table, const ListKind& kind,
               GFileMonitor** monitor, GCallback handler)
{
    if (!data || !table)
        return;
    tcc::wp::ListSources sources{user_list_path(kind), system_list_dir(), WP_SYSTEM_LIST_NAME,
                                 old_list_path()};
    auto outcome = tcc::wp::load_lists(
        sources, g_get_language_names(), table_of(table, data->thumb_factory),
        [table, data](const std::string& path) {
            // mate_wp_item_new inserts the item itself, so a path already in the table is skipped
            // here to keep its entry from being replaced.
            if (!g_hash_table_contains(table, path.c_str()))
                mate_wp_item_new(path.c_str(), table, data->thumb_factory);
        });
    *kind.state = ListState{};
    // The state was reset just before, so changes noted ahead of this load no longer count.
    kind.state->user_list_failed = outcome.user_list_failed;
    if (outcome.user_list_failed)
        g_warning("Could not read the wallpaper list %s: it is kept as it is",
                  sources.user_list.c_str());
    // A monitor kept from an earlier load is reused; a second one would run the handler twice for
    // each event.
    if (outcome.read_system_dir && !*monitor)
        *monitor = watch_system_dir(data, handler);
}

void save_list(GHashTable** table_ref, const ListKind& kind)
{
    GHashTable* table = *table_ref;
    if (!table)
        return;
    std::vector<tcc::wp::SavedEntry> entries;
    entries.reserve(g_hash_table_size(table));
    GHashTableIter iter;
    gpointer value = nullptr;
    g_hash_table_iter_init(&iter, table);
    while (g_hash_table_iter_next(&iter, nullptr, &value)) {
        auto* item = MATE_WP_ITEM(value);
        tcc::wp::SavedEntry entry;
        entry.deleted = item->deleted;
        entry.name = item->name ? item->name : "";
        entry.filename = item->filename ? item->filename : tcc::wp::kNoneFilename;
        entry.options = item->options;
        entry.shade_type = item->shade_type;
        entry.pcolor = tcc::wp::colour16_of(item->pcolor);
        entry.scolor = tcc::wp::colour16_of(item->scolor);
        entry.artist = item->artist ? item->artist : tcc::wp::kNoneFilename;
        entries.push_back(std::move(entry));
    }
    g_clear_pointer(table_ref, g_hash_table_destroy);

    ListState state = *kind.state;
    *kind.state = ListState{};
    if (state.user_list_failed && !state.changed)
        return;  // what the table holds did not come from the user's list
    std::string path = user_list_path(kind);
    g_autoptr(GError) error = nullptr;
    if (!tcc::wp::write_list_file(path, kind.system_id, entries, &error, state.user_list_failed))
        g_warning("Could not write the wallpaper list %s: %s", path.c_str(), error->message);
}

// Deletions and attribute changes are ignored: items already loaded stay in the table when their
// list file goes away.
bool is_reload_event(GFileMonitorEvent event)
{
    return event == G_FILE_MONITOR_EVENT_CHANGED || event == G_FILE_MONITOR_EVENT_CREATED;
}

}  // namespace

extern "C" void mate_wp_xml_load_xml(AppearanceData* data, const gchar* filename)
{
    if (data)
        load_xml(data->wp_hash, data->thumb_factory, filename);
}

extern "C" void mate_wp_xml_load_list(AppearanceData* data)
{
    if (data)
        load_list(data, data->wp_hash, kDesktop, &data->wp_monitor, G_CALLBACK(mate_wp_file_changed));
}

extern "C" void mate_wp_xml_save_list(AppearanceData* data)
{
    if (data)
        save_list(&data->wp_hash, kDesktop);
}

extern "C" void mate_wp_xml_list_changed(AppearanceData*)
{
    kDesktop.state->changed = true;
}

extern "C" void mate_wp_file_changed(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event_type,
                                     AppearanceData* data)
{
    if (!data || !file || !is_reload_event(event_type))
        return;
    // The path is NULL for a file without a local path; load_xml then does nothing.
    g_autofree char* path = g_file_get_path(file);
    mate_wp_xml_load_xml(data, path);
}

extern "C" void mate_lswp_xml_load_xml(AppearanceData* data, const gchar* filename)
{
    if (data)
        load_xml(data->lswp_hash, data->thumb_factory, filename);
}

extern "C" void mate_lswp_xml_load_list(AppearanceData* data)
{
    if (data)
        load_list(data, data->lswp_hash, kLockScreen, &data->lswp_monitor,
                  G_CALLBACK(mate_lswp_file_changed));
}

extern "C" void mate_lswp_xml_save_list(AppearanceData* data)
{
    if (data)
        save_list(&data->lswp_hash, kLockScreen);
}

extern "C" void mate_lswp_xml_list_changed(AppearanceData*)
{
    kLockScreen.state->changed = true;
}

extern "C" void mate_lswp_file_changed(GFileMonitor*, GFile* file, GFile*,
                                       GFileMonitorEvent event_type, AppearanceData* data)
{
    if (!data || !file || !is_reload_event(event_type))
        return;
    g_autofree char* path = g_file_get_path(file);
    // New entries go into the table only; this handler adds no rows to the grid.
    mate_lswp_xml_load_xml(data, path);
}
