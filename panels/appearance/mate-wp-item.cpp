#include "mate-wp-item-private.h"

#include <glib/gi18n.h>
#include <glib/gstdio.h>

#include <cmath>

#include "appearance.h"
#include "shell/settings-util.h"
#include "wp-values.h"

// GObject property ids start at 1, so PROP_0 only takes up the zero, and the matching slot in
// properties stays null.
enum {
    PROP_0,
    PROP_NAME,
    PROP_FILENAME,
    PROP_OPTIONS,
    PROP_SHADE_TYPE,
    PROP_DELETED,
    N_PROPS,
};

static GParamSpec* properties[N_PROPS];

G_DEFINE_FINAL_TYPE(MateWPItem, mate_wp_item, G_TYPE_OBJECT)

namespace tcc::wp {

GSettings* background_settings()
{
    if (data && data->settings)
        return data->settings;
    static GSettings* own = tcc::settings_new_checked("org.mate.background");
    return own;
}

Colour16 colour16_of(const GdkRGBA* colour)
{
    if (!colour)
        return {};
    auto channel = [](double v) { return guint16(CLAMP(v, 0.0, 1.0) * 65535.0 + 0.5); };
    return {channel(colour->red), channel(colour->green), channel(colour->blue)};
}

}  // namespace tcc::wp

static void mate_wp_item_finalize(GObject* object)
{
    MateWPItem* item = MATE_WP_ITEM(object);
    g_clear_object(&item->bg);
    g_clear_object(&item->size_thumbs);
    g_free(item->name);
    g_free(item->filename);
    g_free(item->description);
    g_clear_pointer(&item->rowref, gtk_tree_row_reference_free);
    g_clear_pointer(&item->pcolor, gdk_rgba_free);
    g_clear_pointer(&item->scolor, gdk_rgba_free);
    g_clear_pointer(&item->fileinfo, mate_wp_info_free);
    g_free(item->artist);
    G_OBJECT_CLASS(mate_wp_item_parent_class)->finalize(object);
}

