// Grid pieces shared by the desktop and lock-screen background pages.
#include "wp-grid.h"

#include <glib/gi18n.h>

#include <vector>

#include "appearance-desktop.h"
#include "mate-wp-item-private.h"
#include "wp-values.h"

namespace tcc::wp {

// Returns nullptr for a row whose item column is not filled.
MateWPItem* grid_item_at(GtkTreeModel* model, GtkTreeIter* iter)
{
    gpointer item = nullptr;
    gtk_tree_model_get(model, iter, WP_COLUMN_ITEM, &item, -1);
    return item ? MATE_WP_ITEM(item) : nullptr;
}

// Looks at the first selected path only. `iter_out` may be nullptr, and it is written only when
// that path still leads to a row, so callers must test the returned item before using the
// iterator.
MateWPItem* grid_selected_item(GtkIconView* view, GtkTreeModel* model, GtkTreeIter* iter_out)
{
    if (!view || !model)
        return nullptr;
    GList* selected = gtk_icon_view_get_selected_items(view);
    MateWPItem* item = nullptr;
    if (selected) {
        GtkTreeIter iter;
        auto* path = static_cast<GtkTreePath*>(selected->data);
        if (gtk_tree_model_get_iter(model, &iter, path)) {
            item = grid_item_at(model, &iter);
            if (iter_out)
                *iter_out = iter;
        }
    }
    // Both the list and its paths belong to the caller of gtk_icon_view_get_selected_items;
    // nullptr for an empty selection is fine here.
    g_list_free_full(selected, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return item;
}

void grid_select_item(GtkIconView* view, MateWPItem* item, bool scroll)
{
    // A row reference turns invalid once its row is removed, so an item without a live row is
    // passed over quietly.
    if (!item || !item->rowref || !gtk_tree_row_reference_valid(item->rowref) || !view)
        return;
    g_autoptr(GtkTreePath) path = gtk_tree_row_reference_get_path(item->rowref);
    if (!path)
        return;
    gtk_icon_view_select_path(view, path);
    if (scroll)
        gtk_icon_view_scroll_to_path(view, path, FALSE, 0.0, 0.0);
}

void grid_show_item(AppearanceData* d, GtkTreeModel* model, MateWPItem* item)
{
    if (!item || !d || !model || mate_wp_item_is_none(item) || item->deleted)
        return;
    g_autoptr(GdkPixbuf) pixbuf =
        mate_wp_item_get_thumbnail(item, d->thumb_factory, d->thumb_width, d->thumb_height);
    GtkTreeIter iter;
    // Position -1 appends. Setting both columns in the insertion means that no handler of the
    // model sees a row without its item.
    gtk_list_store_insert_with_values(GTK_LIST_STORE(model), &iter, -1, WP_COLUMN_THUMBNAIL,
                                      pixbuf, WP_COLUMN_ITEM, item, -1);
    mate_wp_item_update_description(item);
    // The item tracks one row at a time. A reference left from an earlier row is released before
    // the new one is stored; it is this reference that selecting and refreshing rely on.
    g_clear_pointer(&item->rowref, gtk_tree_row_reference_free);
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
    item->rowref = gtk_tree_row_reference_new(model, path);
    if (item->bg) {
        // An item can be shown again after a removal while keeping its renderer. Without the
        // disconnect, the handler would be connected twice and run twice for each change.
        g_signal_handlers_disconnect_by_func(item->bg, gpointer(on_item_changed), item);
        g_signal_connect(item->bg, "changed", G_CALLBACK(on_item_changed), item);
    }
}

void grid_refresh_thumbnail(AppearanceData* d, MateWPItem* item)
{
    if (!d || !item || !item->rowref || !gtk_tree_row_reference_valid(item->rowref))
        return;
    // The model comes from the row reference and not from a parameter, which is why one function
    // serves both pages.
    GtkTreeModel* model = gtk_tree_row_reference_get_model(item->rowref);
    g_autoptr(GtkTreePath) path = gtk_tree_row_reference_get_path(item->rowref);
    GtkTreeIter iter;
    if (!model || !path || !gtk_tree_model_get_iter(model, &iter, path))
        return;
    g_autoptr(GdkPixbuf) pixbuf =
        mate_wp_item_get_thumbnail(item, d->thumb_factory, d->thumb_width, d->thumb_height);
    mate_wp_item_update_description(item);
    gtk_list_store_set(GTK_LIST_STORE(model), &iter, WP_COLUMN_THUMBNAIL, pixbuf, -1);
}

// The returned item is borrowed from the table. A file that is already listed and not deleted gets
// no second row, so the caller can simply select what comes back.
MateWPItem* grid_add_image(AppearanceData* d, GHashTable* table, GtkTreeModel* model,
                           const char* filename)
{
    if (!d || !table || !filename)
        return nullptr;
    auto* item = static_cast<MateWPItem*>(g_hash_table_lookup(table, filename));
    if (item) {
        // Removal only marks an item, so adding the same file again clears the mark and keeps the
        // item's earlier placement and colours. The mark must go first, since grid_show_item skips
        // deleted items.
        if (item->deleted) {
            mate_wp_item_set_deleted(item, FALSE);
            grid_show_item(d, model, item);
        }
        return item;
    }
    // The new item is already in the table when this returns; nullptr means that nothing was
    // inserted and no row is added.
    item = mate_wp_item_new(filename, table, d->thumb_factory);
    if (item)
        grid_show_item(d, model, item);
    return item;
}

bool grid_fill(AppearanceData*, GtkIconView* view, GHashTable* table, gboolean** filling,
               const std::function<void(MateWPItem*)>& show)
{
    // Rows are added from a snapshot: the events run in between may change
    // the table.  The grid is drawn after 1, 2, 4, 8, ... rows and at least
    // every tenth of a second (longer for large grids), so that it fills
    // visibly without laying all its items out again for every row.
    std::vector<MateWPItem*> items;
    items.reserve(g_hash_table_size(table));
    GHashTableIter it;
    gpointer value = nullptr;
    g_hash_table_iter_init(&it, table);
    // Each item gets a reference of its own, so it outlives a table that is destroyed while events
    // run.
    while (g_hash_table_iter_next(&it, nullptr, &value))
        items.push_back(MATE_WP_ITEM(g_object_ref(value)));

    // The flag lives on this stack frame and the page reaches it through `*filling`. Whoever tears
    // the page down sets it to FALSE; it is read again after each run of events.
    gboolean alive = TRUE;
    *filling = &alive;
    std::size_t next_draw = 1;
    gint64 last_draw = g_get_monotonic_time();
    for (std::size_t i = 0; i < items.size(); i++) {
        // Once the page is gone no more rows are added, but the loop goes on to release the
        // remaining references.
        if (alive)
            show(items[i]);
        gint64 now = g_get_monotonic_time();
        // The pause between draws grows with the grid, so that laying it out
        // stays a fixed share of the work.
        gint64 pause = 100000 * gint64(MAX(std::size_t(1), (i + 1) / 32));
        // With the integer division above, the pause is 0.1 s up to row 63, 0.2 s from row 64 and
        // 1 s at row 320. A draw caused by the pause leaves next_draw alone, so the doubling steps
        // still come at rows 1, 2, 4 and 8.
        if (alive && view && (i + 1 == next_draw || now - last_draw >= pause)) {
            if (i + 1 == next_draw)
                next_draw *= 2;
            gtk_widget_queue_draw(GTK_WIDGET(view));
            run_pending_events();
            last_draw = g_get_monotonic_time();
        }
        g_object_unref(items[i]);
    }
    // Nothing of the page may be touched from here, not even `*filling`, which may have been freed
    // with it. In the normal case it is cleared, because it would otherwise point into a finished
    // stack frame.
    if (!alive)
        return false;
    *filling = nullptr;
    if (view)
        gtk_widget_queue_draw(GTK_WIDGET(view));
    return true;
}

bool grid_remove_selected(AppearanceData* d, GtkIconView* view, GtkTreeModel* model,
                          gulong selection_handler, const char* keep_text,
                          void (*list_changed)(AppearanceData*))
{
    if (!d || !model)
        return false;
    // Counts the top-level rows. The last wallpaper cannot be removed, so a row is left to select
    // afterwards.
    int rows = gtk_tree_model_iter_n_children(model, nullptr);
    if (rows <= 1) {
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                                   GTK_BUTTONS_OK, "%s", keep_text);
        gtk_window_set_title(GTK_WINDOW(dialog), _("Tips"));
        gtk_widget_set_name(dialog, "tarvocc");
        gtk_dialog_run(GTK_DIALOG(dialog));
        gtk_widget_destroy(dialog);
        return false;
    }
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_YES_NO, "%s", "确定要删除该壁纸么?");
    gtk_window_set_title(GTK_WINDOW(dialog), "删除壁纸");
    gtk_widget_set_name(dialog, "tarvocc");
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // The panel may have been torn down while the question was open.
    if (response != GTK_RESPONSE_YES || data != d || !view)
        return false;

