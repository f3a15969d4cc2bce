// The desktop background page of the personalization panel.
#include "appearance-desktop.h"

#include <glib/gi18n.h>

#include <vector>

#include "desktop-accounts.h"
#include "desktop-settings.h"
#include "mate-wp-item-private.h"
#include "mate-wp-xml.h"
#include "shell/settings-lock.h"
#include "shell/settings-util.h"
#include "shell/ui-util.h"
#include "wp-grid.h"
#include "wp-values.h"

namespace {

// Slide-show button pictures: 0 only "next", 1 both, 2 only "previous";
// and an empty one of the same size.
GdkPixbuf* g_buttons[3];
GdkPixbuf* g_no_buttons;

// The picture the buttons cell shows under the selected slide show (its
// number, plus one), and the one it shows now.
constexpr const char* kButtonsPicture = "tcc-buttons-picture";
constexpr const char* kShownPicture = "tcc-shown-picture";

void set_buttons_picture(GtkCellRenderer* cell, int picture)
{
    if (cell)
        g_object_set_data(G_OBJECT(cell), kButtonsPicture, GINT_TO_POINTER(picture + 1));
}

// The last number of an entry arrives as info in wp_drag_received, which turns away values other
// than 0 and 1. A new type needs a number here and a case there.
const GtkTargetEntry kDropTypes[] = {
    {const_cast<char*>("text/uri-list"), 0, 0},
    {const_cast<char*>("property/bgimage"), 0, 1},
};
const GtkTargetEntry kDragTypes[] = {
    {const_cast<char*>("text/uri-list"), GTK_TARGET_OTHER_WIDGET, 0},
};

GtkListStore* store_of(AppearanceData* d)
{
    return GTK_LIST_STORE(d->wp_model);
}

// Width of one arrow. wp_button_press_cb uses the same measure as its fallback for telling the
// halves apart, so the drawing and the click test must keep sharing it. 16 stays in force if the
// lookup fails.
int menu_icon_width()
{
    int width = 16, height = 16;
    gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &width, &height);
    return width;
}

// The empty picture gives the cell its size at set-up; the arrows are
// drawn when a slide show first shows them.
void make_no_buttons()
{
    if (g_no_buttons)
        return;
    int w = menu_icon_width();
    int h = w;
    gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, nullptr, &h);
    g_no_buttons = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2 * w, h);
    gdk_pixbuf_fill(g_no_buttons, 0x00000000);
}

GdkPixbuf* buttons_picture(int picture)
{
    if (g_buttons[0])
        return g_buttons[CLAMP(picture, 0, 2)];
    make_no_buttons();
    int w = menu_icon_width();
    int h = gdk_pixbuf_get_height(g_no_buttons);
    g_autoptr(GdkPixbuf) next = nullptr;
    g_autoptr(GError) error = nullptr;
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    if (theme)
        next = gtk_icon_theme_load_icon(theme, "media-playback-start", w,
                                        GTK_ICON_LOOKUP_FORCE_SIZE, &error);
    if (!next) {
        g_warning("Could not load the icon media-playback-start: %s",
                  error ? error->message : "no icon theme");
        next = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
        gdk_pixbuf_fill(next, 0x00000000);
    }
    int iw = MIN(gdk_pixbuf_get_width(next), w);
    int ih = MIN(gdk_pixbuf_get_height(next), h);
    g_autoptr(GdkPixbuf) previous = gdk_pixbuf_flip(next, TRUE);
    for (int i = 0; i < 3; i++) {
        g_buttons[i] = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2 * w, h);
        gdk_pixbuf_fill(g_buttons[i], 0x00000000);
        if (i > 0)
            gdk_pixbuf_copy_area(previous, 0, 0, iw, ih, g_buttons[i], 0, 0);
        if (i < 2) {
            if (gdk_pixbuf_get_has_alpha(next))
                gdk_pixbuf_copy_area(next, 0, 0, iw, ih, g_buttons[i], w, 0);
            else
                gdk_pixbuf_composite(next, g_buttons[i], w, 0, iw, ih, w, 0, 1, 1,
                                     GDK_INTERP_NEAREST, 255);
        }
    }
    return g_buttons[CLAMP(picture, 0, 2)];
}

MateWPItem* item_at(GtkTreeModel* model, GtkTreeIter* iter)
{
    return tcc::wp::grid_item_at(model, iter);
}

