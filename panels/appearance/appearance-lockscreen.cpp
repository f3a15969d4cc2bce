// The lock-screen background page of the personalization panel.
#include "appearance-lockscreen.h"

#include <glib/gi18n.h>

#include "appearance-desktop.h"
#include "mate-wp-item-private.h"
#include "desktop-settings.h"
#include "mate-wp-xml.h"
#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"
#include "wp-grid.h"
#include "wp-values.h"

namespace {

// The page's own bookkeeping beside the appearance data.
struct LockScreenPage {
    guint load_idle = 0;
    bool loaded = false;
    gulong selected_handler = 0;
    WpGridFill* fill = nullptr;
    GtkWidget* add_button = nullptr;
};

LockScreenPage lspage;

// The iter may be null when the caller wants the item alone.
MateWPItem* selected_item(AppearanceData* d, GtkTreeIter* iter)
{
    return tcc::wp::grid_selected_item(d->lswp_view, d->lswp_model, iter);
}

MateWPItem* add_image(AppearanceData* d, const char* filename)
{
    return tcc::wp::grid_add_image(d, d->lswp_hash, d->lswp_model, filename);
}

// Adds the files under the busy state and selects the last one that yielded an item; files that
// yield none are skipped. The list and its strings still belong to the caller.
void add_images(AppearanceData* d, GSList* files)
{
    mate_lswp_xml_list_changed(d);
    tcc::wp::set_busy(d, GTK_WIDGET(d->lswp_view), true);
    MateWPItem* item = nullptr;
    for (GSList* l = files; l; l = l->next)
        if (MateWPItem* added = add_image(d, static_cast<const char*>(l->data)))
            item = added;
    tcc::wp::set_busy(d, GTK_WIDGET(d->lswp_view), false);
    if (item)
        tcc::wp::grid_select_item(d->lswp_view, item, true);
}

void select_current(AppearanceData* d);

// The grid's selection back on the stored picture after a refused write.
void select_stored(gpointer user_data)
{
    auto* d = static_cast<AppearanceData*>(user_data);
    if (!d->lswp_view || !d->lswp_hash || !tcc::settings_has_key(d->screensaver_settings, "background"))
        return;
    g_autofree char* value = g_settings_get_string(d->screensaver_settings, "background");
    g_autofree char* filename = tcc::wp::filename_from_setting(value);
    auto* item = static_cast<MateWPItem*>(g_hash_table_lookup(d->lswp_hash, filename));
    g_signal_handler_block(d->lswp_view, lspage.selected_handler);
    gtk_icon_view_unselect_all(d->lswp_view);
    tcc::wp::grid_select_item(d->lswp_view, item, true);
    g_signal_handler_unblock(d->lswp_view, lspage.selected_handler);
}

}  // namespace

extern "C" gboolean lswp_load_stuffs(gpointer user_data)
{
    auto* d = static_cast<AppearanceData*>(user_data);
    lspage.load_idle = 0;
    if (lspage.loaded || !d->lswp_hash)
        return G_SOURCE_REMOVE;
    lspage.loaded = true;

    compute_thumbnail_sizes(d);
    mate_lswp_xml_load_list(d);
    tcc::wp::grid_fill(
        d->lswp_view, d->lswp_model, d->lswp_hash, &lspage.fill,
        [d](MateWPItem* item) { tcc::wp::grid_show_item(d, d->lswp_model, item); },
        [d] { select_current(d); });
    return G_SOURCE_REMOVE;
}

namespace {

// After the grid filled: the screen locker's wallpaper selected (shown
// again or added as needed) and the "(none)" item.
void select_current(AppearanceData* d)
{
    g_autofree char* options = tcc::wp::stored_options_text(d);
    g_autofree char* value = tcc::settings_has_key(d->screensaver_settings, "background")
                                 ? g_settings_get_string(d->screensaver_settings, "background")
                                 : nullptr;
    g_autofree char* filename = tcc::wp::filename_from_setting(value);
    bool no_picture = g_strcmp0(options, "none") == 0;

    auto* item = static_cast<MateWPItem*>(g_hash_table_lookup(d->lswp_hash, filename));
    if (item) {
        mate_wp_item_update(item);
        if (!no_picture) {
            if (item->deleted) {
                mate_wp_item_set_deleted(item, FALSE);
                tcc::wp::grid_show_item(d, d->lswp_model, item);
            }
            tcc::wp::grid_select_item(d->lswp_view, item, true);
        }
    } else if (!no_picture) {
        tcc::wp::grid_select_item(d->lswp_view, add_image(d, filename), true);
    }

    auto* none =
        static_cast<MateWPItem*>(g_hash_table_lookup(d->lswp_hash, tcc::wp::kNoneFilename));
    if (none) {
        mate_wp_item_set_deleted(none, FALSE);
        if (no_picture)
            tcc::wp::grid_select_item(d->lswp_view, none, false);
    } else {
        mate_wp_item_new(tcc::wp::kNoneFilename, d->lswp_hash, d->thumb_factory);
    }
}

}  // namespace

