#include "gsp-app.h"

#include <glib/gstdio.h>
#include <cerrno>
#include <sys/stat.h>

#include <set>
#include <utility>
#include <string>
#include <vector>

#include "autostart-util.h"
#include "gsm-util.h"
#include "gsp-app-manager.h"
#include "gsp-app-private.h"
#include "gsp-keyfile.h"

namespace {

using tcc::gsp::kDesktopGroup;

constexpr const char* kCurrentDesktop = "MATE";
constexpr const char* kSettingsDaemon = "/usr/bin/mate-settings-daemon";
constexpr const char* kNoName = "No name";
constexpr guint kSaveDelayMs = 1000;

constexpr const char* kKeyHidden = "Hidden";
constexpr const char* kKeyNoDisplay = "NoDisplay";
constexpr const char* kKeyEnabled = "X-MATE-Autostart-enabled";
constexpr const char* kKeyName = "Name";
constexpr const char* kKeyExec = "Exec";
constexpr const char* kKeyComment = "Comment";
constexpr const char* kKeyIcon = "Icon";

// Marks the values changed since the last write, so that a save touches only those keys; command
// and icon share one bit. Deleting sets 1 | 2 = 3, and the bits of kDirtyAll cover all six flags.
enum DirtyKey : guint {
    kDirtyHidden = 1,
    kDirtyEnabled = 2,
    kDirtyName = 4,
    kDirtyExecIcon = 8,
    kDirtyComment = 16,
    kDirtyNoDisplay = 32,
    kDirtyAll = 0xffff,
};

enum {
    SIGNAL_CHANGED,
    SIGNAL_REMOVED,
    N_SIGNALS,
};
guint signals[N_SIGNALS];

// Entries with a delayed save that has not run yet.
std::set<GspApp*>& pending_saves()
{
    static std::set<GspApp*> apps;
    return apps;
}

unsigned g_write_count = 0;

}  // namespace

struct GspAppPrivate {
    char* basename;
    char* path;
    gboolean hidden;
    gboolean no_display;
    gboolean enabled;
    gboolean shown;
    char* name;
    char* exec;
    char* comment;
    char* icon;
    GIcon* icon_object;
    char* description;
    // Directory the values come from, or 0 as soon as a change is queued.
    guint xdg_position;
    // First system directory known to hold the name; GSP_APP_NO_POSITION for a user-only entry.
    guint xdg_system_position;
    guint save_timeout;
    guint dirty_keys;
    // System file that the first user copy starts from; null once that copy is written.
    char* copy_source_path;
    // Set after the entry's own write, so that the monitor event it causes does not reload the
    // entry.
    gboolean skip_next_event;
};

G_DEFINE_TYPE_WITH_PRIVATE(GspApp, gsp_app, G_TYPE_OBJECT)