MateWPItem* get_selected_item(AppearanceData* d, GtkTreeIter* iter_out)
{
    return tcc::wp::grid_selected_item(d->wp_view, d->wp_model, iter_out);
}

void select_item(AppearanceData* d, MateWPItem* item, bool scroll)
{
    tcc::wp::grid_select_item(d->wp_view, item, scroll);
}

// Shows an item's placement in the menu without treating it as a choice of the user. Were the
// handler not blocked, the change would come back through wp_scale_type_changed, mark the
// wallpaper list as changed and write picture-options again.
void set_style_menu(AppearanceData* d, int index)
{
    if (!d->wp_style_menu)
        return;
    g_signal_handlers_block_by_func(d->wp_style_menu, gpointer(wp_scale_type_changed), d);
    gtk_combo_box_set_active(GTK_COMBO_BOX(d->wp_style_menu), index);
    g_signal_handlers_unblock_by_func(d->wp_style_menu, gpointer(wp_scale_type_changed), d);
}

// Puts the grid's selection back on the stored wallpaper after the system
// refused a change (nothing selected when the list lacks it).
void select_stored(gpointer user_data)
{
    auto* d = static_cast<AppearanceData*>(user_data);
    if (!d || !d->wp_view || !d->wp_hash)
        return;
    g_autofree char* filename = tcc::wp::stored_filename(d);
    auto* item = static_cast<MateWPItem*>(g_hash_table_lookup(d->wp_hash, filename));
    g_signal_handler_block(d->wp_view, d->wp_selected_handler);
    gtk_icon_view_unselect_all(d->wp_view);
    if (item)
        select_item(d, item, true);
    g_signal_handler_unblock(d->wp_view, d->wp_selected_handler);
    MateWPItem* selected = get_selected_item(d, nullptr);
    set_style_menu(d, selected && !mate_wp_item_is_none(selected) ? selected->options
                                                                  : tcc::wp::stored_placement(d));
}

// The combo back on the stored placement, and the selected item with it.
void revert_placement(gpointer user_data)
{
    auto* d = static_cast<AppearanceData*>(user_data);
    int placement = tcc::wp::stored_placement(d);
    if (MateWPItem* item = get_selected_item(d, nullptr)) {
        mate_wp_item_set_options(item, placement);
        tcc::wp::grid_refresh_thumbnail(d, item);
    }
    set_style_menu(d, placement);
}

}  // namespace

// Takes the monitor that shows the grid, then the primary one, then the first. The grid has no
// window until it is realized, so an earlier call falls through to the later choices. Without a
// display the sizes already in the record stay; without a monitor the computation is given 0 by 0.
extern "C" void compute_thumbnail_sizes(AppearanceData* d)
{
    if (!d)
        return;
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return;
    GdkMonitor* monitor = nullptr;
    GdkWindow* window = d->wp_view ? gtk_widget_get_window(GTK_WIDGET(d->wp_view)) : nullptr;
    if (window)
        monitor = gdk_display_get_monitor_at_window(display, window);
    if (!monitor)
        monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle geometry = {0, 0, 0, 0};
    if (monitor)
        gdk_monitor_get_geometry(monitor, &geometry);
    tcc::wp::compute_thumbnail_size(geometry.width, geometry.height, d->thumb_width,
                                    d->thumb_height);
}

extern "C" void load_wallpaper_and_show_now(MateWPItem* item, AppearanceData* d)
{
    if (d)
        tcc::wp::grid_show_item(d, d->wp_model, item);
}

extern "C" MateWPItem* wp_add_image(AppearanceData* d, const gchar* filename)
{
    return d ? tcc::wp::grid_add_image(d, d->wp_hash, d->wp_model, filename) : nullptr;
}

// Adds a batch and selects the last image that could be added: if the third of three files fails,
// the second is selected. Selecting it also applies it as the background, through
// wp_props_wp_selected. The caller keeps the list and its strings and has to free both.
extern "C" void wp_add_images(AppearanceData* d, GSList* images)
{
    if (!d)
        return;
    mate_wp_xml_list_changed(d);
    tcc::wp::set_busy(d, GTK_WIDGET(d->wp_view), true);
    MateWPItem* item = nullptr;
    for (GSList* l = images; l; l = l->next)
        if (MateWPItem* added = wp_add_image(d, static_cast<const char*>(l->data)))
            item = added;
    tcc::wp::set_busy(d, GTK_WIDGET(d->wp_view), false);
    if (item)
        select_item(d, item, true);
}

