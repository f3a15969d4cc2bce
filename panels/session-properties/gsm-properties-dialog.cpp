#include "gsm-properties-dialog.h"

#include <glib/gi18n.h>

#include <optional>
#include <string>

#include "autostart-util.h"
#include "config.h"
#include "gsm-app-dialog.h"
#include "gsp-app-private.h"
#include "shell/settings-lock.h"
#include "shell/ui-util.h"

namespace {

constexpr const char* kDetailsFile = UIDIR "/program_properties.ui";
constexpr const char* kDefaultIcon = "system-run";
constexpr const char* kTitleBackground = "#f0f0f0";
// The spacer column: 61 blanks.
constexpr const char* kSpace = "                                                             ";
// The blanks are hard to count by eye, so the build stops if an edit changes their number.
static_assert(std::char_traits<char>::length(kSpace) == 61);

// Static storage: the fields start as zero, and the address passed to the signal handlers stays
// valid for the whole run of the program.
GsmPropertiesDialog g_page;

GtkWidget* page_toplevel(GsmPropertiesDialog* dialog)
{
    if (!dialog->treeview)
        return nullptr;
    // For a widget that is in no window GTK returns its topmost ancestor, which need not be a
    // window, hence the check. Callers treat null as having no parent window.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(dialog->treeview));
    return GTK_IS_WINDOW(top) ? top : nullptr;
}

// The entry of the selected row, with a reference, or null.
GspApp* selected_app(GsmPropertiesDialog* dialog)
{
    if (!dialog->treeview)
        return nullptr;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(dialog->treeview);
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return nullptr;
    GspApp* app = nullptr;
    // The model was set by the selection to the one the view shows, so it fits the iterator.
    // Reading an object column adds a reference, which passes to the caller.
    gtk_tree_model_get(model, &iter, STORE_COL_APP, &app, -1);
    return app;
}

// Gives the icon for a row, with a reference that the caller releases. An icon that could not be
// drawn is replaced by the default: a themed one whose first name the icon theme lacks, or a file
// that does not exist. Further names of a themed icon are not tried, and other kinds of icon pass
// unchecked.
GIcon* row_icon(GspApp* app)
{
    GIcon* icon = gsp_app_get_icon(app);
    if (icon && G_IS_THEMED_ICON(icon)) {
        const char* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        if (!names || !names[0] ||
            !gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), names[0]))
            g_clear_object(&icon);
    } else if (icon && G_IS_FILE_ICON(icon)) {
        if (!g_file_query_exists(g_file_icon_get_file(G_FILE_ICON(icon)), nullptr))
            g_clear_object(&icon);
    }
    if (!icon)
        icon = g_themed_icon_new(kDefaultIcon);
    return icon;
}

// A null text clears the label, and a label that the interface file lacks is skipped.
void set_label(GtkBuilder* xml, const char* id, const char* text)
{
    if (GtkWidget* label = tcc::builder_widget(xml, id))
        gtk_label_set_text(GTK_LABEL(label), text ? text : "");
}

// Turns a time into local time and text, or "Unknown" for null. The numbers are not padded: five
// past nine and two seconds on 3 April 2024 gives "2024/4/3/  9:5:2", unless the translation has
// another layout.
std::string format_time(GDateTime* utc)
{
    if (!utc)
        return C_("autostart", "Unknown");
    g_autoptr(GDateTime) local = g_date_time_to_local(utc);
    g_autofree char* text = g_strdup_printf(
        _("%d/%d/%d/  %d:%d:%d"), g_date_time_get_year(local), g_date_time_get_month(local),
        g_date_time_get_day_of_month(local), g_date_time_get_hour(local),
        g_date_time_get_minute(local), g_date_time_get_second(local));
    return text;
}

