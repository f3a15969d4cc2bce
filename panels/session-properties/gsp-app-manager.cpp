#include "gsp-app-manager.h"

#include "shell/safe-file.h"

#include <string.h>

#include "gsm-util.h"
#include "gsp-app-private.h"
#include "gsp-keyfile.h"

namespace {

constexpr const char* kDesktopSuffix = ".desktop";

enum {
    SIGNAL_ADDED,
    SIGNAL_REMOVED,
    N_SIGNALS,
};
guint signals[N_SIGNALS];

GspAppManager* g_manager = nullptr;

struct GspXdgDir {
    char* dir;
    // Place in the array of gsm_util_get_autostart_dirs; the numbers can have gaps when a
    // directory is listed twice.
    int index;
    GFileMonitor* monitor;
};

GspXdgDir* xdg_dir_new(const char* dir, int index)
{
    GspXdgDir* xdg = g_slice_new0(GspXdgDir);
    xdg->dir = g_strdup(dir);
    xdg->index = index;
    return xdg;
}

void xdg_dir_free(gpointer data)
{
    auto* xdg = static_cast<GspXdgDir*>(data);
    if (xdg->monitor) {
        g_file_monitor_cancel(xdg->monitor);
        g_signal_handlers_disconnect_matched(xdg->monitor, G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                             nullptr, g_manager);
        g_object_unref(xdg->monitor);
    }
    g_free(xdg->dir);
    g_slice_free(GspXdgDir, xdg);
}

}  // namespace

// The initial scan, resumable: the directory list, the next one to read and
// the listing being read.
struct GspScan {
    GStrv dirs = nullptr;
    int next = 0;
    int position = 0;
    GDir* listing = nullptr;

    ~GspScan()
    {
        g_strfreev(dirs);
        if (listing)
            g_dir_close(listing);
    }
};

struct GspAppManagerPrivate {
    GSList* apps;
    GSList* dirs;
    // basename -> entry, so that finding an entry does not walk the list.
    GHashTable* by_basename;
    GspScan* scan;
    gboolean scanned;
};

G_DEFINE_TYPE_WITH_PRIVATE(GspAppManager, gsp_app_manager, G_TYPE_OBJECT)

