// Grid pieces shared by the desktop and lock-screen background pages.
#include "wp-grid.h"

#include <glib/gi18n.h>

#include <vector>

#include "appearance-desktop.h"
#include "shell/settings-lock.h"
#include "mate-wp-item-private.h"
#include "wp-values.h"
#include "wp-view-accessible.h"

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

void grid_name_items(GtkIconView* view, const char* name)
{
    if (!view)
        return;
    wp_view_accessible_name_items(
        view,
        [](GtkTreeModel* model, GtkTreeIter* iter, gpointer) -> char* {
            MateWPItem* item = grid_item_at(model, iter);
            return item ? g_strdup(mate_wp_item_get_name(item)) : nullptr;
        },
        nullptr);
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(view)), name);
}

namespace {

constexpr const char* kThumbnailCell = "tcc-thumbnail-cell";
constexpr const char* kSlideShows = "tcc-slide-shows";
constexpr int kThumbnailPad = 3;

}  // namespace

GtkCellRenderer* grid_new_thumbnail_cell(GtkTreeModel* model)
{
    GtkCellRenderer* cell = gtk_cell_renderer_pixbuf_new();
    g_object_set(cell, "xpad", kThumbnailPad, "ypad", kThumbnailPad, nullptr);
    gtk_cell_renderer_set_fixed_size(cell, 2 * kThumbnailPad, 2 * kThumbnailPad);
    if (model)
        g_object_set_data_full(G_OBJECT(model), kThumbnailCell, g_object_ref(cell), g_object_unref);
    return cell;
}

void grid_fit_thumbnail_cell(GtkTreeModel* model, GdkPixbuf* thumbnail)
{
    auto* cell = model ? static_cast<GtkCellRenderer*>(g_object_get_data(G_OBJECT(model), kThumbnailCell))
                       : nullptr;
    if (!cell || !thumbnail)
        return;
    int width = 0, height = 0;
    gtk_cell_renderer_get_fixed_size(cell, &width, &height);
    int w = gdk_pixbuf_get_width(thumbnail) + 2 * kThumbnailPad;
    int h = gdk_pixbuf_get_height(thumbnail) + 2 * kThumbnailPad;
    if (w > width || h > height)
        gtk_cell_renderer_set_fixed_size(cell, MAX(w, width), MAX(h, height));
}

void grid_fix_cell_size(GtkCellRenderer* cell, GtkWidget* widget)
{
    if (!cell || !widget)
        return;
    GtkRequisition minimum, natural;
    gtk_cell_renderer_get_preferred_size(cell, widget, &minimum, &natural);
    gtk_cell_renderer_set_fixed_size(cell, natural.width, natural.height);
}

bool grid_has_slide_shows(GtkTreeModel* model)
{
    return model && g_object_get_data(G_OBJECT(model), kSlideShows);
}

void grid_show_item(AppearanceData* d, GtkTreeModel* model, MateWPItem* item)
{
    if (!item || !d || !model || mate_wp_item_is_none(item) || item->deleted)
        return;
    mate_wp_item_complete(item, d->thumb_factory);
    g_autoptr(GdkPixbuf) pixbuf =
        mate_wp_item_get_thumbnail(item, d->thumb_factory, d->thumb_width, d->thumb_height);
    grid_fit_thumbnail_cell(model, pixbuf);
    if (mate_wp_item_changes_with_time(item))
        g_object_set_data(G_OBJECT(model), kSlideShows, GINT_TO_POINTER(TRUE));
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(GTK_LIST_STORE(model), &iter, -1, WP_COLUMN_THUMBNAIL,
                                      pixbuf, WP_COLUMN_ITEM, item, -1);
    mate_wp_item_update_description(item);
    g_clear_pointer(&item->rowref, gtk_tree_row_reference_free);
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
    item->rowref = gtk_tree_row_reference_new(model, path);
    if (item->bg) {
        g_signal_handlers_disconnect_by_func(item->bg, gpointer(on_item_changed), item);
        g_signal_connect(item->bg, "changed", G_CALLBACK(on_item_changed), item);
    }
}

void grid_refresh_thumbnail(AppearanceData* d, MateWPItem* item)
{
    if (!d || !item || !item->rowref || !gtk_tree_row_reference_valid(item->rowref))
        return;
    GtkTreeModel* model = gtk_tree_row_reference_get_model(item->rowref);
    g_autoptr(GtkTreePath) path = gtk_tree_row_reference_get_path(item->rowref);
    GtkTreeIter iter;
    if (!model || !path || !gtk_tree_model_get_iter(model, &iter, path))
        return;
    g_autoptr(GdkPixbuf) pixbuf =
        mate_wp_item_get_thumbnail(item, d->thumb_factory, d->thumb_width, d->thumb_height);
    mate_wp_item_update_description(item);
    grid_fit_thumbnail_cell(model, pixbuf);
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

}  // namespace tcc::wp

// A fill under way: the items still to show and the model that the view
// gets back when they are all in.
struct _WpGridFill {
    GtkIconView* view;  // weak pointer
    GtkTreeModel* model;
    std::vector<MateWPItem*> items;
    std::size_t next = 0;
    std::function<void(MateWPItem*)> show;
    std::function<void()> done;
    guint source = 0;
    WpGridFill** owner;
    gint64 started = 0;
    gulong drawn_handler = 0;  // waiting for the view to be on screen again
};