// Fills the size and time labels from the file of the command's program. The three texts start as
// "Unknown" and are replaced one by one, so a missing program, a failed query or an absent
// attribute leaves the rest intact.
void fill_file_details(GtkBuilder* xml, const char* exec)
{
    const char* unknown = C_("autostart", "Unknown");
    std::string size = unknown, modified = unknown, created = unknown;

    const char* search_path = g_getenv("PATH");
    auto program = tcc::gsp::find_program_file(
        exec ? exec : "", search_path ? search_path : "",
        [](const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); });
    if (program) {
        g_autoptr(GFile) file = g_file_new_for_path(program->c_str());
        g_autoptr(GError) error = nullptr;
        // Without the no-follow flag the query follows symbolic links, so the size and times are
        // those of the link's target.
        g_autoptr(GFileInfo) info = g_file_query_info(
            file,
            G_FILE_ATTRIBUTE_STANDARD_SIZE "," G_FILE_ATTRIBUTE_TIME_MODIFIED
            "," G_FILE_ATTRIBUTE_TIME_CREATED,
            G_FILE_QUERY_INFO_NONE, nullptr, &error);
        if (!info) {
            g_warning("get exec info error:%s", error->message);
        } else {
            if (g_file_info_has_attribute(info, G_FILE_ATTRIBUTE_STANDARD_SIZE)) {
                // The cast makes the argument fit %lld, as the 64-bit size type of GLib is a plain
                // long on some platforms.
                g_autofree char* text =
                    g_strdup_printf(_("%lldByte"), (long long)g_file_info_get_size(info));
                size = text;
            }
            if (g_file_info_has_attribute(info, G_FILE_ATTRIBUTE_TIME_MODIFIED)) {
                g_autoptr(GDateTime) t = g_file_info_get_modification_date_time(info);
                modified = format_time(t);
            }
            // The creation time only where the file system records one.
            if (g_file_info_has_attribute(info, G_FILE_ATTRIBUTE_TIME_CREATED)) {
                g_autoptr(GDateTime) t = g_file_info_get_creation_date_time(info);
                created = format_time(t);
            }
        }
    }
    set_label(xml, "pro_size", size.c_str());
    set_label(xml, "pro_cha_time", modified.c_str());
    set_label(xml, "pro_cre_time", created.c_str());
}

// Opens the details of the selected row and blocks until they are closed. The window is built from
// the interface file anew on each call.
void show_details(GsmPropertiesDialog* dialog)
{
    g_autoptr(GtkBuilder) xml = gtk_builder_new();
    g_autoptr(GError) error = nullptr;
    if (!gtk_builder_add_from_file(xml, kDetailsFile, &error)) {
        g_warning("Could not load ui file occured error:%s", error->message);
        return;
    }
    // Holds a reference until return. The name, command and comment read below are strings of the
    // entry and are not freed here.
    g_autoptr(GspApp) app = selected_app(dialog);
    if (!app)
        return;
    GtkWidget* window = tcc::builder_widget(xml, "dialog");
    if (!window || !GTK_IS_DIALOG(window))
        return;

    const char* name = gsp_app_get_name(app);
    const char* exec = gsp_app_get_exec(app);
    g_autofree char* title = g_strdup_printf("%s %s", name ? name : "", C_("autostart", "property"));
    gtk_window_set_title(GTK_WINDOW(window), title);
    if (GtkWidget* top = page_toplevel(dialog))
        gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(top));

    // A comment is shown as plain text, so a "<" or "&" in it appears as typed. The description
    // used in its place is markup, as in the list's Program column.
    if (GtkWidget* des = tcc::builder_widget(xml, "pro_des")) {
        const char* comment = gsp_app_get_comment(app);
        if (comment)
            gtk_label_set_text(GTK_LABEL(des), comment);
        else
            gtk_label_set_markup(GTK_LABEL(des), gsp_app_get_description(app));
    }
    set_label(xml, "pro_name", name);
    set_label(xml, "pro_exec", exec);
    // Here the default stands in just for a null icon; the lookups that row_icon makes for the
    // list are not repeated.
    if (GtkWidget* image = tcc::builder_widget(xml, "pro_icon")) {
        g_autoptr(GIcon) icon = gsp_app_get_icon(app);
        if (icon)
            gtk_image_set_from_gicon(GTK_IMAGE(image), icon, GTK_ICON_SIZE_BUTTON);
        else
            gtk_image_set_from_icon_name(GTK_IMAGE(image), kDefaultIcon, GTK_ICON_SIZE_BUTTON);
    }
    fill_file_details(xml, exec);

    gtk_dialog_add_button(GTK_DIALOG(window), tcc::gsp::stock_label("_Cancel"),
                          GTK_RESPONSE_CANCEL);
    gtk_widget_set_name(window, "tarvocc");
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    gtk_dialog_run(GTK_DIALOG(window));
    // GTK keeps a toplevel window alive after its builder is released, so it has to be destroyed
    // explicitly.
    gtk_widget_destroy(window);
}

