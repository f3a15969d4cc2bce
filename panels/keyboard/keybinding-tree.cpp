#include "keybinding-tab.h"

#include <glib/gi18n-lib.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "config.h"
#include "dconf-util.h"
#include "eggaccelerators.h"
#include "eggcellrendererkeys.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"
#include "wm-common.h"

// The shortcut tab's tree model: the rows of the definition files' sections
// and of the custom shortcuts, their entries and their settings.

namespace tcc::keys::tab {

Page page;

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
            g_clear_signal_handler(id, entry->settings);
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
    // A lock added or lifted changes what the buttons may do.
    update_buttons();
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

}  // namespace tcc::keys::tab

using namespace tcc::keys::tab;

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