namespace {

// After the grid filled: the wallpaper of the settings selected (shown
// again when the user had removed it, added when the list lacks it), the
// "(none)" item, and the pictures given on the command line.
void select_current(AppearanceData* d)
{
    g_autofree char* options = tcc::wp::stored_options_text(d);
    g_autofree char* filename = tcc::wp::stored_filename(d);
    bool no_picture = g_strcmp0(options, "none") == 0;

    auto* item = static_cast<MateWPItem*>(g_hash_table_lookup(d->wp_hash, filename));
    if (item) {
        mate_wp_item_update(item);
        if (!no_picture) {
            if (item->deleted) {
                mate_wp_item_set_deleted(item, FALSE);
                load_wallpaper_and_show_now(item, d);
            }
            select_item(d, item, true);
        }
    } else if (!no_picture) {
        select_item(d, wp_add_image(d, filename), true);
    }

    auto* none = static_cast<MateWPItem*>(g_hash_table_lookup(d->wp_hash, tcc::wp::kNoneFilename));
    if (none) {
        mate_wp_item_set_deleted(none, FALSE);
        if (no_picture) {
            select_item(d, none, false);
            set_style_menu(d, tcc::wp::kDefaultOption);
        }
    } else {
        mate_wp_item_new(tcc::wp::kNoneFilename, d->wp_hash, d->thumb_factory);
    }

    for (GSList* l = d->wp_uris; l; l = l->next)
        wp_add_image(d, static_cast<const char*>(l->data));
}

}  // namespace

extern "C" gboolean wp_load_stuffs(gpointer user_data)
{
    auto* d = static_cast<AppearanceData*>(user_data);
    d->load_idle = 0;
    if (d->wp_loaded || !d->wp_hash)
        return G_SOURCE_REMOVE;
    d->wp_loaded = TRUE;

    compute_thumbnail_sizes(d);
    mate_wp_xml_load_list(d);
    tcc::wp::grid_fill(
        d->wp_view, d->wp_model, d->wp_hash, &d->wp_fill,
        [d](MateWPItem* item) { load_wallpaper_and_show_now(item, d); },
        [d] { select_current(d); });
    return G_SOURCE_REMOVE;
}

namespace {

gboolean wp_view_first_drawn(GtkWidget* view, cairo_t*, AppearanceData* d)
{
    g_signal_handlers_disconnect_by_func(view, gpointer(wp_view_first_drawn), d);
    if (!d->wp_loaded && !d->load_idle)
        d->load_idle = g_idle_add(wp_load_stuffs, d);
    return FALSE;
}

}  // namespace

extern "C" void wp_select_after_realize(GtkWidget*, AppearanceData* d)
{
    if (!d)
        return;
    // The lists are read once the page is on screen: its first frame waits
    // for none of it.
    if (!d->wp_loaded && !d->load_idle) {
        g_signal_handlers_disconnect_by_func(d->wp_view, gpointer(wp_view_first_drawn), d);
        g_signal_connect_after(d->wp_view, "draw", G_CALLBACK(wp_view_first_drawn), d);
    }
    MateWPItem* item = get_selected_item(d, nullptr);
    if (!item && d->wp_hash)
        item = static_cast<MateWPItem*>(g_hash_table_lookup(d->wp_hash, tcc::wp::kNoneFilename));
    if (item)
        select_item(d, item, true);
}

extern "C" void wp_props_wp_selected(GtkIconView*, AppearanceData* d)
{
    if (!d)
        return;
    MateWPItem* item = get_selected_item(d, nullptr);
    if (!item) {
        if (d->wp_rem_button)
            gtk_widget_set_sensitive(d->wp_rem_button, FALSE);
        return;
    }
    if (d->wp_rem_button)
        gtk_widget_set_sensitive(d->wp_rem_button, TRUE);
    if (!mate_wp_item_is_none(item))
        set_style_menu(d, item->options);

    g_autoptr(GError) error = nullptr;
    g_autofree char* by_name = g_filename_to_utf8(item->filename, -1, nullptr, nullptr, &error);
    if (!by_name)
        g_warning("Could not tell the accounts service the background file: %s", error->message);
    if (!tcc::wp::write_background_settings(d, item, GTK_WIDGET(d->wp_view), select_stored, d))
        return;
    g_autofree char* by_id = tcc::wp::stored_filename_text(d);
    tcc::wp::tell_accounts_service(d, by_name, by_id);
}

extern "C" void wp_selected_changed_cb(GtkIconView*, AppearanceData* d)
{
    if (!d)
        return;
    d->frame = -1;
    set_buttons_picture(d->buttons_cell, 0);
}

