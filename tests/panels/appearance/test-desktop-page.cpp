// The desktop background page in the headless session: the installed
// shell.ui, real pictures, the system list at its fixed path (private mount
// namespace), the real dconf service and thumbnail cache, and the
// accounts-service stand-in on the private system bus.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "config.h"
#include "page-fixture.h"
#include "panels/appearance/appearance-desktop.h"
#include "panels/appearance/appearance.h"
#include "panels/appearance/mate-wp-item-private.h"
#include "panels/appearance/mate-wp-item.h"
#include "panels/appearance/wp-values.h"
#include "panels/appearance/wp-grid.h"
#include "panels/appearance/wp-list-file.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "support/keys.h"
#include "support/log-capture.h"
#include "support/mock-calls.h"
#include "support/shell-fixture.h"
#include "support/wait.h"

namespace {

using namespace tcc::test;

// Schema id of the keys this page edits. The tests read and write them through background() and
// compare them with what the page does.
constexpr const char* kBackground = "org.mate.background";

// The user's own list. The page writes it at quit and, when it exists, reads it at the next start,
// so SetUp deletes it to make each test begin from the system list.
std::string user_list()
{
    g_autofree char* path = g_build_filename(g_get_user_config_dir(), "mate", "backgrounds.xml", nullptr);
    return path;
}

// The list in the older place under the home folder: plain text with one picture path per line,
// not XML.
std::string old_list()
{
    g_autofree char* path = g_build_filename(g_get_home_dir(), ".gnome2", "wallpapers.list", nullptr);
    return path;
}

// The system list of most tests: five pictures, a slide show, and one
// wallpaper that the desktop's list itself marks removed.
std::string default_system_list()
{
    // With the files that SetUp adds, the grid should hold six pictures: a, b, c, wide and slides
    // from here, and photo.jpg from the old list. d.png gets an item but no row, and missing.png
    // gets neither because no such picture exists.
    return list_document(
        list_entry(picture("a.png"),
                   "<options>stretched</options><shade_type>horizontal-gradient</shade_type>"
                   "<pcolor>#123456789abc</pcolor><scolor>#fedcba987654</scolor>"
                   "<artist>Ann</artist>") +
        list_entry(picture("b.png")) + list_entry(picture("c.png")) +
        list_entry(picture("wide.png")) + list_entry(picture("slides.xml")) +
        list_entry(picture("d.png"), "", true) + list_entry(picture("missing.png")));
}

// One settings object for the whole run, created on first use and never released. ChangeLog
// connects to this same object, so its handler must be disconnected before the log goes away.
GSettings* background()
{
    static GSettings* settings = g_settings_new(kBackground);
    return settings;
}

// Batches of keys that org.mate.background reported changed.
struct ChangeLog {
    std::vector<std::set<std::string>> batches;
    gulong id = 0;
    // The keys arrive as a plain pointer to an array of n quarks. One call is one batch, so five
    // keys written together give one set of five, and five separate writes would give five sets.
    // Returning FALSE lets GSettings go on and emit its "changed" signals.
    static gboolean on_change(GSettings*, gpointer keys, gint n, ChangeLog* log)
    {
        std::set<std::string> batch;
        for (int i = 0; i < n; i++)
            batch.insert(g_quark_to_string(static_cast<GQuark*>(keys)[i]));
        log->batches.push_back(batch);
        return FALSE;
    }
    // The signal handler keeps a bare pointer to this object. background() outlives every log, so
    // without the disconnect in the destructor a later change would write into a dead object.
    ChangeLog() { id = g_signal_connect(background(), "change-event", G_CALLBACK(on_change), this); }
    ~ChangeLog() { g_signal_handler_disconnect(background(), id); }
};

// What the grid did while it filled with `count` pictures of a size, listed
// in the user's list (without cached thumbnails).
struct FillWatch {
    int turns = 0;               // main loop turns while it filled
    bool shown_early = false;    // the view had a model before the fill ended
    double seconds_per_item = 0;
};

class DesktopPage : public ShellFixture {
protected:
    // Puts lists, keys and recorded calls into a known state before any page exists. A test that
    // needs other lists or another current picture changes them between this and start_page().
    void SetUp() override
    {
        remove_path(user_list());
        remove_path(old_list());
        set_system_list(default_system_list());
        // Three cases in one file: photo.jpg is new, gone.png does not become a row, and a.png is
        // already in the system list and must not appear twice.
        write_file(old_list(), picture("photo.jpg") + "\n" + picture("gone.png") + "\n" +
                                   picture("a.png") + "\n");
        // The key names come from the schema itself, so keys that no test mentions are reset as
        // well and nothing carries over from the test before.
        g_autoptr(GSettingsSchema) schema = nullptr;
        g_object_get(background(), "settings-schema", &schema, nullptr);
        g_auto(GStrv) keys = g_settings_schema_list_keys(schema);
        for (int i = 0; keys[i]; i++)
            g_settings_reset(background(), keys[i]);
        // This must follow the resets, which would otherwise clear it. c.png is then the picture
        // selected at start, so a test that selects a.png or b.png makes a real change.
        g_settings_set_string(background(), "picture-filename", picture("c.png").c_str());
        // Waits until the writes have reached the settings backend, then lets the main loop
        // deliver what is pending. Only after that are the recorded calls cleared, so the test's
        // own calls are counted from zero.
        g_settings_sync();
        iterate();
        accounts_mock().clear_calls();
        accounts_user_mock().clear_calls();
    }

    void start_page()
    {
        start_shell({.set_up = add_appearance_app, .tear_down = destory_appearance_app,
                     .page = "data_theme"});
        ASSERT_NE(data, nullptr);
        ASSERT_TRUE(wait_until([] { return data->wp_loaded && data->load_idle == 0 && !data->wp_fill; }));
        // The view takes the full model at the end and lays its items out
        // at its next allocation (the arrow keys move by the laid out rows).
        ASSERT_TRUE(wait_until(laid_out));
        iterate();
    }

    // An item not laid out yet has a cell area of width -1.
    static bool laid_out()
    {
        int rows = gtk_tree_model_iter_n_children(data->wp_model, nullptr);
        if (rows == 0)
            return true;
        g_autoptr(GtkTreePath) last = gtk_tree_path_new_from_indices(rows - 1, -1);
        GdkRectangle rect = {0, 0, 0, 0};
        return gtk_icon_view_get_cell_rect(data->wp_view, last, nullptr, &rect) &&
               rect.width > 2 * gtk_icon_view_get_item_padding(data->wp_view);
    }