namespace {

GspAppPrivate* priv_of(GspApp* app)
{
    return static_cast<GspAppPrivate*>(gsp_app_get_instance_private(app));
}

GIcon* icon_from_text(const char* icon)
{
    if (!icon)
        return nullptr;
    if (g_path_is_absolute(icon)) {
        g_autoptr(GFile) file = g_file_new_for_path(icon);
        return g_file_icon_new(file);
    }
    return g_themed_icon_new(icon);
}

// Takes the name, else the command, else a fixed text, and escapes it, so a raw "&" cannot break a
// label that parses markup.
char* make_description(const char* name, const char* exec)
{
    const char* text = kNoName;
    if (!gsm_util_text_is_blank(name))
        text = name;
    else if (!gsm_util_text_is_blank(exec))
        text = exec;
    return g_markup_escape_text(text, -1);
}

char* user_path_for(const char* basename)
{
    return g_build_filename(tcc::gsp::user_autostart_dir(), basename, nullptr);
}

bool path_taken(const std::string& path)
{
    // lstat looks at the link itself, so a dangling symlink also counts as taken.
    GStatBuf st;
    return g_lstat(path.c_str(), &st) == 0;
}

// A free file name in the user directory: neither an entry nor a file of
// that name may exist.
std::optional<std::string> free_basename(GspAppManager* manager, const char* suggestion)
{
    return tcc::gsp::find_free_basename(
        suggestion, tcc::gsp::user_autostart_dir(),
        [manager](const std::string& base, const std::string& path) {
            if (manager && gsp_app_manager_find_app_with_basename(manager, base.c_str()))
                return true;
            return path_taken(path);
        });
}

// Strings are equal when both are absent, one is absent and the other
// empty, or the texts are the same.
bool texts_equal(const char* a, const char* b)
{
    if (!a || !b)
        return (!a || !*a) && (!b || !*b);
    return g_strcmp0(a, b) == 0;
}

// Tells whether the system file alone would give the entry its present values, which makes a user
// copy needless. The defaults for missing keys must stay the same as in load_entry; otherwise a
// file without, say, Hidden would differ from the entry just loaded from it.
bool equals_file(GspApp* app, GKeyFile* keyfile)
{
    GspAppPrivate* priv = priv_of(app);
    if (gsp_key_file_get_boolean(keyfile, kKeyHidden, FALSE) != priv->hidden)
        return false;
    if (gsp_key_file_get_boolean(keyfile, kKeyEnabled, TRUE) != priv->enabled)
        return false;
    if (gsp_key_file_get_shown(keyfile, kCurrentDesktop) != priv->shown)
        return false;
    if (gsp_key_file_get_boolean(keyfile, kKeyNoDisplay, FALSE) != priv->no_display)
        return false;
    const struct {
        const char* key;
        const char* value;
        bool localized;
    } strings[] = {
        {kKeyName, priv->name, true},
        {kKeyComment, priv->comment, true},
        {kKeyExec, priv->exec, false},
        {kKeyIcon, priv->icon, true},
    };
    for (const auto& s : strings) {
        g_autofree char* value = s.localized ? tcc::gsp::locale_string(keyfile, s.key)
                                             : tcc::gsp::plain_string(keyfile, s.key);
        if (!texts_equal(value, s.value))
            return false;
    }
    return true;
}

void cancel_timeout(GspApp* app)
{
    GspAppPrivate* priv = priv_of(app);
    g_clear_handle_id(&priv->save_timeout, g_source_remove);
    pending_saves().erase(app);
}

// Changes only keys whose bit is set, so translations and unknown keys of the source file survive
// in the user copy.
void write_dirty_keys(GspAppPrivate* priv, GKeyFile* keyfile)
{
    if (priv->dirty_keys & kDirtyHidden)
        g_key_file_set_boolean(keyfile, kDesktopGroup, kKeyHidden, priv->hidden);
    if (priv->dirty_keys & kDirtyNoDisplay)
        g_key_file_set_boolean(keyfile, kDesktopGroup, kKeyNoDisplay, priv->no_display);
    if (priv->dirty_keys & kDirtyEnabled)
        g_key_file_set_boolean(keyfile, kDesktopGroup, kKeyEnabled, priv->enabled);
    if (priv->dirty_keys & kDirtyName) {
        gsp_key_file_set_locale_string(keyfile, kKeyName, priv->name);
        gsp_key_file_ensure_C_key(keyfile, kKeyName);
    }
    if (priv->dirty_keys & kDirtyComment) {
        gsp_key_file_set_locale_string(keyfile, kKeyComment, priv->comment);
        gsp_key_file_ensure_C_key(keyfile, kKeyComment);
    }
    if (priv->dirty_keys & kDirtyExecIcon) {
        const struct {
            const char* key;
            const char* value;
        } plain[] = {{kKeyExec, priv->exec}, {kKeyIcon, priv->icon}};
        for (const auto& p : plain) {
            if (p.value)
                g_key_file_set_string(keyfile, kDesktopGroup, p.key, p.value);
            else
                g_key_file_remove_key(keyfile, kDesktopGroup, p.key, nullptr);
        }
    }
}

GspApp* load_entry(GspApp* app, const char* path, guint position);

tcc::gsp::SaveFailedHandler g_save_failed_handler = nullptr;
gpointer g_save_failed_data = nullptr;

void report_save_failed(GspApp* app, const GError* error)
{
    if (g_save_failed_handler)
        g_save_failed_handler(app, error, g_save_failed_data);
}

// A change that could not be written: the entry shows again what its stored
// file says (the system file it copies, or its own), so that nothing looks
// saved that is not.  An entry with no stored file yet (a new one) keeps its
// values, and the next change tries again.
void revert_to_stored(GspApp* app)
{
    GspAppPrivate* priv = priv_of(app);
    g_autofree char* stored = nullptr;
    guint position = 0;
    if (priv->copy_source_path) {
        // Copied because load_entry frees both path strings of the entry before it copies its
        // argument.
        stored = g_strdup(priv->copy_source_path);
        position = priv->xdg_system_position;
    } else if (g_file_test(priv->path, G_FILE_TEST_IS_REGULAR)) {
        stored = g_strdup(priv->path);
        position = priv->xdg_position;
    } else {
        return;
    }
    guint old_position = priv->xdg_position;
    // This value gets past the checks in load_entry that ignore lower-priority copies and the
    // entry's own write. On success load_entry sets the position, so only a failure puts the old
    // one back, with the dirty bits kept for the next try.
    priv->xdg_position = GSP_APP_NO_POSITION;
    if (load_entry(app, stored, position))
        priv->dirty_keys = 0;
    else
        priv->xdg_position = old_position;
}

// The delayed save (also run at once on dispose and on flush).  An entry
// that is going away is neither reverted nor reported.
void run_save(GspApp* app, bool going = false)
{
    GspAppPrivate* priv = priv_of(app);
    pending_saves().erase(app);

    // The entry can outlive the manager; without one the comparison with the system file is left
    // out and the entry is written.
    GspAppManager* manager = tcc::gsp::app_manager_peek();
    const char* system_dir =
        manager && priv->xdg_system_position != GSP_APP_NO_POSITION
            ? gsp_app_manager_get_dir(manager, priv->xdg_system_position)
            : nullptr;
    // An enabled entry from directory 1 that is switched off and on again equals its system file
    // here, so it returns to position 1 and nothing is written.
    if (system_dir) {
        g_autofree char* system_path = g_build_filename(system_dir, priv->basename, nullptr);
        g_autoptr(GKeyFile) system_file = g_key_file_new();
        if (tcc::gsp::load_desktop_file(system_file, system_path, G_KEY_FILE_NONE, nullptr) &&
            equals_file(app, system_file)) {
            // The user copy says nothing the system file does not say.
            if (priv->xdg_position == 0 && g_file_test(priv->path, G_FILE_TEST_EXISTS))
                g_unlink(priv->path);
            g_free(priv->path);
            priv->path = g_steal_pointer(&system_path);
            // The position moves to the system directory at once, so when the deletion event for
            // index 0 arrives, handle_deleted sees 0 < position and ignores it.
            priv->xdg_position = priv->xdg_system_position;
            priv->dirty_keys = 0;
            g_clear_pointer(&priv->copy_source_path, g_free);
            priv->save_timeout = 0;
            return;
        }
    }

    // The first save of a system entry starts from the system file, so its other keys come along;
    // later saves start from the user's own file.
    const char* source = priv->copy_source_path ? priv->copy_source_path : priv->path;
    g_autoptr(GKeyFile) keyfile = g_key_file_new();
    if (!tcc::gsp::load_desktop_file(
            keyfile, source,
            GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS), nullptr)) {
        // A newly created entry has no file to start from. The pointer is reassigned by hand, so
        // the old key file must be released first.
        g_key_file_unref(keyfile);
        keyfile = g_key_file_new();
        gsp_key_file_populate(keyfile);
    }
    write_dirty_keys(priv, keyfile);