    // The selection is read after the question, not before: the dialog runs the main loop, and an
    // iterator taken earlier might no longer match the grid.
    GtkTreeIter iter;
    MateWPItem* item = grid_selected_item(view, model, &iter);
    if (!item)
        return false;
    // Reported before the item is marked, and only once a removal is certain; a refused question
    // leaves the list state as it was.
    if (list_changed)
        list_changed(d);
    mate_wp_item_set_deleted(item, TRUE);
    // The path is taken before the removal and then names the following row: with rows 0 to 4,
    // removing row 2 leaves path 2 on the former row 3.
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
    // Removing and selecting rows both emit selection changes. With the handler blocked the page
    // does not react to them, so a caller that gets true has to apply the newly selected wallpaper
    // itself.
    g_signal_handler_block(view, selection_handler);
    // FALSE means that the last row was removed and the old path leads nowhere, so the selection
    // wraps to the first row.
    if (!gtk_list_store_remove(GTK_LIST_STORE(model), &iter)) {
        gtk_tree_path_free(path);
        path = gtk_tree_path_new_first();
    }
    g_clear_pointer(&item->rowref, gtk_tree_row_reference_free);
    gtk_icon_view_select_path(view, path);
    gtk_icon_view_set_cursor(view, path, nullptr, FALSE);
    g_signal_handler_unblock(view, selection_handler);
    return true;
}