namespace {

gboolean lswp_view_first_drawn(GtkWidget* view, cairo_t*, AppearanceData* d)
{
    g_signal_handlers_disconnect_by_func(view, gpointer(lswp_view_first_drawn), d);
    if (!lspage.loaded && !lspage.load_idle)
        lspage.load_idle = g_idle_add(lswp_load_stuffs, d);
    return FALSE;
}

}  // namespace

extern "C" void lswp_select_after_realize(GtkWidget*, AppearanceData* d)
{
    if (!d)
        return;
    // The lists are read once the page is on screen (see the desktop page).
    if (!lspage.loaded && !lspage.load_idle && d->lswp_view) {
        g_signal_handlers_disconnect_by_func(d->lswp_view, gpointer(lswp_view_first_drawn), d);
        g_signal_connect_after(d->lswp_view, "draw", G_CALLBACK(lswp_view_first_drawn), d);
    }
    MateWPItem* item = selected_item(d, nullptr);
    if (!item && d->lswp_hash)
        item = static_cast<MateWPItem*>(g_hash_table_lookup(d->lswp_hash, tcc::wp::kNoneFilename));
    if (item)
        tcc::wp::grid_select_item(d->lswp_view, item, true);
}

extern "C" void lswp_props_wp_selected(GtkIconView*, AppearanceData* d)
{
    if (!d)
        return;
    MateWPItem* item = selected_item(d, nullptr);
    if (!item) {
        if (d->lswp_rem_button)
            gtk_widget_set_sensitive(d->lswp_rem_button, FALSE);
        return;
    }
    if (d->lswp_rem_button)
        gtk_widget_set_sensitive(d->lswp_rem_button, TRUE);
    GSettings* s = d->screensaver_settings;
    if (!tcc::settings_has_key(s, "background"))
        return;
    g_autofree char* utf8 = nullptr;
    if (mate_wp_item_is_none(item)) {
        utf8 = g_strdup("");
    } else {
        g_autoptr(GError) error = nullptr;
        utf8 = g_utf8_validate(item->filename, -1, nullptr)
                   ? g_strdup(item->filename)
                   : g_filename_to_utf8(item->filename, -1, nullptr, nullptr, &error);
        if (!utf8) {
            g_warning("Failed to convert filename to UTF-8: %s", error->message);
            return;
        }
    }
    // Showing the stored picture again writes nothing.
    g_autofree char* stored = g_settings_get_string(s, "background");
    if (g_strcmp0(stored, utf8) == 0)
        return;
    tcc::settings_set_checked(s, "background", g_variant_new_string(utf8),
                              GTK_WIDGET(d->lswp_view), select_stored, d);
}

extern "C" void lswp_remove_wallpaper(GtkWidget*, AppearanceData* d)
{
    if (!d || !d->lswp_model)
        return;
    if (d->lswp_rem_button && gtk_tree_model_iter_n_children(d->lswp_model, nullptr) > 1)
        gtk_widget_set_sensitive(d->lswp_rem_button, TRUE);
    // When the removal reports success, the selection handler is called by hand, so that the
    // setting and the button follow whatever is selected now.
    if (tcc::wp::grid_remove_selected(d, d->lswp_view, d->lswp_model, lspage.selected_handler,
                                      _("Keep a lockscreen background image."),
                                      mate_lswp_xml_list_changed))
        lswp_props_wp_selected(d->lswp_view, d);
}

extern "C" void lswp_update_preview(GtkFileChooser* chooser, AppearanceData* d)
{
    if (d)
        tcc::wp::update_preview(d, chooser, d->lswp_image);
}

extern "C" void lswp_create_filechooser(AppearanceData* d)
{
    d->lswp_filesel = tcc::wp::create_filechooser(d, GTK_WIDGET(d->lswp_view), &d->lswp_image,
                                                  G_CALLBACK(lswp_update_preview));
}