    g_mkdir_with_parents(tcc::gsp::user_autostart_dir(), 0700);

    g_autoptr(GError) error = nullptr;
    if (gsp_key_file_to_file(keyfile, priv->path, &error)) {
        priv->dirty_keys = 0;
        priv->skip_next_event = TRUE;
        g_clear_pointer(&priv->copy_source_path, g_free);
        g_write_count++;
        priv->save_timeout = 0;
    } else {
        g_warning("Could not save %s file", priv->path);
        g_debug("%s", error ? error->message : "");
        // Cleared before the revert, because load_entry ignores an entry with a waiting timer.
        priv->save_timeout = 0;
        if (!going) {
            revert_to_stored(app);
            report_save_failed(app, error);
        }
    }
}

gboolean save_timeout_cb(gpointer data)
{
    GspApp* app = GSP_APP(data);
    // The source ends when this callback returns, so its id is cleared first; a later
    // g_source_remove on it would be an error.
    priv_of(app)->save_timeout = 0;
    run_save(app);
    return G_SOURCE_REMOVE;
}

// After a change of the values: moves a system entry to the user state and
// (re)starts the one-second delay.
void queue_save(GspApp* app)
{
    GspAppPrivate* priv = priv_of(app);
    // A new change restarts the delay: changes at 0 ms and 600 ms give one write at about 1600 ms.
    cancel_timeout(app);
    // An entry from directory 1 now points to a user file that need not exist yet; its old path is
    // kept as the source for the copy. Position 0 also makes load_entry treat events from system
    // directories as lower-priority ones.
    if (priv->xdg_position != 0) {
        priv->xdg_position = 0;
        if (!priv->copy_source_path)
            priv->copy_source_path = g_steal_pointer(&priv->path);
        g_free(priv->path);
        priv->path = user_path_for(priv->basename);
    }
    priv->save_timeout = g_timeout_add(kSaveDelayMs, save_timeout_cb, app);
    g_source_set_name_by_id(priv->save_timeout, "[tarvo-control-center] gsp_app_save");
    pending_saves().insert(app);
}