namespace {

GspAppManagerPrivate* priv_of(GspAppManager* manager)
{
    return static_cast<GspAppManagerPrivate*>(gsp_app_manager_get_instance_private(manager));
}

void app_removed_cb(GspApp* app, gpointer data);

void forget_basename(GspAppManagerPrivate* priv, GspApp* app)
{
    const char* basename = gsp_app_get_basename(app);
    // With duplicates the table names only the entry added last; removing an older one must leave
    // that record alone.
    if (!basename || g_hash_table_lookup(priv->by_basename, basename) != app)
        return;
    g_hash_table_remove(priv->by_basename, basename);
    // Another entry of that name (only if a caller added a duplicate).
    for (GSList* l = priv->apps; l; l = l->next) {
        GspApp* other = GSP_APP(l->data);
        if (other != app && g_strcmp0(gsp_app_get_basename(other), basename) == 0) {
            g_hash_table_insert(priv->by_basename, g_strdup(basename), other);
            break;
        }
    }
}

// Takes the entry off the list and drops the list's reference. "removed" goes out while the entry
// is still listed, and the unref comes last because it may destroy the entry that the lines before
// it use.
void remove_app(GspAppManager* manager, GspApp* app)
{
    GspAppManagerPrivate* priv = priv_of(manager);
    GSList* link = g_slist_find(priv->apps, app);
    if (!link)
        return;
    g_signal_emit(manager, signals[SIGNAL_REMOVED], 0, app);
    priv->apps = g_slist_delete_link(priv->apps, link);
    forget_basename(priv, app);
    g_signal_handlers_disconnect_by_func(app, reinterpret_cast<gpointer>(app_removed_cb), manager);
    g_object_unref(app);
}

void app_removed_cb(GspApp* app, gpointer data)
{
    remove_app(GSP_APP_MANAGER(data), app);
}

GspXdgDir* dir_with_index(GspAppManagerPrivate* priv, guint index)
{
    for (GSList* l = priv->dirs; l; l = l->next) {
        auto* xdg = static_cast<GspXdgDir*>(l->data);
        if (xdg->index >= 0 && guint(xdg->index) == index)
            return xdg;
    }
    return nullptr;
}

// The entry's first system copy was deleted: the next directory above it
// that holds a loadable file of the name, or none.
guint next_system_position(GspAppManagerPrivate* priv, const char* basename, guint above)
{
    // best starts at GSP_APP_NO_POSITION, which must be above every real index, and shrinks with
    // each better match. With above = 1 and loadable files at 4 and 3, the list gives 4 first,
    // then 3 replaces it, and 3 is returned.
    guint best = GSP_APP_NO_POSITION;
    for (GSList* l = priv->dirs; l; l = l->next) {
        auto* xdg = static_cast<GspXdgDir*>(l->data);
        if (xdg->index < 0 || guint(xdg->index) <= above || guint(xdg->index) >= best)
            continue;
        g_autofree char* path = g_build_filename(xdg->dir, basename, nullptr);
        if (!g_file_test(path, G_FILE_TEST_EXISTS))
            continue;
        g_autoptr(GKeyFile) keyfile = g_key_file_new();
        if (tcc::gsp::load_desktop_file(keyfile, path, G_KEY_FILE_NONE, nullptr))
            best = guint(xdg->index);
    }
    return best;
}

// Works out what a deletion in directory deleted means for the entry. With copies in 0 and 2,
// position is 0 and system is 2: deleting the file in 0 reloads the entry from 2, while deleting
// the one in 2 only moves system on to the next copy. With copies in 1 and 3 and none in 0,
// deleting the one in 1 reloads from 3. An entry with no copy left is removed.
void handle_deleted(GspAppManager* manager, GspApp* app, guint deleted)
{
    GspAppManagerPrivate* priv = priv_of(manager);
    guint position = gsp_app_get_xdg_position(app);
    guint system = gsp_app_get_xdg_system_position(app);

    if (deleted > system)
        return;  // a lower-priority copy
    if (deleted < position)
        return;  // the entry's redundant user copy, removed by its own save
    if (deleted == position) {
        // The entry's own file is gone; a change not written yet goes
        // with it.
        tcc::gsp::app_cancel_pending_save(app);
        if (system == position && position != 0)
            // The entry stood for its first system copy: a file of that
            // name further down the list takes its place.
            system = next_system_position(priv, gsp_app_get_basename(app), position);
        if (system == position || system == GSP_APP_NO_POSITION) {
            remove_app(manager, app);
            return;
        }
        GspXdgDir* xdg = dir_with_index(priv, system);
        if (!xdg) {
            remove_app(manager, app);
            return;
        }
        g_autofree char* path = g_build_filename(xdg->dir, gsp_app_get_basename(app), nullptr);
        gsp_app_reload_at(app, path, system);
        if (gsp_app_get_xdg_position(app) == GSP_APP_NO_POSITION)
            remove_app(manager, app);  // the next file did not load
        return;
    }
    if (position < deleted && deleted == system)
        gsp_app_set_xdg_system_position(app,
                                        next_system_position(priv, gsp_app_get_basename(app),
                                                             deleted));
}

void monitor_changed_cb(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event,
                        gpointer data)
{
    GspAppManager* manager = GSP_APP_MANAGER(data);
    if (event != G_FILE_MONITOR_EVENT_CHANGED && event != G_FILE_MONITOR_EVENT_CREATED &&
        event != G_FILE_MONITOR_EVENT_DELETED)
        return;

    g_autofree char* basename = g_file_get_basename(file);
    if (!basename || !g_str_has_suffix(basename, kDesktopSuffix))
        return;

    GspApp* app = gsp_app_manager_find_app_with_basename(manager, basename);

    g_autoptr(GFile) parent = g_file_get_parent(file);
    if (!parent)
        return;
    g_autofree char* dir = g_file_get_path(parent);
    int index = dir ? gsp_app_manager_get_dir_index(manager, dir) : -1;
    if (index < 0)
        return;

    if (event == G_FILE_MONITOR_EVENT_DELETED) {
        if (app)
            handle_deleted(manager, app, guint(index));
        return;
    }

    g_autofree char* path = g_file_get_path(file);
    // For a name already listed, gsp_app_new updates that entry in place and returns it borrowed,
    // or returns null; only a new entry comes with a reference, which is dropped once the manager
    // holds its own.
    GspApp* result = gsp_app_new(path, guint(index));
    if (!app && result) {
        gsp_app_manager_add(manager, result);
        g_object_unref(result);
    }
}

}  // namespace

