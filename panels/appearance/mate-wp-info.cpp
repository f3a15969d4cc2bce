/*
 * Reads a wallpaper's file information into a newly allocated record that owns its strings. The
 * query is synchronous, so the caller waits for the file system. mate_wp_info_free releases the
 * record and accepts null.
 */
#include "mate-wp-info.h"

#include <glib/gi18n.h>

#include "wp-values.h"

extern "C" MateWPInfo* mate_wp_info_new(const char* uri, MateDesktopThumbnailFactory* thumbs)
{
    g_return_val_if_fail(uri != nullptr, nullptr);

    g_autoptr(GFile) file = g_file_new_for_path(uri);
    g_autoptr(GFileInfo) info = g_file_query_info(
        file,
        G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_SIZE
        "," G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE "," G_FILE_ATTRIBUTE_TIME_MODIFIED,
        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    const char* mime_type = info ? g_file_info_get_content_type(info) : nullptr;

    // "(none)" is compared after the query has failed, since it normally names no file. It gets an
    // image/ type, which lets it pass the type check in mate_wp_item_new.
    if (!mime_type) {
        if (g_strcmp0(uri, tcc::wp::kNoneFilename) != 0)
            return nullptr;
        auto* none = g_new0(MateWPInfo, 1);
        none->mime_type = g_strdup("image/x-no-data");
        none->uri = g_strdup(uri);
        none->name = g_strdup(_("No Desktop Background"));
        none->size = 0;
        return none;
    }

    auto* result = g_new0(MateWPInfo, 1);
    result->uri = g_strdup(uri);
    result->name = g_strdup(g_file_info_get_name(info));
    result->mime_type = g_strdup(mime_type);
    result->size = g_file_info_get_size(info);
    result->mtime = g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_TIME_MODIFIED);
    if (thumbs) {
        // The cache is keyed by URI.  Only the cache file's presence is
        // checked here: the factory's look-up decodes the whole thumbnail to
        // compare its time, and the renderer decodes it again to draw it.
        g_autofree char* file_uri = g_file_get_uri(file);
        g_autofree char* path =
            mate_desktop_thumbnail_path_for_uri(file_uri, MATE_DESKTOP_THUMBNAIL_SIZE_NORMAL);
        // The path is handed over to the record, so the automatic cleanup has nothing left to
        // free. Without a cached file thumburi stays null from g_new0.
        if (path && g_file_test(path, G_FILE_TEST_IS_REGULAR))
            result->thumburi = g_steal_pointer(&path);
    }
    return result;
}

extern "C" void mate_wp_info_free(MateWPInfo* info)
{
    if (!info)
        return;
    g_free(info->uri);
    g_free(info->thumburi);
    g_free(info->name);
    g_free(info->mime_type);
    g_free(info);
}