// The values read from one desktop file.
struct LoadedValues {
    gboolean hidden = FALSE;
    gboolean no_display = FALSE;
    gboolean enabled = TRUE;
    gboolean shown = TRUE;
    char* name = nullptr;
    char* exec = nullptr;
    char* comment = nullptr;
    char* icon = nullptr;

    ~LoadedValues()
    {
        g_free(name);
        g_free(exec);
        g_free(comment);
        g_free(icon);
    }
};

void clear_loaded_data(GspAppPrivate* priv)
{
    g_clear_pointer(&priv->path, g_free);
    g_clear_pointer(&priv->name, g_free);
    g_clear_pointer(&priv->exec, g_free);
    g_clear_pointer(&priv->comment, g_free);
    g_clear_pointer(&priv->icon, g_free);
    g_clear_object(&priv->icon_object);
    g_clear_pointer(&priv->description, g_free);
    g_clear_pointer(&priv->copy_source_path, g_free);
}

// Loads path (in the directory of position) into app, or into a new entry
// when app is null.  Returns the entry (new: owned; existing: borrowed) or
// null when the file is not loaded.
GspApp* load_entry(GspApp* app, const char* path, guint position)
{
    // Events for a known name pass these checks first. An entry at position 0 that hears of a file
    // in directory 2 keeps its values; if its system position was 3, it becomes 2. Null here means
    // "nothing to add", not an error.
    if (app) {
        GspAppPrivate* priv = priv_of(app);
        if (priv->xdg_position == position && priv->skip_next_event) {
            // The event of the entry's own write.
            priv->skip_next_event = FALSE;
            return nullptr;
        }
        if (priv->xdg_position < position || priv->save_timeout) {
            // A lower-priority copy, or a file the pending save overwrites.
            // Only system directories count as system positions.
            if (position > 0)
                priv->xdg_system_position = MIN(priv->xdg_system_position, position);
            return nullptr;
        }
    }

    g_autoptr(GKeyFile) keyfile = g_key_file_new();
    g_autoptr(GError) error = nullptr;
    if (!tcc::gsp::load_desktop_file(keyfile, path, G_KEY_FILE_NONE, &error)) {
        g_debug("Skipping %s: %s", path, error->message);
        return nullptr;
    }

    // All values are read before the entry is touched, so a file that is refused leaves the entry
    // as it was.
    LoadedValues v;
    v.hidden = gsp_key_file_get_boolean(keyfile, kKeyHidden, FALSE);
    v.no_display = gsp_key_file_get_boolean(keyfile, kKeyNoDisplay, FALSE);
    v.enabled = gsp_key_file_get_boolean(keyfile, kKeyEnabled, TRUE);
    v.shown = gsp_key_file_get_shown(keyfile, kCurrentDesktop);
    v.name = tcc::gsp::locale_string(keyfile, kKeyName);
    v.exec = tcc::gsp::plain_string(keyfile, kKeyExec);
    // The settings daemon's own autostart file never becomes an entry.
    if (g_strcmp0(v.exec, kSettingsDaemon) == 0)
        return nullptr;
    v.comment = tcc::gsp::locale_string(keyfile, kKeyComment);
    if (gsm_util_text_is_blank(v.name)) {
        g_free(v.name);
        v.name = g_strdup(v.exec);
    }
    v.icon = tcc::gsp::locale_string(keyfile, kKeyIcon);

    bool is_new = !app;
    if (is_new) {
        app = GSP_APP(g_object_new(GSP_TYPE_APP, nullptr));
        priv_of(app)->basename = g_path_get_basename(path);
    }
    GspAppPrivate* priv = priv_of(app);
    clear_loaded_data(priv);

    priv->path = g_strdup(path);
    priv->hidden = v.hidden;
    priv->no_display = v.no_display;
    priv->enabled = v.enabled;
    priv->shown = v.shown;
    // The strings change owner here; the nulls left behind keep the destructor from freeing them.
    priv->name = std::exchange(v.name, nullptr);
    priv->exec = std::exchange(v.exec, nullptr);
    priv->comment = std::exchange(v.comment, nullptr);
    priv->icon = std::exchange(v.icon, nullptr);
    priv->icon_object = icon_from_text(priv->icon);
    priv->description = make_description(priv->name, priv->exec);

    // A user file says nothing about system copies, so position 0 leaves the known system position
    // alone.
    if (position > 0)
        priv->xdg_system_position = position;
    priv->xdg_position = position;

    priv->save_timeout = 0;
    priv->skip_next_event = FALSE;

    // A new entry is announced by the manager's "added" signal instead, once the caller adds it.
    if (!is_new)
        g_signal_emit(app, signals[SIGNAL_CHANGED], 0);
    return app;
}

}  // namespace