extern "C" void buttons_cell_data_func(GtkCellLayout*, GtkCellRenderer* cell, GtkTreeModel* model,
                                       GtkTreeIter* iter, gpointer user_data)
{
    auto* d = static_cast<AppearanceData*>(user_data);
    gboolean visible = FALSE;
    // Only slide shows have buttons: the selection (a walk through the
    // grid's items) is looked at for them alone, and a grid without slide
    // shows looks at no item.
    MateWPItem* item = d && d->wp_view && tcc::wp::grid_has_slide_shows(model)
                           ? item_at(model, iter)
                           : nullptr;
    if (item && mate_wp_item_changes_with_time(item)) {
        g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, iter);
        visible = gtk_icon_view_path_is_selected(d->wp_view, path);
    }
    // The cell keeps its place in every item, so that the grid's rows keep
    // their height; it shows the arrows only where they work.
    int picture = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), kButtonsPicture)) - 1;
    GdkPixbuf* shown = visible && picture >= 0 ? buttons_picture(picture) : g_no_buttons;
    // Set only what changes (the data function alone sets the picture): the
    // grid asks every item while it lays out.
    if (g_object_get_data(G_OBJECT(cell), kShownPicture) != shown) {
        g_object_set(cell, "pixbuf", shown, nullptr);
        g_object_set_data(G_OBJECT(cell), kShownPicture, shown);
    }
    if (gtk_cell_renderer_get_sensitive(cell) != visible)
        gtk_cell_renderer_set_sensitive(cell, visible);
}

extern "C" void next_frame(AppearanceData* d, GtkCellRenderer* cr, gint direction)
{
    if (!d)
        return;
    GtkTreeIter iter;
    MateWPItem* item = get_selected_item(d, &iter);
    if (!item)
        return;
    int frame = d->frame + direction;
    if (frame >= 0) {
        g_autoptr(GdkPixbuf) pixbuf = mate_wp_item_get_frame_thumbnail(
            item, d->thumb_factory, d->thumb_width, d->thumb_height, frame);
        if (pixbuf) {
            gtk_list_store_set(store_of(d), &iter, WP_COLUMN_THUMBNAIL, pixbuf, -1);
            d->frame = frame;
        }
    }
    int picture = 0;
    if (direction < 0) {
        picture = frame == 0 ? 0 : 1;
    } else {
        g_autoptr(GdkPixbuf) after = mate_wp_item_get_frame_thumbnail(
            item, d->thumb_factory, d->thumb_width, d->thumb_height, frame + 1);
        picture = after ? 1 : 2;
    }
    set_buttons_picture(cr, picture);
    // Draw the cell again with its new picture.
    if (d->wp_view)
        gtk_widget_queue_draw(GTK_WIDGET(d->wp_view));
}

extern "C" gboolean wp_button_press_cb(GtkWidget*, GdkEventButton* event, AppearanceData* d)
{
    if (!d || !d->wp_view || !event || event->type != GDK_BUTTON_PRESS)
        return FALSE;
    GtkCellRenderer* cell = nullptr;
    GtkTreePath* at = nullptr;
    if (!gtk_icon_view_get_item_at_pos(d->wp_view, int(event->x), int(event->y), &at, &cell) ||
        !cell || cell != d->buttons_cell) {
        if (at)
            gtk_tree_path_free(at);
        return FALSE;
    }
    // Only the selected slide show has working buttons.
    GtkTreeIter iter;
    bool shown = false;
    if (gtk_icon_view_path_is_selected(d->wp_view, at) &&
        gtk_tree_model_get_iter(d->wp_model, &iter, at)) {
        MateWPItem* item = item_at(d->wp_model, &iter);
        shown = item && mate_wp_item_changes_with_time(item);
    }
    gtk_tree_path_free(at);
    if (!shown)
        return FALSE;
    // The cell is as wide as the item, the picture of the two arrows sits in
    // its middle: the left half steps back, the right half forward.
    GtkTreePath* path = nullptr;
    gtk_icon_view_get_item_at_pos(d->wp_view, int(event->x), int(event->y), &path, nullptr);
    GdkRectangle rect = {0, 0, 0, 0};
    bool left = false;
    if (path && gtk_icon_view_get_cell_rect(d->wp_view, path, cell, &rect)) {
        int bx = 0, by = 0;
        gtk_icon_view_convert_widget_to_bin_window_coords(d->wp_view, rect.x + rect.width / 2,
                                                          rect.y, &bx, &by);
        left = event->x < bx;
    } else {
        GtkCellRenderer* right = nullptr;
        gtk_icon_view_get_item_at_pos(d->wp_view, int(event->x) + menu_icon_width(),
                                      int(event->y), nullptr, &right);
        left = right == cell;
    }
    if (path)
        gtk_tree_path_free(path);
    next_frame(d, cell, left ? -1 : 1);
    return TRUE;
}

