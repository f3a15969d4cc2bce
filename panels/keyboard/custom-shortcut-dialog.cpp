#include "keybinding-tab.h"

#include <glib/gi18n-lib.h>

#include <string>
#include <unordered_set>

#include "config.h"
#include "dconf-util.h"
#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"

// The custom shortcuts: adding, editing and removing them, and the dialog
// for their name and command.

using namespace tcc::keys::tab;

extern "C" void ensure_custom_shortcut_dialog(void)
{
    if (!custom_shortcut_dialog)
        load_dialog();
}

extern "C" gboolean edit_custom_shortcut(KeyEntry* entry)
{
    ensure_custom_shortcut_dialog();
    if (!custom_shortcut_dialog)
        return FALSE;
    GtkEntry* name = GTK_ENTRY(custom_shortcut_name_entry);
    GtkEntry* command = GTK_ENTRY(custom_shortcut_command_entry);
    gtk_entry_set_text(name, entry->description ? entry->description->c_str() : "");
    gtk_widget_set_sensitive(custom_shortcut_name_entry, entry->desc_editable);
    gtk_widget_set_tooltip_text(custom_shortcut_name_entry,
                                entry->desc_editable ? nullptr : tcc::locked_note());
    gtk_widget_grab_focus(custom_shortcut_name_entry);
    gtk_entry_set_text(command, entry->command ? entry->command->c_str() : "");
    gtk_widget_set_sensitive(custom_shortcut_command_entry, entry->cmd_editable);
    gtk_widget_set_tooltip_text(custom_shortcut_command_entry,
                                entry->cmd_editable ? nullptr : tcc::locked_note());
    // A new shortcut has no settings until the dialog is confirmed.
    gtk_window_set_title(GTK_WINDOW(custom_shortcut_dialog),
                         entry->settings ? _("Edit Custom Shortcut") : _("Add Shortcuts"));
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
        g_clear_signal_handler(id, entry->settings);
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
        // Only changed texts are written (a cancelled dialog writes nothing);
        // a refused write shows the stored text again, and says so.
        auto reread = [](gpointer data) {
            auto* e = static_cast<KeyEntry*>(data);
            keybinding_description_changed(e->settings, nullptr, e);
            keybinding_command_changed(e->settings, nullptr, e);
        };
        auto store = [&](const std::optional<std::string>& key, const std::string& text) {
            if (!key || read_string(entry->settings, key) == text)
                return;
            if (text.empty())
                g_settings_reset(entry->settings, key->c_str());
            else
                tcc::settings_set_checked(entry->settings, key->c_str(),
                                          g_variant_new_string(text.c_str()), tree_toplevel(),
                                          reread, entry);
        };
        store(entry->desc_gsettings_key, entry->description.value_or(""));
        store(entry->cmd_gsettings_key, *entry->command);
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
        tcc::show_error(tree_toplevel(), _("Error saving the new shortcut"),
                        _("Too many custom shortcuts"));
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
    if (!tcc::ask_question(tree_toplevel(), "删除快捷键", "确定要删除该快捷键么?", nullptr, _("_No"),
                           _("_Yes")) ||
        !page.treeview)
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
            // Shown over the shortcut dialog: the file chooser closes now.
            tcc::show_error(custom_shortcut_dialog, _("Cannot Get Exec Path from Desktop"),
                            _("Cannot Get Exec Path from Desktop, Command not change!"));
        }
    }
    gtk_widget_destroy(chooser);
}

namespace tcc::keys::tab {

namespace {

// The selected row when it holds a custom shortcut.
KeyEntry* selected_custom(GtkTreeModel** model, GtkTreeIter* iter)
{
    if (!page.treeview ||
        !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(page.treeview), model, iter))
        return nullptr;
    KeyEntry* entry = entry_at(*model, iter);
    return entry && entry->command ? entry : nullptr;
}

}  // namespace

void edit_selected(GtkWidget*, gpointer)
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (selected_custom(&model, &iter))
        update_custom_shortcut(model, &iter);
}

void update_buttons()
{
    if (page.remove_button && page.treeview)
        selection_changed(gtk_tree_view_get_selection(page.treeview), page.remove_button);
    if (page.edit_button) {
        GtkTreeModel* model = nullptr;
        GtkTreeIter iter;
        KeyEntry* entry = selected_custom(&model, &iter);
        gtk_widget_set_sensitive(page.edit_button,
                                 entry && (entry->desc_editable || entry->cmd_editable));
    }
}

void load_dialog()
{
    g_clear_object(&shortcut_builder);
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

}  // namespace tcc::keys::tab