namespace tcc::gsp {

void set_save_failed_handler(SaveFailedHandler handler, gpointer data)
{
    g_save_failed_handler = handler;
    g_save_failed_data = data;
}

bool app_has_pending_save(GspApp* app)
{
    return priv_of(app)->save_timeout != 0;
}

bool app_skips_next_event(GspApp* app)
{
    return priv_of(app)->skip_next_event;
}

unsigned app_dirty_keys(GspApp* app)
{
    return priv_of(app)->dirty_keys;
}

const char* app_copy_source_path(GspApp* app)
{
    return priv_of(app)->copy_source_path;
}

void app_cancel_pending_save(GspApp* app)
{
    cancel_timeout(app);
}

// Built once and kept for the life of the process. It must match the first directory from
// gsm_util_get_autostart_dirs, since saves treat it as position 0.
const char* user_autostart_dir()
{
    static char* dir = g_build_filename(g_get_user_config_dir(), "autostart", nullptr);
    return dir;
}

unsigned write_count()
{
    return g_write_count;
}

}  // namespace tcc::gsp

// A waiting save is written now, while the strings still exist; finalize frees them. The timer is
// cleared first, so a second dispose does not save again.
static void gsp_app_dispose(GObject* object)
{
    GspApp* app = GSP_APP(object);
    GspAppPrivate* priv = priv_of(app);
    if (priv->save_timeout) {
        cancel_timeout(app);
        run_save(app, true);
    }
    pending_saves().erase(app);
    g_clear_object(&priv->icon_object);
    G_OBJECT_CLASS(gsp_app_parent_class)->dispose(object);
}