    // File names of the rows in the grid, sorted so that a comparison does not depend on the order
    // in which the lists were read. Items that exist only in the table, such as removed ones, do
    // not appear here.
    static std::vector<std::string> shown_files()
    {
        std::vector<std::string> files;
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(data->wp_model, &iter); ok;
             ok = gtk_tree_model_iter_next(data->wp_model, &iter)) {
            gpointer item = nullptr;
            gtk_tree_model_get(data->wp_model, &iter, WP_COLUMN_ITEM, &item, -1);
            files.emplace_back(mate_wp_item_get_filename(MATE_WP_ITEM(item)));
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // Looks for a file row by row, comparing the names byte for byte. On true, iter stands on the
    // row; on false it has run past the last row and must not be used.
    static bool row_of(const std::string& filename, GtkTreeIter* iter)
    {
        for (gboolean ok = gtk_tree_model_get_iter_first(data->wp_model, iter); ok;
             ok = gtk_tree_model_iter_next(data->wp_model, iter)) {
            gpointer item = nullptr;
            gtk_tree_model_get(data->wp_model, iter, WP_COLUMN_ITEM, &item, -1);
            if (filename == mate_wp_item_get_filename(MATE_WP_ITEM(item)))
                return true;
        }
        return false;
    }

    // The picture a row holds at this moment, or nullptr when the file has no row. Two calls that
    // give different pointers show that the page has drawn the thumbnail again.
    static GdkPixbuf* thumbnail_of(const std::string& filename)
    {
        GtkTreeIter iter;
        if (!row_of(filename, &iter))
            return nullptr;
        GdkPixbuf* pixbuf = nullptr;
        gtk_tree_model_get(data->wp_model, &iter, WP_COLUMN_THUMBNAIL, &pixbuf, -1);
        return pixbuf;
    }

    // Two thumbnails show the same picture (a thumbnail made again for the
    // same frame is a new pixbuf with the same pixels).
    static bool same_pixels(GdkPixbuf* a, GdkPixbuf* b)
    {
        if (!a || !b)
            return a == b;
        if (gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) ||
            gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b) ||
            gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b))
            return false;
        int row = gdk_pixbuf_get_width(a) * gdk_pixbuf_get_n_channels(a);
        for (int y = 0; y < gdk_pixbuf_get_height(a); y++)
            if (memcmp(gdk_pixbuf_read_pixels(a) + y * gdk_pixbuf_get_rowstride(a),
                       gdk_pixbuf_read_pixels(b) + y * gdk_pixbuf_get_rowstride(b), row) != 0)
                return false;
        return true;
    }

    // Looks in the table and not in the grid, so it also finds removed wallpapers and "(none)".
    // The result is nullptr for an unknown name, and the table keeps ownership of the item.
    static MateWPItem* item(const std::string& filename)
    {
        return MATE_WP_ITEM(g_hash_table_lookup(data->wp_hash, filename.c_str()));
    }

    // Chooses a wallpaper as a click in the grid would. The file must have a row, otherwise the
    // test records a fatal failure.
    static void select(const std::string& filename)
    {
        GtkTreeIter iter;
        ASSERT_TRUE(row_of(filename, &iter)) << filename;
        g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(data->wp_model, &iter);
        // Clearing the selection first means that the new row ends up as the only one, and that
        // choosing the row already selected still counts as a change.
        gtk_icon_view_unselect_all(data->wp_view);
        gtk_icon_view_select_path(data->wp_view, path);
        // Runs the page's handlers for the selection. The settings can arrive later than this, so
        // tests that look at a key wait for it themselves.
        iterate();
    }

    // File name of the first selected row, or an empty string when nothing is selected. The list
    // and its paths belong to the caller of GTK and are freed here in both cases.
    static std::string selected_file()
    {
        GList* selected = gtk_icon_view_get_selected_items(data->wp_view);
        std::string result;
        if (selected) {
            GtkTreeIter iter;
            if (gtk_tree_model_get_iter(data->wp_model, &iter,
                                        static_cast<GtkTreePath*>(selected->data))) {
                gpointer item = nullptr;
                gtk_tree_model_get(data->wp_model, &iter, WP_COLUMN_ITEM, &item, -1);
                result = mate_wp_item_get_filename(MATE_WP_ITEM(item));
            }
        }
        g_list_free_full(selected, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
        return result;
    }

    // Reads a string key at this moment. After an action in the page, callers poll it, since the
    // new value need not be there at once.
    static std::string setting(const char* key)
    {
        g_autofree char* value = g_settings_get_string(background(), key);
        return value;
    }

    // Fills the grid from the user's list with `count` new pictures.
    FillWatch watch_fill(const std::string& folder, int count, int width, int height)
    {
        auto pictures = make_numbered_pictures(picture_dir() + "/" + folder, count, width, height);
        std::string body;
        for (const auto& name : pictures)
            body += list_entry(name);
        write_file(user_list(), list_document(body));
        FillWatch watch;
        guint ticker = g_timeout_add(1, [](gpointer user_data) -> gboolean {
            auto* watch = static_cast<FillWatch*>(user_data);
            if (data && data->wp_fill) {
                watch->turns++;
                watch->shown_early = watch->shown_early || gtk_icon_view_get_model(data->wp_view);
            }
            return G_SOURCE_CONTINUE;
        }, &watch);
        gint64 start = g_get_monotonic_time();
        start_shell({.set_up = add_appearance_app, .tear_down = destory_appearance_app,
                     .page = "data_theme"});
        EXPECT_NE(data, nullptr);
        EXPECT_TRUE(wait_until([] { return data && data->wp_loaded && !data->wp_fill; }, 60));
        watch.seconds_per_item = double(g_get_monotonic_time() - start) / G_USEC_PER_SEC / count;
        g_source_remove(ticker);
        if (data) {
            EXPECT_EQ(gtk_icon_view_get_model(data->wp_view), data->wp_model);
            EXPECT_GE(gtk_tree_model_iter_n_children(data->wp_model, nullptr), count);
        }
        return watch;
    }
};

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// The starting state that the other tests build on: which entries become rows, which exist only in
// the table, and which one is selected.
TEST_F(DesktopPage, FillsTheGridFromTheSystemListAndTheOldList)
{
    tcc::test::LogCapture log;
    start_page();
    EXPECT_TRUE(log.contains("appearance"));
    EXPECT_EQ(shown_files(),
              sorted({picture("a.png"), picture("b.png"), picture("c.png"), picture("wide.png"),
                      picture("slides.xml"), picture("photo.jpg")}));
    // Removed by the list, missing, and the no-picture item: in the table, not shown.
    ASSERT_NE(item(picture("d.png")), nullptr);
    EXPECT_TRUE(mate_wp_item_get_deleted(item(picture("d.png"))));
    EXPECT_EQ(item(picture("missing.png")), nullptr);
    ASSERT_NE(item("(none)"), nullptr);
    EXPECT_STREQ(mate_wp_item_get_name(item("(none)")), "No Desktop Background");
    // SetUp put c.png into picture-filename, and the page picks its row when the list is loaded.
    EXPECT_EQ(selected_file(), picture("c.png"));

    // The thumbnails went to the real cache of the session.
    g_autofree char* cache = g_build_filename(g_get_user_cache_dir(), "thumbnails", "normal", nullptr);
    g_autoptr(GDir) dir = g_dir_open(cache, 0, nullptr);
    ASSERT_NE(dir, nullptr) << cache;
    int cached = 0;
    while (g_dir_read_name(dir))
        cached++;
    // A lower bound and not an exact count, because tests that ran earlier in the same session may
    // have left thumbnails in this cache.
    EXPECT_GE(cached, 5);
}

// Without the desktop's own system list, the one the program ships (installed
// below the build's prefix) offers the machine's wallpapers.
TEST_F(DesktopPage, WithoutTheFixedSystemListTheShippedOneIsRead)
{
    if (std::strcmp(DATADIR, "/usr/share") == 0)
        GTEST_SKIP() << "under /usr the shipped list is the fixed one";
    remove_path(old_list());
    std::string shipped = std::string(DATADIR) + "/mate-background-properties/tarvo-background.xml";
    ASSERT_TRUE(g_file_test(shipped.c_str(), G_FILE_TEST_IS_REGULAR)) << shipped;
    std::vector<std::string> installed;
    GRegex* filename = g_regex_new("<filename>([^<]+)</filename>", GRegexCompileFlags(0),
                                   GRegexMatchFlags(0), nullptr);
    std::string text = read_file(shipped);
    GMatchInfo* match = nullptr;
    for (g_regex_match(filename, text.c_str(), GRegexMatchFlags(0), &match);
         g_match_info_matches(match); g_match_info_next(match, nullptr)) {
        g_autofree char* path = g_match_info_fetch(match, 1);
        if (g_file_test(path, G_FILE_TEST_EXISTS))
            installed.emplace_back(path);
    }
    g_match_info_free(match);
    g_regex_unref(filename);
    if (installed.empty())
        GTEST_SKIP() << "none of the shipped list's wallpapers is installed (mate-backgrounds)";

    std::string message;
    ASSERT_TRUE(hide_system_dir(message)) << message;
    start_page();
    show_system_dir();
    std::vector<std::string> shown = shown_files();
    for (const std::string& path : installed)
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), path) != shown.end()) << path;
}