static void mate_wp_item_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec)
{
    MateWPItem* item = MATE_WP_ITEM(object);
    switch (id) {
    case PROP_NAME: g_value_set_string(value, item->name); break;
    case PROP_FILENAME: g_value_set_string(value, item->filename); break;
    case PROP_OPTIONS: g_value_set_int(value, item->options); break;
    case PROP_SHADE_TYPE: g_value_set_int(value, item->shade_type); break;
    case PROP_DELETED: g_value_set_boolean(value, item->deleted); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void mate_wp_item_set_property(GObject* object, guint id, const GValue* value,
                                      GParamSpec* pspec)
{
    MateWPItem* item = MATE_WP_ITEM(object);
    switch (id) {
    case PROP_NAME:
        g_free(item->name);
        item->name = g_value_dup_string(value);
        break;
    // These go through the public setters, so a property write and a direct call share the same
    // test for a real change and the same notification.
    case PROP_OPTIONS: mate_wp_item_set_options(item, g_value_get_int(value)); break;
    case PROP_SHADE_TYPE: mate_wp_item_set_shade_type(item, g_value_get_int(value)); break;
    case PROP_DELETED: mate_wp_item_set_deleted(item, g_value_get_boolean(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
    }
}

static void mate_wp_item_class_init(MateWPItemClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    object_class->finalize = mate_wp_item_finalize;
    object_class->get_property = mate_wp_item_get_property;
    object_class->set_property = mate_wp_item_set_property;

    // With G_PARAM_EXPLICIT_NOTIFY, GObject sends no notification of its own after set_property.
    // The setters for options, shade type and deleted send it, and only when the value differs.
    auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS);
    properties[PROP_NAME] = g_param_spec_string("name", nullptr, nullptr, nullptr, flags);
    properties[PROP_FILENAME] = g_param_spec_string(
        "filename", nullptr, nullptr, nullptr,
        GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
    properties[PROP_OPTIONS] = g_param_spec_int("options", nullptr, nullptr, 0, 5,
                                                tcc::wp::kDefaultOption, flags);
    properties[PROP_SHADE_TYPE] = g_param_spec_int("shade-type", nullptr, nullptr, 0, 2,
                                                   tcc::wp::kDefaultShading, flags);
    properties[PROP_DELETED] = g_param_spec_boolean("deleted", nullptr, nullptr, FALSE, flags);
    g_object_class_install_properties(object_class, N_PROPS, properties);
}

// GObject zeroes the instance, so the other fields start null or 0. These two defaults remain in
// force when mate_wp_item_update finds no such key.
static void mate_wp_item_init(MateWPItem* item)
{
    item->options = tcc::wp::kDefaultOption;
    item->shade_type = tcc::wp::kDefaultShading;
}

extern "C" MateWPItem* mate_wp_item_new_empty(void)
{
    return MATE_WP_ITEM(g_object_new(MATE_TYPE_WP_ITEM, nullptr));
}

// The table owns its key strings and one reference to each item, so removing an entry frees the
// key and may finalize the item.
extern "C" GHashTable* mate_wp_table_new(void)
{
    return g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_object_unref);
}

static GdkRGBA* colour_from_settings(GSettings* settings, const char* key)
{
    GdkRGBA colour = {0.0, 0.0, 0.0, 1.0};
    if (tcc::settings_has_key(settings, key)) {
        g_autofree char* text = g_settings_get_string(settings, key);
        if (!text || !gdk_rgba_parse(&colour, text))
            colour = {0.0, 0.0, 0.0, 1.0};
    }
    return gdk_rgba_copy(&colour);
}

extern "C" void mate_wp_item_update(MateWPItem* item)
{
    g_return_if_fail(MATE_IS_WP_ITEM(item));
    GSettings* settings = tcc::wp::background_settings();
    // Values the renderer does not know (the "none" placement of schemas
    // that have one) leave the item's own.
    if (tcc::settings_has_key(settings, "picture-options")) {
        int options = g_settings_get_enum(settings, "picture-options");
        if (tcc::wp::known_placement(options))
            item->options = options;
    }
    if (tcc::settings_has_key(settings, "color-shading-type")) {
        int shading = g_settings_get_enum(settings, "color-shading-type");
        if (tcc::wp::known_shading(shading))
            item->shade_type = shading;
    }
    g_clear_pointer(&item->pcolor, gdk_rgba_free);
    g_clear_pointer(&item->scolor, gdk_rgba_free);
    item->pcolor = colour_from_settings(settings, "primary-color");
    item->scolor = colour_from_settings(settings, "secondary-color");
}

extern "C" void set_bg_properties(MateWPItem* item)
{
    g_return_if_fail(MATE_IS_WP_ITEM(item));
    if (!item->bg)
        return;
    if (item->filename)
        mate_bg_set_filename(item->bg, item->filename);
    GdkRGBA black = {0.0, 0.0, 0.0, 1.0};
    // The renderer aborts on a placement or shading it does not know.
    int shading = tcc::wp::known_shading(item->shade_type) ? item->shade_type
                                                            : tcc::wp::kDefaultShading;
    int placement = tcc::wp::known_placement(item->options) ? item->options
                                                             : tcc::wp::kDefaultOption;
    mate_bg_set_color(item->bg, MateBGColorType(shading), item->pcolor ? item->pcolor : &black,
                      item->scolor ? item->scolor : &black);
    mate_bg_set_placement(item->bg, MateBGPlacement(placement));
}

// The fields are applied even when the MateBG already exists; this is how a later change of
// options or shade type reaches it.
extern "C" void mate_wp_item_ensure_mate_bg(MateWPItem* item)
{
    g_return_if_fail(MATE_IS_WP_ITEM(item));
    if (!item->bg)
        item->bg = mate_bg_new();
    set_bg_properties(item);
}

extern "C" MateWPItem* mate_wp_item_new(const char* filename, GHashTable* wallpapers,
                                        MateDesktopThumbnailFactory* thumbnails)
{
    g_return_val_if_fail(filename != nullptr, nullptr);
    g_return_val_if_fail(wallpapers != nullptr, nullptr);

    g_autoptr(MateWPInfo) info = mate_wp_info_new(filename, thumbnails);
    if (!info || !info->mime_type ||
        !(g_str_has_prefix(info->mime_type, "image/") ||
          g_strcmp0(info->mime_type, "application/xml") == 0))
        return nullptr;

    g_autoptr(MateWPItem) item = mate_wp_item_new_empty();
    item->filename = g_strdup(filename);
    if (g_utf8_validate(info->name, -1, nullptr))
        item->name = g_strdup(info->name);
    else
        item->name = g_filename_to_utf8(info->name, -1, nullptr, nullptr, nullptr);
    if (!item->name)
        item->name = g_filename_display_name(info->name);
    item->artist = g_strdup(tcc::wp::kNoneFilename);
    item->fileinfo = static_cast<MateWPInfo*>(g_steal_pointer(&info));
    item->completed = TRUE;

    mate_wp_item_update(item);
    mate_wp_item_ensure_mate_bg(item);
    mate_wp_item_update_description(item);

    MateWPItem* result = item;
    char* key = g_strdup(item->filename);
    g_hash_table_insert(wallpapers, key, g_steal_pointer(&item));
    return result;
}

extern "C" char* mate_wp_item_name_for_file(const char* filename)
{
    // The name that the file's information gives (its own name, in the file
    // system's encoding), without asking for that information.
    if (filename && g_file_test(filename, G_FILE_TEST_EXISTS))
        return g_path_get_basename(filename);
    return g_filename_display_basename(filename ? filename : "");
}

extern "C" void mate_wp_item_complete(MateWPItem* item, MateDesktopThumbnailFactory* thumbs)
{
    g_return_if_fail(MATE_IS_WP_ITEM(item));
    if (item->completed)
        return;
    item->completed = TRUE;
    if (!item->fileinfo && item->filename)
        item->fileinfo = mate_wp_info_new(item->filename, thumbs);
    mate_wp_item_ensure_mate_bg(item);
    mate_wp_item_update_description(item);
}

static bool is_picture(MateWPItem* item)
{
    return item->fileinfo && item->fileinfo->mime_type &&
           g_str_has_prefix(item->fileinfo->mime_type, "image/");
}

extern "C" gboolean mate_wp_item_changes_with_time(MateWPItem* item)
{
    g_return_val_if_fail(MATE_IS_WP_ITEM(item), FALSE);
    return !is_picture(item) && item->bg && mate_bg_changes_with_time(item->bg);
}

extern "C" guint mate_wp_item_thumbnail_key(MateWPItem* item)
{
    g_return_val_if_fail(MATE_IS_WP_ITEM(item), 0);
    guint64 mtime = 0;
    GStatBuf st;
    if (item->filename && g_stat(item->filename, &st) == 0)
        mtime = guint64(st.st_mtime);
    auto colour = [](const GdkRGBA* c) { return c ? gdk_rgba_hash(c) : 0u; };
    g_autofree char* text =
        g_strdup_printf("%" G_GUINT64_FORMAT " %d %d %u %u", mtime, item->options,
                        item->shade_type, colour(item->pcolor), colour(item->scolor));
    return g_str_hash(text);
}

// A card of the stack drawn under a slide show's thumbnail: black with a
// white interior one pixel in from each edge.
static GdkPixbuf* make_card(int width, int height)
{
    GdkPixbuf* card = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(card, 0x000000ff);
    // The inner pixbuf shares its pixels with the card, so filling it paints the card itself. A
    // card of 2 pixels or less either way has no interior and stays black.
    if (width > 2 && height > 2) {
        g_autoptr(GdkPixbuf) inner = gdk_pixbuf_new_subpixbuf(card, 1, 1, width - 2, height - 2);
        gdk_pixbuf_fill(inner, 0xffffffff);
    }
    return card;
}

// A 100 x 80 thumbnail gives a 106 x 86 canvas with cards at offsets 6 and 3 and the thumbnail at
// 0, so each card shows 3 pixels at the right and bottom. The result is a new pixbuf; the
// thumbnail still belongs to the caller.
static GdkPixbuf* stack_cards(GdkPixbuf* thumbnail)
{
    int width = gdk_pixbuf_get_width(thumbnail);
    int height = gdk_pixbuf_get_height(thumbnail);
    GdkPixbuf* canvas = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width + 6, height + 6);
    gdk_pixbuf_fill(canvas, 0x00000000);
    g_autoptr(GdkPixbuf) card = make_card(width, height);
    // Drawn from back to front, so the card at 3 covers most of the one at 6.
    for (int offset : {6, 3})
        gdk_pixbuf_composite(card, canvas, offset, offset, width, height, offset, offset, 1.0, 1.0,
                             GDK_INTERP_NEAREST, 255);
    gdk_pixbuf_composite(thumbnail, canvas, 0, 0, width, height, 0, 0, 1.0, 1.0,
                         GDK_INTERP_NEAREST, 255);
    return canvas;
}

// The cache holds PNG files only: read as such, without guessing their type.
static GdkPixbuf* load_png(const char* path)
{
    g_autofree char* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path, &contents, &length, nullptr))
        return nullptr;
    g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader)
        return nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(contents), length,
                                      nullptr);
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    return pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