// Stock labels such as "_Add" carry a mnemonic. Without the use-underline setting the underscore
// would be shown as a character.
void set_button_text(GtkWidget* button, const char* text)
{
    if (!button)
        return;
    gtk_button_set_label(GTK_BUTTON(button), text);
    gtk_button_set_use_underline(GTK_BUTTON(button), TRUE);
}

// Appends a column whose cell takes one property from a store column. With greyed set, the cell
// also turns insensitive while the program is disabled. The toggle column leaves that out, or a
// disabled program could not be switched on again.
void add_column(GtkTreeView* view, const char* title, GtkCellRenderer* cell,
                const char* attribute, int column, bool greyed)
{
    GtkTreeViewColumn* col = gtk_tree_view_column_new_with_attributes(title, cell, attribute,
                                                                       column, nullptr);
    if (greyed)
        gtk_tree_view_column_add_attribute(col, cell, "sensitive", STORE_COL_ENABLED);
    gtk_tree_view_append_column(view, col);
}

void setup_drag_and_drop(GsmPropertiesDialog* dialog)
{
    GtkWidget* view = GTK_WIDGET(dialog->treeview);
    gtk_drag_source_set(view, GdkModifierType(GDK_BUTTON1_MASK | GDK_BUTTON2_MASK), nullptr, 0,
                        GDK_ACTION_COPY);
    gtk_drag_source_add_uri_targets(view);

    gtk_drag_dest_set(view, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_dest_add_uri_targets(view);
    // A row dragged within the list is not dropped on it.
    GtkTargetList* targets = gtk_drag_dest_get_target_list(view);
    int n = 0;
    // The table is a copy, so the added flag does not touch the list the view already has. A new
    // target list is built from it and set on the view, which takes its own reference.
    GtkTargetEntry* table = gtk_target_table_new_from_list(targets, &n);
    for (int i = 0; i < n; i++)
        table[i].flags |= GTK_TARGET_OTHER_WIDGET;
    g_autoptr(GtkTargetList) others = gtk_target_list_new(table, guint(n));
    gtk_target_table_free(table, n);
    gtk_drag_dest_set_target_list(view, others);

    g_signal_connect(view, "drag_begin", G_CALLBACK(on_drag_begin), dialog);
    g_signal_connect(view, "drag_data_get", G_CALLBACK(on_drag_data_get), dialog);
    g_signal_connect(view, "drag_data_received", G_CALLBACK(on_drag_data_received), dialog);
}

// Serves as the column's title and as the mark by which on_row_activated knows the column. The
// headers are hidden, so it is not shown and needs no translation.
constexpr const char* kEnabledColumn = "Enabled";

// Switches the program of a row of the list (a path in the filter model).
void toggle_row(GsmPropertiesDialog* dialog, GtkTreePath* path)
{
    // The toggle handler expects the path as text, as a cell renderer sends it; "3" means the
    // fourth visible row.
    g_autofree char* text = gtk_tree_path_to_string(path);
    on_startup_enabled_toggled(nullptr, text, dialog);
}

// Space switches the program of the cursor's row on or off, whichever
// column the cursor is in; Enter still opens the details.
gboolean on_key_press(GtkWidget* view, GdkEventKey* event, GsmPropertiesDialog* dialog)
{
    // Masks out states such as Caps Lock, which would otherwise count as a modifier and make the
    // key do nothing here.
    GdkModifierType modifiers = GdkModifierType(
        event->state & gtk_accelerator_get_default_mod_mask());
    if ((event->keyval != GDK_KEY_space && event->keyval != GDK_KEY_KP_Space) || modifiers)
        return FALSE;
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(GTK_TREE_VIEW(view), &path, nullptr);
    if (!path)
        return FALSE;
    toggle_row(dialog, path);
    gtk_tree_path_free(path);
    // TRUE stops GTK's own handling of the key, which would activate the row as well and so act on
    // it a second time.
    return TRUE;
}

// A change the entries could not write (a full disk, a read-only folder):
// told in a message over the page; the list shows what is stored again.
void on_save_failed(GspApp* app, const GError* error, gpointer data)
{
    auto* dialog = static_cast<GsmPropertiesDialog*>(data);
    if (dialog != &g_page || !dialog->treeview)
        return;
    const char* name = gsp_app_get_name(app);
    g_autofree char* text = g_strdup_printf(_("The change of %s could not be saved."),
                                            name ? name : gsp_app_get_basename(app));
    tcc::show_error(GTK_WIDGET(dialog->treeview), text, error ? error->message : nullptr);
}

// Files read per turn of the initial fill: a few milliseconds' work.
constexpr int kFilesPerTurn = 150;
guint g_fill_id = 0;

bool fill_part(GsmPropertiesDialog* dialog)
{
    return tcc::gsp::app_manager_fill_some(dialog->manager, kFilesPerTurn);
}

// Sorts the full store and shows it through the filter: once, instead of
// sorting, filtering and laying the list out again for every row.
void show_list(GsmPropertiesDialog* dialog)
{
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(dialog->list_store),
                                         STORE_COL_DESCRIPTION, GTK_SORT_ASCENDING);
    dialog->tree_filter = gtk_tree_model_filter_new(GTK_TREE_MODEL(dialog->list_store), nullptr);
    // The filter keeps the store alive.
    g_object_unref(dialog->list_store);
    gtk_tree_model_filter_set_visible_column(GTK_TREE_MODEL_FILTER(dialog->tree_filter),
                                             STORE_COL_VISIBLE);
    if (dialog->treeview)
        gtk_tree_view_set_model(dialog->treeview, dialog->tree_filter);
}