extern "C" void wp_scale_type_changed(GtkComboBox* combobox, AppearanceData* d)
{
    if (!d)
        return;
    MateWPItem* item = get_selected_item(d, nullptr);
    int active = gtk_combo_box_get_active(combobox);
    if (!tcc::wp::known_placement(active))
        return;
    // Without a selected picture (the stored one is not in the list) the
    // combo still sets the placement it shows.
    if (item) {
        mate_wp_xml_list_changed(d);
        mate_wp_item_set_options(item, active);
        tcc::wp::grid_refresh_thumbnail(d, item);
    }
    tcc::wp::write_placement(d, active, GTK_WIDGET(combobox), revert_placement, d);
}

// Follows a background set elsewhere. The panel's own writes come back here as well, and the
// comparison with the selected item ends that circle: the selection writes the setting, the
// setting names the selected file, and nothing more happens.
extern "C" void wp_file_changed(GSettings* settings, gchar* key, AppearanceData* d)
{
    if (!d || !d->wp_hash)
        return;
    g_autofree char* value = g_settings_get_string(settings, key);
    g_autofree char* filename = tcc::wp::filename_from_setting(value);
    MateWPItem* selected = get_selected_item(d, nullptr);
    if (!selected || g_strcmp0(selected->filename, filename) == 0)
        return;
    MateWPItem* item = wp_add_image(d, filename);
    if (item)
        select_item(d, item, true);
}

extern "C" void wp_options_changed(GSettings* settings, gchar* key, AppearanceData* d)
{
    if (!d)
        return;
    // A placement the renderer does not know (the "none" of schemas that
    // have it) means no picture: the item keeps its own.
    int value = g_settings_get_enum(settings, key);
    MateWPItem* item = get_selected_item(d, nullptr);
    if (item && tcc::wp::known_placement(value))
        mate_wp_item_set_options(item, value);
    set_style_menu(d, tcc::wp::known_placement(value) ? value : tcc::wp::kDefaultOption);
}

extern "C" void wp_shading_changed(GSettings* settings, gchar* key, AppearanceData* d)
{
    if (!d)
        return;
    MateWPItem* item = get_selected_item(d, nullptr);
    int value = g_settings_get_enum(settings, key);
    if (item && tcc::wp::known_shading(value))
        mate_wp_item_set_shade_type(item, value);
}

extern "C" void wp_remove_wallpaper(GtkWidget*, AppearanceData* d)
{
    if (!d || !d->wp_model)
        return;
    if (d->wp_rem_button && gtk_tree_model_iter_n_children(d->wp_model, nullptr) > 1)
        gtk_widget_set_sensitive(d->wp_rem_button, TRUE);
    // The id of the selection handler goes along with the request. After a successful removal the
    // handler's function is called directly, which applies the item that is selected by then or
    // turns the button off when there is none.
    if (tcc::wp::grid_remove_selected(d, d->wp_view, d->wp_model, d->wp_selected_handler,
                                      _("Keep a desktop background image."),
                                      mate_wp_xml_list_changed))
        wp_props_wp_selected(d->wp_view, d);
}

extern "C" void wp_update_preview(GtkFileChooser* chooser, AppearanceData* d)
{
    if (d)
        tcc::wp::update_preview(d, chooser, d->wp_image);
}

extern "C" void wp_create_filechooser(AppearanceData* d)
{
    d->wp_filesel = tcc::wp::create_filechooser(d, GTK_WIDGET(d->wp_view), &d->wp_image,
                                                G_CALLBACK(wp_update_preview));
}

extern "C" void wp_file_open_dialog(GtkWidget*, AppearanceData* d)
{
    if (!d)
        return;
    // The dialog is made on first use and afterwards just hidden, so later openings reuse it until
    // desktop_shutdown destroys it.
    if (!d->wp_filesel)
        wp_create_filechooser(d);
    GSList* files = tcc::wp::run_filechooser(d->wp_filesel);
    // The panel may be closed while the dialog is open. The record is compared with the current
    // one before any field is read, because a replaced record must not be followed. The chosen
    // names are then freed without being added.
    if (data != d || !d->wp_filesel) {
        g_slist_free_full(files, g_free);
        return;
    }
    wp_add_images(d, files);
    g_slist_free_full(files, g_free);
    gtk_widget_hide(GTK_WIDGET(d->wp_filesel));
}

