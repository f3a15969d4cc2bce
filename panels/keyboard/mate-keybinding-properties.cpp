#include "mate-keybinding-properties.h"

#include <glib/gi18n-lib.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "config.h"
#include "dconf-util.h"
#include "eggaccelerators.h"
#include "eggcellrendererkeys.h"
#include "mate-keyboard-properties.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"
#include "wm-common.h"

extern "C" {
GSettings* wm_settings = nullptr;
gboolean block_accels = FALSE;
GtkBuilder* shortcut_builder = nullptr;
GtkWidget* custom_shortcut_dialog = nullptr;
GtkWidget* custom_shortcut_name_entry = nullptr;
GtkWidget* custom_shortcut_command_entry = nullptr;
GtkWidget* shorcut_tip_label = nullptr;
}

namespace {

constexpr const char* kWmPreferences = "org.gnome.desktop.wm.preferences";
constexpr const char* kWmKeybindings = "org.gnome.desktop.wm.keybindings";

// The rest of the page's state.
struct Page {
    GtkBuilder* builder = nullptr;  // the shared builder while the tab is set up
    GtkTreeView* treeview = nullptr;
    GtkWidget* swindow = nullptr;
    GtkWidget* key_window = nullptr;  // the window whose key presses are filtered
    GtkCellRenderer* accel_renderer = nullptr;
    gulong workspaces_handler = 0;
    bool have_system_entries = false;
    std::vector<KeyEntrySystem> system_entries;
    // schema, settings path and key of every listed shortcut
    std::unordered_set<std::string> listed;
    int row_count = 0;
};

Page page;
bool wm_change_registered = false;
bool capture_began = false;

std::string identity(const std::string& schema, const std::optional<std::string>& path,
                     const std::string& key)
{
    return schema + '\n' + path.value_or("") + '\n' + key;
}

std::string identity(const KeyEntry* entry)
{
    return identity(entry->schema, entry->gsettings_path, entry->gsettings_key);
}

KeyEntry* entry_at(GtkTreeModel* model, GtkTreeIter* iter)
{
    KeyEntry* entry = nullptr;
    gtk_tree_model_get(model, iter, KEYENTRY_COLUMN, &entry, -1);
    return entry;
}

GtkWidget* toplevel_of(GtkWidget* widget)
{
    GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
    return top && gtk_widget_is_toplevel(top) ? top : nullptr;
}

GtkWidget* tree_toplevel()
{
    return toplevel_of(GTK_WIDGET(page.treeview));
}

std::optional<std::string> read_string(GSettings* settings, const std::optional<std::string>& key)
{
    if (!key || !tcc::settings_has_key(settings, key->c_str()))
        return std::nullopt;
    g_autofree char* value = g_settings_get_string(settings, key->c_str());
    return std::string(value ? value : "");
}

bool writable(GSettings* settings, const std::optional<std::string>& key)
{
    return key && tcc::settings_has_key(settings, key->c_str()) &&
           g_settings_is_writable(settings, key->c_str());
}

void read_accelerator(KeyEntry* entry)
{
    std::optional<std::string> value = read_string(entry->settings, entry->gsettings_key);
    binding_from_string(value ? value->c_str() : nullptr, &entry->keyval, &entry->keycode,
                        &entry->mask);
    entry->editable = writable(entry->settings, entry->gsettings_key);
}

void connect_entry(KeyEntry* entry)
{
    g_autofree char* detail = g_strconcat("changed::", entry->gsettings_key.c_str(), nullptr);
    entry->gsettings_cnxn =
        g_signal_connect(entry->settings, detail, G_CALLBACK(keybinding_key_changed), entry);
    if (entry->desc_gsettings_key) {
        g_autofree char* desc = g_strconcat("changed::", entry->desc_gsettings_key->c_str(), nullptr);
        entry->gsettings_cnxn_desc = g_signal_connect(
            entry->settings, desc, G_CALLBACK(keybinding_description_changed), entry);
    }
    if (entry->cmd_gsettings_key) {
        g_autofree char* cmd = g_strconcat("changed::", entry->cmd_gsettings_key->c_str(), nullptr);
        entry->gsettings_cnxn_cmd =
            g_signal_connect(entry->settings, cmd, G_CALLBACK(keybinding_command_changed), entry);
    }
}

void free_entry(KeyEntry* entry)
{
    if (!entry)
        return;
    if (entry->settings) {
        for (gulong* id : {&entry->gsettings_cnxn, &entry->gsettings_cnxn_desc,
                           &entry->gsettings_cnxn_cmd}) {
            if (*id)
                g_signal_handler_disconnect(entry->settings, *id);
            *id = 0;
        }
        g_object_unref(entry->settings);
    }
    delete entry;
}

// Emits row-changed for the row that holds the entry.
void entry_changed(KeyEntry* entry)
{
    if (!entry->model)
        return;
    struct Search {
        KeyEntry* entry;
        bool found;
        GtkTreeIter iter;
    } search{entry, false, {}};
    gtk_tree_model_foreach(
        entry->model,
        [](GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter, gpointer data) -> gboolean {
            auto* s = static_cast<Search*>(data);
            if (entry_at(model, iter) != s->entry)
                return FALSE;
            s->found = true;
            s->iter = *iter;
            gtk_tree_model_row_changed(model, path, iter);
            return TRUE;
        },
        &search);
}

GtkWidget* message_dialog(GtkMessageType type, GtkButtonsType buttons, const char* text)
{
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(tree_toplevel()),
                                               GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               type, buttons, "%s", text);
    gtk_widget_set_name(dialog, "tarvocc");
    return dialog;
}