namespace tcc::wp {

namespace {

void free_fill(WpGridFill* fill)
{
    g_clear_handle_id(&fill->source, g_source_remove);
    if (fill->view)
        g_clear_signal_handler(&fill->drawn_handler, fill->view);
    for (std::size_t i = fill->next; i < fill->items.size(); i++)
        g_object_unref(fill->items[i]);
    if (fill->view)
        g_object_remove_weak_pointer(G_OBJECT(fill->view), reinterpret_cast<gpointer*>(&fill->view));
    g_clear_object(&fill->model);
    if (fill->owner && *fill->owner == fill)
        *fill->owner = nullptr;
    delete fill;
}

gboolean fill_slice(gpointer user_data);

gboolean on_view_drawn(GtkWidget*, cairo_t*, gpointer user_data)
{
    auto* fill = static_cast<WpGridFill*>(user_data);
    g_clear_signal_handler(&fill->drawn_handler, fill->view);
    if (!fill->source) {
        fill->source = g_idle_add(fill_slice, fill);
        g_source_set_name_by_id(fill->source, "[tarvo] wallpaper grid fill");
    }
    return FALSE;
}

// The fill goes on while the grid is on screen, after it was drawn: a
// picture whose thumbnail is not cached yet takes longer than a frame to
// make, and neither another page nor the grid's own page coming back waits
// for it.
bool wait_until_drawn(WpGridFill* fill)
{
    if (!fill->view || gtk_widget_get_mapped(GTK_WIDGET(fill->view)))
        return false;
    if (!fill->drawn_handler)
        fill->drawn_handler =
            g_signal_connect_after(fill->view, "draw", G_CALLBACK(on_view_drawn), fill);
    return true;
}

gboolean fill_slice(gpointer user_data)
{
    auto* fill = static_cast<WpGridFill*>(user_data);
    gint64 end = g_get_monotonic_time() + kFillSliceUs;
    while (fill->next < fill->items.size()) {
        if (wait_until_drawn(fill)) {
            fill->source = 0;
            return G_SOURCE_REMOVE;
        }
        MateWPItem* item = fill->items[fill->next++];
        fill->show(item);
        g_object_unref(item);
        if (g_get_monotonic_time() >= end) {
            // Pictures without a cached thumbnail take far longer to make
            // than the view takes to lay its items out: a slow fill is shown
            // as it goes, instead of leaving the grid empty for seconds.
            gint64 spent = g_get_monotonic_time() - fill->started;
            if (fill->view && gtk_icon_view_get_model(fill->view) != fill->model &&
                spent > kShowSlowFillUs && spent > gint64(fill->next) * kSlowItemUs)
                gtk_icon_view_set_model(fill->view, fill->model);
            return G_SOURCE_CONTINUE;
        }
    }
    fill->source = 0;
    // The view takes the full model once: it lays its items out one time.
    if (fill->view && gtk_icon_view_get_model(fill->view) != fill->model)
        gtk_icon_view_set_model(fill->view, fill->model);
    auto done = std::move(fill->done);
    free_fill(fill);
    if (done)
        done();
    return G_SOURCE_REMOVE;
}

}  // namespace

void grid_fill(GtkIconView* view, GtkTreeModel* model, GHashTable* table, WpGridFill** owner,
               std::function<void(MateWPItem*)> show, std::function<void()> done)
{
    grid_fill_cancel(owner);
    auto* fill = new WpGridFill;
    fill->view = view;
    if (view)
        g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&fill->view));
    fill->model = model ? GTK_TREE_MODEL(g_object_ref(model)) : nullptr;
    // Rows are added from a snapshot: the events run in between may change
    // the table.
    fill->items.reserve(g_hash_table_size(table));
    GHashTableIter it;
    gpointer value = nullptr;
    g_hash_table_iter_init(&it, table);
    while (g_hash_table_iter_next(&it, nullptr, &value))
        fill->items.push_back(MATE_WP_ITEM(g_object_ref(value)));
    fill->show = std::move(show);
    fill->done = std::move(done);
    fill->owner = owner;
    fill->started = g_get_monotonic_time();
    *owner = fill;
    // The view lets go of the model while it fills, so that it does not lay
    // its items out again for every row.
    if (view && gtk_icon_view_get_model(view) == model)
        gtk_icon_view_set_model(view, nullptr);
    fill->source = g_idle_add(fill_slice, fill);
    g_source_set_name_by_id(fill->source, "[tarvo] wallpaper grid fill");
}

void grid_fill_cancel(WpGridFill** owner)
{
    if (!owner || !*owner)
        return;
    WpGridFill* fill = *owner;
    *owner = nullptr;
    fill->owner = nullptr;
    free_fill(fill);
}

bool grid_remove_selected(AppearanceData* d, GtkIconView* view, GtkTreeModel* model,
                          gulong selection_handler, const char* keep_text,
                          void (*list_changed)(AppearanceData*))
{
    if (!d || !model)
        return false;
    int rows = gtk_tree_model_iter_n_children(model, nullptr);
    if (rows <= 1) {
        GtkWidget* tips = tcc::show_message(view ? GTK_WIDGET(view) : nullptr, GTK_MESSAGE_INFO,
                                            keep_text, nullptr, true);
        gtk_window_set_title(GTK_WINDOW(tips), _("Tips"));
        return false;
    }
    bool yes = tcc::ask_question(nullptr, "删除壁纸", "确定要删除该壁纸么?", nullptr, _("_No"),
                                 _("_Yes"));
    // The panel may have been torn down while the question was open.
    if (!yes || data != d || !view)
        return false;

    GtkTreeIter iter;
    MateWPItem* item = grid_selected_item(view, model, &iter);
    if (!item)
        return false;
    if (list_changed)
        list_changed(d);
    mate_wp_item_set_deleted(item, TRUE);
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
    g_signal_handler_block(view, selection_handler);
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