extern "C" void lswp_file_open_dialog(GtkWidget*, AppearanceData* d)
{
    if (!d)
        return;
    // The chooser is built on first use, then hidden and reused until lockscreen_shutdown()
    // destroys it.
    if (!d->lswp_filesel)
        lswp_create_filechooser(d);
    GSList* files = tcc::wp::run_filechooser(d->lswp_filesel);
    if (data != d || !d->lswp_filesel) {
        g_slist_free_full(files, g_free);
        return;
    }
    add_images(d, files);
    g_slist_free_full(files, g_free);
    gtk_widget_hide(GTK_WIDGET(d->lswp_filesel));
}

extern "C" void lockscreen_init(AppearanceData* d, const gchar**)
{
    if (!d)
        return;
    lspage = LockScreenPage{};
    // Without the screen locker's settings the page is gone (the panel's
    // entry removed it): nothing to fill.
    if (!d->screensaver_settings)
        return;
    GtkBuilder* ui = d->ui;
    d->lswp_hash = mate_wp_table_new();
    d->lswp_model = GTK_TREE_MODEL(gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_POINTER));
    GtkWidget* view = tcc::builder_widget(ui, "lswp_view");
    d->lswp_view = view && GTK_IS_ICON_VIEW(view) ? GTK_ICON_VIEW(view) : nullptr;
    d->lswp_rem_button = tcc::builder_widget(ui, "lswp_rem_button");
    lspage.add_button = tcc::builder_widget(ui, "lswp_add_button");
    if (GtkWidget* add = lspage.add_button) {
        gtk_button_set_image(GTK_BUTTON(add),
                             gtk_image_new_from_icon_name("list-add", GTK_ICON_SIZE_BUTTON));
        g_signal_connect(add, "clicked", G_CALLBACK(lswp_file_open_dialog), d);
    }
    if (d->lswp_rem_button) {
        gtk_button_set_image(GTK_BUTTON(d->lswp_rem_button),
                             gtk_image_new_from_icon_name("list-remove", GTK_ICON_SIZE_BUTTON));
        g_signal_connect(d->lswp_rem_button, "clicked", G_CALLBACK(lswp_remove_wallpaper), d);
    }
    if (GtkWidget* line = tcc::builder_widget(ui, "lswp_line"))
        tcc::connect_separator(line, 0, 6, 2000, 6);
    if (!d->lswp_view)
        return;
    gtk_icon_view_set_model(d->lswp_view, d->lswp_model);
    tcc::wp::grid_name_items(d->lswp_view, _("Lock screen pictures"));
    tcc::bind_writable(GTK_WIDGET(d->lswp_view), d->screensaver_settings, "background");
    g_signal_connect_after(d->lswp_view, "realize", G_CALLBACK(lswp_select_after_realize), d);
    GtkCellRenderer* cr = tcc::wp::grid_new_thumbnail_cell(d->lswp_model);
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(d->lswp_view), cr, TRUE);
    gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(d->lswp_view), cr, "pixbuf",
                                  WP_COLUMN_THUMBNAIL);
    lspage.selected_handler = g_signal_connect(d->lswp_view, "selection-changed",
                                               G_CALLBACK(lswp_props_wp_selected), d);
}

extern "C" void lockscreen_shutdown(AppearanceData* d)
{
    if (!d)
        return;
    tcc::wp::grid_fill_cancel(&lspage.fill);
    g_clear_handle_id(&lspage.load_idle, g_source_remove);
    if (d->lswp_view) {
        g_signal_handlers_disconnect_by_data(d->lswp_view, d);
        gtk_icon_view_set_model(d->lswp_view, nullptr);
        gtk_cell_layout_clear(GTK_CELL_LAYOUT(d->lswp_view));
    }
    if (lspage.add_button)
        g_signal_handlers_disconnect_by_data(lspage.add_button, d);
    if (d->lswp_rem_button)
        g_signal_handlers_disconnect_by_data(d->lswp_rem_button, d);
    if (d->lswp_model)
        gtk_list_store_clear(GTK_LIST_STORE(d->lswp_model));
    // Only a table that was loaded is written: one never shown holds nothing.
    if (lspage.loaded)
        mate_lswp_xml_save_list(d);
    g_clear_object(&d->lswp_monitor);
    g_clear_object(&d->lswp_model);
    if (d->lswp_filesel) {
        gtk_widget_destroy(GTK_WIDGET(d->lswp_filesel));
        d->lswp_filesel = nullptr;
        d->lswp_image = nullptr;
    }
    lspage = LockScreenPage{};
}