void show_warning(const char* text)
{
    GtkWidget* dialog = message_dialog(GTK_MESSAGE_WARNING, GTK_BUTTONS_CANCEL, text);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

void reset_renderer(GtkCellRendererText* cell, const KeyEntry* entry)
{
    egg_cell_renderer_keys_set_accelerator(EGG_CELL_RENDERER_KEYS(cell), entry->keyval,
                                           entry->keycode, GdkModifierType(entry->mask));
}

GdkModifierType concrete(EggVirtualModifierType mods)
{
    GdkModifierType result = GdkModifierType(0);
    egg_keymap_resolve_virtual_modifiers(nullptr, mods, &result);
    return result;
}

// The same key: the same key value, or for keycode-only accelerators the
// same keycode.
bool same_key(guint keyval_a, guint keycode_a, guint keyval_b, guint keycode_b)
{
    if (keyval_b != 0)
        return keyval_a == keyval_b;
    return keyval_a == 0 && keycode_a == keycode_b;
}

void read_system_entries()
{
    page.system_entries.clear();
    page.have_system_entries = false;
    g_autoptr(GSettingsSchema) schema = tcc::lookup_schema(kWmKeybindings);
    if (!schema)
        return;
    g_autoptr(GSettings) settings = g_settings_new_full(schema, nullptr, nullptr);
    g_auto(GStrv) keys = g_settings_schema_list_keys(schema);
    for (char** key = keys; *key; key++) {
        g_autoptr(GSettingsSchemaKey) schema_key = g_settings_schema_get_key(schema, *key);
        if (!g_variant_type_equal(g_settings_schema_key_get_value_type(schema_key),
                                  G_VARIANT_TYPE_STRING_ARRAY))
            continue;
        g_auto(GStrv) values = g_settings_get_strv(settings, *key);
        if (!values || !values[0])
            continue;
        KeyEntrySystem record;
        record.schema = kWmKeybindings;
        record.name = *key;
        egg_accelerator_parse_virtual(values[0], &record.keyval, &record.keycode, &record.mask);
        page.system_entries.push_back(std::move(record));
    }
    page.have_system_entries = true;
}

void add_section_row(GtkTreeStore* store, const char* title, GtkTreeIter* parent)
{
    if (!find_section(GTK_TREE_MODEL(store), parent, title)) {
        gtk_tree_store_append(store, parent, nullptr);
        gtk_tree_store_set(store, parent, DESCRIPTION_COLUMN, title, -1);
    }
}

int count_rows(GtkTreeModel* model)
{
    int count = 0;
    gtk_tree_model_foreach(
        model,
        [](GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return FALSE;
        },
        &count);
    return count;
}

void update_vbox_visibility()
{
    GtkWidget* vbox = tcc::builder_widget(page.builder, "shortcuts_vbox");
    if (!vbox)
        return;
    if (page.row_count != 0)
        gtk_widget_show(vbox);
    else
        gtk_widget_hide(vbox);
}

struct EditingStart {
    GtkTreeView* view;
    GtkTreePath* path;
    GtkTreeViewColumn* column;
};

void question_remove(GtkBuilder* builder);

void disconnect_func(gpointer instance, gpointer func)
{
    g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, func,
                                         nullptr);
}

}  // namespace

namespace tcc::keys {

const std::vector<KeyEntrySystem>& system_entries()
{
    return page.system_entries;
}

}  // namespace tcc::keys

extern "C" gboolean binding_from_string(const char* str, guint* accelerator_key, guint* keycode,
                                        EggVirtualModifierType* accelerator_mods)
{
    g_return_val_if_fail(accelerator_key != nullptr, FALSE);
    if (!str || strcmp(str, "disabled") == 0) {
        *accelerator_key = 0;
        if (keycode)
            *keycode = 0;
        if (accelerator_mods)
            *accelerator_mods = EggVirtualModifierType(0);
        return TRUE;
    }
    egg_accelerator_parse_virtual(str, accelerator_key, keycode, accelerator_mods);
    return *accelerator_key != 0;
}

extern "C" char* binding_name(guint keyval, guint keycode, EggVirtualModifierType mask,
                              gboolean translate)
{
    if (keyval == 0 && keycode == 0)
        return g_strdup(translate ? _("Disabled") : "");
    return translate ? egg_virtual_accelerator_label(keyval, keycode, mask)
                     : egg_virtual_accelerator_name(keyval, keycode, mask);
}

extern "C" gint keyentry_sort_func(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer)
{
    KeyEntry* ka = entry_at(model, a);
    KeyEntry* kb = entry_at(model, b);
    const char* da = ka && ka->description ? ka->description->c_str() : "";
    const char* db = kb && kb->description ? kb->description->c_str() : "";
    return g_utf8_collate(da, db);
}

extern "C" gboolean find_section(GtkTreeModel* model, GtkTreeIter* iter, const char* title)
{
    gboolean valid = gtk_tree_model_get_iter_first(model, iter);
    while (valid) {
        g_autofree char* description = nullptr;
        gtk_tree_model_get(model, iter, DESCRIPTION_COLUMN, &description, -1);
        if (g_strcmp0(description, title) == 0)
            return TRUE;
        valid = gtk_tree_model_iter_next(model, iter);
    }
    return FALSE;
}

extern "C" gboolean key_match(const KeyEntry* a, const KeyEntry* b)
{
    return a && b && a->gsettings_key == b->gsettings_key && a->schema == b->schema &&
           a->gsettings_path == b->gsettings_path;
}

extern "C" void ensure_scrollbar(GtkBuilder*, int)
{
    if (!page.treeview || !page.swindow)
        return;
    gint natural = 0;
    gtk_widget_get_preferred_height(GTK_WIDGET(page.treeview), nullptr, &natural);
    gtk_widget_set_size_request(page.swindow, -1, natural);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(page.swindow), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
}