// Returns a new string in each case; the caller frees it.
char* filename_from_setting(const char* value)
{
    if (!value || !*value)
        return g_strdup(kNoneFilename);
    // A value that names an existing file as it stands is taken unchanged, so a conversion cannot
    // spoil it.
    if (g_utf8_validate(value, -1, nullptr) && g_file_test(value, G_FILE_TEST_EXISTS))
        return g_strdup(value);
    char* converted = g_filename_from_utf8(value, -1, nullptr, nullptr, nullptr);
    // A failed conversion falls back to the raw value, so the result is never NULL.
    return converted ? converted : g_strdup(value);
}

// Shows or clears the waiting cursor on the whole toplevel. Does nothing before the widget is
// realized, as there is no GdkWindow yet.
void set_busy(AppearanceData* d, GtkWidget* fallback, bool busy)
{
    GtkWidget* widget = d && d->window ? d->window : fallback;
    if (!widget)
        return;
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    GdkWindow* window = toplevel ? gtk_widget_get_window(toplevel) : nullptr;
    if (!window)
        return;
    // A null cursor makes the window use its parent's cursor again, which ends the busy state.
    g_autoptr(GdkCursor) cursor =
        busy ? gdk_cursor_new_for_display(gdk_window_get_display(window), GDK_WATCH) : nullptr;
    gdk_window_set_cursor(window, cursor);
    // Sends the request now, since the work that follows may keep the main loop from running for a
    // while.
    gdk_display_flush(gdk_window_get_display(window));
}