TEST_F(DesktopPage, SlideShowThumbnailIsAStackSixPixelsLarger)
{
    start_page();
    // Xvfb's 1920x1080 monitor gives 140x78 thumbnails.
    EXPECT_EQ(data->thumb_width, 140);
    EXPECT_EQ(data->thumb_height, 78);
    for (const char* name : {"a.png", "wide.png", "photo.jpg"}) {
        GdkPixbuf* plain = thumbnail_of(picture(name));
        ASSERT_NE(plain, nullptr) << name;
        EXPECT_EQ(gdk_pixbuf_get_width(plain), 140) << name;
        EXPECT_EQ(gdk_pixbuf_get_height(plain), 78) << name;
    }
    GdkPixbuf* slides = thumbnail_of(picture("slides.xml"));
    ASSERT_NE(slides, nullptr);
    // Six more than a plain thumbnail in both directions: 140 + 6 = 146 and 78 + 6 = 84.
    EXPECT_EQ(gdk_pixbuf_get_width(slides), 146);
    EXPECT_EQ(gdk_pixbuf_get_height(slides), 84);
    // Bottom right: the last card's black edge; top right corner: transparent.
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(slides));
    // With alpha a pixel takes four bytes, so pixel (x, y) starts at y * stride + x * 4 and its
    // alpha is byte 3. Rows can be padded, which is why the stride is asked for and not computed
    // from the width.
    const guchar* pixels = gdk_pixbuf_get_pixels(slides);
    int stride = gdk_pixbuf_get_rowstride(slides);
    // Last column, third row from the top. The front card does not reach this far right, so
    // nothing is drawn here.
    const guchar* corner = pixels + 2 * stride + 145 * 4;
    EXPECT_EQ(corner[3], 0);
    // The very last pixel, column 145 of 146 and row 83 of 84: black and fully opaque.
    const guchar* edge = pixels + 83 * stride + 145 * 4;
    EXPECT_EQ(edge[0], 0);
    EXPECT_EQ(edge[3], 255);
    // One pixel in from both edges. The card is light here, which shows that the black border is a
    // single pixel wide at this corner.
    const guchar* inner = pixels + 82 * stride + 144 * 4;
    EXPECT_EQ(inner[0], 255);
}

// A thumbnail from the cache is drawn as the background renderer draws the
// picture itself: every placement and shading, pixel for pixel, and the
// picture's size in the description.
TEST_F(DesktopPage, CachedThumbnailsLookAsTheRendererDrawsThem)
{
    start_page();
    GdkRGBA primary = {0.2, 0.4, 0.6, 1.0}, secondary = {0.9, 0.1, 0.3, 1.0};
    // A half transparent picture shows the colours through it.
    {
        g_autoptr(GdkPixbuf) clear = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 800, 300);
        gdk_pixbuf_fill(clear, 0x3060a080);
        g_autoptr(GdkPixbuf) stripe = gdk_pixbuf_new_subpixbuf(clear, 0, 0, 200, 300);
        gdk_pixbuf_fill(stripe, 0xffffffff);
        ASSERT_TRUE(gdk_pixbuf_save(clear, picture("clear.png").c_str(), "png", nullptr, nullptr));
    }
    for (const char* name : {"a.png", "wide.png", "tall.png", "photo.jpg", "clear.png"}) {
        g_autoptr(GHashTable) table = mate_wp_table_new();
        // The grid's pictures are in the cache since it filled; the others
        // are put there.
        g_autofree char* uri = g_filename_to_uri(picture(name).c_str(), nullptr, nullptr);
        g_autofree char* cached =
            mate_desktop_thumbnail_path_for_uri(uri, MATE_DESKTOP_THUMBNAIL_SIZE_NORMAL);
        if (!g_file_test(cached, G_FILE_TEST_EXISTS)) {
            g_autoptr(GdkPixbuf) made = mate_desktop_thumbnail_factory_generate_thumbnail(
                data->thumb_factory, uri, "image/png");
            ASSERT_NE(made, nullptr) << name;
            GStatBuf st;
            ASSERT_EQ(g_stat(picture(name).c_str(), &st), 0);
            mate_desktop_thumbnail_factory_save_thumbnail(data->thumb_factory, made, uri,
                                                          st.st_mtime);
        }
        MateWPItem* item = mate_wp_item_new(picture(name).c_str(), table, data->thumb_factory);
        ASSERT_NE(item, nullptr) << name;
        ASSERT_NE(item->fileinfo->thumburi, nullptr) << name;
        g_clear_pointer(&item->pcolor, gdk_rgba_free);
        g_clear_pointer(&item->scolor, gdk_rgba_free);
        item->pcolor = gdk_rgba_copy(&primary);
        item->scolor = gdk_rgba_copy(&secondary);
        for (int placement = 0; placement <= MATE_BG_PLACEMENT_SPANNED; placement++)
            for (int shading = 0; shading <= MATE_BG_COLOR_V_GRADIENT; shading++) {
                item->options = placement;
                item->shade_type = shading;
                // As the grid draws a row.
                g_autoptr(GdkPixbuf) ours =
                    mate_wp_item_get_thumbnail(item, data->thumb_factory, 140, 78);
                mate_wp_item_update_description(item);
                // Zoom (of an opaque picture), fit and fill come from the
                // cache; the others from the renderer.
                bool opaque = std::string(name) != "clear.png";
                bool from_cache = (placement == MATE_BG_PLACEMENT_ZOOMED && opaque) ||
                                  placement == MATE_BG_PLACEMENT_SCALED ||
                                  placement == MATE_BG_PLACEMENT_FILL_SCREEN;
                EXPECT_EQ(bool(item->size_pending), from_cache) << name << " " << placement;
                MateBG* bg = mate_bg_new();
                mate_bg_set_filename(bg, picture(name).c_str());
                mate_bg_set_placement(bg, MateBGPlacement(placement));
                mate_bg_set_color(bg, MateBGColorType(shading), &primary, &secondary);
                g_autoptr(GdkPixbuf) theirs = mate_bg_create_thumbnail(
                    bg, data->thumb_factory, gdk_screen_get_default(), 140, 78);
                ASSERT_NE(ours, nullptr);
                ASSERT_NE(theirs, nullptr);
                std::string what = std::string(name) + " placement " + std::to_string(placement) +
                                   " shading " + std::to_string(shading);
                ASSERT_EQ(gdk_pixbuf_get_width(ours), gdk_pixbuf_get_width(theirs)) << what;
                ASSERT_EQ(gdk_pixbuf_get_height(ours), gdk_pixbuf_get_height(theirs)) << what;
                ASSERT_EQ(gdk_pixbuf_get_n_channels(ours), gdk_pixbuf_get_n_channels(theirs)) << what;
                int stride = gdk_pixbuf_get_rowstride(ours);
                int row = gdk_pixbuf_get_width(ours) * gdk_pixbuf_get_n_channels(ours);
                int differing = 0;
                for (int y = 0; y < gdk_pixbuf_get_height(ours); y++)
                    differing += memcmp(gdk_pixbuf_get_pixels(ours) + y * stride,
                                        gdk_pixbuf_get_pixels(theirs) +
                                            y * gdk_pixbuf_get_rowstride(theirs),
                                        row) != 0;
                EXPECT_EQ(differing, 0) << what << ": rows that differ";
                int width = 0, height = 0;
                ASSERT_TRUE(mate_bg_get_image_size(bg, data->thumb_factory, 140, 78, &width, &height));
                g_object_unref(bg);
                std::string size = tcc::wp::size_text(width, height);
                EXPECT_NE(std::string(mate_wp_item_get_description(item)).find(size),
                          std::string::npos)
                    << what << ": " << mate_wp_item_get_description(item);
            }
    }
}