extern "C" void clear_old_model(GtkBuilder* builder)
{
    if (!page.treeview)
        return;
    GtkTreeModel* model = gtk_tree_view_get_model(page.treeview);
    if (!model) {
        GtkTreeStore* store = gtk_tree_store_new(N_COLUMNS, G_TYPE_STRING, G_TYPE_POINTER);
        gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), KEYENTRY_COLUMN,
                                        keyentry_sort_func, nullptr, nullptr);
        gtk_tree_view_set_model(page.treeview, GTK_TREE_MODEL(store));
        g_object_unref(store);
    } else {
        // Detached while it is emptied: no redraw per removed row.
        g_object_ref(model);
        gtk_tree_view_set_model(page.treeview, nullptr);
        gtk_tree_model_foreach(
            model,
            [](GtkTreeModel* m, GtkTreePath*, GtkTreeIter* iter, gpointer) -> gboolean {
                KeyEntry* entry = entry_at(m, iter);
                if (entry) {
                    free_entry(entry);
                    gtk_tree_store_set(GTK_TREE_STORE(m), iter, KEYENTRY_COLUMN, nullptr, -1);
                }
                return FALSE;
            },
            nullptr);
        gtk_tree_store_clear(GTK_TREE_STORE(model));
        gtk_tree_view_set_model(page.treeview, model);
        g_object_unref(model);
    }
    page.listed.clear();
    page.row_count = 0;
    if (page.swindow) {
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(page.swindow), GTK_POLICY_NEVER,
                                       GTK_POLICY_NEVER);
        gtk_widget_set_size_request(page.swindow, -1, -1);
    }
    (void)builder;
}

extern "C" void append_keys_to_tree(GtkBuilder* builder, const gchar* title, const gchar* schema,
                                    const gchar* package, const std::vector<KeyListEntry>& entries)
{
    if (!page.treeview)
        return;
    GtkTreeModel* model = gtk_tree_view_get_model(page.treeview);
    GtkTreeStore* store = GTK_TREE_STORE(model);
    std::optional<std::string> domain;
    if (package)
        domain = package;

    GtkTreeIter parent;
    add_section_row(store, title, &parent);
    page.row_count = count_rows(model);
    if (page.row_count == 11)
        ensure_scrollbar(builder, page.row_count);

    g_autoptr(GSettingsSchema) section_schema = tcc::lookup_schema(schema);
    // One settings object per section for the entries without a path.
    g_autoptr(GSettings) shared = nullptr;
    for (const KeyListEntry& key : entries) {
        if (!should_show_key(&key))
            continue;
        if (page.listed.count(identity(schema ? schema : "", key.settings_path, key.name)))
            continue;
        // Entries over a schema or key that is not installed are left out.
        if (!section_schema || !g_settings_schema_has_key(section_schema, key.name.c_str()))
            continue;
        g_autoptr(GSettingsSchemaKey) schema_key =
            g_settings_schema_get_key(section_schema, key.name.c_str());
        if (!g_variant_type_equal(g_settings_schema_key_get_value_type(schema_key),
                                  G_VARIANT_TYPE_STRING))
            continue;

        GSettings* settings = nullptr;
        if (key.settings_path) {
            settings = g_settings_new_full(section_schema, nullptr, key.settings_path->c_str());
        } else {
            if (!g_settings_schema_get_path(section_schema))
                continue;
            if (!shared)
                shared = g_settings_new_full(section_schema, nullptr, nullptr);
            settings = G_SETTINGS(g_object_ref(shared));
        }

        auto* entry = new KeyEntry;
        entry->settings = settings;
        entry->gsettings_path = key.settings_path;
        entry->gsettings_key = key.name;
        entry->schema = schema;
        entry->model = model;
        if (key.description_name) {
            entry->desc_gsettings_key = key.description_name;
            entry->description = read_string(settings, key.description_name);
            entry->desc_editable = writable(settings, key.description_name);
        } else if (key.description) {
            entry->description = tcc::keys::translate(domain, key.description->c_str());
        } else {
            g_warning("No description for key '%s'", key.name.c_str());
        }
        if (key.cmd_name) {
            entry->cmd_gsettings_key = key.cmd_name;
            entry->command = read_string(settings, key.cmd_name);
            entry->cmd_editable = writable(settings, key.cmd_name);
        }
        connect_entry(entry);
        read_accelerator(entry);

        if (page.row_count == 10)
            ensure_scrollbar(builder, page.row_count);
        page.row_count++;
        page.listed.insert(identity(entry));
        GtkTreeIter iter;
        gtk_tree_store_insert_with_values(store, &iter, &parent, -1, KEYENTRY_COLUMN, entry, -1);
    }
    if (!gtk_tree_model_iter_has_child(model, &parent)) {
        gtk_tree_store_remove(store, &parent);
        page.row_count--;
    } else {
        g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &parent);
        gtk_tree_view_expand_row(page.treeview, path, TRUE);
    }
    update_vbox_visibility();
}

extern "C" void reload_key_entries(GtkBuilder* builder)
{
    g_auto(GStrv) keybindings = wm_common_get_current_keybindings();
    clear_old_model(builder);

    std::vector<tcc::keys::Section> sections;
    std::vector<std::string> names;
    for (char** name = keybindings; name && *name; name++)
        names.emplace_back(*name);
    // The tree view is detached from its store while it fills.
    GtkTreeModel* model = page.treeview ? gtk_tree_view_get_model(page.treeview) : nullptr;
    if (!tcc::keys::read_definition_files(KEYBINDINGSDIR, names, &sections)) {
        page.system_entries.clear();
        page.have_system_entries = false;
        update_vbox_visibility();
        return;
    }

    g_auto(GStrv) dirs = dconf_util_list_subdirs(CUSTOM_KEYS_BASENAME "/", FALSE);
    if (dirs && dirs[0]) {
        std::vector<KeyListEntry> customs;
        for (char** dir = dirs; *dir; dir++) {
            KeyListEntry entry;
            entry.settings_path = std::string(CUSTOM_KEYS_BASENAME "/") + *dir;
            entry.name = "binding";
            entry.description_name = "name";
            entry.cmd_name = "action";
            customs.push_back(std::move(entry));
        }
        append_keys_to_tree(builder, _("Custom Shortcuts"), CUSTOM_SHORTCUT_SCHEMA, nullptr,
                            customs);
    }

    read_system_entries();

    for (const tcc::keys::Section& section : sections)
        append_keys_to_tree(builder, section.title.c_str(), section.schema.c_str(),
                            section.package ? section.package->c_str() : nullptr,
                            section.entries);
    (void)model;
}