namespace tcc::gsp {

GspAppManager* app_manager_peek()
{
    return g_manager;
}

bool app_manager_fill_some(GspAppManager* manager, int files)
{
    g_return_val_if_fail(GSP_IS_APP_MANAGER (manager), true);
    GspAppManagerPrivate* priv = priv_of(manager);
    if (priv->scanned)
        return true;
    if (!priv->scan) {
        // An entry made before the scan (a program added at once) stops it.
        if (priv->apps) {
            priv->scanned = TRUE;
            return true;
        }
        priv->scan = new GspScan{};
        priv->scan->dirs = gsm_util_get_autostart_dirs();
    }
    GspScan* scan = priv->scan;
    int loaded = 0;
    while (loaded < files) {
        if (!scan->listing) {
            const char* dir = scan->dirs[scan->next];
            if (!dir)
                break;
            int i = scan->next++;
            if (gsp_app_manager_get_dir_index(manager, dir) >= 0)
                continue;  // listed twice: the position still counts

            GspXdgDir* xdg = xdg_dir_new(dir, i);
            priv->dirs = g_slist_prepend(priv->dirs, xdg);

            g_autoptr(GFile) file = g_file_new_for_path(dir);
            g_autoptr(GError) error = nullptr;
            xdg->monitor = g_file_monitor_directory(file, G_FILE_MONITOR_NONE, nullptr, &error);
            if (xdg->monitor)
                g_signal_connect(xdg->monitor, "changed", G_CALLBACK(monitor_changed_cb), manager);
            else
                g_debug("Could not watch %s: %s", dir, error->message);

            // Saves cut short by a kill leave their temporary files behind.
            if (i == 0)
                tcc::remove_stale_temp_files_in(dir);
            scan->position = i;
            scan->listing = g_dir_open(dir, 0, nullptr);
            continue;
        }
        const char* name = g_dir_read_name(scan->listing);
        if (!name) {
            g_clear_pointer(&scan->listing, g_dir_close);
            continue;
        }
        if (!g_str_has_suffix(name, kDesktopSuffix))
            continue;
        const char* dir = scan->dirs[scan->position];
        g_autofree char* path = g_build_filename(dir, name, nullptr);
        if (scan->position == 0 && g_file_test(path, G_FILE_TEST_IS_SYMLINK))
            tcc::remove_stale_temp_files_for(path);
        loaded++;
        GspApp* app = gsp_app_new(path, guint(scan->position));
        if (app) {
            gsp_app_manager_add(manager, app);
            g_object_unref(app);
        }
    }
    if (loaded < files) {
        delete scan;
        priv->scan = nullptr;
        priv->scanned = TRUE;
        return true;
    }
    return false;
}

}  // namespace tcc::gsp

static void gsp_app_manager_dispose(GObject* object)
{
    GspAppManager* manager = GSP_APP_MANAGER(object);
    GspAppManagerPrivate* priv = priv_of(manager);
    // Entries with a pending save write it now, while the directories are
    // still known.
    while (priv->apps) {
        GspApp* app = GSP_APP(priv->apps->data);
        priv->apps = g_slist_delete_link(priv->apps, priv->apps);
        g_signal_handlers_disconnect_by_func(app, reinterpret_cast<gpointer>(app_removed_cb),
                                             manager);
        // g_manager and dirs stay set until finalize, because this unref can run an entry's last
        // save, which asks the manager for its system directory.
        g_object_unref(app);
    }
    if (priv->by_basename)
        g_hash_table_remove_all(priv->by_basename);
    G_OBJECT_CLASS(gsp_app_manager_parent_class)->dispose(object);
}

static void gsp_app_manager_finalize(GObject* object)
{
    GspAppManagerPrivate* priv = priv_of(GSP_APP_MANAGER(object));
    delete priv->scan;
    priv->scan = nullptr;
    g_slist_free_full(priv->dirs, xdg_dir_free);
    priv->dirs = nullptr;
    g_clear_pointer(&priv->by_basename, g_hash_table_unref);
    if (g_manager == GSP_APP_MANAGER(object))
        g_manager = nullptr;
    G_OBJECT_CLASS(gsp_app_manager_parent_class)->finalize(object);
}

static void gsp_app_manager_class_init(GspAppManagerClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->dispose = gsp_app_manager_dispose;
    object_class->finalize = gsp_app_manager_finalize;

    signals[SIGNAL_ADDED] =
        g_signal_new("added", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                     G_STRUCT_OFFSET(GspAppManagerClass, added), nullptr, nullptr, nullptr,
                     G_TYPE_NONE, 1, GSP_TYPE_APP);
    signals[SIGNAL_REMOVED] =
        g_signal_new("removed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                     G_STRUCT_OFFSET(GspAppManagerClass, removed), nullptr, nullptr, nullptr,
                     G_TYPE_NONE, 1, GSP_TYPE_APP);
}

static void gsp_app_manager_init(GspAppManager* manager)
{
    // The table owns its copied keys but not the entries; the references are in the apps list.
    priv_of(manager)->by_basename = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, nullptr);
}

