#include "page-fixture.h"

#include "support/system-overlay.h"

#include <glib/gstdio.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "panels/appearance/appearance.h"
#include "panels/appearance/mate-wp-item.h"

namespace tcc::test {

namespace {

constexpr const char* kSystemDir = "/usr/share/mate-background-properties";
constexpr const char* kSystemList = "/usr/share/mate-background-properties/tarvo-background.xml";

constexpr const char* kSchemaFolder = "/usr/share/glib-2.0/schemas";
constexpr const char* kScreensaverSchema =
    "/usr/share/glib-2.0/schemas/org.vorn.screensaver.gschema.xml";

std::string g_dir;
std::string g_system_source;

}  // namespace

using tcc::test::mount_or_say;

// The folder is made on the first call and remembered, so later calls give the same path.
const std::string& picture_dir()
{
    if (g_dir.empty()) {
        g_autofree char* dir = g_dir_make_tmp("tarvo-wallpapers-XXXXXX", nullptr);
        g_dir = dir ? dir : "/tmp";
    }
    return g_dir;
}

std::string picture(const std::string& name)
{
    return picture_dir() + "/" + name;
}

// The colour is packed as 0xRRGGBBAA. The pixbuf has no alpha channel, so the last byte does not
// show.
bool save_picture(const std::string& path, int width, int height, guint32 rgba, const char* type)
{
    g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, rgba);
    // A stripe, so that the pictures are not all one colour.
    if (width > 4 && height > 4) {
        // A sub-pixbuf shares its parent's pixels, so filling it paints the left quarter of the
        // picture itself: 480 of 1920 columns. The size test above keeps width / 4 from being 0.
        g_autoptr(GdkPixbuf) stripe = gdk_pixbuf_new_subpixbuf(pixbuf, 0, 0, width / 4, height);
        gdk_pixbuf_fill(stripe, 0xffffffff);
    }
    g_autoptr(GError) error = nullptr;
    bool ok = gdk_pixbuf_save(pixbuf, path.c_str(), type, &error, nullptr);
    if (!ok)
        g_printerr("could not write %s: %s\n", path.c_str(), error->message);
    return ok;
}

void make_pictures()
{
    save_picture(picture("wide.png"), 1920, 1080, 0x3060a0ff, "png");
    save_picture(picture("tall.png"), 1080, 1920, 0xa06030ff, "png");
    save_picture(picture("photo.jpg"), 800, 600, 0x20a040ff, "jpeg");
    const char* names[] = {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"};
    guint32 colours[] = {0xc02020ff, 0x20c020ff, 0x2020c0ff, 0xc0c020ff, 0xc020c0ff, 0x20c0c0ff};
    for (int i = 0; i < 6; i++)
        save_picture(picture(names[i]), 640, 480, colours[i], "png");
    write_file(picture("notes.txt"), "This is not a picture.\n");

    std::string slides =
        "<background>\n  <starttime><year>2020</year><month>1</month><day>1</day>"
        "<hour>0</hour><minute>0</minute><second>0</second></starttime>\n";
    const char* frames[] = {"a.png", "b.png", "c.png"};
    // A frame and the transition after it last 1795 + 5 = 1800, so the three make a cycle of 5400.
    // The modulo closes the circle: the last transition leads from c.png back to a.png.
    for (int i = 0; i < 3; i++) {
        slides += "  <static><duration>1795.0</duration><file>" + picture(frames[i]) +
                  "</file></static>\n";
        slides += "  <transition><duration>5.0</duration><from>" + picture(frames[i]) +
                  "</from><to>" + picture(frames[(i + 1) % 3]) + "</to></transition>\n";
    }
    slides += "</background>\n";
    write_file(picture("slides.xml"), slides);
}

std::vector<std::string> make_numbered_pictures(const std::string& dir, int count, int width,
                                                int height)
{
    g_mkdir_with_parents(dir.c_str(), 0755);
    std::vector<std::string> paths;
    for (int i = 0; i < count; i++) {
        g_autofree char* name = g_strdup_printf("%s/%04d.png", dir.c_str(), i);
        // The number is spread over the upper 24 bits, above an opaque alpha byte: i = 1 gives
        // 7919, or 0x1eef, and so 0x001eefff. As 7919 shares no factor with 0xffffff, thousands of
        // pictures in a row get different colours.
        guint32 colour = 0x000000ffu | (guint32(i * 7919 % 0xffffff) << 8);
        // A file that is already there is kept as it is, whatever size is asked for now.
        if (!g_file_test(name, G_FILE_TEST_EXISTS))
            save_picture(name, width, height, colour, "png");
        paths.emplace_back(name);
    }
    return paths;
}

bool mount_system_list(std::string& message)
{
    // Nothing mounted here reaches the machine's namespace.
    if (!tcc::test::private_mount_namespace(message))
        return false;
    if (!g_file_test(kSystemList, G_FILE_TEST_EXISTS)) {
        // Debian has no such list (nor, without the desktop's wallpapers,
        // its folder): make them on a writable layer over /usr/share, never
        // in the machine's own folder.
        if (!tcc::test::overlay_usr_share(picture_dir() + "/usr-share-layer", message))
            return false;
        if (!g_file_test(kSystemDir, G_FILE_TEST_IS_DIR) && g_mkdir(kSystemDir, 0755) != 0) {
            message = std::string("mkdir ") + kSystemDir + ": " + g_strerror(errno);
            return false;
        }
        write_file(kSystemList, "");
    }
    g_system_source = picture_dir() + "/tarvo-background.xml";
    write_file(g_system_source, "");
    return mount_or_say(g_system_source.c_str(), kSystemList, nullptr, MS_BIND, nullptr, message);
}

bool mount_screensaver_schema(const std::string& source, std::string& message)
{
    std::string layer = picture_dir() + "/schema-layer";
    std::string upper = layer + "/upper", work = layer + "/work";
    g_mkdir_with_parents(upper.c_str(), 0755);
    g_mkdir_with_parents(work.c_str(), 0755);
    std::string options = std::string("lowerdir=") + kSchemaFolder + ",upperdir=" + upper +
                          ",workdir=" + work;
    if (!mount_or_say("overlay", kSchemaFolder, "overlay", 0, options.c_str(), message))
        return false;
    g_remove(kScreensaverSchema);
    if (!source.empty())
        write_file(kScreensaverSchema, read_file(source));
    return true;
}

void unmount_screensaver_schema()
{
    // A lazy detach takes the folder out of view at once, even if files in it are still open.
    umount2(kSchemaFolder, MNT_DETACH);
}

bool hide_system_dir(std::string& message)
{
    std::string empty = picture_dir() + "/empty-system-dir";
    g_mkdir_with_parents(empty.c_str(), 0755);
    return mount_or_say(empty.c_str(), kSystemDir, nullptr, MS_BIND, nullptr, message);
}

void show_system_dir()
{
    // Takes off the topmost mount on the folder, so what lay below, including the bound system
    // list, shows again.
    umount2(kSystemDir, MNT_DETACH);
}

void set_system_list(const std::string& text)
{
    // Truncates and rewrites the same file. write_file would not do here: g_file_set_contents
    // renames a new file into place, and the mount would go on showing the old one.
    FILE* f = fopen(g_system_source.c_str(), "w");
    if (!f)
        return;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

std::string list_document(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE wallpapers SYSTEM \"mate-wp-list.dtd\">\n"
           "<wallpapers>\n" + body + "</wallpapers>\n";
}

// The basename serves as the name, so /x/a.png is listed as a.png. File name and extra go in
// without escaping: extra may hold further elements, but the file name must be free of characters
// such as & and <.
std::string list_entry(const std::string& filename, const std::string& extra, bool deleted)
{
    g_autofree char* base = g_path_get_basename(filename.c_str());
    return std::string("  <wallpaper deleted=\"") + (deleted ? "true" : "false") + "\"><name>" +
           base + "</name><filename>" + filename + "</filename>" + extra + "</wallpaper>\n";
}

// Missing parent folders are made first, and the length is passed on, so text with NUL bytes is
// written whole.
void write_file(const std::string& path, const std::string& text)
{
    g_autofree char* dir = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(dir, 0755);
    g_file_set_contents(path.c_str(), text.data(), gssize(text.size()), nullptr);
}

// A file that cannot be read gives an empty string, the same as an empty file.
std::string read_file(const std::string& path)
{
    g_autofree char* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &text, &length, nullptr))
        return {};
    return std::string(text, length);
}