gboolean fill_next_part(gpointer data)
{
    auto* dialog = static_cast<GsmPropertiesDialog*>(data);
    if (dialog->manager && !fill_part(dialog))
        return G_SOURCE_CONTINUE;
    g_fill_id = 0;
    if (dialog->manager)
        show_list(dialog);
    return G_SOURCE_REMOVE;
}

}  // namespace

namespace tcc::gsp {

GsmPropertiesDialog* properties_page()
{
    return &g_page;
}

}  // namespace tcc::gsp

extern "C" {

// Writes all columns of a row, for new and changed entries alike. The iterator must belong to the
// store, not to the filter. A row is visible if its entry is not hidden and both the shown and
// display tests hold; otherwise it stays in the store and the filter leaves it out.
void _fill_iter_from_app(GsmPropertiesDialog* dialog, GtkTreeIter* iter, GspApp* app)
{
    gboolean visible =
        !gsp_app_get_hidden(app) && gsp_app_get_shown(app) && gsp_app_get_display(app);
    g_autoptr(GIcon) icon = row_icon(app);
    gtk_list_store_set(dialog->list_store, iter,
                       STORE_COL_VISIBLE, visible,
                       STORE_COL_ENABLED, gsp_app_get_enabled(app),
                       STORE_COL_GICON, icon,
                       STORE_COL_DESCRIPTION, gsp_app_get_description(app),
                       STORE_COL_APP, app,
                       STORE_COL_SEARCH, gsp_app_get_name(app),
                       STORE_COL_LABEL, tarvo_set_the_label(app),
                       STORE_COL_SPACE, kSpace,
                       -1);
}

// Searches the rows one by one for the entry. On TRUE the iterator points at its row; on FALSE it
// must not be used. Callers pass the store, so that rows hidden by the filter are found too.
gboolean find_by_app(GtkTreeModel* model, GspApp* app, GtkTreeIter* iter)
{
    if (!gtk_tree_model_get_iter_first(model, iter))
        return FALSE;
    do {
        GspApp* row_app = nullptr;
        gtk_tree_model_get(model, iter, STORE_COL_APP, &row_app, -1);
        // The reference can go before the comparison, since just the pointer values are compared
        // and the row still holds the entry.
        if (row_app)
            g_object_unref(row_app);
        if (row_app == app)
            return TRUE;
    } while (gtk_tree_model_iter_next(model, iter));
    return FALSE;
}

// Adds the row and connects to the entry together; _app_removed undoes both. The new row starts
// with a false visible column, so the filter does not show it before it is filled.
void append_app(GsmPropertiesDialog* dialog, GspApp* app)
{
    GtkTreeIter iter;
    gtk_list_store_append(dialog->list_store, &iter);
    _fill_iter_from_app(dialog, &iter, app);
    g_signal_connect(app, "changed", G_CALLBACK(_app_changed), dialog);
}


const char* tarvo_set_the_label(GspApp* app)
{
    return gsp_app_get_enabled(app) ? C_("autostart", "enabled") : C_("autostart", "disabled");
}

void add_gsp_app(GtkBuilder* builder)
{
    g_warning("gsm properties dialog");
    gsm_properties_dialog_new(builder);
}

void gsp_page_quit(void)
{
    gsp_app_flush_pending();
}

void gsm_properties_dialog_new(GtkBuilder* builder)
{
    GsmPropertiesDialog* dialog = &g_page;
    dialog->xml = builder;

    dialog->list_store = gtk_list_store_new(NUMBER_OF_COLUMNS, G_TYPE_BOOLEAN, G_TYPE_BOOLEAN,
                                            G_TYPE_ICON, G_TYPE_STRING, G_TYPE_OBJECT,
                                            G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);

    GtkWidget* view = tcc::builder_widget(builder, "session_properties_treeview");
    dialog->treeview = view && GTK_IS_TREE_VIEW(view) ? GTK_TREE_VIEW(view) : nullptr;
    if (dialog->treeview) {
        GtkTreeView* tv = dialog->treeview;
        gtk_tree_view_set_headers_visible(tv, FALSE);
        g_signal_connect(tv, "row-activated", G_CALLBACK(on_row_activated), dialog);
        g_signal_connect(tv, "key-press-event", G_CALLBACK(on_key_press), dialog);
        GtkTreeSelection* selection = gtk_tree_view_get_selection(tv);
        gtk_tree_selection_set_mode(selection, GTK_SELECTION_BROWSE);
        g_signal_connect(selection, "changed", G_CALLBACK(on_selection_changed), dialog);

        GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
        g_object_set(icon, "xpad", 0, "ypad", 4, "stock-size", GTK_ICON_SIZE_LARGE_TOOLBAR,
                     nullptr);
        add_column(tv, "Icon", icon, "gicon", STORE_COL_GICON, true);
        add_column(tv, "Program", gtk_cell_renderer_text_new(), "markup",
                   STORE_COL_DESCRIPTION, true);
        add_column(tv, "Space", gtk_cell_renderer_text_new(), "markup", STORE_COL_SPACE, true);
        GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
        g_signal_connect(toggle, "toggled", G_CALLBACK(on_startup_enabled_toggled), dialog);
        add_column(tv, kEnabledColumn, toggle, "active", STORE_COL_ENABLED, false);
        add_column(tv, "Lable", gtk_cell_renderer_text_new(), "markup", STORE_COL_LABEL, true);
        gtk_tree_view_column_set_sort_column_id(gtk_tree_view_get_column(tv, 4),
                                                STORE_COL_DESCRIPTION);
        gtk_tree_view_set_search_column(tv, STORE_COL_SEARCH);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_tree_view_set_rules_hint(tv, TRUE);
        G_GNUC_END_IGNORE_DEPRECATIONS

        setup_drag_and_drop(dialog);
    }

    tcc::gsp::set_save_failed_handler(on_save_failed, dialog);

    if (GtkWidget* title = tcc::builder_widget(builder, "title_vp"))
        tcc::set_widget_background(title, kTitleBackground);
    // The heading names the list for a screen reader too.
    const char* heading_text = _("Programs started when you log in");
    if (GtkWidget* heading = tcc::builder_widget(builder, "autostart_title_label"))
        gtk_label_set_text(GTK_LABEL(heading), heading_text);
    if (dialog->treeview)
        atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(dialog->treeview)), heading_text);

    dialog->add_button = tcc::builder_widget(builder, "session_properties_add_button");
    dialog->delete_button = tcc::builder_widget(builder, "session_properties_delete_button");
    dialog->edit_button = tcc::builder_widget(builder, "session_properties_edit_button");
    set_button_text(dialog->add_button, tcc::gsp::stock_label("_Add"));
    set_button_text(dialog->delete_button, tcc::gsp::stock_label("_Delete"));
    set_button_text(dialog->edit_button, tcc::gsp::stock_label("_Properties"));
    if (dialog->add_button)
        g_signal_connect(dialog->add_button, "clicked", G_CALLBACK(on_add_app_clicked), dialog);
    if (dialog->delete_button)
        g_signal_connect(dialog->delete_button, "clicked", G_CALLBACK(on_delete_app_clicked),
                         dialog);
    if (dialog->edit_button)
        g_signal_connect(dialog->edit_button, "clicked", G_CALLBACK(on_edit_app_clicked), dialog);
    if (dialog->treeview)
        on_selection_changed(gtk_tree_view_get_selection(dialog->treeview), dialog);

    // The entries are read in parts: the first ones now, the rest in idle
    // turns, so that many entries do not stop the window.  Each entry the
    // scan adds gets its row through "added"; the list is sorted and shown
    // once all are in.
    g_clear_handle_id(&g_fill_id, g_source_remove);
    dialog->manager = gsp_app_manager_get();
    g_signal_connect(dialog->manager, "added", G_CALLBACK(_app_added), dialog);
    g_signal_connect(dialog->manager, "removed", G_CALLBACK(_app_removed), dialog);
    GSList* apps = gsp_app_manager_get_apps(dialog->manager);
    for (GSList* l = apps; l; l = l->next)
        append_app(dialog, GSP_APP(l->data));
    g_slist_free(apps);
    if (fill_part(dialog))
        show_list(dialog);
    else
        g_fill_id = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, fill_next_part, dialog, nullptr);
}