extern "C" {

// Each call hands the caller one reference: the first creates the manager, later ones add a
// reference to it. When the last is dropped the manager is destroyed, and the next call makes a
// new, empty one.
GspAppManager* gsp_app_manager_get(void)
{
    if (g_manager)
        return GSP_APP_MANAGER(g_object_ref(g_manager));
    g_manager = GSP_APP_MANAGER(g_object_new(GSP_TYPE_APP_MANAGER, nullptr));
    return g_manager;
}

void gsp_app_manager_fill(GspAppManager* manager)
{
    g_return_if_fail(GSP_IS_APP_MANAGER (manager));
    tcc::gsp::app_manager_fill_some(manager, G_MAXINT);
}

// Returns -1 for an unknown directory. Paths are compared as text, so the same directory spelled
// differently does not match.
int gsp_app_manager_get_dir_index(GspAppManager* manager, const char* dir)
{
    g_return_val_if_fail(GSP_IS_APP_MANAGER (manager), -1);
    g_return_val_if_fail(dir != NULL, -1);
    for (GSList* l = priv_of(manager)->dirs; l; l = l->next) {
        auto* xdg = static_cast<GspXdgDir*>(l->data);
        if (strcmp(dir, xdg->dir) == 0)
            return xdg->index;
    }
    return -1;
}

const char* gsp_app_manager_get_dir(GspAppManager* manager, guint index)
{
    g_return_val_if_fail(GSP_IS_APP_MANAGER (manager), nullptr);
    GspXdgDir* xdg = dir_with_index(priv_of(manager), index);
    return xdg ? xdg->dir : nullptr;
}

// The list takes its own reference, so the caller keeps and must drop its one. For a basename
// already in the table the new entry takes over the record. The signal comes last, when handlers
// can already find the entry.
void gsp_app_manager_add(GspAppManager* manager, GspApp* app)
{
    g_return_if_fail(GSP_IS_APP_MANAGER (manager));
    g_return_if_fail(GSP_IS_APP (app));
    GspAppManagerPrivate* priv = priv_of(manager);
    priv->apps = g_slist_prepend(priv->apps, g_object_ref(app));
    g_hash_table_insert(priv->by_basename, g_strdup(gsp_app_get_basename(app)), app);
    g_signal_connect(app, "removed", G_CALLBACK(app_removed_cb), manager);
    g_signal_emit(manager, signals[SIGNAL_ADDED], 0, app);
}

// The caller frees the list but not its entries, for which no references are added.
GSList* gsp_app_manager_get_apps(GspAppManager* manager)
{
    g_return_val_if_fail(GSP_IS_APP_MANAGER (manager), nullptr);
    return g_slist_copy(priv_of(manager)->apps);
}

GspApp* gsp_app_manager_find_app_with_basename(GspAppManager* manager, const char* basename)
{
    g_return_val_if_fail(GSP_IS_APP_MANAGER (manager), nullptr);
    g_return_val_if_fail(basename != NULL, nullptr);
    return static_cast<GspApp*>(g_hash_table_lookup(priv_of(manager)->by_basename, basename));
}

// Finds a listed program with the same name and command, so that gsp_app_create does not add it
// twice. A user entry counts unless hidden, even when disabled; a system entry must also be
// displayed and shown. The two kinds are told apart by the text in their paths. A null name
// matches nothing.
GspApp* gsp_app_manager_find_local_app_with_name_exec(GspAppManager* manager, const char* name,
                                                      const char* exec, const char*)
{
    g_return_val_if_fail(GSP_IS_APP_MANAGER (manager), nullptr);
    g_return_val_if_fail(exec != NULL, nullptr);

    for (GSList* l = priv_of(manager)->apps; l; l = l->next) {
        GspApp* app = GSP_APP(l->data);
        const char* app_name = gsp_app_get_name(app);
        const char* app_exec = gsp_app_get_exec(app);
        const char* path = gsp_app_get_path(app);
        // An entry without a name, command or path can match nothing; one
        // such file must not hide the entries behind it.
        if (!app_name || !app_exec || !path)
            continue;
        if (g_strcmp0(app_name, name) != 0 || strcmp(app_exec, exec) != 0)
            continue;

        gboolean hidden = gsp_app_get_hidden(app);
        if (strstr(path, "config/autostart/")) {
            if (!hidden)
                return app;
            // Hidden and disabled is the state gsp_app_delete leaves, so the search ends without a
            // match and the program can be added again; a hidden entry that is enabled is just
            // passed over.
            if (!gsp_app_get_enabled(app))
                return nullptr;  // a program the user deleted
            continue;
        }
        if (!hidden && gsp_app_get_display(app) && gsp_app_get_shown(app) &&
            strstr(path, "/etc/xdg/autostart/"))
            return app;
    }
    return nullptr;
}

}  // extern "C"