// The grid fills in slices: the window answers in between, and the view
// gets its model once, full...
TEST_F(DesktopPage, TheWindowAnswersWhileTheGridFills)
{
    FillWatch watch = watch_fill("many", 400, 64, 36);
    EXPECT_GE(watch.turns, 3);
    // ... unless its pictures are slow to show (a slow machine, or one
    // under the sanitizers), as in the next test.
    if (watch.seconds_per_item * G_USEC_PER_SEC < tcc::wp::kSlowItemUs / 2) {
        EXPECT_FALSE(watch.shown_early) << watch.seconds_per_item << " s a picture";
    }
    EXPECT_EQ(selected_file(), picture("c.png"));
    stop_shell();
    // The pictures go with the tests' picture folder.
    remove_path(user_list());
}

// Pictures without cached thumbnails (a first visit) take long to show: the
// grid grows as they come instead of staying empty until the last one.
TEST_F(DesktopPage, ASlowFillShowsTheGridAsItGrows)
{
    FillWatch watch = watch_fill("large", 10, 2400, 1600);
    EXPECT_TRUE(watch.shown_early);
    stop_shell();
    remove_path(user_list());
}

TEST_F(DesktopPage, DescriptionOfAFullHdPicture)
{
    start_page();
    MateWPItem* wide = item(picture("wide.png"));
    ASSERT_NE(wide, nullptr);
    // The wording of a content type comes from the system's type database, so the test asks for it
    // with the same call and does not fix the text.
    g_autofree char* kind = g_content_type_get_description("image/png");
    std::string expected = "<b>wide.png</b>\n" + std::string(kind) +
                           ", 1920 pixels * 1080 pixels\nFile Path: " + picture_dir() +
                           "\nArtist: unknown";
    EXPECT_EQ(mate_wp_item_get_description(wide), expected);
    EXPECT_NE(std::string(mate_wp_item_get_description(item(picture("a.png")))).find("Artist: Ann"),
              std::string::npos);
    // The leading line break pins "Slide Show" to the start of the second line, where a plain
    // picture has its content type.
    EXPECT_NE(std::string(mate_wp_item_get_description(item(picture("slides.xml"))))
                  .find("\nSlide Show, "),
              std::string::npos);
}

struct NewItemCase {
    const char* file;  // in the picture folder, or "(none)"
    const char* name;  // nullptr: no item
};

// Tests the making of an item alone, with a fresh table and no shell, so it needs nothing from
// DesktopPage. A file that is refused must leave no trace in the table.
class NewItem : public testing::TestWithParam<NewItemCase> {};

TEST_P(NewItem, AcceptsPicturesAndBackgroundXmlOnly)
{
    const auto& c = GetParam();
    // "(none)" is a fixed name and not a path, so it is passed on as it is. Each other value, the
    // empty one included, goes through picture().
    std::string file = g_strcmp0(c.file, "(none)") == 0 ? "(none)" : picture(c.file);
    GHashTable* table = mate_wp_table_new();
    MateDesktopThumbnailFactory* factory =
        mate_desktop_thumbnail_factory_new(MATE_DESKTOP_THUMBNAIL_SIZE_NORMAL);
    MateWPItem* made = mate_wp_item_new(file.c_str(), table, factory);
    // Given up before the checks, so the item has to work without the test's reference to the
    // factory.
    g_object_unref(factory);
    if (!c.name) {
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(g_hash_table_size(table), 0u);
    } else {
        ASSERT_NE(made, nullptr);
        // The table is keyed by the full file name, the same string that was passed in. The checks
        // on the item come before the table is destroyed.
        EXPECT_EQ(g_hash_table_lookup(table, file.c_str()), made);
        EXPECT_STREQ(mate_wp_item_get_name(made), c.name);
        EXPECT_FALSE(mate_wp_item_get_deleted(made));
    }
    g_hash_table_destroy(table);
}

INSTANTIATE_TEST_SUITE_P(Files, NewItem,
                         testing::Values(NewItemCase{"photo.jpg", "photo.jpg"},
                                         NewItemCase{"wide.png", "wide.png"},
                                         NewItemCase{"slides.xml", "slides.xml"},
                                         NewItemCase{"(none)", "No Desktop Background"},
                                         NewItemCase{"notes.txt", nullptr},
                                         NewItemCase{"missing.png", nullptr},
                                         NewItemCase{"", nullptr}));

// Follows one choice all the way: the settings keys, the placement combo and the calls on the bus.
// All of them come from the single select() below.
TEST_F(DesktopPage, ChoosingWritesFiveKeysInOneBatchAndTellsTheAccountsService)
{
    start_page();
    // The start selected the current picture and told the service; begin afresh.
    ASSERT_TRUE(wait_until([&] { return accounts_user_mock().texts("SetBackgroundFile").size() >= 2; }))
        << selected_file() << " " << setting("picture-filename") << " "
        << accounts_mock().texts("FindUserByName").size() << " "
        << accounts_mock().texts("FindUserById").size() << " "
        << accounts_user_mock().texts("SetBackgroundFile").size();
    accounts_mock().clear_calls();
    accounts_user_mock().clear_calls();
    // Connected only now, so the batches belong to the choice that follows.
    ChangeLog changes;
    select(picture("a.png"));
    ASSERT_TRUE(wait_until([&] { return accounts_user_mock().texts("SetBackgroundFile").size() >= 2; }));
    ASSERT_TRUE(wait_until([&] { return !changes.batches.empty(); }));

    std::set<std::string> five = {"picture-filename", "picture-options", "color-shading-type",
                                  "primary-color", "secondary-color"};
    // One batch with exactly these five keys. If the page wrote them one after another, other
    // programs could see the new picture with the old colours for a moment, and this comparison
    // would fail.
    EXPECT_EQ(changes.batches, std::vector<std::set<std::string>>{five});
    EXPECT_EQ(setting("picture-filename"), picture("a.png"));
    EXPECT_EQ(setting("picture-options"), "stretched");
    EXPECT_EQ(setting("color-shading-type"), "horizontal-gradient");
    // The list's colours, not black.
    EXPECT_EQ(setting("primary-color"), "#123456789abc");
    EXPECT_EQ(setting("secondary-color"), "#fedcba987654");
    // Position 4 of the combo stands for "stretched", the option listed for a.png.
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(data->wp_style_menu)), 4);

    // By login name and by user id; the path the service returns is the one called.
    EXPECT_EQ(accounts_mock().texts("FindUserByName"),
              (std::vector<std::vector<std::string>>{{g_get_user_name()}}));
    EXPECT_EQ(accounts_mock().texts("FindUserById"),
              (std::vector<std::vector<std::string>>{{std::to_string(getuid())}}));
    EXPECT_EQ(accounts_user_mock().texts("SetBackgroundFile"),
              (std::vector<std::vector<std::string>>{{picture("a.png")}, {picture("a.png")}}));
    EXPECT_TRUE(gtk_widget_get_sensitive(data->wp_rem_button));
}