void on_row_activated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn* column,
                      GsmPropertiesDialog* dialog)
{
    // The accessible toggle action of the Enabled cell activates the row in
    // that column: it switches the program, it does not open the details.
    if (column && g_strcmp0(gtk_tree_view_column_get_title(column), kEnabledColumn) == 0) {
        toggle_row(dialog, path);
        return;
    }
    // The details are those of the selected row, which show_details looks up itself instead of
    // using the path.
    show_details(dialog);
}

void on_edit_app_clicked(GtkWidget*, GsmPropertiesDialog* dialog)
{
    show_details(dialog);
}

// Delete and Properties act on the selected row, so they are usable just while there is one.
void on_selection_changed(GtkTreeSelection* selection, GsmPropertiesDialog* dialog)
{
    gboolean selected = gtk_tree_selection_get_selected(selection, nullptr, nullptr);
    if (dialog->delete_button)
        gtk_widget_set_sensitive(dialog->delete_button, selected);
    if (dialog->edit_button)
        gtk_widget_set_sensitive(dialog->edit_button, selected);
}

// The path counts rows of the filter, so it must be resolved there. With store rows A, B and C and
// B hidden, C is "1" in the filter but "2" in the store. The row is not changed here: _app_changed
// refills it when the entry emits "changed".
void on_startup_enabled_toggled(GtkCellRendererToggle*, char* path,
                                GsmPropertiesDialog* dialog)
{
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_from_string(dialog->tree_filter, &iter, path))
        return;
    g_autoptr(GspApp) app = nullptr;
    gboolean active = FALSE;
    // The row's own state, which the toggle shows.
    gtk_tree_model_get(dialog->tree_filter, &iter, STORE_COL_APP, &app, STORE_COL_ENABLED, &active,
                       -1);
    if (app)
        gsp_app_set_enabled(app, !active);
}