extern "C" void wp_drag_received(GtkWidget*, GdkDragContext*, gint, gint,
                                 GtkSelectionData* selection_data, guint info, guint,
                                 AppearanceData* d)
{
    if (!d || !selection_data || (info != 0 && info != 1))
        return;
    const guchar* raw = gtk_selection_data_get_data(selection_data);
    int length = gtk_selection_data_get_length(selection_data);
    if (!raw || length <= 0)
        return;
    // The copy is made by length and ends with a zero byte, which the URI parser needs.
    g_autofree char* text = g_strndup(reinterpret_cast<const char*>(raw), gsize(length));
    g_auto(GStrv) uris = g_uri_list_extract_uris(text);
    GSList* paths = nullptr;
    for (int i = 0; uris && uris[i]; i++) {
        g_autoptr(GFile) file = g_file_new_for_uri(uris[i]);
        // Just files with a local path are taken: a file URI for /tmp/a.png yields /tmp/a.png,
        // while a web address is skipped. The order of the drop is kept, so the last usable file
        // becomes the background.
        char* path = g_file_is_native(file) ? g_file_get_path(file) : nullptr;
        if (path)
            paths = g_slist_append(paths, path);
    }
    if (paths)
        wp_add_images(d, paths);
    g_slist_free_full(paths, g_free);
}

// Hands the selected wallpaper to another program as a file URI. No data is set for the entry
// without a picture, nor for a name that can't become a URI, such as a relative path.
extern "C" void wp_drag_get_data(GtkWidget*, GdkDragContext*, GtkSelectionData* selection_data,
                                 guint type, guint, AppearanceData* d)
{
    if (!d || type != 0)
        return;
    MateWPItem* item = get_selected_item(d, nullptr);
    if (!item || mate_wp_item_is_none(item))
        return;
    g_autofree char* uri = g_filename_to_uri(item->filename, nullptr, nullptr);
    if (!uri)
        return;
    char* uris[] = {uri, nullptr};
    gtk_selection_data_set_uris(selection_data, uris);
}

extern "C" gboolean wp_view_tooltip_cb(GtkWidget*, gint x, gint y, gboolean keyboard_mode,
                                       GtkTooltip* tooltip, AppearanceData* d)
{
    if (!d || !d->wp_view)
        return FALSE;
    GtkTreeModel* model = nullptr;
    GtkTreePath* path = nullptr;
    GtkTreeIter iter;
    if (!gtk_icon_view_get_tooltip_context(d->wp_view, &x, &y, keyboard_mode, &model, &path, &iter))
        return FALSE;
    MateWPItem* item = item_at(model, &iter);
    gboolean shown = FALSE;
    const char* description = item ? mate_wp_item_get_description(item) : nullptr;
    if (description) {
        gtk_tooltip_set_markup(tooltip, description);
        gtk_icon_view_set_tooltip_item(d->wp_view, tooltip, path);
        shown = TRUE;
    }
    gtk_tree_path_free(path);
    return shown;
}

extern "C" void screen_monitors_changed(GdkScreen*, AppearanceData* d)
{
    if (!d || !d->wp_model)
        return;
    compute_thumbnail_sizes(d);
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(d->wp_model, &iter); ok;
         ok = gtk_tree_model_iter_next(d->wp_model, &iter)) {
        MateWPItem* item = item_at(d->wp_model, &iter);
        if (!item)
            continue;
        g_autoptr(GdkPixbuf) pixbuf =
            mate_wp_item_get_thumbnail(item, d->thumb_factory, d->thumb_width, d->thumb_height);
        tcc::wp::grid_fit_thumbnail_cell(d->wp_model, pixbuf);
        gtk_list_store_set(store_of(d), &iter, WP_COLUMN_THUMBNAIL, pixbuf, -1);
    }
}