// The thumbnail of a picture from the desktop's thumbnail cache, decoded
// once and drawn as the background renderer draws it (the colours under the
// picture, placed to fill, fit or zoom): nullptr when the cache does not
// hold a thumbnail of the picture as it is now, or for the placements that
// need the picture's own size, so that the renderer makes it instead.
static GdkPixbuf* cached_thumbnail(MateWPItem* item, int width, int height)
{
    const MateWPInfo* info = item->fileinfo;
    if (!info || !info->thumburi || !info->mime_type ||
        !g_str_has_prefix(info->mime_type, "image/"))
        return nullptr;
    auto placement = MateBGPlacement(item->options);
    if (placement != MATE_BG_PLACEMENT_ZOOMED && placement != MATE_BG_PLACEMENT_SCALED &&
        placement != MATE_BG_PLACEMENT_FILL_SCREEN)
        return nullptr;
    g_autoptr(GdkPixbuf) thumb = load_png(info->thumburi);
    if (!thumb)
        return nullptr;
    // The cache's own test of a thumbnail: made from this file at its
    // present modification time.
    g_autofree char* uri = g_filename_to_uri(item->filename, nullptr, nullptr);
    const char* thumb_uri = gdk_pixbuf_get_option(thumb, "tEXt::Thumb::URI");
    const char* thumb_mtime = gdk_pixbuf_get_option(thumb, "tEXt::Thumb::MTime");
    if (!uri || g_strcmp0(thumb_uri, uri) != 0 || !thumb_mtime ||
        g_ascii_strtoull(thumb_mtime, nullptr, 10) != info->mtime)
        return nullptr;
    // The renderer blends a zoomed picture with transparency its own way.
    if (placement == MATE_BG_PLACEMENT_ZOOMED && gdk_pixbuf_get_has_alpha(thumb))
        return nullptr;

    GdkPixbuf* result = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    // The colours come from a renderer without a picture, kept for the
    // program's life (a renderer's pending change notice holds it).
    static MateBG* colours = mate_bg_new();
    GdkRGBA black = {0.0, 0.0, 0.0, 1.0};
    mate_bg_set_color(colours, MateBGColorType(item->shade_type),
                      item->pcolor ? item->pcolor : &black, item->scolor ? item->scolor : &black);
    mate_bg_set_placement(colours, placement);
    mate_bg_draw(colours, result, gdk_screen_get_default(), FALSE);

    int tw = gdk_pixbuf_get_width(thumb);
    int th = gdk_pixbuf_get_height(thumb);
    double fx = double(width) / tw, fy = double(height) / th;
    if (placement == MATE_BG_PLACEMENT_ZOOMED) {
        double f = MAX(fx, fy);
        gdk_pixbuf_composite(thumb, result, 0, 0, width, height, (width - tw * f) / 2,
                             (height - th * f) / 2, f, f, GDK_INTERP_BILINEAR, 255);
    } else {
        int nw = width, nh = height;
        if (placement == MATE_BG_PLACEMENT_SCALED) {
            double f = MIN(fx, fy);
            nw = MAX(1, int(floor(tw * f + 0.5)));
            nh = MAX(1, int(floor(th * f + 0.5)));
        }
        g_autoptr(GdkPixbuf) scaled = gdk_pixbuf_scale_simple(thumb, nw, nh, GDK_INTERP_BILINEAR);
        if (!scaled) {
            g_object_unref(result);
            return nullptr;
        }
        int x = (width - nw) / 2, y = (height - nh) / 2;
        gdk_pixbuf_composite(scaled, result, MAX(x, 0), MAX(y, 0), MIN(nw, width),
                             MIN(nh, height), x, y, 1.0, 1.0, GDK_INTERP_NEAREST, 255);
    }
    return result;
}