extern "C" void description_set_func(GtkTreeViewColumn*, GtkCellRenderer* renderer,
                                     GtkTreeModel* model, GtkTreeIter* iter, gpointer)
{
    KeyEntry* entry = entry_at(model, iter);
    g_object_set(renderer, "editable", FALSE, nullptr);
    if (entry)
        g_object_set(renderer, "text",
                     entry->description ? entry->description->c_str() : _("<Unknown Action>"),
                     nullptr);
}

extern "C" void accel_set_func(GtkTreeViewColumn*, GtkCellRenderer* renderer, GtkTreeModel* model,
                               GtkTreeIter* iter, gpointer)
{
    KeyEntry* entry = entry_at(model, iter);
    if (!entry) {
        g_object_set(renderer, "visible", FALSE, nullptr);
        return;
    }
    g_object_set(renderer, "visible", TRUE, "editable", entry->editable, "accel_key",
                 entry->keyval, "accel_mask", GdkModifierType(entry->mask), "keycode",
                 entry->keycode, "style", entry->editable ? PANGO_STYLE_NORMAL : PANGO_STYLE_ITALIC,
                 nullptr);
}

extern "C" void keybinding_key_changed(GSettings*, gchar*, KeyEntry* entry)
{
    read_accelerator(entry);
    entry_changed(entry);
}

extern "C" void keybinding_description_changed(GSettings*, gchar*, KeyEntry* entry)
{
    entry->description = read_string(entry->settings, entry->desc_gsettings_key);
    entry->desc_editable = writable(entry->settings, entry->desc_gsettings_key);
    entry_changed(entry);
}

extern "C" void keybinding_command_changed(GSettings*, gchar*, KeyEntry* entry)
{
    entry->command = read_string(entry->settings, entry->cmd_gsettings_key);
    entry->cmd_editable = writable(entry->settings, entry->cmd_gsettings_key);
    entry_changed(entry);
}

extern "C" void selection_changed(GtkTreeSelection* selection, gpointer data)
{
    GtkWidget* button = GTK_WIDGET(data);
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    bool can_remove = false;
    if (gtk_tree_selection_get_selected(selection, &model, &iter)) {
        KeyEntry* entry = entry_at(model, &iter);
        can_remove = entry && entry->command && entry->editable && entry->cmd_editable;
    }
    gtk_widget_set_sensitive(button, can_remove);
}

extern "C" gboolean maybe_block_accels(GtkWidget* widget, GdkEventKey* event, gpointer)
{
    if (block_accels && GTK_IS_WINDOW(widget))
        return gtk_window_propagate_key_event(GTK_WINDOW(widget), event);
    return FALSE;
}

extern "C" gboolean real_start_editing_cb(gpointer user_data)
{
    auto* start = static_cast<EditingStart*>(user_data);
    capture_began = false;
    if (gtk_tree_view_get_model(start->view)) {
        gtk_widget_grab_focus(GTK_WIDGET(start->view));
        gtk_tree_view_set_cursor(start->view, start->path, start->column, TRUE);
    }
    // A key that cannot be written, or a grab that failed: no capture.
    if (!capture_began)
        block_accels = FALSE;
    gtk_tree_path_free(start->path);
    g_object_unref(start->view);
    delete start;
    return G_SOURCE_REMOVE;
}

extern "C" gboolean start_editing_cb(GtkTreeView* tree_view, GdkEventButton* event, gpointer)
{
    if (event->window != gtk_tree_view_get_bin_window(tree_view))
        return FALSE;
    if (event->type != GDK_BUTTON_PRESS)
        return TRUE;
    GtkTreePath* path = nullptr;
    GtkTreeViewColumn* column = nullptr;
    if (!gtk_tree_view_get_path_at_pos(tree_view, int(event->x), int(event->y), &path, &column,
                                       nullptr, nullptr))
        return TRUE;
    if (gtk_tree_path_get_depth(path) == 1) {
        gtk_tree_path_free(path);
        return FALSE;
    }
    GtkTreeModel* model = gtk_tree_view_get_model(tree_view);
    GtkTreeIter iter;
    gtk_tree_model_get_iter(model, &iter, path);
    KeyEntry* entry = entry_at(model, &iter);
    if (entry && entry->desc_editable && column == gtk_tree_view_get_column(tree_view, 0)) {
        gtk_widget_grab_focus(GTK_WIDGET(tree_view));
        gtk_tree_view_set_cursor(tree_view, path, column, FALSE);
        update_custom_shortcut(model, &iter);
        gtk_tree_path_free(path);
        return TRUE;
    }
    auto* start = new EditingStart{GTK_TREE_VIEW(g_object_ref(tree_view)), path,
                                   gtk_tree_view_get_column(tree_view, 1)};
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, real_start_editing_cb, start, nullptr);
    block_accels = TRUE;
    return TRUE;
}

extern "C" void start_editing_kb_cb(GtkTreeView* treeview, GtkTreePath* path,
                                    GtkTreeViewColumn* column, gpointer)
{
    GtkTreeModel* model = gtk_tree_view_get_model(treeview);
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter(model, &iter, path))
        return;
    KeyEntry* entry = entry_at(model, &iter);
    if (!entry) {
        if (gtk_tree_view_row_expanded(treeview, path))
            gtk_tree_view_collapse_row(treeview, path);
        else
            gtk_tree_view_expand_row(treeview, path, FALSE);
        return;
    }
    if (entry->desc_editable && column == gtk_tree_view_get_column(treeview, 0)) {
        gtk_widget_grab_focus(GTK_WIDGET(treeview));
        gtk_tree_view_set_cursor(treeview, path, column, FALSE);
        update_custom_shortcut(model, &iter);
        return;
    }
    gtk_widget_grab_focus(GTK_WIDGET(treeview));
    gtk_tree_view_set_cursor(treeview, path, gtk_tree_view_get_column(treeview, 1), TRUE);
}