extern "C" void on_item_changed(MateBG* bg, MateWPItem* item)
{
    AppearanceData* d = data;
    if (!d || !item)
        return;
    // A renderer tells of the properties it was given too: nothing to draw
    // again unless the picture, its placement or colours changed, or it is
    // a slide show.
    if (item->drawn_key == mate_wp_item_thumbnail_key(item) && !mate_wp_item_changes_with_time(item))
        return;
    g_signal_handlers_block_by_func(bg, gpointer(on_item_changed), item);
    tcc::wp::grid_refresh_thumbnail(d, item);
    // A slide show whose frames are being stepped through keeps showing the
    // frame it is at (the background announces its changes a moment after
    // they are made, often after a step).
    GtkTreeIter iter;
    if (d->frame >= 0 && get_selected_item(d, &iter) == item) {
        g_autoptr(GdkPixbuf) pixbuf = mate_wp_item_get_frame_thumbnail(
            item, d->thumb_factory, d->thumb_width, d->thumb_height, d->frame);
        if (pixbuf)
            gtk_list_store_set(store_of(d), &iter, WP_COLUMN_THUMBNAIL, pixbuf, -1);
    }
    g_signal_handlers_unblock_by_func(bg, gpointer(on_item_changed), item);
}

extern "C" void desktop_init(AppearanceData* d, const gchar** uris)
{
    if (!d)
        return;
    GtkBuilder* ui = d->ui;
    make_no_buttons();
    d->thumb_width = tcc::wp::kThumbnailSide;
    d->thumb_height = tcc::wp::kThumbnailSide * 9 / 16;

    if (GtkWidget* line = tcc::builder_widget(ui, "wp_line"))
        tcc::connect_separator(line, 0, 6, 2000, 6);

    d->tiplabel = tcc::builder_widget(ui, "tiplabel");
    if (d->tiplabel) {
        gtk_widget_set_no_show_all(d->tiplabel, TRUE);
        gtk_widget_hide(d->tiplabel);
    }

    d->wp_hash = mate_wp_table_new();
    if (d->settings) {
        g_signal_connect(d->settings, "changed::picture-filename", G_CALLBACK(wp_file_changed), d);
        g_signal_connect(d->settings, "changed::picture-options", G_CALLBACK(wp_options_changed), d);
        g_signal_connect(d->settings, "changed::color-shading-type",
                         G_CALLBACK(wp_shading_changed), d);
    }

    GtkWidget* view = tcc::builder_widget(ui, "wp_view");
    d->wp_view = GTK_IS_ICON_VIEW(view) ? GTK_ICON_VIEW(view) : nullptr;
    d->wp_model = GTK_TREE_MODEL(gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_POINTER));
    for (const gchar** u = uris; u && *u; u++)
        d->wp_uris = g_slist_append(d->wp_uris, g_strdup(*u));

    d->wp_style_menu = tcc::builder_widget(ui, "wp_style_menu");
    d->wp_rem_button = tcc::builder_widget(ui, "wp_rem_button");
    if (d->wp_style_menu) {
        g_signal_connect(d->wp_style_menu, "changed", G_CALLBACK(wp_scale_type_changed), d);
        // Named for what it sets: a combo's accessible is named by its
        // value otherwise.
        atk_object_set_name(gtk_widget_get_accessible(d->wp_style_menu), _("Placement"));
        // The stored placement shows before the grid fills.
        set_style_menu(d, tcc::wp::stored_placement(d));
        tcc::bind_writable(d->wp_style_menu, d->settings, "picture-options");
    }
    if (GtkWidget* add = tcc::builder_widget(ui, "wp_add_button")) {
        gtk_button_set_image(GTK_BUTTON(add),
                             gtk_image_new_from_icon_name("list-add", GTK_ICON_SIZE_BUTTON));
        g_signal_connect(add, "clicked", G_CALLBACK(wp_file_open_dialog), d);
    }
    if (d->wp_rem_button) {
        gtk_button_set_image(GTK_BUTTON(d->wp_rem_button),
                             gtk_image_new_from_icon_name("list-remove", GTK_ICON_SIZE_BUTTON));
        g_signal_connect(d->wp_rem_button, "clicked", G_CALLBACK(wp_remove_wallpaper), d);
    }

    if (!d->wp_view)
        return;
    gtk_icon_view_set_model(d->wp_view, d->wp_model);
    for (const char* key : {"picture-filename", "picture-options", "color-shading-type",
                            "primary-color", "secondary-color"})
        tcc::bind_writable(GTK_WIDGET(d->wp_view), d->settings, key);
    tcc::wp::grid_name_items(d->wp_view, _("Desktop background pictures"));
    g_signal_connect_after(d->wp_view, "realize", G_CALLBACK(wp_select_after_realize), d);

    GtkCellRenderer* cr = tcc::wp::grid_new_thumbnail_cell(d->wp_model);
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(d->wp_view), cr, TRUE);
    gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(d->wp_view), cr, "pixbuf", WP_COLUMN_THUMBNAIL);

    // The buttons take their clicks through the view's button-press handler.
    // The cell stays inert: an activatable cell that is insensitive in most
    // items leaves the arrow keys unable to step to those items.
    cr = gtk_cell_renderer_pixbuf_new();
    g_object_set(cr, "pixbuf", g_no_buttons, nullptr);
    // Its pictures all have one size.
    tcc::wp::grid_fix_cell_size(cr, GTK_WIDGET(d->wp_view));
    set_buttons_picture(cr, 0);
    g_object_set_data(G_OBJECT(cr), "buttons", GINT_TO_POINTER(TRUE));
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(d->wp_view), cr, FALSE);
    gtk_cell_layout_set_cell_data_func(GTK_CELL_LAYOUT(d->wp_view), cr, buttons_cell_data_func, d,
                                       nullptr);
    d->buttons_cell = cr;

    g_signal_connect(d->wp_view, "selection-changed", G_CALLBACK(wp_selected_changed_cb), d);
    g_signal_connect(d->wp_view, "button-press-event", G_CALLBACK(wp_button_press_cb), d);
    d->frame = -1;

    gtk_drag_dest_set(GTK_WIDGET(d->wp_view), GTK_DEST_DEFAULT_ALL, kDropTypes,
                      G_N_ELEMENTS(kDropTypes), GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    g_signal_connect(d->wp_view, "drag_data_received", G_CALLBACK(wp_drag_received), d);
    gtk_drag_source_set(GTK_WIDGET(d->wp_view), GDK_BUTTON1_MASK, kDragTypes,
                        G_N_ELEMENTS(kDragTypes), GDK_ACTION_COPY);
    g_signal_connect(d->wp_view, "drag-data-get", G_CALLBACK(wp_drag_get_data), d);

    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(d->wp_view));
    if (screen) {
        d->screen_monitors_handler = g_signal_connect(screen, "monitors-changed",
                                                      G_CALLBACK(screen_monitors_changed), d);
        d->screen_size_handler =
            g_signal_connect(screen, "size-changed", G_CALLBACK(screen_monitors_changed), d);
    }

    d->wp_selected_handler = g_signal_connect(d->wp_view, "selection-changed",
                                              G_CALLBACK(wp_props_wp_selected), d);
    g_signal_connect(d->wp_view, "query-tooltip", G_CALLBACK(wp_view_tooltip_cb), d);
    gtk_widget_set_has_tooltip(GTK_WIDGET(d->wp_view), TRUE);
}