extern "C" GdkPixbuf* mate_wp_item_get_frame_thumbnail(MateWPItem* item,
                                                       MateDesktopThumbnailFactory* thumbs,
                                                       gint width, gint height, gint frame)
{
    g_return_val_if_fail(MATE_IS_WP_ITEM(item), nullptr);
    mate_wp_item_ensure_mate_bg(item);
    GdkScreen* screen = gdk_screen_get_default();
    if (!thumbs || !screen || width < 1 || height < 1)
        return nullptr;

    item->drawn_key = mate_wp_item_thumbnail_key(item);
    GdkPixbuf* pixbuf = nullptr;
    if (frame == -1 && !mate_wp_item_changes_with_time(item)) {
        pixbuf = cached_thumbnail(item, width, height);
        if (pixbuf) {
            // The size is asked for when the description is first wanted.
            item->size_pending = TRUE;
            item->width = item->height = 0;
            g_set_object(&item->size_thumbs, thumbs);
            item->size_width = width;
            item->size_height = height;
            return pixbuf;
        }
    }
    item->size_pending = FALSE;
    g_clear_object(&item->size_thumbs);
    if (frame == -1)
        pixbuf = mate_bg_create_thumbnail(item->bg, thumbs, screen, width, height);
    else
        pixbuf = mate_bg_create_frame_thumbnail(item->bg, thumbs, screen, width, height, frame);

    if (pixbuf && mate_wp_item_changes_with_time(item)) {
        GdkPixbuf* stacked = stack_cards(pixbuf);
        g_object_unref(pixbuf);
        pixbuf = stacked;
    }

    item->width = item->height = 0;
    if (!mate_bg_get_image_size(item->bg, thumbs, width, height, &item->width, &item->height))
        item->width = item->height = 0;
    return pixbuf;
}