void on_add_app_clicked(GtkWidget*, GsmPropertiesDialog* dialog)
{
    GtkWidget* app_dialog = gsm_app_dialog_new(nullptr, nullptr, nullptr);
    if (GtkWidget* top = page_toplevel(dialog))
        gtk_window_set_transient_for(GTK_WINDOW(app_dialog), GTK_WINDOW(top));
    g_autofree char* name = nullptr;
    g_autofree char* exec = nullptr;
    g_autofree char* comment = nullptr;
    g_autofree char* icon = nullptr;
    if (!gsm_app_dialog_run(GSM_APP_DIALOG(app_dialog), &name, &exec, &comment, &icon))
        return;

    if (gsp_app_create(name, comment, exec, icon) == GSP_APP_CREATE_EXISTS) {
        g_autofree char* text = g_strdup_printf(_("%s开机启动已经存在！"), name);
        GtkWidget* box = tcc::show_error(dialog->treeview ? GTK_WIDGET(dialog->treeview) : nullptr,
                                         text, nullptr);
        gtk_window_set_modal(GTK_WINDOW(box), TRUE);
    }
}

void on_delete_app_clicked(GtkWidget*, GsmPropertiesDialog* dialog)
{
    // The reference keeps the entry valid through the call, even if its row, and the reference
    // held there, goes away meanwhile.
    g_autoptr(GspApp) app = selected_app(dialog);
    if (app)
        gsp_app_delete(app);
}