GtkWindow* parent_window(AppearanceData* d, GtkWidget* fallback)
{
    GtkWidget* widget = d && d->window ? d->window : fallback;
    if (!widget)
        return nullptr;
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    // For a widget that is not inside a window, gtk_widget_get_toplevel returns its topmost
    // ancestor, which need not be a window; the dialog then gets no parent.
    return GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

// Runs the events that are pending now, so that the grid draws while it
// fills.  Bounded: sources that keep coming back (a frame clock, another
// panel's timer, accessibility traffic) must not keep the fill waiting.
void run_pending_events()
{
    // The handlers run here can do anything, including closing the page, so callers must check
    // their state afterwards. FALSE keeps an iteration from blocking when nothing is left to do.
    for (int i = 0; i < 100 && gtk_events_pending(); i++)
        gtk_main_iteration_do(FALSE);
}

GtkFileChooser* create_filechooser(AppearanceData* d, GtkWidget* fallback, GtkWidget** image,
                                   GCallback preview)
{
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        _("Add Wallpaper"), parent_window(d, fallback), GTK_FILE_CHOOSER_ACTION_OPEN,
        _("_Cancel"), GTK_RESPONSE_CANCEL, _("_Open"), GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, TRUE);
    gtk_file_chooser_set_use_preview_label(chooser, FALSE);

    const char* backgrounds = "/usr/share/backgrounds";
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    bool have_backgrounds = g_file_test(backgrounds, G_FILE_TEST_IS_DIR);
    // g_get_user_special_dir may return NULL when no pictures folder is set up, so the pointer is
    // tested before the folder.
    bool have_pictures = pictures && g_file_test(pictures, G_FILE_TEST_IS_DIR);
    if (have_backgrounds)
        gtk_file_chooser_add_shortcut_folder(chooser, backgrounds, nullptr);
    if (have_pictures)
        gtk_file_chooser_add_shortcut_folder(chooser, pictures, nullptr);
    // Starts in the pictures folder, else in the shared backgrounds, else in the home folder.
    gtk_file_chooser_set_current_folder(
        chooser, have_pictures ? pictures : have_backgrounds ? backgrounds : g_get_home_dir());

    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_add_pattern(filter, "*.png");
    gtk_file_filter_add_pattern(filter, "*.jpg");
    gtk_file_filter_set_name(filter, _("Image"));
    gtk_file_chooser_add_filter(chooser, filter);

    *image = gtk_image_new();
    gtk_widget_set_size_request(*image, 128, -1);
    gtk_file_chooser_set_preview_widget(chooser, *image);
    // `d` is bound to the signal for as long as the chooser exists, so it must live as long as the
    // chooser does.
    g_signal_connect(dialog, "update-preview", preview, d);
    // Closing the window only hides it: the chooser is kept for later runs.
    g_signal_connect(dialog, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    return chooser;
}

// Makes the thumbnail while the caller waits. No preview file, an unknown content type or a failed
// thumbnail all end in an empty image, so the picture of an earlier file does not linger.
void update_preview(AppearanceData* d, GtkFileChooser* chooser, GtkWidget* image)
{
    if (!d || !image)
        return;
    g_autofree char* uri = gtk_file_chooser_get_preview_uri(chooser);
    g_autoptr(GdkPixbuf) pixbuf = nullptr;
    if (uri) {
        g_autoptr(GFile) file = g_file_new_for_uri(uri);
        g_autoptr(GFileInfo) info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
        const char* mime = info ? g_file_info_get_content_type(info) : nullptr;
        if (mime && d->thumb_factory)
            pixbuf = mate_desktop_thumbnail_factory_generate_thumbnail(d->thumb_factory, uri, mime);
    }
    if (pixbuf)
        gtk_image_set_from_pixbuf(GTK_IMAGE(image), pixbuf);
    else
        gtk_image_clear(GTK_IMAGE(image));
    // Kept active even without a picture, so that the preview area does not come and go as the
    // user moves through the files.
    gtk_file_chooser_set_preview_widget_active(chooser, TRUE);
}

// Runs a chooser that may have been used before and does not destroy it. The caller frees the list
// and the names in it; cancelling and closing both give nullptr.
GSList* run_filechooser(GtkFileChooser* chooser)
{
    gtk_widget_set_name(GTK_WIDGET(chooser), "tarvocc");
    int response = gtk_dialog_run(GTK_DIALOG(chooser));
    GSList* files = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filenames(chooser)
                                                    : nullptr;
    return files;
}

}  // namespace tcc::wp