extern "C" GdkPixbuf* mate_wp_item_get_thumbnail(MateWPItem* item,
                                                 MateDesktopThumbnailFactory* thumbs, gint width,
                                                 gint height)
{
    return mate_wp_item_get_frame_thumbnail(item, thumbs, width, height, -1);
}

extern "C" void mate_wp_item_update_description(MateWPItem* item)
{
    g_return_if_fail(MATE_IS_WP_ITEM(item));
    tcc::wp::DescriptionParts parts;
    parts.name = item->name ? item->name : "";
    parts.filename = item->filename ? item->filename : tcc::wp::kNoneFilename;
    parts.artist = item->artist ? item->artist : "";

    if (parts.filename != tcc::wp::kNoneFilename) {
        const char* mime = item->fileinfo ? item->fileinfo->mime_type : nullptr;
        bool known_size = item->width >= 1 && item->height >= 1;
        if (g_strcmp0(mime, "application/xml") == 0) {
            if (item->bg && mate_bg_changes_with_time(item->bg))
                parts.kind = "Slide Show";
            else if (known_size)
                parts.kind = "Image";
        } else if (mime) {
            g_autofree char* description = g_content_type_get_description(mime);
            if (description)
                parts.kind = description;
        }
        if (item->bg && !is_picture(item) && mate_bg_has_multiple_sizes(item->bg))
            parts.size = "multiple sizes";
        else if (known_size)
            parts.size = tcc::wp::size_text(item->width, item->height);
    }
    g_free(item->description);
    item->description = g_strdup(tcc::wp::description_markup(parts).c_str());
}