TEST_F(DesktopPage, AFileNameThatIsNotUtf8IsLoggedInsteadOfSentToTheAccountsService)
{
    // Latin-1 bytes: no UTF-8 text names this file.
    std::string odd = picture_dir() + "/caf\xe9.png";
    // The escape ends at the dot, which is not a hex digit, so the name holds the single byte E9.
    // A picture is really written there, since a missing file would get no row.
    ASSERT_TRUE(save_picture(odd, 64, 48, 0x336699ff, "png"));
    write_file(old_list(), odd + "\n");
    start_page();
    GtkTreeIter iter;
    ASSERT_TRUE(row_of(odd, &iter));
    // The start announces c.png twice, for the name and for the id. These calls have to be in
    // before the record is cleared.
    ASSERT_TRUE(accounts_user_mock().wait_for_calls("SetBackgroundFile", 2));
    accounts_mock().clear_calls();
    accounts_user_mock().clear_calls();

    tcc::test::LogCapture log;
    select(odd);
    // Only the beginning is compared, because the rest depends on the file.
    EXPECT_TRUE(log.contains("Could not tell the accounts service the background file: ",
                             Match::Prefix))
        << testing::PrintToString(log.warnings());
    // Not even the user is looked up: the name is refused before the first call on the bus.
    EXPECT_TRUE(accounts_mock().texts("FindUserByName").empty());
    remove_path(odd);
}

TEST_F(DesktopPage, ThumbnailsAreNamedForAssistiveTechnologyAndWorkFromTheKeyboard)
{
    start_page();
    AtkObject* grid = gtk_widget_get_accessible(GTK_WIDGET(data->wp_view));
    int rows = gtk_tree_model_iter_n_children(data->wp_model, nullptr);
    ASSERT_GT(rows, 3);
    ASSERT_EQ(atk_object_get_n_accessible_children(grid), rows);
    GtkTreeIter iter;
    int i = 0;
    for (gboolean ok = gtk_tree_model_get_iter_first(data->wp_model, &iter); ok;
         ok = gtk_tree_model_iter_next(data->wp_model, &iter), i++) {
        gpointer wallpaper = nullptr;
        gtk_tree_model_get(data->wp_model, &iter, WP_COLUMN_ITEM, &wallpaper, -1);
        g_autoptr(AtkObject) thumbnail = atk_object_ref_accessible_child(grid, i);
        ASSERT_NE(thumbnail, nullptr);
        const char* name = atk_object_get_name(thumbnail);
        EXPECT_STREQ(name, mate_wp_item_get_name(MATE_WP_ITEM(wallpaper))) << "item " << i;
        EXPECT_TRUE(name && *name) << "item " << i;
    }

    // The arrow keys move the selection, which chooses the wallpaper.
    select(picture("a.png"));
    GtkTreeIter a;
    ASSERT_TRUE(row_of(picture("a.png"), &a));
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(data->wp_model, &a);
    gtk_icon_view_set_cursor(data->wp_view, path, nullptr, FALSE);
    gtk_widget_grab_focus(GTK_WIDGET(data->wp_view));
    // The grid moves its cursor only while it has the focus, which it has
    // once the window is the active one (later on a loaded machine).
    ASSERT_TRUE(wait_until([&] { return gtk_widget_has_focus(GTK_WIDGET(data->wp_view)); }, 10,
                           "the grid has the keyboard focus"));
    std::string before = selected_file();
    // The picture may end its row (then the key towards the row's start
    // moves) or be alone in it (then the keys to the rows above and below
    // do); until the grid has laid its items out no key has a neighbour to
    // go to: press again.
    ASSERT_TRUE(wait_until(
        [&] {
            for (guint key : {GDK_KEY_Right, GDK_KEY_Left, GDK_KEY_Down, GDK_KEY_Up}) {
                tcc::test::press_key(GTK_WIDGET(data->wp_view), key);
                if (poll_until([&] { return selected_file() != before; }, 0.5))
                    return true;
            }
            return false;
        },
        10, "an arrow key moves the selection"));
    std::string chosen = selected_file();
    ASSERT_TRUE(wait_until([&] { return setting("picture-filename") == chosen; }));
}

// b.png is listed without colours, so both keys get black, written as twelve zeros with four
// digits for each channel. The counterpart is a.png, whose listed colours are checked where a
// choice writes its five keys.
TEST_F(DesktopPage, ListedColoursAreBlackOnlyWhenMissing)
{
    start_page();
    select(picture("b.png"));
    ASSERT_TRUE(wait_until([&] { return setting("picture-filename") == picture("b.png"); }));
    EXPECT_EQ(setting("primary-color"), "#000000000000");
    EXPECT_EQ(setting("secondary-color"), "#000000000000");
}

// The placement goes both ways: from the combo to the key and the item, and from the key back to
// the item and the combo.
TEST_F(DesktopPage, PlacementComboFollowsAndSetsTheKey)
{
    start_page();
    select(picture("a.png"));
    ASSERT_TRUE(wait_until([&] { return setting("picture-options") == "stretched"; }));
    // Holding a reference keeps the old picture in memory. If it were freed, the new one could get
    // the same address and the comparison would see no change.
    g_autoptr(GdkPixbuf) before = thumbnail_of(picture("a.png"));

    // Setting the active entry emits the same signal as a choice by the user. Position 2 is
    // "centered", and the item stores the same number.
    gtk_combo_box_set_active(GTK_COMBO_BOX(data->wp_style_menu), 2);
    ASSERT_TRUE(wait_until([&] { return setting("picture-options") == "centered"; }));
    EXPECT_EQ(mate_wp_item_get_options(item(picture("a.png"))), 2);
    g_autoptr(GdkPixbuf) after = thumbnail_of(picture("a.png"));
    EXPECT_NE(before, after);  // drawn again for the new placement

    // From outside: the item and the combo follow.
    g_settings_set_string(background(), "picture-options", "spanned");
    ASSERT_TRUE(wait_until([] {
        return gtk_combo_box_get_active(GTK_COMBO_BOX(data->wp_style_menu)) == 5;
    }));
    EXPECT_EQ(mate_wp_item_get_options(item(picture("a.png"))), 5);
    g_settings_set_string(background(), "color-shading-type", "vertical-gradient");
    // The item keeps the shading as a number, and "vertical-gradient" is 2.
    ASSERT_TRUE(wait_until([] { return mate_wp_item_get_shade_type(item(picture("a.png"))) == 2; }));
}