void remove_path(const std::string& path)
{
    g_remove(path.c_str());
}

// Sorted, so a comparison does not depend on the order of the rows. A null model gives an empty
// list.
std::vector<std::string> grid_files(GtkTreeModel* model)
{
    std::vector<std::string> files;
    GtkTreeIter iter;
    for (gboolean ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        gpointer item = nullptr;
        gtk_tree_model_get(model, &iter, WP_COLUMN_ITEM, &item, -1);
        files.emplace_back(mate_wp_item_get_filename(MATE_WP_ITEM(item)));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Stops at the first row with that file name and leaves iter on it. After a false return iter
// points at no usable row.
bool grid_row(GtkTreeModel* model, const std::string& filename, GtkTreeIter* iter)
{
    for (gboolean ok = model && gtk_tree_model_get_iter_first(model, iter); ok;
         ok = gtk_tree_model_iter_next(model, iter)) {
        gpointer item = nullptr;
        gtk_tree_model_get(model, iter, WP_COLUMN_ITEM, &item, -1);
        if (filename == mate_wp_item_get_filename(MATE_WP_ITEM(item)))
            return true;
    }
    return false;
}

namespace {

// Runs from the main loop, and so also inside the nested loop of gtk_dialog_run, where the code
// that opened the dialog is blocked. It keeps polling until a visible dialog has exactly the
// wanted title.
gboolean poll_dialog(gpointer user_data)
{
    auto* answer = static_cast<DialogAnswer*>(user_data);
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* l = toplevels; l; l = l->next) {
        auto* window = GTK_WIDGET(l->data);
        if (GTK_IS_DIALOG(window) && gtk_widget_get_visible(window) &&
            g_strcmp0(gtk_window_get_title(GTK_WINDOW(window)), answer->title.c_str()) == 0)
            found = window;
    }
    // Frees the list alone; the windows in it belong to GTK.
    g_list_free(toplevels);
    if (!found)
        return G_SOURCE_CONTINUE;
    answer->seen = true;
    // The answer is filled in before the response is sent, because the response may close the
    // dialog and destroy it.
    answer->name = gtk_widget_get_name(found);
    if (GTK_IS_MESSAGE_DIALOG(found)) {
        g_autofree char* text = nullptr;
        g_object_get(found, "text", &text, nullptr);
        answer->text = text ? text : "";
    }
    gtk_dialog_response(GTK_DIALOG(found), answer->response);
    // One call of answer_dialog answers one dialog; a second one needs another call.
    return G_SOURCE_REMOVE;
}

}  // namespace

// Call it before the step that opens the dialog. The timer holds the bare pointer, so the answer
// must live until the dialog has been seen; until then the poll repeats every 10 ms without a
// limit.
void answer_dialog(DialogAnswer* answer)
{
    g_timeout_add(10, poll_dialog, answer);
}

}  // namespace tcc::test