void on_drag_begin(GtkWidget*, GdkDragContext* context, GsmPropertiesDialog* dialog)
{
    if (!dialog->treeview)
        return;
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_cursor(dialog->treeview, &path, nullptr);
    if (!path)
        return;
    GtkTreeIter iter;
    GspApp* app = nullptr;
    if (gtk_tree_model_get_iter(dialog->tree_filter, &iter, path))
        gtk_tree_model_get(dialog->tree_filter, &iter, STORE_COL_APP, &app, -1);
    gtk_tree_path_free(path);
    // The entry travels with the drag context, so on_drag_data_get serves the row the drag began
    // with even if the cursor moves meanwhile. The context releases the reference when it is
    // destroyed.
    if (app)
        g_object_set_data_full(G_OBJECT(context), "gsp-app", app, g_object_unref);
}

void on_drag_data_get(GtkWidget*, GdkDragContext* context, GtkSelectionData* data, guint,
                      guint, GsmPropertiesDialog*)
{
    auto* app = static_cast<GspApp*>(g_object_get_data(G_OBJECT(context), "gsp-app"));
    if (!app || !gsp_app_get_path(app))
        return;
    // The conversion fails for a path that is not absolute, and then no data is offered.
    g_autofree char* uri = g_filename_to_uri(gsp_app_get_path(app), nullptr, nullptr);
    if (!uri)
        return;
    // The array needs the closing null. GTK copies the addresses into the selection data, so the
    // local strings may go on return.
    char* uris[] = {uri, nullptr};
    gtk_selection_data_set_uris(data, uris);
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                           GtkSelectionData* data, guint, guint time, GsmPropertiesDialog*)
{
    gboolean success = FALSE;
    // A negative length means that the source delivered nothing.
    if (data && gtk_selection_data_get_length(data) >= 0) {
        g_auto(GStrv) uris = gtk_selection_data_get_uris(data);
        // One copied file is enough to report success, even if others in the same drop fail.
        for (int i = 0; uris && uris[i] && *uris[i]; i++)
            if (gsp_app_copy_desktop_file(uris[i]))
                success = TRUE;
    }
    gtk_drag_finish(context, success, FALSE, time);
    // The tree view's own handler for this signal would run after this one; stopping the signal
    // keeps it from handling the same data.
    g_signal_stop_emission_by_name(widget, "drag_data_received");
}

void _app_added(GspAppManager*, GspApp* app, GsmPropertiesDialog* dialog)
{
    append_app(dialog, app);
}

void _app_removed(GspAppManager*, GspApp* app, GsmPropertiesDialog* dialog)
{
    GtkTreeIter iter;
    if (!find_by_app(GTK_TREE_MODEL(dialog->list_store), app, &iter))
        return;
    // The function and data must match those connected in append_app. This comes before the row is
    // removed, because the row may hold the last reference to the entry.
    g_signal_handlers_disconnect_by_func(app, reinterpret_cast<gpointer>(_app_changed), dialog);
    gtk_list_store_remove(dialog->list_store, &iter);
}

// Looks the row up afresh and refills all of it, visibility included. An entry that becomes hidden
// thus leaves the view but keeps its row, and reappears when a later change makes it visible.
void _app_changed(GspApp* app, GsmPropertiesDialog* dialog)
{
    GtkTreeIter iter;
    if (find_by_app(GTK_TREE_MODEL(dialog->list_store), app, &iter))
        _fill_iter_from_app(dialog, &iter, app);
}

}  // extern "C"