// Answers the question twice on the same wallpaper. "No" has to leave rows, mark and selection
// alone, so that the second round starts from the same state.
TEST_F(DesktopPage, RemovingAsksAndYesHidesTheWallpaper)
{
    start_page();
    select(picture("b.png"));
    size_t rows = shown_files().size();

    // The title means "Remove wallpaper", and the text checked below asks whether the wallpaper
    // should really be removed.
    DialogAnswer no{"删除壁纸", GTK_RESPONSE_NO};
    // The answer must be set up before the click: the click returns only after the dialog is
    // closed, so nothing after it could answer.
    answer_dialog(&no);
    gtk_button_clicked(GTK_BUTTON(data->wp_rem_button));
    ASSERT_TRUE(no.seen);
    EXPECT_EQ(no.text, "确定要删除该壁纸么?");
    EXPECT_EQ(no.name, "tarvocc");
    EXPECT_EQ(shown_files().size(), rows);
    EXPECT_FALSE(mate_wp_item_get_deleted(item(picture("b.png"))));

    DialogAnswer yes{"删除壁纸", GTK_RESPONSE_YES};
    answer_dialog(&yes);
    gtk_button_clicked(GTK_BUTTON(data->wp_rem_button));
    ASSERT_TRUE(yes.seen);
    iterate();
    // The row is gone but the item stays in the table with its mark, so that the user list can
    // record the removal.
    EXPECT_EQ(shown_files().size(), rows - 1);
    GtkTreeIter iter;
    EXPECT_FALSE(row_of(picture("b.png"), &iter));
    EXPECT_TRUE(mate_wp_item_get_deleted(item(picture("b.png"))));
    // The row that took its place is chosen.
    std::string now = selected_file();
    EXPECT_FALSE(now.empty());
    // The choice made by the page itself is stored like one made by the user; otherwise the
    // desktop would go on showing the removed picture.
    ASSERT_TRUE(wait_until([&] { return setting("picture-filename") == now; }));
}

TEST_F(DesktopPage, TheLastWallpaperIsKept)
{
    set_system_list(list_document(list_entry(picture("a.png"))));
    remove_path(old_list());
    // The current picture must be a.png as well. SetUp left c.png there, and a current picture
    // that no list names is added to the grid, which would make two rows.
    g_settings_set_string(background(), "picture-filename", picture("a.png").c_str());
    start_page();
    ASSERT_EQ(shown_files(), std::vector<std::string>{picture("a.png")});

    DialogAnswer tips{"Tips", GTK_RESPONSE_OK};
    answer_dialog(&tips);
    gtk_button_clicked(GTK_BUTTON(data->wp_rem_button));
    ASSERT_TRUE(tips.seen);
    // With one row left no question is asked. The page shows this notice and keeps both the row
    // and the item.
    EXPECT_EQ(tips.text, "Keep a desktop background image.");
    EXPECT_EQ(shown_files(), std::vector<std::string>{picture("a.png")});
    EXPECT_FALSE(mate_wp_item_get_deleted(item(picture("a.png"))));
}

// A removed wallpaper is still in the table. When its file becomes the current picture again, the
// mark is taken off and the row comes back.
TEST_F(DesktopPage, RemovedWallpaperSetFromOutsideReappearsSelected)
{
    start_page();
    select(picture("b.png"));
    DialogAnswer yes{"删除壁纸", GTK_RESPONSE_YES};
    answer_dialog(&yes);
    gtk_button_clicked(GTK_BUTTON(data->wp_rem_button));
    ASSERT_TRUE(yes.seen);
    ASSERT_TRUE(mate_wp_item_get_deleted(item(picture("b.png"))));

    g_settings_set_string(background(), "picture-filename", picture("b.png").c_str());
    ASSERT_TRUE(wait_until([] { return selected_file() == picture("b.png"); }));
    EXPECT_FALSE(mate_wp_item_get_deleted(item(picture("b.png"))));
    // A picture that no list names is added as well.
    g_settings_set_string(background(), "picture-filename", picture("tall.png").c_str());
    ASSERT_TRUE(wait_until([] { return selected_file() == picture("tall.png"); }));
}

TEST_F(DesktopPage, AddingThroughTheFileChooser)
{
    start_page();
    // State shared with the timer callback, which gets a plain pointer to it. It stays valid
    // because the click below does not return before the dialog is answered, and by then the timer
    // has removed itself.
    struct Chooser {
        std::vector<std::string> files;
        bool seen = false;
        std::string name, title;
    } chooser{{picture("e.png")}};
    // Runs every 10 ms inside the dialog's own main loop. It waits for the chooser to appear,
    // selects the file once, and accepts when the chooser reports the selection.
    g_timeout_add(10, [](gpointer p) -> gboolean {
        auto* c = static_cast<Chooser*>(p);
        if (!data->wp_filesel || !gtk_widget_get_visible(GTK_WIDGET(data->wp_filesel)))
            return G_SOURCE_CONTINUE;
        GtkFileChooser* fc = data->wp_filesel;
        if (!c->seen) {
            c->seen = true;
            c->name = gtk_widget_get_name(GTK_WIDGET(fc));
            c->title = gtk_window_get_title(GTK_WINDOW(fc));
            gtk_file_chooser_select_filename(fc, c->files[0].c_str());
        }
        GSList* chosen = gtk_file_chooser_get_filenames(fc);
        guint n = g_slist_length(chosen);
        g_slist_free_full(chosen, g_free);
        // The chooser loads its folder in the background and may report the selection only later.
        // Accepting too early would add nothing.
        if (n < c->files.size())
            return G_SOURCE_CONTINUE;
        gtk_dialog_response(GTK_DIALOG(fc), GTK_RESPONSE_ACCEPT);
        return G_SOURCE_REMOVE;
    }, &chooser);
    gtk_button_clicked(GTK_BUTTON(widget("wp_add_button")));
    ASSERT_TRUE(chooser.seen);
    EXPECT_EQ(chooser.name, "tarvocc");
    EXPECT_EQ(chooser.title, "Add Wallpaper");
    // The chooser is hidden and not destroyed when it is answered; data still points to it.
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(data->wp_filesel)));
    GtkTreeIter iter;
    EXPECT_TRUE(row_of(picture("e.png"), &iter));
    EXPECT_EQ(selected_file(), picture("e.png"));
}

// A real selection of "text/uri-list", as a drop delivers it.
GtkSelectionData* uri_selection(const std::vector<std::string>& uris)
{
    // The callbacks are plain functions without captures, so the addresses they offer have to be
    // in static storage. Each call replaces those of the call before.
    static std::vector<std::string> offered;
    offered = uris;
    static const GtkTargetEntry target = {const_cast<char*>("text/uri-list"), 0, 0};
    // A selection with a name of its own, so the desktop's clipboard is left alone.
    GtkClipboard* clipboard = gtk_clipboard_get(gdk_atom_intern_static_string("TARVO_TEST_DROP"));
    gtk_clipboard_set_with_data(
        clipboard, &target, 1,
        [](GtkClipboard*, GtkSelectionData* selection, guint, gpointer) {
            std::vector<char*> list;
            for (auto& u : offered)
                list.push_back(u.data());
            // The function that takes the addresses expects an array that ends in a null pointer.
            list.push_back(nullptr);
            gtk_selection_data_set_uris(selection, list.data());
        },
        [](GtkClipboard*, gpointer) {}, nullptr);
    // Runs the main loop until the selection is delivered, and gives nullptr if it is not. The
    // caller frees the result.
    return gtk_clipboard_wait_for_contents(clipboard,
                                           gdk_atom_intern_static_string("text/uri-list"));
}