namespace {

struct Uniqueness {
    KeyEntry* orig;
    guint keyval;
    guint keycode;
    EggVirtualModifierType mask;
    const char* conflict;
};

}  // namespace

extern "C" gboolean cb_check_for_uniqueness(GtkTreeModel* model, GtkTreePath*, GtkTreeIter* iter,
                                            gpointer data)
{
    auto* check = static_cast<Uniqueness*>(data);
    KeyEntry* element = entry_at(model, iter);
    if (!element || element == check->orig || key_match(element, check->orig))
        return FALSE;
    if (concrete(element->mask) != concrete(check->mask))
        return FALSE;
    if (!same_key(element->keyval, element->keycode, check->keyval, check->keycode))
        return FALSE;
    check->conflict = element->description ? element->description->c_str()
                                           : element->gsettings_key.c_str();
    return TRUE;
}

extern "C" void accel_edited_callback(GtkCellRendererText* cell, const char* path_string,
                                      guint keyval, EggVirtualModifierType mask, guint keycode,
                                      gpointer data)
{
    auto* view = GTK_TREE_VIEW(data);
    block_accels = FALSE;
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_string(path_string);
    GtkTreeIter iter;
    if (!model || !path || !gtk_tree_model_get_iter(model, &iter, path))
        return;
    KeyEntry* entry = entry_at(model, &iter);
    if (!entry)
        return;
    mask = EggVirtualModifierType(mask & ~EGG_VIRTUAL_LOCK_MASK);

    if (keyval != 0 || keycode != 0) {
        Uniqueness check{entry, keyval, keycode, mask, nullptr};
        gtk_tree_model_foreach(model, cb_check_for_uniqueness, &check);
        std::string conflict = check.conflict ? check.conflict : "";
        if (!check.conflict) {
            // A window-manager binding takes the key only with its own modifiers.
            for (const KeyEntrySystem& record : page.system_entries) {
                if (same_key(record.keyval, record.keycode, keyval, keycode) &&
                    concrete(record.mask) == concrete(mask))
                    conflict = record.name;
            }
        }

        if (mask == 0 && keycode != 0 && tcc::accel::is_typing_key(keyval)) {
            g_autofree char* label = binding_name(keyval, keycode, mask, TRUE);
            g_autofree char* text = g_strdup_printf(
                _("The shortcut \"%s\" cannot be used because it will become impossible to type "
                  "using this key.\nPlease try with a key such as Control, Alt or Shift at the "
                  "same time."),
                label);
            show_warning(text);
            reset_renderer(cell, entry);
            return;
        }
        if (!conflict.empty()) {
            g_autofree char* label = binding_name(keyval, keycode, mask, TRUE);
            g_autofree char* text = g_strdup_printf(
                _("The shortcut \"%s\" is already used for\n\"%s\",please reset!!!"), label,
                conflict.c_str());
            show_warning(text);
            reset_renderer(cell, entry);
            return;
        }
        if (const char* action = tcc::accel::common_application_shortcut(
                keyval, guint(concrete(mask)) & ~guint(EGG_VIRTUAL_LOCK_MASK))) {
            g_autofree char* label = binding_name(keyval, keycode, mask, TRUE);
            g_autofree char* text = g_strdup_printf(
                _("The shortcut \"%s\" is the \"%s\" command of most programs."), label,
                _(action));
            GtkWidget* dialog = message_dialog(GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, text);
            gtk_message_dialog_format_secondary_text(
                GTK_MESSAGE_DIALOG(dialog), "%s",
                _("Programs will no longer get this key while the shortcut uses it."));
            gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Cancel"), GTK_RESPONSE_CANCEL,
                                   _("_Use anyway"), GTK_RESPONSE_ACCEPT, nullptr);
            gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
            int response = gtk_dialog_run(GTK_DIALOG(dialog));
            gtk_widget_destroy(dialog);
            if (response != GTK_RESPONSE_ACCEPT) {
                reset_renderer(cell, entry);
                return;
            }
        }
    }
    g_autofree char* name = binding_name(keyval, keycode, mask, FALSE);
    g_settings_set_string(entry->settings, entry->gsettings_key.c_str(), name);
}

extern "C" void accel_cleared_callback(GtkCellRendererText*, const char* path_string,
                                       gpointer data)
{
    auto* view = GTK_TREE_VIEW(data);
    block_accels = FALSE;
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_string(path_string);
    GtkTreeIter iter;
    if (!model || !path || !gtk_tree_model_get_iter(model, &iter, path))
        return;
    KeyEntry* entry = entry_at(model, &iter);
    if (entry)
        g_settings_set_string(entry->settings, entry->gsettings_key.c_str(), "disabled");
}

extern "C" gboolean edit_custom_shortcut(KeyEntry* entry)
{
    if (!custom_shortcut_dialog)
        return FALSE;
    GtkEntry* name = GTK_ENTRY(custom_shortcut_name_entry);
    GtkEntry* command = GTK_ENTRY(custom_shortcut_command_entry);
    gtk_entry_set_text(name, entry->description ? entry->description->c_str() : "");
    gtk_widget_set_sensitive(custom_shortcut_name_entry, entry->desc_editable);
    gtk_widget_grab_focus(custom_shortcut_name_entry);
    gtk_entry_set_text(command, entry->command ? entry->command->c_str() : "");
    gtk_widget_set_sensitive(custom_shortcut_command_entry, entry->cmd_editable);
    gtk_window_set_title(GTK_WINDOW(custom_shortcut_dialog), _("Add Shortcuts"));
    gtk_window_present(GTK_WINDOW(custom_shortcut_dialog));
    gtk_widget_set_name(custom_shortcut_dialog, "tarvocc");
    int result = gtk_dialog_run(GTK_DIALOG(custom_shortcut_dialog));
    bool ok = result == GTK_RESPONSE_OK;
    if (ok) {
        entry->description = gtk_entry_get_text(name);
        entry->command = gtk_entry_get_text(command);
    }
    gtk_widget_hide(custom_shortcut_dialog);
    return ok;
}