// Drops one reference only. An item that is in a table lives on through the table's reference, so
// call this just for a reference of your own.
extern "C" void mate_wp_item_free(MateWPItem* item)
{
    if (item)
        g_object_unref(item);
}

extern "C" const char* mate_wp_item_get_filename(MateWPItem* item)
{
    g_return_val_if_fail(MATE_IS_WP_ITEM(item), nullptr);
    return item->filename;
}

extern "C" const char* mate_wp_item_get_name(MateWPItem* item)
{
    g_return_val_if_fail(MATE_IS_WP_ITEM(item), nullptr);
    return item->name;
}

extern "C" const char* mate_wp_item_get_description(MateWPItem* item)
{
    g_return_val_if_fail(MATE_IS_WP_ITEM(item), nullptr);
    mate_wp_item_complete(item, nullptr);
    if (item->size_pending && item->bg && item->size_thumbs) {
        item->size_pending = FALSE;
        item->width = item->height = 0;
        if (!mate_bg_get_image_size(item->bg, item->size_thumbs, item->size_width,
                                    item->size_height, &item->width, &item->height))
            item->width = item->height = 0;
        g_clear_object(&item->size_thumbs);
        mate_wp_item_update_description(item);
    }
    return item->description;
}

extern "C" gboolean mate_wp_item_get_deleted(MateWPItem* item)
{
    g_return_val_if_fail(MATE_IS_WP_ITEM(item), FALSE);
    return item->deleted;
}

extern "C" void mate_wp_item_set_deleted(MateWPItem* item, gboolean deleted)
{
    g_return_if_fail(MATE_IS_WP_ITEM(item));
    // A gboolean may hold any integer. Reducing it to 0 or 1 keeps 2 and TRUE from counting as a
    // change.
    deleted = !!deleted;
    if (item->deleted == deleted)
        return;
    item->deleted = deleted;
    g_object_notify_by_pspec(G_OBJECT(item), properties[PROP_DELETED]);
}

extern "C" gint mate_wp_item_get_options(MateWPItem* item)
{
    g_return_val_if_fail(MATE_IS_WP_ITEM(item), tcc::wp::kDefaultOption);
    return item->options;
}

extern "C" void mate_wp_item_set_options(MateWPItem* item, gint options)
{
    g_return_if_fail(MATE_IS_WP_ITEM(item));
    if (item->options == options || !tcc::wp::known_placement(options))
        return;
    item->options = options;
    g_object_notify_by_pspec(G_OBJECT(item), properties[PROP_OPTIONS]);
}

extern "C" gint mate_wp_item_get_shade_type(MateWPItem* item)
{
    g_return_val_if_fail(MATE_IS_WP_ITEM(item), tcc::wp::kDefaultShading);
    return item->shade_type;
}

extern "C" void mate_wp_item_set_shade_type(MateWPItem* item, gint shade_type)
{
    g_return_if_fail(MATE_IS_WP_ITEM(item));
    if (item->shade_type == shade_type || !tcc::wp::known_shading(shade_type))
        return;
    item->shade_type = shade_type;
    g_object_notify_by_pspec(G_OBJECT(item), properties[PROP_SHADE_TYPE]);
}

// Borrowed from the item, and null until mate_wp_item_ensure_mate_bg has run.
extern "C" MateBG* mate_wp_item_get_bg(MateWPItem* item)
{
    g_return_val_if_fail(MATE_IS_WP_ITEM(item), nullptr);
    return item->bg;
}

// An item without a filename, as mate_wp_item_new_empty makes it, does not count as none:
// g_strcmp0 accepts the null and reports a difference.
extern "C" gboolean mate_wp_item_is_none(MateWPItem* item)
{
    g_return_val_if_fail(MATE_IS_WP_ITEM(item), FALSE);
    return g_strcmp0(item->filename, tcc::wp::kNoneFilename) == 0;
}