TEST_F(DesktopPage, DroppingFileUrisAddsLocalPicturesOnly)
{
    start_page();
    size_t rows = shown_files().size();

    GtkSelectionData* remote = uri_selection({"http://example.invalid/e.png"});
    ASSERT_NE(remote, nullptr);
    // The handler is reached by emitting the signal directly, without a real drag. There is no
    // drag context, so nullptr is passed in its place.
    g_signal_emit_by_name(data->wp_view, "drag-data-received", nullptr, 10, 10, remote, 0u, 0u);
    gtk_selection_data_free(remote);
    iterate();
    EXPECT_EQ(shown_files().size(), rows);

    g_autofree char* uri = g_filename_to_uri(picture("e.png").c_str(), nullptr, nullptr);
    g_autofree char* uri2 = g_filename_to_uri(picture("f.png").c_str(), nullptr, nullptr);
    // Two good files among two bad addresses. The bad ones come first and in between, so stopping
    // at the first failure would add fewer than the two rows expected below.
    GtkSelectionData* mixed = uri_selection({"http://example.invalid/x.png", uri,
                                             "file:///nonexistent/y.png", uri2});
    ASSERT_NE(mixed, nullptr);
    g_signal_emit_by_name(data->wp_view, "drag-data-received", nullptr, 10, 10, mixed, 0u, 0u);
    gtk_selection_data_free(mixed);
    iterate();
    EXPECT_EQ(shown_files().size(), rows + 2);
    GtkTreeIter iter;
    EXPECT_TRUE(row_of(picture("e.png"), &iter));
    // The last one added is chosen.
    EXPECT_EQ(selected_file(), picture("f.png"));
}

// Whether the left or right half of the buttons picture is drawn.
std::pair<bool, bool> arrows(GdkPixbuf* picture)
{
    int w = gdk_pixbuf_get_width(picture), h = gdk_pixbuf_get_height(picture);
    int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    bool left = false, right = false;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (pixels[y * stride + x * 4 + 3] != 0)
                (x < w / 2 ? left : right) = true;
    return {left, right};
}

TEST_F(DesktopPage, SlideShowFrameButtons)
{
    start_page();
    // What the buttons cell shows for a row: which halves of its picture
    // are drawn.
    auto cell_shows = [](const std::string& file) {
        GtkTreeIter iter;
        EXPECT_TRUE(row_of(file, &iter));
        buttons_cell_data_func(GTK_CELL_LAYOUT(data->wp_view), data->buttons_cell, data->wp_model,
                               &iter, data);
        GdkPixbuf* pixbuf = nullptr;
        g_object_get(data->buttons_cell, "pixbuf", &pixbuf, nullptr);
        auto result = arrows(pixbuf);
        g_object_unref(pixbuf);
        return result;
    };
    auto cell_visible = [&](const std::string& file) {
        return cell_shows(file) != std::make_pair(false, false);
    };
    auto shown_picture = [&] { return cell_shows(picture("slides.xml")); };
    select(picture("a.png"));
    EXPECT_FALSE(cell_visible(picture("a.png")));
    select(picture("slides.xml"));
    EXPECT_TRUE(cell_visible(picture("slides.xml")));
    EXPECT_FALSE(cell_visible(picture("a.png")));
    EXPECT_EQ(data->frame, -1);
    EXPECT_EQ(shown_picture(), std::make_pair(false, true));

    GtkTreeIter iter;
    ASSERT_TRUE(row_of(picture("slides.xml"), &iter));
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(data->wp_model, &iter);
    int menu = 16;
    gtk_icon_size_lookup(GTK_ICON_SIZE_MENU, &menu, nullptr);
    // Presses a half of the buttons cell once the grid has laid the item out
    // (a new thumbnail makes it measure its items again; GTK reads the cells
    // of an item only after it laid the item out).
    auto press = [&](bool right_half) {
        GdkRectangle rect = {0, 0, 0, 0};
        EXPECT_TRUE(wait_until([&] {
            GdkRectangle item = {0, 0, 0, 0};
            return laid_out() && gtk_icon_view_get_cell_rect(data->wp_view, path, nullptr, &item) &&
                   item.width > 2 * gtk_icon_view_get_item_padding(data->wp_view) &&
                   gtk_icon_view_get_cell_rect(data->wp_view, path, data->buttons_cell, &rect) &&
                   rect.width > 0 && rect.height > 0;
        }));
        int cx = 0, cy = 0;
        int center = rect.x + rect.width / 2;
        gtk_icon_view_convert_widget_to_bin_window_coords(
            data->wp_view, right_half ? center + menu / 2 : center - menu / 2,
            rect.y + rect.height / 2, &cx, &cy);
        GdkEventButton event = {};
        event.type = GDK_BUTTON_PRESS;
        event.button = 1;
        event.x = cx;
        event.y = cy;
        return wp_button_press_cb(GTK_WIDGET(data->wp_view), &event, data);
    };
    g_autoptr(GdkPixbuf) whole = thumbnail_of(picture("slides.xml"));
    EXPECT_TRUE(press(true));
    EXPECT_EQ(data->frame, 0);
    EXPECT_EQ(shown_picture(), std::make_pair(true, true));
    g_autoptr(GdkPixbuf) first = thumbnail_of(picture("slides.xml"));
    EXPECT_NE(first, whole);
    // The background's own change notice, which comes a moment after a
    // change, leaves the frame shown.
    g_signal_emit_by_name(item(picture("slides.xml"))->bg, "changed");
    g_autoptr(GdkPixbuf) after_notice = thumbnail_of(picture("slides.xml"));
    EXPECT_TRUE(same_pixels(after_notice, first));
    EXPECT_EQ(data->frame, 0);

    int last = 0;
    for (int i = 0; i < 20 && shown_picture() != std::make_pair(true, false); i++) {
        press(true);
        last = data->frame;
    }
    EXPECT_EQ(shown_picture(), std::make_pair(true, false));
    EXPECT_GE(last, 2);
    // "Next" at the last frame keeps the thumbnail.
    g_autoptr(GdkPixbuf) at_last = thumbnail_of(picture("slides.xml"));
    EXPECT_TRUE(press(true));
    EXPECT_EQ(data->frame, last);
    g_autoptr(GdkPixbuf) still = thumbnail_of(picture("slides.xml"));
    EXPECT_TRUE(same_pixels(still, at_last));

    // Back to the first frame.
    while (data->frame > 0)
        EXPECT_TRUE(press(false));
    EXPECT_EQ(shown_picture(), std::make_pair(false, true));
    // A new selection starts at the whole picture again.
    select(picture("a.png"));
    EXPECT_EQ(data->frame, -1);
}

// Removes b.png, quits, reads the written file with the page's own reader and then starts again
// from it.
TEST_F(DesktopPage, UserListWrittenAtQuitHoldsEveryItemWithItsMark)
{
    start_page();
    select(picture("b.png"));
    DialogAnswer yes{"删除壁纸", GTK_RESPONSE_YES};
    answer_dialog(&yes);
    gtk_button_clicked(GTK_BUTTON(data->wp_rem_button));
    ASSERT_TRUE(yes.seen);
    // The names are copied before the quit, which destroys the table together with the rest of the
    // page's data.
    std::vector<std::string> table;
    GHashTableIter it;
    gpointer key = nullptr;
    g_hash_table_iter_init(&it, data->wp_hash);
    while (g_hash_table_iter_next(&it, &key, nullptr))
        table.emplace_back(static_cast<const char*>(key));

    destory_appearance_app();
    EXPECT_EQ(data, nullptr);
    std::string text = read_file(user_list());
    EXPECT_NE(text.find("<!DOCTYPE wallpapers SYSTEM \"mate-wp-list.dtd\">"), std::string::npos);
    static const char* const c_only[] = {"C", nullptr};
    auto entries = tcc::wp::read_list_file(user_list(), c_only);
    std::vector<std::string> written;
    std::set<std::string> deleted;
    for (const auto& e : entries) {
        written.push_back(e.filename);
        if (e.deleted)
            deleted.insert(e.filename);
    }
    // The whole table is written, not only the rows shown: "(none)" and the removed wallpapers are
    // in the file too.
    EXPECT_EQ(sorted(written), sorted(table));
    // b.png was removed by the user just now, while d.png came in marked by the system list. Both
    // marks must survive.
    EXPECT_EQ(deleted, (std::set<std::string>{picture("b.png"), picture("d.png")}));
    for (const auto& e : entries) {
        if (e.filename == picture("a.png")) {
            // The listed colour #123456789abc has four hex digits per channel: 1234, 5678 and
            // 9abc. Keeping only the upper two digits of each would fail here.
            EXPECT_EQ(e.pcolor, (tcc::wp::Colour16{0x1234, 0x5678, 0x9abc}));
        }
    }

    // The next start reads the user list alone: the removed ones stay hidden
    // although the system list still names them.
    set_system_list(default_system_list() + "");
    window = nullptr;
    start_page();
    EXPECT_EQ(shown_files(),
              sorted({picture("a.png"), picture("c.png"), picture("wide.png"),
                      picture("slides.xml"), picture("photo.jpg")}));
}