extern "C" gboolean remove_custom_shortcut(GtkTreeModel* model, GtkTreeIter* iter)
{
    KeyEntry* entry = entry_at(model, iter);
    if (!entry || !entry->command)
        return FALSE;
    for (gulong* id : {&entry->gsettings_cnxn, &entry->gsettings_cnxn_desc,
                       &entry->gsettings_cnxn_cmd}) {
        if (*id)
            g_signal_handler_disconnect(entry->settings, *id);
        *id = 0;
    }
    if (entry->gsettings_path)
        dconf_util_recursive_reset(entry->gsettings_path->c_str(), nullptr);
    page.listed.erase(identity(entry));
    free_entry(entry);

    GtkTreeIter parent;
    gboolean has_parent = gtk_tree_model_iter_parent(model, &parent, iter);
    gtk_tree_store_remove(GTK_TREE_STORE(model), iter);
    page.row_count--;
    if (has_parent && !gtk_tree_model_iter_has_child(model, &parent)) {
        gtk_tree_store_remove(GTK_TREE_STORE(model), &parent);
        page.row_count--;
    }
    update_vbox_visibility();
    return TRUE;
}

extern "C" void update_custom_shortcut(GtkTreeModel* model, GtkTreeIter* iter)
{
    KeyEntry* entry = entry_at(model, iter);
    if (!entry)
        return;
    edit_custom_shortcut(entry);
    if (entry->command && !entry->command->empty()) {
        g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, iter);
        gtk_tree_model_row_changed(model, path, iter);
        if (entry->desc_gsettings_key) {
            if (!entry->description || entry->description->empty())
                g_settings_reset(entry->settings, entry->desc_gsettings_key->c_str());
            else
                g_settings_set_string(entry->settings, entry->desc_gsettings_key->c_str(),
                                      entry->description->c_str());
        }
        if (entry->cmd_gsettings_key)
            g_settings_set_string(entry->settings, entry->cmd_gsettings_key->c_str(),
                                  entry->command->c_str());
    } else {
        remove_custom_shortcut(model, iter);
    }
}

extern "C" void cb_add_button_clicked(GtkWidget*, GtkBuilder* builder)
{
    if (!page.treeview)
        return;
    g_auto(GStrv) dirs = dconf_util_list_subdirs(CUSTOM_KEYS_BASENAME "/", FALSE);
    std::unordered_set<std::string> taken;
    for (char** dir = dirs; dir && *dir; dir++)
        taken.insert(*dir);
    // A shortcut added a moment ago may not be in the database's listing yet.
    gtk_tree_model_foreach(
        gtk_tree_view_get_model(page.treeview),
        [](GtkTreeModel* m, GtkTreePath*, GtkTreeIter* iter, gpointer data) -> gboolean {
            KeyEntry* e = entry_at(m, iter);
            const std::string prefix = CUSTOM_KEYS_BASENAME "/";
            if (e && e->gsettings_path && g_str_has_prefix(e->gsettings_path->c_str(), prefix.c_str()))
                static_cast<std::unordered_set<std::string>*>(data)->insert(
                    e->gsettings_path->substr(prefix.size()));
            return FALSE;
        },
        &taken);
    int free_number = -1;
    for (int n = 0; n < MAX_CUSTOM_SHORTCUTS; n++) {
        if (!taken.count("custom" + std::to_string(n) + "/")) {
            free_number = n;
            break;
        }
    }
    if (free_number < 0) {
        GtkWidget* dialog =
            message_dialog(GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, _("Error saving the new shortcut"));
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                                 _("Too many custom shortcuts"));
        gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        return;
    }

    auto* entry = new KeyEntry;
    entry->gsettings_path =
        std::string(CUSTOM_KEYS_BASENAME "/custom") + std::to_string(free_number) + "/";
    entry->gsettings_key = "binding";
    entry->schema = CUSTOM_SHORTCUT_SCHEMA;
    entry->desc_gsettings_key = "name";
    entry->cmd_gsettings_key = "action";
    entry->description = "";
    entry->command = "";
    entry->editable = entry->desc_editable = entry->cmd_editable = TRUE;

    if (!edit_custom_shortcut(entry) || !entry->command || entry->command->empty()) {
        free_entry(entry);
        return;
    }
    entry->settings = tcc::settings_new_with_path_checked(CUSTOM_SHORTCUT_SCHEMA,
                                                          entry->gsettings_path->c_str());
    if (!entry->settings) {
        free_entry(entry);
        return;
    }

    GtkTreeModel* model = gtk_tree_view_get_model(page.treeview);
    GtkTreeStore* store = GTK_TREE_STORE(model);
    GtkTreeIter parent, iter;
    add_section_row(store, _("Custom Shortcuts"), &parent);
    entry->model = model;
    page.listed.insert(identity(entry));
    if (page.row_count == 10)
        ensure_scrollbar(builder, page.row_count);
    page.row_count = count_rows(model) + 1;
    gtk_tree_store_insert_with_values(store, &iter, &parent, -1, KEYENTRY_COLUMN, entry, -1);

    g_settings_set_string(entry->settings, "binding", "disabled");
    g_settings_set_string(entry->settings, "name", entry->description->c_str());
    g_settings_set_string(entry->settings, "action", entry->command->c_str());
    connect_entry(entry);

    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
    gtk_tree_view_expand_to_path(page.treeview, path);
    gtk_tree_view_scroll_to_cell(page.treeview, path, nullptr, FALSE, 0, 0);
    update_vbox_visibility();
}