extern "C" void desktop_shutdown(AppearanceData* d)
{
    if (!d)
        return;
    tcc::wp::grid_fill_cancel(&d->wp_fill);
    g_clear_handle_id(&d->load_idle, g_source_remove);
    if (d->settings)
        g_signal_handlers_disconnect_by_data(d->settings, d);
    if (d->wp_style_menu)
        g_signal_handlers_disconnect_by_data(d->wp_style_menu, d);
    if (d->wp_view) {
        g_signal_handlers_disconnect_by_data(d->wp_view, d);
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(d->wp_view));
        if (screen) {
            g_clear_signal_handler(&d->screen_monitors_handler, screen);
            g_clear_signal_handler(&d->screen_size_handler, screen);
        }
        gtk_icon_view_set_model(d->wp_view, nullptr);
        // The cells and their data function point at this record.
        gtk_cell_layout_clear(GTK_CELL_LAYOUT(d->wp_view));
        d->buttons_cell = nullptr;
        gtk_drag_dest_unset(GTK_WIDGET(d->wp_view));
        gtk_drag_source_unset(GTK_WIDGET(d->wp_view));
    }
    d->screen_monitors_handler = d->screen_size_handler = 0;
    if (d->wp_model)
        gtk_list_store_clear(store_of(d));

    mate_wp_xml_save_list(d);
    g_clear_object(&d->wp_monitor);
    g_clear_object(&d->wp_model);
    g_slist_free_full(d->wp_uris, g_free);
    d->wp_uris = nullptr;
    if (d->wp_filesel) {
        gtk_widget_destroy(GTK_WIDGET(d->wp_filesel));
        d->wp_filesel = nullptr;
        d->wp_image = nullptr;
    }
}