static void gsp_app_finalize(GObject* object)
{
    GspAppPrivate* priv = priv_of(GSP_APP(object));
    clear_loaded_data(priv);
    g_free(priv->basename);
    G_OBJECT_CLASS(gsp_app_parent_class)->finalize(object);
}

static void gsp_app_class_init(GspAppClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->dispose = gsp_app_dispose;
    object_class->finalize = gsp_app_finalize;

    signals[SIGNAL_CHANGED] =
        g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                     G_STRUCT_OFFSET(GspAppClass, changed), nullptr, nullptr, nullptr,
                     G_TYPE_NONE, 0);
    signals[SIGNAL_REMOVED] =
        g_signal_new("removed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                     G_STRUCT_OFFSET(GspAppClass, removed), nullptr, nullptr, nullptr,
                     G_TYPE_NONE, 0);
}

// Zero-filled memory would read as position 0, the user's directory, so both positions start as
// unknown.
static void gsp_app_init(GspApp* app)
{
    GspAppPrivate* priv = priv_of(app);
    priv->xdg_position = GSP_APP_NO_POSITION;
    priv->xdg_system_position = GSP_APP_NO_POSITION;
}

extern "C" {

// Loads a file into the manager's entry of that name or, without one, into a new entry that the
// caller owns and has to add to the manager itself. Null can mean a merged lower-priority copy, an
// ignored event or a file that was refused.
GspApp* gsp_app_new(const char* path, guint xdg_position)
{
    g_return_val_if_fail(path != NULL, nullptr);
    g_autofree char* basename = g_path_get_basename(path);
    GspAppManager* manager = tcc::gsp::app_manager_peek();
    GspApp* existing = manager ? gsp_app_manager_find_app_with_basename(manager, basename)
                               : nullptr;
    return load_entry(existing, path, xdg_position);
}

// Forces a load by first making the position unknown. If the file is refused the position stays
// GSP_APP_NO_POSITION, which is how handle_deleted notices. A waiting save would still block the
// load, so it has to be cancelled before. path must not be the entry's own path string, which the
// load frees.
void gsp_app_reload_at(GspApp* app, const char* path, guint xdg_position)
{
    g_return_if_fail(GSP_IS_APP (app));
    g_return_if_fail(path != NULL);
    priv_of(app)->xdg_position = GSP_APP_NO_POSITION;
    load_entry(app, path, xdg_position);
}

// Adds a new user entry, listed at once and written after the delay. It returns
// GSP_APP_CREATE_EXISTS when the manager finds a match and 0 otherwise, also when the command
// cannot be parsed or no file name is free.
int gsp_app_create(const char* name, const char* comment, const char* exec, const char* icon)
{
    g_return_val_if_fail(!gsm_util_text_is_blank (exec), 0);

    g_auto(GStrv) argv = nullptr;
    if (!g_shell_parse_argv(exec, nullptr, &argv, nullptr))
        return 0;

    g_autoptr(GspAppManager) manager = gsp_app_manager_get();
    // The file name comes from the program's own name, not its folder.
    g_autofree char* program = g_path_get_basename(argv[0]);
    // For "/usr/bin/foo --bar" the suggestion is "foo".
    auto basename = free_basename(manager, program);
    if (!basename)
        return 0;

    if (gsp_app_manager_find_local_app_with_name_exec(manager, name, exec, icon))
        return GSP_APP_CREATE_EXISTS;

    g_autoptr(GspApp) app = GSP_APP(g_object_new(GSP_TYPE_APP, nullptr));
    GspAppPrivate* priv = priv_of(app);
    priv->basename = g_strdup(basename->c_str());
    priv->path = user_path_for(priv->basename);
    priv->hidden = FALSE;
    priv->no_display = FALSE;
    priv->enabled = TRUE;
    priv->shown = TRUE;
    priv->name = g_strdup(gsm_util_text_is_blank(name) ? exec : name);
    priv->exec = g_strdup(exec);
    priv->comment = g_strdup(comment);
    priv->icon = g_strdup(icon);
    priv->icon_object = icon_from_text(priv->icon);
    priv->description = make_description(priv->name, priv->exec);
    priv->xdg_position = 0;
    priv->xdg_system_position = GSP_APP_NO_POSITION;
    // There is no file yet, so the first save has to write every value.
    priv->dirty_keys = kDirtyAll;

    queue_save(app);
    gsp_app_manager_add(manager, app);
    return 0;
}

// Copies a desktop file from a URI into the user directory under a free name and adds it as an
// entry that is displayed and enabled, whatever the source said about that. A copy that does not
// load as an entry is deleted again.
gboolean gsp_app_copy_desktop_file(const char* uri)
{
    g_return_val_if_fail(uri != NULL, FALSE);

    g_autoptr(GFile) file = g_file_new_for_uri(uri);
    g_autofree char* source_name = g_file_get_basename(file);
    if (!source_name)
        return FALSE;
    g_autoptr(GspAppManager) manager = gsp_app_manager_get();
    auto basename = free_basename(manager, source_name);
    if (!basename)
        return FALSE;

    g_autofree char* contents = nullptr;
    gsize length = 0;
    g_autoptr(GError) error = nullptr;
    if (!tcc::gsp::read_desktop_uri(uri, &contents, &length, &error)) {
        g_debug("Could not read %s: %s", uri, error->message);
        return FALSE;
    }
    g_mkdir_with_parents(tcc::gsp::user_autostart_dir(), 0700);
    g_autofree char* copy = user_path_for(basename->c_str());
    if (!tcc::gsp::write_new_file(copy, contents, length, &error)) {
        g_debug("Could not copy %s: %s", uri, error->message);
        return FALSE;
    }

    // The name is free, so this makes a new entry or nothing.
    g_autoptr(GspApp) app = load_entry(nullptr, copy, 0);
    if (!app) {
        g_unlink(copy);
        return FALSE;
    }

    GspAppPrivate* priv = priv_of(app);
    bool changed = false;
    if (priv->hidden) {
        priv->hidden = FALSE;
        priv->dirty_keys |= kDirtyHidden;
        changed = true;
    }
    if (priv->no_display) {
        priv->no_display = FALSE;
        priv->dirty_keys |= kDirtyNoDisplay;
        changed = true;
    }
    if (!priv->enabled) {
        priv->enabled = TRUE;
        priv->dirty_keys |= kDirtyEnabled;
        changed = true;
    }
    if (changed)
        queue_save(app);

    // Listing the entry before the main loop runs again lets the monitor event for the new file
    // find it, so no second entry appears.
    gsp_app_manager_add(manager, app);
    return TRUE;
}

void gsp_app_set_enabled(GspApp* app, gboolean enabled)
{
    g_return_if_fail(GSP_IS_APP (app));
    GspAppPrivate* priv = priv_of(app);
    // Reduced to 0 or 1, since the values are compared with ==: 2 would otherwise look like a
    // change from 1.
    enabled = enabled != FALSE;
    if (priv->enabled == enabled)
        return;
    priv->enabled = enabled;
    priv->dirty_keys |= kDirtyEnabled;
    queue_save(app);
    g_signal_emit(app, signals[SIGNAL_CHANGED], 0);
}

// Deletes in one of two ways. A user-only entry loses its file and leaves the list; one with a
// system file stays listed, and a user copy marked hidden and disabled is queued, because the
// system file itself is not touched.
void gsp_app_delete(GspApp* app)
{
    g_return_if_fail(GSP_IS_APP (app));
    GspAppPrivate* priv = priv_of(app);
    if (priv->xdg_position == 0 && priv->xdg_system_position == GSP_APP_NO_POSITION) {
        // Only the user's file provides it: remove file and entry.  A file
        // that cannot be removed would bring the entry back at the next
        // start: then nothing is removed, and the failure is told.
        if (g_file_test(priv->path, G_FILE_TEST_EXISTS) && g_unlink(priv->path) != 0 &&
            errno != ENOENT) {
            int code = errno;
            g_autoptr(GError) error = g_error_new(G_FILE_ERROR, g_file_error_from_errno(code),
                                                  "%s: %s", priv->path, g_strerror(code));
            g_warning("Could not delete %s: %s", priv->path, g_strerror(code));
            report_save_failed(app, error);
            return;
        }
        // The save must be cancelled before the signal: the manager drops its reference there, and
        // dispose could otherwise write the file again.
        cancel_timeout(app);
        priv->hidden = TRUE;
        priv->enabled = FALSE;
        priv->dirty_keys |= kDirtyHidden | kDirtyEnabled;
        g_signal_emit(app, signals[SIGNAL_REMOVED], 0);
    } else {
        // A system file provides it: a hidden user copy overrides it.
        priv->enabled = FALSE;
        priv->hidden = TRUE;
        priv->dirty_keys |= kDirtyHidden | kDirtyEnabled;
        queue_save(app);
        g_signal_emit(app, signals[SIGNAL_CHANGED], 0);
    }
}

// This and the string getters below return the entry's own string, which the caller must not free.
// The basename lasts as long as the entry, but the others can be replaced by a reload, and the
// path by a queued change or a save as well.
const char* gsp_app_get_basename(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), nullptr);
    return priv_of(app)->basename;
}