namespace {

void question_remove(GtkBuilder*)
{
    GtkWidget* dialog =
        message_dialog(GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "确定要删除该快捷键么?");
    gtk_window_set_title(GTK_WINDOW(dialog), "删除快捷键");
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    if (response != GTK_RESPONSE_YES || !page.treeview)
        return;
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(page.treeview), &model, &iter))
        remove_custom_shortcut(model, &iter);
}

}  // namespace

extern "C" void cb_remove_button_clicked(GtkWidget*, GtkBuilder* builder)
{
    question_remove(builder);
}

extern "C" void filechoose_result(GtkButton*, gpointer)
{
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        _("Selection Program"), GTK_WINDOW(custom_shortcut_dialog), GTK_FILE_CHOOSER_ACTION_OPEN,
        _("_Cancel"), GTK_RESPONSE_CANCEL, _("_Open"), GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_add_pattern(filter, "*.desktop");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), "/usr/share/applications/");
    gtk_widget_set_name(chooser, "tarvocc");
    if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
        g_autofree char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        std::optional<std::string> command =
            file ? tcc::keys::command_from_file(file) : std::nullopt;
        if (command) {
            gtk_entry_set_text(GTK_ENTRY(custom_shortcut_command_entry), command->c_str());
        } else {
            GtkWidget* dialog = gtk_message_dialog_new(
                GTK_WINDOW(chooser), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s",
                _("Cannot Get Exec Path from Desktop"));
            gtk_message_dialog_format_secondary_text(
                GTK_MESSAGE_DIALOG(dialog), "%s",
                _("Cannot Get Exec Path from Desktop, Command not change!"));
            gtk_widget_set_name(dialog, "tarvocc");
            gtk_dialog_run(GTK_DIALOG(dialog));
            gtk_widget_destroy(dialog);
        }
    }
    gtk_widget_destroy(chooser);
}

extern "C" void on_window_manager_change(const char*, gpointer user_data)
{
    // Registered once for the life of the program; only a set-up tab follows.
    if (page.builder && page.builder == user_data)
        reload_key_entries(page.builder);
}

namespace {

void on_num_workspaces_changed(GSettings*, gchar*, gpointer builder)
{
    reload_key_entries(GTK_BUILDER(builder));
}

void wm_change_trampoline(const char* wm_name, gpointer)
{
    on_window_manager_change(wm_name, page.builder);
}

void clear_block_accels(GtkWidget*, gpointer)
{
    block_accels = FALSE;
}

// However a capture ends, its editor goes away.
void capture_started(GtkCellRenderer*, GtkCellEditable* editable, gchar*, gpointer)
{
    capture_began = true;
    g_signal_connect(editable, "unrealize", G_CALLBACK(clear_block_accels), nullptr);
}

GtkWidget* header(const char* title, int width, double xalign)
{
    GtkWidget* viewport = gtk_viewport_new(nullptr, nullptr);
    gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
    gtk_widget_set_size_request(viewport, width, 30);
    tcc::set_widget_background(viewport, "#f0f0f0");
    GtkWidget* label = gtk_label_new(title);
    gtk_label_set_xalign(GTK_LABEL(label), float(xalign));
    gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
    gtk_container_add(GTK_CONTAINER(viewport), label);
    gtk_widget_show_all(viewport);
    return viewport;
}

void load_dialog()
{
    shortcut_builder = gtk_builder_new();
    g_autofree char* path = g_build_filename(UIDIR, "shortcut_dialog.ui", nullptr);
    if (!gtk_builder_add_from_file(shortcut_builder, path, nullptr)) {
        g_warning("Can not find ui file in UIDIR\n");
        if (!gtk_builder_add_from_file(shortcut_builder, "shortcut_dialog.ui", nullptr)) {
            g_warning("Can not fild ui file in locale\n");
            g_clear_object(&shortcut_builder);
            return;
        }
    }
    custom_shortcut_dialog = tcc::builder_widget(shortcut_builder, "custom-shortcut-dialog");
    custom_shortcut_name_entry = tcc::builder_widget(shortcut_builder, "custom-shortcut-name-entry");
    custom_shortcut_command_entry =
        tcc::builder_widget(shortcut_builder, "custom-shortcut-command-entry");
    GtkWidget* lookup = tcc::builder_widget(shortcut_builder, "custom-shortcut-lookup-button");
    if (!GTK_IS_DIALOG(custom_shortcut_dialog) || !GTK_IS_ENTRY(custom_shortcut_name_entry) ||
        !GTK_IS_ENTRY(custom_shortcut_command_entry)) {
        custom_shortcut_dialog = custom_shortcut_name_entry = custom_shortcut_command_entry =
            nullptr;
        return;
    }
    if (lookup)
        g_signal_connect(lookup, "clicked", G_CALLBACK(filechoose_result), nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(custom_shortcut_dialog), GTK_RESPONSE_OK);
    if (GtkWidget* main_window = tcc::builder_widget(page.builder, "window1"))
        gtk_window_set_transient_for(GTK_WINDOW(custom_shortcut_dialog),
                                     GTK_WINDOW(main_window));
}

}  // namespace