// Sets up the shell and the page by hand, without showing the page, so no list is loaded. Writing
// the nearly empty table at quit would wipe out the user's list.
TEST_F(DesktopPage, PageNeverShownWritesNoList)
{
    // Text that is not a list at all, so a file written by the page cannot be mistaken for it.
    write_file(user_list(), "user list of an earlier run");
    init_mainwindow();
    window = tcc::builder_widget(builder, "window1");
    add_appearance_app(builder);
    iterate();
    destory_appearance_app();
    EXPECT_EQ(read_file(user_list()), "user list of an earlier run");
}

// A user list that the page could not read: its entries would be lost if
// the page wrote the one or two it made up over it.
TEST_F(DesktopPage, UnreadableUserListSurvivesAQuit)
{
    std::string broken = list_document(list_entry(picture("a.png")) + list_entry(picture("b.png")));
    // Cutting the text in half leaves XML that ends in the middle, as after a write that was
    // broken off.
    broken.resize(broken.size() / 2);
    write_file(user_list(), broken);
    start_page();
    destory_appearance_app();
    EXPECT_EQ(read_file(user_list()), broken);
    // No copy either: the user changed nothing, so the page had no reason to write and the broken
    // file stays where it is.
    EXPECT_FALSE(g_file_test((user_list() + ".bak").c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(DesktopPage, UnreadableUserListIsKeptAsACopyWhenTheUserChangesTheList)
{
    // An opening tag after the end of the document makes the file malformed although its first
    // part is complete.
    std::string broken = list_document(list_entry(picture("a.png"))) + "<wallpaper>";
    write_file(user_list(), broken);
    start_page();
    GSList* added = g_slist_append(nullptr, g_strdup(picture("b.png").c_str()));
    // Stands for a change by the user. From here on the list has to be saved at quit, so the
    // broken file is first kept under the name with ".bak". The names stay the caller's and are
    // freed right after the call.
    wp_add_images(data, added);
    g_slist_free_full(added, g_free);
    destory_appearance_app();
    EXPECT_EQ(read_file(user_list() + ".bak"), broken);
    static const char* const c_only[] = {"C", nullptr};
    tcc::wp::ReadStatus status;
    auto entries = tcc::wp::read_list_file(user_list(), c_only, &status);
    EXPECT_EQ(status, tcc::wp::ReadStatus::Read);
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const auto& e) { return e.filename == picture("b.png"); }));
}

// With an empty builder no widget is found. The handlers are then called with a null widget, in
// the order a user could cause them, and each has to cope with widgets that are not there.
TEST(AppearancePanel, MissingWidgetsAndAnEmptyBuilderDoNotCrash)
{
    g_autoptr(GtkBuilder) empty = gtk_builder_new();
    tcc::test::LogCapture log;
    add_appearance_app(empty);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(log.contains("Could not find widget wp_view"));
    wp_props_wp_selected(nullptr, data);
    DialogAnswer tips{"Tips", GTK_RESPONSE_OK};
    answer_dialog(&tips);
    // There is no wallpaper to remove, so the page shows its "Tips" notice instead of asking.
    wp_remove_wallpaper(nullptr, data);
    EXPECT_TRUE(tips.seen);
    wp_load_stuffs(data);
    destory_appearance_app();
    EXPECT_EQ(data, nullptr);
    // data is already null here. A second shutdown has to do nothing.
    destory_appearance_app();
}

// Run twice: in a session with the fixture schemas of the file manager and
// the window manager, and in one without them.
TEST(AppearancePanel, OpensTheDesktopSchemasThatAreInstalled)
{
    // The lookup gives nullptr for a schema that is not installed, whereas g_settings_new would
    // end the program. What is found here decides what the page is expected to have opened, so the
    // same test fits both sessions.
    g_autoptr(GSettingsSchema) caja = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), "org.mate.caja.desktop", TRUE);
    g_autoptr(GSettingsSchema) marco = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), "org.mate.Marco.general", TRUE);
    tcc::test::LogCapture log;
    g_autoptr(GtkBuilder) empty = gtk_builder_new();
    add_appearance_app(empty);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->settings, nullptr);
    EXPECT_NE(data->interface_settings, nullptr);
    EXPECT_NE(data->wm_settings, nullptr);
    EXPECT_EQ(data->caja_settings != nullptr, caja != nullptr);
    EXPECT_EQ(log.contains("GSettings schema org.mate.caja.desktop is not installed"), !caja);
    ASSERT_NE(data->marco_settings, nullptr);
    g_autofree char* id = nullptr;
    g_object_get(data->marco_settings, "schema-id", &id, nullptr);
    // Without the window manager's own schema the page falls back to the GNOME one, so
    // marco_settings is set in both sessions.
    EXPECT_STREQ(id, marco ? "org.mate.Marco.general" : "org.gnome.desktop.wm.preferences");
    destory_appearance_app();
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Set after InitGoogleTest has read the command line, so it replaces a filter given there. The
    // page tests need the fixtures and are left out.
    if (g_getenv("TARVO_APPEARANCE_NO_FIXTURES"))
        GTEST_FLAG_SET(filter, "AppearancePanel.*");
    std::string message;
    // Has to come before the tests, which replace the system list at its fixed path. Where the
    // mount is not possible, the run ends with 77, which common test harnesses count as skipped
    // and not as failed.
    if (!mount_system_list(message)) {
        g_printerr("%s\n", message.c_str());
        return 77;
    }
    // gtk_init takes the locale from the environment, so this must be set first. The tests compare
    // texts in a fixed language.
    g_setenv("LANG", "C.UTF-8", TRUE);
    gtk_init(&argc, &argv);
    install_log_capture();
    make_pictures();
    int status = RUN_ALL_TESTS();
    // The path goes through a shell, so it is quoted; a space in it would otherwise split the
    // argument of rm.
    g_autofree char* quoted = g_shell_quote(picture_dir().c_str());
    // The lazy unmounts also work while something still uses the mount, and their failures are
    // ignored. The commands are joined by semicolons, so the result tested below is that of rm
    // alone.
    g_autofree char* command = g_strdup_printf("umount -l /usr/share/mate-background-properties/tarvo-background.xml 2>/dev/null; umount -l /usr/share 2>/dev/null; rm -rf %s", quoted);
    if (system(command) != 0)
        g_printerr("could not clean up %s\n", picture_dir().c_str());
    // The result of the tests is returned even if the cleaning up failed, which is only reported.
    return status;
}