const char* gsp_app_get_path(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), nullptr);
    return priv_of(app)->path;
}

gboolean gsp_app_get_hidden(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), FALSE);
    return priv_of(app)->hidden;
}

gboolean gsp_app_get_display(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), FALSE);
    return !priv_of(app)->no_display;
}

gboolean gsp_app_get_enabled(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), FALSE);
    return priv_of(app)->enabled;
}

gboolean gsp_app_get_shown(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), FALSE);
    return priv_of(app)->shown;
}

const char* gsp_app_get_name(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), nullptr);
    return priv_of(app)->name;
}

const char* gsp_app_get_exec(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), nullptr);
    return priv_of(app)->exec;
}

const char* gsp_app_get_comment(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), nullptr);
    return priv_of(app)->comment;
}

// Unlike the string getters this returns a new reference, which the caller releases, or null when
// there is no icon.
GIcon* gsp_app_get_icon(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), nullptr);
    GIcon* icon = priv_of(app)->icon_object;
    return icon ? G_ICON(g_object_ref(icon)) : nullptr;
}

const char* gsp_app_get_description(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), nullptr);
    return priv_of(app)->description;
}

guint gsp_app_get_xdg_position(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), GSP_APP_NO_POSITION);
    return priv_of(app)->xdg_position;
}

guint gsp_app_get_xdg_system_position(GspApp* app)
{
    g_return_val_if_fail(GSP_IS_APP (app), GSP_APP_NO_POSITION);
    return priv_of(app)->xdg_system_position;
}

// For the manager, which corrects the position when the system copy goes away; nothing is saved or
// signalled.
void gsp_app_set_xdg_system_position(GspApp* app, guint position)
{
    g_return_if_fail(GSP_IS_APP (app));
    priv_of(app)->xdg_system_position = position;
}

// Writes the waiting changes at once instead of after the delay. Unlike in dispose, a failed write
// is reverted and reported.
void gsp_app_flush_pending(void)
{
    // Saving may drop references of other entries: take our own first.
    std::vector<GspApp*> apps;
    // run_save also erases from the set, so saving while iterating over it would break the loop.
    for (GspApp* app : pending_saves())
        apps.push_back(GSP_APP(g_object_ref(app)));
    for (GspApp* app : apps) {
        if (priv_of(app)->save_timeout) {
            cancel_timeout(app);
            run_save(app);
        }
        g_object_unref(app);
    }
}

}  // extern "C"