extern "C" void init_keybinding_tabs(GtkBuilder* builder)
{
    g_return_if_fail(GTK_IS_BUILDER(builder));
    if (page.builder)
        destroy_keybinding_tabs(page.builder);
    page.builder = builder;
    if (!wm_change_registered) {
        wm_common_register_window_manager_change(wm_change_trampoline, nullptr);
        wm_change_registered = true;
    }
    wm_settings = tcc::settings_new_checked(kWmPreferences);

    page.treeview = GTK_TREE_VIEW(tcc::builder_widget(builder, "shortcut_treeview"));
    page.swindow = tcc::builder_widget(builder, "actions_swindow");
    if (page.treeview && !GTK_IS_TREE_VIEW(page.treeview))
        page.treeview = nullptr;
    if (page.swindow && !GTK_IS_SCROLLED_WINDOW(page.swindow))
        page.swindow = nullptr;

    if (page.treeview) {
        GtkTreeView* view = page.treeview;
        gtk_tree_view_set_headers_clickable(view, FALSE);
        g_signal_connect(view, "button_press_event", G_CALLBACK(start_editing_cb), builder);
        g_signal_connect(view, "row-activated", G_CALLBACK(start_editing_kb_cb), nullptr);

        GtkCellRenderer* text = gtk_cell_renderer_text_new();
        // A custom shortcut's name may be of any length.
        g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, "max-width-chars", kMaxCellChars,
                     nullptr);
        GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
            _("Function description"), text, "text", DESCRIPTION_COLUMN, nullptr);
        gtk_tree_view_column_set_cell_data_func(column, text, description_set_func, nullptr,
                                                nullptr);
        gtk_tree_view_column_set_widget(column, header(_("Function description"), 300, 0.08));
        gtk_tree_view_column_set_min_width(column, 300);
        gtk_tree_view_column_set_resizable(column, FALSE);
        gtk_tree_view_append_column(view, column);

        GtkCellRenderer* keys = GTK_CELL_RENDERER(
            g_object_new(EGG_TYPE_CELL_RENDERER_KEYS, "accel_mode",
                         EGG_CELL_RENDERER_KEYS_MODE_X, nullptr));
        gtk_cell_renderer_set_padding(keys, 0, 6);
        g_signal_connect(keys, "accel_edited", G_CALLBACK(accel_edited_callback), view);
        g_signal_connect(keys, "accel_cleared", G_CALLBACK(accel_cleared_callback), view);
        g_signal_connect(keys, "editing-started", G_CALLBACK(capture_started), nullptr);
        page.accel_renderer = keys;
        column = gtk_tree_view_column_new_with_attributes(_("Hotkey"), keys, nullptr);
        gtk_tree_view_column_set_cell_data_func(column, keys, accel_set_func, nullptr, nullptr);
        gtk_tree_view_column_set_widget(column, header(_("Hotkey"), 500, 0.05));
        gtk_tree_view_column_set_min_width(column, 200);
        gtk_tree_view_column_set_resizable(column, FALSE);
        gtk_tree_view_append_column(view, column);
    }

    if (wm_settings)
        page.workspaces_handler = g_signal_connect(wm_settings, "changed::num-workspaces",
                                                   G_CALLBACK(on_num_workspaces_changed), builder);
    reload_key_entries(builder);

    shorcut_tip_label = tcc::builder_widget(builder, "shorcutTipLabel");
    if (shorcut_tip_label) {
        gtk_widget_hide(shorcut_tip_label);
        gtk_widget_set_no_show_all(shorcut_tip_label, TRUE);
    }
    // Key presses during a capture skip the window's accelerators and mnemonics.
    GObject* key_window = gtk_builder_get_object(builder, "shortcut_dialog");
    if (!GTK_IS_WINDOW(key_window))
        key_window = gtk_builder_get_object(builder, "window1");
    if (GTK_IS_WINDOW(key_window)) {
        page.key_window = GTK_WIDGET(key_window);
        g_signal_connect(key_window, "key_press_event", G_CALLBACK(maybe_block_accels), nullptr);
    }

    GtkWidget* add = tcc::builder_widget(builder, "add-button");
    GtkWidget* remove = tcc::builder_widget(builder, "remove-button");
    if (add)
        g_signal_connect(add, "clicked", G_CALLBACK(cb_add_button_clicked), builder);
    if (remove)
        g_signal_connect(remove, "clicked", G_CALLBACK(cb_remove_button_clicked), builder);
    if (page.treeview && remove) {
        g_signal_connect(gtk_tree_view_get_selection(page.treeview), "changed",
                         G_CALLBACK(selection_changed), remove);
        gtk_widget_set_sensitive(remove, FALSE);
    }

    load_dialog();
}

extern "C" void destroy_keybinding_tabs(GtkBuilder* builder)
{
    if (!page.builder)
        return;
    (void)builder;
    if (page.treeview) {
        GtkTreeModel* model = gtk_tree_view_get_model(page.treeview);
        if (model) {
            gtk_tree_model_foreach(
                model,
                [](GtkTreeModel* m, GtkTreePath*, GtkTreeIter* iter, gpointer) -> gboolean {
                    free_entry(entry_at(m, iter));
                    gtk_tree_store_set(GTK_TREE_STORE(m), iter, KEYENTRY_COLUMN, nullptr, -1);
                    return FALSE;
                },
                nullptr);
            gtk_tree_store_clear(GTK_TREE_STORE(model));
        }
        disconnect_func(page.treeview, (gpointer)start_editing_cb);
        disconnect_func(page.treeview, (gpointer)start_editing_kb_cb);
        disconnect_func(gtk_tree_view_get_selection(page.treeview), (gpointer)selection_changed);
        while (GtkTreeViewColumn* column = gtk_tree_view_get_column(page.treeview, 0))
            gtk_tree_view_remove_column(page.treeview, column);
        gtk_tree_view_set_model(page.treeview, nullptr);
    }
    if (page.key_window)
        disconnect_func(page.key_window, (gpointer)maybe_block_accels);
    for (const char* id : {"add-button", "remove-button"}) {
        if (GObject* button = gtk_builder_get_object(page.builder, id)) {
            disconnect_func(button, (gpointer)cb_add_button_clicked);
            disconnect_func(button, (gpointer)cb_remove_button_clicked);
        }
    }
    if (wm_settings && page.workspaces_handler)
        g_signal_handler_disconnect(wm_settings, page.workspaces_handler);
    g_clear_object(&wm_settings);
    if (custom_shortcut_dialog)
        gtk_widget_destroy(custom_shortcut_dialog);
    custom_shortcut_dialog = custom_shortcut_name_entry = custom_shortcut_command_entry = nullptr;
    g_clear_object(&shortcut_builder);
    shorcut_tip_label = nullptr;
    page = Page{};
    block_accels = FALSE;
}
