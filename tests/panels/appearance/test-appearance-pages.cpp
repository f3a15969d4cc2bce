// The lock-screen background, theme and font pages of the personalization
// panel in the headless session: the installed shell.ui, real pictures, the
// real dconf service and settings daemon (its XSETTINGS reach a second GTK
// process), and the screen locker's schema file at its fixed path in a
// private mount namespace (or absent).
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "support/dconf-db.h"
#include "support/log-capture.h"
#include "support/wait.h"
#include "page-fixture.h"
#include "panels/appearance/appearance-font.h"
#include "panels/appearance/appearance-lockscreen.h"
#include "panels/appearance/appearance-themes.h"
#include "panels/appearance/appearance.h"
#include "panels/appearance/appearance-desktop.h"
#include "panels/appearance/mate-wp-item.h"
#include "shell/shell-window.h"
#include "shell/settings-lock.h"
#include "shell/ui-util.h"

namespace {

using namespace tcc::test;

// Drives the real panel through its own widgets and compares what reaches GSettings, the viewport
// colours and the lock-screen list file. A test first stores the settings it needs, then starts
// the panel, because the pages are checked against what was stored before they were built. Tests
// share the global `builder` and `data` of the panel and one cached GSettings object per schema,
// so the fixture resets the keys before a test and takes the panel down after it. main() prepares
// the private mounts and picks the tests: with the locker's schema file all but one run, without
// it just that one.
constexpr const char* kSchemaFile = "/usr/share/glib-2.0/schemas/org.vorn.screensaver.gschema.xml";

// Opens a schema once and hands out the same object afterwards, so set(), get() and user_set() see
// each other's writes at once. The table compares names by content but stores the caller's
// pointer, so `schema` has to be a string that lives as long as the process, such as a literal.
// The objects stay open until exit. g_settings_new() aborts the program on a schema that is not
// installed.
GSettings* settings(const char* schema)
{
    static GHashTable* opened = g_hash_table_new(g_str_hash, g_str_equal);
    auto* s = static_cast<GSettings*>(g_hash_table_lookup(opened, schema));
    if (!s) {
        s = g_settings_new(schema);
        g_hash_table_insert(opened, const_cast<char*>(schema), s);
    }
    return s;
}

std::string get(const char* schema, const char* key)
{
    g_autofree char* value = g_settings_get_string(settings(schema), key);
    return value;
}

void set(const char* schema, const char* key, const std::string& value)
{
    g_settings_set_string(settings(schema), key, value.c_str());
}

// Tells a stored value from a default: g_settings_get_user_value() gives null for a key nobody has
// set, while get() would return the default for it. A key written with a value equal to its
// default still counts as set.
bool user_set(const char* schema, const char* key)
{
    g_autoptr(GVariant) value = g_settings_get_user_value(settings(schema), key);
    return value != nullptr;
}

// Takes the key names from the schema itself, so a key added to it later is reset too. The
// property read returns a reference of our own, which the autoptr drops.
void reset_schema(const char* schema)
{
    g_autoptr(GSettingsSchema) source = nullptr;
    g_object_get(settings(schema), "settings-schema", &source, nullptr);
    g_auto(GStrv) keys = g_settings_schema_list_keys(source);
    for (char** k = keys; *k; k++)
        g_settings_reset(settings(schema), *k);
}

// Looks the schema up before naming it, since opening a missing one would abort. In the fallback
// case the result is the same schema as kWm, and tests that check both then read one key twice.
const char* marco_schema()
{
    g_autoptr(GSettingsSchema) marco = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), "org.mate.Marco.general", TRUE);
    return marco ? "org.mate.Marco.general" : "org.gnome.desktop.wm.preferences";
}

GtkWidget* widget(const char* id)
{
    return tcc::builder_widget(builder, id);
}

std::string lock_list()
{
    g_autofree char* path =
        g_build_filename(g_get_user_config_dir(), "mate", "lockscreenbackgrounds.xml", nullptr);
    return path;
}

// Gives "" when the widget has no background set. Tests rely on the difference between "" (not
// painted yet) and "#ffffff" (painted as unmarked).
std::string background_of(const char* viewport)
{
    const char* colour = tcc::widget_background(widget(viewport));
    return colour ? colour : "";
}

// The panel set up on a fresh main window, with the given tab shown.
class Pages : public testing::Test {
protected:
    // Stops short of starting the panel, so that a test can store its own values first. The
    // locker's schema is reset in both kinds of run: GSettings has to know it even when its XML
    // file is hidden, or settings() would abort here.
    void SetUp() override
    {
        for (const char* schema : {"org.mate.background", "org.mate.interface",
                                   "org.gnome.desktop.wm.preferences", "org.mate.font-rendering",
                                   "org.mate.caja.desktop", "org.vorn.screensaver"})
            reset_schema(schema);
        reset_schema(marco_schema());
        remove_path(lock_list());
        set_system_list(list_document(""));
        g_settings_sync();
        iterate();
    }

    // The panel with `first_tab` shown from the start: the other tabs are
    // not realized (the desktop page does not fill its grid).  With
    // `background_schema` the panel's set-up runs with that schema in place
    // of org.mate.background.
    void start_panel(const char* first_tab = "theme_page", const char* background_schema = nullptr)
    {
        init_mainwindow();
        window = tcc::builder_widget(builder, "window1");
        ASSERT_NE(window, nullptr);
        if (background_schema) {
            data = init_appearance_data(builder);
            g_clear_object(&data->settings);
            data->settings = g_settings_new(background_schema);
            desktop_init(data, nullptr);
            lockscreen_init(data, nullptr);
            font_init(data);
            theme_init(data);
        } else {
            add_appearance_app(builder);
        }
        ASSERT_NE(data, nullptr);
        auto* notebook = GTK_NOTEBOOK(widget("appearance_notebook"));
        int index = gtk_notebook_page_num(notebook, widget(first_tab));
        if (index >= 0)
            gtk_notebook_set_current_page(notebook, index);
        gtk_widget_show_all(window);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook1")), 1);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook2")), 2);
        iterate();
    }

    // Unlike start_panel(), fails when the tab is missing. The assertion leaves just this helper,
    // so the calling test still goes on.
    void show_tab(const char* page_id)
    {
        auto* notebook = GTK_NOTEBOOK(widget("appearance_notebook"));
        int index = gtk_notebook_page_num(notebook, widget(page_id));
        ASSERT_GE(index, 0) << page_id;
        gtk_notebook_set_current_page(notebook, index);
        iterate();
    }

    void TearDown() override
    {
        // Runs before the window and the builder go, while the panel's widgets still exist. Some
        // tests have already called it to look at what quitting writes, so it has to bear a second
        // call.
        destory_appearance_app();
        if (window)
            gtk_widget_destroy(window);
        window = nullptr;
        g_clear_object(&builder);
        g_settings_sync();
        iterate();
    }
};

// -- lock-screen page ---------------------------------------------------------------

class LockScreenPage : public Pages {
protected:
    void start_page(const std::string& list, const char* background_schema = nullptr)
    {
        write_file(lock_list(), list);
        start_panel("lockscreen_page", background_schema);
        ASSERT_NE(data->screensaver_settings, nullptr);
        show_tab("lockscreen_page");
        ASSERT_TRUE(wait_until([] {
            return data->lswp_model && data->lswp_hash &&
                   g_hash_table_lookup(data->lswp_hash, "(none)") != nullptr;
        }));
        iterate();
    }

    static std::vector<std::string> shown_files()
    {
        return grid_files(data->lswp_model);
    }

    // Selects through the icon view rather than by writing the setting, so the page reacts as it
    // does to a user's choice.
    static void select(const std::string& filename)
    {
        GtkTreeIter iter;
        ASSERT_TRUE(grid_row(data->lswp_model, filename, &iter)) << filename << " has no row";
        g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(data->lswp_model, &iter);
        gtk_icon_view_select_path(data->lswp_view, path);
    }

    // Follows the selection through the model to the item, whose filename is the key the tests
    // compare. An empty selection gives "", and of several selected rows the first one counts.
    static std::string selected_file()
    {
        GList* selected = gtk_icon_view_get_selected_items(data->lswp_view);
        std::string file;
        GtkTreeIter iter;
        if (selected &&
            gtk_tree_model_get_iter(data->lswp_model, &iter, static_cast<GtkTreePath*>(selected->data))) {
            gpointer item = nullptr;
            gtk_tree_model_get(data->lswp_model, &iter, WP_COLUMN_ITEM, &item, -1);
            file = mate_wp_item_get_filename(MATE_WP_ITEM(item));
        }
        // The caller owns both the list and the paths in it; an empty list is a null pointer,
        // which this call accepts.
        g_list_free_full(selected, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
        return file;
    }

    static std::string three_pictures()
    {
        return list_document(list_entry(picture("a.png")) + list_entry(picture("b.png")) +
                             list_entry(picture("c.png")) + list_entry("(none)"));
    }
};

TEST_F(LockScreenPage, ChoosingAPictureChangesOnlyBackground)
{
    set("org.mate.background", "picture-filename", picture("c.png"));
    set("org.vorn.screensaver", "background", picture("a.png"));
    g_settings_sync();
    start_page(three_pictures());
    EXPECT_EQ(shown_files(), (std::vector<std::string>{picture("a.png"), picture("b.png"),
                                                       picture("c.png")}));
    // Nothing has been selected by hand yet: the row comes from the background stored before the
    // start.
    EXPECT_EQ(selected_file(), picture("a.png"));
    select(picture("b.png"));
    EXPECT_TRUE(wait_until([] { return get("org.vorn.screensaver", "background") == picture("b.png"); }));
    EXPECT_TRUE(gtk_widget_get_sensitive(data->lswp_rem_button));
    // The desktop background was set to a third picture, so a write to the wrong schema would show
    // up here.
    EXPECT_EQ(get("org.mate.background", "picture-filename"), picture("c.png"));
    EXPECT_FALSE(user_set("org.mate.background", "picture-options"));
    EXPECT_FALSE(data->wp_loaded);
}

// org.mate.background's picture-options has no "none" value: the only way
// to "(none)" is an empty background.
TEST_F(LockScreenPage, AnEmptyBackgroundSelectsNone)
{
    g_autoptr(GSettingsSchema) schema = nullptr;
    g_object_get(settings("org.mate.background"), "settings-schema", &schema, nullptr);
    g_autoptr(GSettingsSchemaKey) key = g_settings_schema_get_key(schema, "picture-options");
    g_autoptr(GVariant) none = g_variant_new_string("none");
    EXPECT_FALSE(g_settings_schema_key_range_check(key, none));

    set("org.vorn.screensaver", "background", "");
    g_settings_sync();
    start_page(three_pictures());
    // "(none)" has no thumbnail of its own: nothing is selected and the
    // background stays empty.
    EXPECT_EQ(selected_file(), "");
    // "(none)" is still a live entry in the hash although it has no row: four entries in the list
    // give three rows.
    EXPECT_FALSE(mate_wp_item_get_deleted(
        MATE_WP_ITEM(g_hash_table_lookup(data->lswp_hash, "(none)"))));
    EXPECT_EQ(shown_files().size(), 3u);
    EXPECT_EQ(get("org.vorn.screensaver", "background"), "");
}

TEST_F(LockScreenPage, AnUnlistedBackgroundIsAddedAndSelected)
{
    set("org.vorn.screensaver", "background", picture("d.png"));
    g_settings_sync();
    start_page(three_pictures());
    // Three listed pictures plus the stored one that the list lacks make four rows.
    EXPECT_EQ(shown_files().size(), 4u);
    EXPECT_EQ(selected_file(), picture("d.png"));
}

TEST_F(LockScreenPage, RemovingAsksAndTheLastPictureIsKept)
{
    start_page(list_document(list_entry(picture("a.png")) + list_entry(picture("b.png"))));
    select(picture("b.png"));
    DialogAnswer yes{"删除壁纸", GTK_RESPONSE_YES};
    answer_dialog(&yes);
    gtk_button_clicked(GTK_BUTTON(data->lswp_rem_button));
    ASSERT_TRUE(yes.seen);
    EXPECT_EQ(yes.text, "确定要删除该壁纸么?");
    EXPECT_EQ(shown_files(), std::vector<std::string>{picture("a.png")});
    EXPECT_TRUE(wait_until([] { return get("org.vorn.screensaver", "background") == picture("a.png"); }));

    DialogAnswer tips{"Tips", GTK_RESPONSE_OK};
    answer_dialog(&tips);
    gtk_button_clicked(GTK_BUTTON(data->lswp_rem_button));
    ASSERT_TRUE(wait_until([&] { return tips.seen; }));
    EXPECT_EQ(tips.text, "Keep a lockscreen background image.");
    EXPECT_EQ(tips.name, "tarvocc");
    EXPECT_EQ(shown_files(), std::vector<std::string>{picture("a.png")});
}

TEST_F(LockScreenPage, ListWrittenAtQuitWithTheRemovedMark)
{
    start_page(three_pictures());
    select(picture("c.png"));
    DialogAnswer yes{"删除壁纸", GTK_RESPONSE_YES};
    answer_dialog(&yes);
    gtk_button_clicked(GTK_BUTTON(data->lswp_rem_button));
    ASSERT_TRUE(yes.seen);
    // Called here rather than left to TearDown(), because the list file is written on quitting and
    // has to be read while the test still runs.
    destory_appearance_app();
    std::string text = read_file(lock_list());
    EXPECT_NE(text.find("mate-lswp-list.dtd"), std::string::npos) << text;
    std::string removed = "deleted=\"true\"><name>c.png</name><filename>" + picture("c.png");
    EXPECT_NE(text.find(picture("a.png")), std::string::npos) << text;
    // A removed picture stays in the file and carries a mark, so its path is still found below.
    EXPECT_NE(text.find("deleted=\"true\""), std::string::npos) << text;
    EXPECT_NE(text.find(picture("c.png")), std::string::npos) << text;
    // No temporary file is left beside it.
    g_autofree char* folder = g_path_get_dirname(lock_list().c_str());
    GDir* dir = g_dir_open(folder, 0, nullptr);
    ASSERT_NE(dir, nullptr);
    while (const char* name = g_dir_read_name(dir))
        EXPECT_TRUE(g_str_has_suffix(name, ".xml")) << name;
    g_dir_close(dir);
}

// A desktop background schema with a placement "none" (6) that the
// background renderer does not know: list entries without a placement of
// their own would take it, and the renderer aborts on it.
constexpr const char* kWithNone = "org.tarvo.test.background-with-none";

TEST_F(LockScreenPage, ANonePlacementSelectsNoneAndNeverReachesTheRenderer)
{
    g_autoptr(GSettings) with_none = g_settings_new(kWithNone);
    for (const char* key : {"picture-options", "picture-filename"})
        g_settings_reset(with_none, key);
    g_settings_set_string(with_none, "picture-options", "none");
    set("org.vorn.screensaver", "background", picture("a.png"));
    g_settings_sync();
    start_page(three_pictures(), kWithNone);
    ASSERT_EQ(shown_files().size(), 3u);
    EXPECT_EQ(selected_file(), "");
    for (const auto& file : shown_files()) {
        auto* item = MATE_WP_ITEM(g_hash_table_lookup(data->lswp_hash, file.c_str()));
        EXPECT_EQ(mate_wp_item_get_options(item), 3) << file;
        EXPECT_EQ(mate_bg_get_placement(mate_wp_item_get_bg(item)), MATE_BG_PLACEMENT_SCALED);
    }
    EXPECT_EQ(get("org.vorn.screensaver", "background"), picture("a.png"));

    // An item refreshed from such settings keeps its own placement, and
    // draws.
    auto* a = MATE_WP_ITEM(g_hash_table_lookup(data->lswp_hash, picture("a.png").c_str()));
    mate_wp_item_set_options(a, 1);
    mate_wp_item_update(a);
    mate_wp_item_set_options(a, 6);
    EXPECT_EQ(mate_wp_item_get_options(a), 1);
    g_autoptr(GdkPixbuf) thumbnail = mate_wp_item_get_thumbnail(a, data->thumb_factory, 64, 36);
    EXPECT_NE(thumbnail, nullptr);

    // The desktop page shows no picture chosen, with the combo at "Scale".
    show_tab("desktop_background_page");
    ASSERT_TRUE(wait_until([] { return data->wp_loaded && !data->wp_fill; }));
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(data->wp_style_menu)), 3);
    g_settings_set_string(with_none, "picture-options", "spanned");
    ASSERT_TRUE(wait_until(
        [] { return gtk_combo_box_get_active(GTK_COMBO_BOX(data->wp_style_menu)) == 5; }));
    g_settings_set_string(with_none, "picture-options", "none");
    ASSERT_TRUE(wait_until(
        [] { return gtk_combo_box_get_active(GTK_COMBO_BOX(data->wp_style_menu)) == 3; }));
}

// The controls a user can reach with Tab under `widget` (combos count
// once, with their inner button; a scrolled window hands the focus to what
// it holds).
void collect_focusable(GtkWidget* widget, std::vector<GtkWidget*>& out)
{
    if (!gtk_widget_get_visible(widget))
        return;
    if (GTK_IS_COMBO_BOX(widget) ||
        (gtk_widget_get_can_focus(widget) && !GTK_IS_SCROLLED_WINDOW(widget))) {
        out.push_back(widget);
        if (GTK_IS_COMBO_BOX(widget))
            return;
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_foreach(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer list) {
                collect_focusable(child, *static_cast<std::vector<GtkWidget*>*>(list));
            },
            &out);
}

// What a control shows as its value (a combo's chosen text), if anything.
std::string value_of(GtkWidget* widget)
{
    if (GTK_IS_COMBO_BOX_TEXT(widget)) {
        g_autofree char* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(widget));
        return text ? text : "";
    }
    return "";
}

TEST_F(LockScreenPage, EveryControlIsNamedForWhatItDoes)
{
    start_page(three_pictures());
    // The lock screen's thumbnails, by their wallpapers' names.
    AtkObject* grid = gtk_widget_get_accessible(GTK_WIDGET(data->lswp_view));
    EXPECT_STREQ(atk_object_get_name(grid), "Lock screen pictures");
    ASSERT_EQ(atk_object_get_n_accessible_children(grid), 3);
    for (int i = 0; i < 3; i++) {
        g_autoptr(AtkObject) thumbnail = atk_object_ref_accessible_child(grid, i);
        std::string name = atk_object_get_name(thumbnail) ? atk_object_get_name(thumbnail) : "";
        EXPECT_TRUE(name == "a.png" || name == "b.png" || name == "c.png") << i << ": " << name;
    }
    // The smoothing buttons, by their style.
    for (auto [button, style] : {std::pair{"monochrome_button", "Monochrome"},
                                 std::pair{"best_contrast_button", "Best contrast"},
                                 std::pair{"best_shapes_button", "Best shapes"},
                                 std::pair{"subpixel_button", "Subpixel (LCDs)"}})
        EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(widget(button))), style);
    // Every control of the four tabs has a name, and not its value.
    auto* notebook = GTK_NOTEBOOK(widget("appearance_notebook"));
    for (int i = 0; i < gtk_notebook_get_n_pages(notebook); i++) {
        gtk_notebook_set_current_page(notebook, i);
        iterate();
        std::vector<GtkWidget*> controls;
        collect_focusable(widget("appearance_window"), controls);
        EXPECT_FALSE(controls.empty());
        for (GtkWidget* control : controls) {
            const char* id = gtk_buildable_get_name(GTK_BUILDABLE(control));
            const char* name = atk_object_get_name(gtk_widget_get_accessible(control));
            EXPECT_TRUE(name && *name) << (id ? id : G_OBJECT_TYPE_NAME(control));
            if (name && !value_of(control).empty()) {
                EXPECT_NE(name, value_of(control)) << id;
            }
        }
    }
}

// A screen of 1920 by 1080 pixels at scale 2 gives 960 by 540: the page
// leaves room for the window's navigation row, title and frame around it.
TEST_F(LockScreenPage, FitsASmallOrHiDpiScreen)
{
    start_page(three_pictures());
    auto* notebook = GTK_NOTEBOOK(widget("appearance_notebook"));
    for (int i = 0; i < gtk_notebook_get_n_pages(notebook); i++) {
        gtk_notebook_set_current_page(notebook, i);
        iterate();
        GtkRequisition minimum;
        gtk_widget_get_preferred_size(widget("appearance_window"), &minimum, nullptr);
        EXPECT_LE(minimum.width, 900) << "tab " << i;
        EXPECT_LE(minimum.height, 400) << "tab " << i;
    }
}

// Run by the test without the screen locker's schema file.
TEST_F(Pages, LockScreenPageAbsentWithoutTheSchemaFile)
{
    // Guards the precondition that main() sets up; with the file present the page would exist and
    // the checks below would mean nothing.
    ASSERT_FALSE(g_file_test(kSchemaFile, G_FILE_TEST_EXISTS));
    set("org.vorn.screensaver", "background", "/nowhere/kept.png");
    g_settings_sync();
    start_panel();
    EXPECT_EQ(data->screensaver_settings, nullptr);
    auto* notebook = GTK_NOTEBOOK(widget("appearance_notebook"));
    // A negative number means the page is no longer in the notebook, although the builder still
    // knows the widget.
    EXPECT_LT(gtk_notebook_page_num(notebook, widget("lockscreen_page")), 0);
    // Visiting the remaining tabs runs their code while `screensaver_settings` is null.
    for (int i = 0; i < gtk_notebook_get_n_pages(notebook); i++) {
        gtk_notebook_set_current_page(notebook, i);
        iterate();
    }
    destory_appearance_app();
    g_settings_sync();
    // Quitting without the page must leave the stored background alone and create no list file.
    // The path names no real picture, so a page that tried to validate or replace it would be
    // noticed.
    EXPECT_EQ(get("org.vorn.screensaver", "background"), "/nowhere/kept.png");
    EXPECT_FALSE(g_file_test(lock_list().c_str(), G_FILE_TEST_EXISTS));
}

// -- theme page ---------------------------------------------------------------------

struct ThemeCase {
    const char* button;
    const char* theme;
    // Kept apart from `theme` because the two can differ: the black theme goes with
    // "tarvo-icon-theme", while the blue one uses "tarvo-blue-theme" for both.
    const char* icons;
    // Builder ids of the viewports expected to be highlighted and to be plain after the press.
    const char* marked;
    const char* unmarked;
};

class ThemeButtons : public Pages, public testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemeButtons, WriteTheFourKeysAndMarkTheirViewport)
{
    const auto& c = GetParam();
    start_panel();
    show_tab("theme_page");
    // A theme press counts only while `mute_lock` is 1, so a click made before that would change
    // nothing and fail the checks below.
    ASSERT_TRUE(wait_until([] { return mute_lock == 1; }));
    gtk_button_clicked(GTK_BUTTON(widget(c.button)));
    EXPECT_EQ(get(marco_schema(), "theme"), c.theme);
    EXPECT_EQ(get("org.gnome.desktop.wm.preferences", "theme"), c.theme);
    EXPECT_EQ(get("org.mate.interface", "gtk-theme"), c.theme);
    EXPECT_EQ(get("org.mate.interface", "icon-theme"), c.icons);
    EXPECT_EQ(background_of(c.marked), "#ccddff");
    EXPECT_EQ(background_of(c.unmarked), "#ffffff");
}

INSTANTIATE_TEST_SUITE_P(
    Themes, ThemeButtons,
    testing::Values(ThemeCase{"theme_button_black", "tarvo-black-theme", "tarvo-icon-theme",
                              "vp_blacktheme", "vp_bluetheme"},
                    ThemeCase{"theme_button_blue", "tarvo-blue-theme", "tarvo-blue-theme",
                              "vp_bluetheme", "vp_blacktheme"}));

// The two presses follow each other without a turn of the main loop, so the lock cannot open in
// between and the blue press is dropped. Once the lock is back at 1 the same button works.
TEST_F(Pages, ASecondThemePressWithinTheLockChangesNothing)
{
    start_panel();
    ASSERT_TRUE(wait_until([] { return mute_lock == 1; }));
    gtk_button_clicked(GTK_BUTTON(widget("theme_button_black")));
    gtk_button_clicked(GTK_BUTTON(widget("theme_button_blue")));
    EXPECT_EQ(get("org.mate.interface", "gtk-theme"), "tarvo-black-theme");
    EXPECT_EQ(get("org.mate.interface", "icon-theme"), "tarvo-icon-theme");
    ASSERT_TRUE(wait_until([] { return mute_lock == 1; }));
    gtk_button_clicked(GTK_BUTTON(widget("theme_button_blue")));
    EXPECT_EQ(get("org.mate.interface", "gtk-theme"), "tarvo-blue-theme");
}

TEST_F(Pages, MarkedThemeFollowsGtkTheme)
{
    start_panel();
    // Neither theme is the current one: nothing is marked.
    EXPECT_EQ(background_of("vp_bluetheme"), "");
    EXPECT_EQ(background_of("vp_blacktheme"), "");
    // A separate object stands for another program: the panel gets to know of the change through
    // its own change notification, not through a button handler. Hence the wait before the colour
    // is checked.
    g_autoptr(GSettings) other = g_settings_new("org.mate.interface");
    g_settings_set_string(other, "gtk-theme", "tarvo-blue-theme");
    EXPECT_TRUE(wait_until([] { return background_of("vp_bluetheme") == "#ccddff"; }));
    EXPECT_EQ(background_of("vp_blacktheme"), "#ffffff");
    g_settings_set_string(other, "gtk-theme", "Menta");
    // Once painted, a viewport goes back to white and not to "", the state it had before any theme
    // was recognised.
    EXPECT_TRUE(wait_until([] { return background_of("vp_bluetheme") == "#ffffff"; }));
    EXPECT_EQ(background_of("vp_blacktheme"), "#ffffff");
}

// -- font page ----------------------------------------------------------------------

constexpr const char* kInterface = "org.mate.interface";
constexpr const char* kCaja = "org.mate.caja.desktop";
// Named separately from marco_schema(), which can be another schema: the window title's theme and
// font are expected in both.
constexpr const char* kWm = "org.gnome.desktop.wm.preferences";
constexpr const char* kRendering = "org.mate.font-rendering";

struct Fonts {
    std::string interface, document, monospace, desktop, title;
    // Compares the five strings in order, so a single EXPECT_EQ covers the whole set.
    bool operator==(const Fonts&) const = default;
};

// Lets GoogleTest print the five fonts when a comparison fails; it is found because it lives in
// the same namespace as Fonts.
std::ostream& operator<<(std::ostream& out, const Fonts& f)
{
    return out << "{" << f.interface << ", " << f.document << ", " << f.monospace << ", "
               << f.desktop << ", " << f.title << "}";
}

Fonts current_fonts()
{
    return {get(kInterface, "font-name"), get(kInterface, "document-font-name"),
            get(kInterface, "monospace-font-name"), get(kCaja, "font"),
            get(marco_schema(), "titlebar-font")};
}

// Writes the title font only through marco_schema(). A test that needs it under kWm as well has to
// set that key itself, as ResetRestoresTheDefaults does.
void set_fonts(const Fonts& f)
{
    set(kInterface, "font-name", f.interface);
    set(kInterface, "document-font-name", f.document);
    set(kInterface, "monospace-font-name", f.monospace);
    set(kCaja, "font", f.desktop);
    set(marco_schema(), "titlebar-font", f.title);
    g_settings_sync();
}

// The default sizes of the five keys, as the page reads them.
int default_size(const char* schema, const char* key)
{
    g_autoptr(GVariant) value = g_settings_get_default_value(settings(schema), key);
    std::string text = g_variant_get_string(value, nullptr);
    // The size is what follows the last space: "Sans Bold 10" gives 10. Without a space, rfind()
    // returns npos, adding 1 wraps to 0 and the whole text is parsed; std::stoi() throws when that
    // does not start with a number.
    return std::stoi(text.substr(text.rfind(' ') + 1));
}

bool radio_active(const char* id)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(id)));
}

TEST_F(Pages, SizeRadiosWriteTheFiveFontsOfARecognisedSet)
{
    set_fonts({"Ubuntu 10", "Ubuntu 10", "Ubuntu Mono 10", "Ubuntu 10", "Sans Bold 10"});
    start_panel();
    show_tab("font_page");
    EXPECT_STREQ(tcc::font::recognised_set(), "Tarvo");
    EXPECT_STREQ(gtk_combo_box_get_active_id(GTK_COMBO_BOX(widget("font_set_combo"))), "Tarvo");
    gtk_button_clicked(GTK_BUTTON(widget("large_radio_button")));
    auto scaled = [](const char* schema, const char* key) {
        // The new size comes from the default of the key and not from the current 10, and the cast
        // drops the fraction: a default of 11 would give 16.5 and so 16.
        return std::to_string(int(default_size(schema, key) * 1.5));
    };
    Fonts want{"Ubuntu " + scaled(kInterface, "font-name"),
               "Ubuntu " + scaled(kInterface, "document-font-name"),
               "Ubuntu Mono " + scaled(kInterface, "monospace-font-name"),
               "Ubuntu " + scaled(kCaja, "font"),
               "Sans Bold " + scaled(marco_schema(), "titlebar-font")};
    EXPECT_EQ(current_fonts(), want);
    EXPECT_EQ(get(kWm, "titlebar-font"), want.title);
    EXPECT_TRUE(radio_active("large_radio_button"));
}

TEST_F(Pages, SizeRadiosWriteNothingForAnUnknownSet)
{
    // The radio button may still move, but without a recognised set there are no families to
    // write, so the five fonts must stay exactly as stored.
    Fonts unknown{"Cantarell 11", "Sans 10", "Monospace 10", "Sans 10", "Cantarell Bold 11"};
    set_fonts(unknown);
    start_panel();
    EXPECT_EQ(tcc::font::recognised_set(), nullptr);
    gtk_button_clicked(GTK_BUTTON(widget("middle_radio_button")));
    EXPECT_TRUE(radio_active("middle_radio_button"));
    g_settings_sync();
    EXPECT_EQ(current_fonts(), unknown);
}

struct RadioCase {
    const char* name;
    double scale;  // of the document font's default size
    const char* radio;
};

class SizeRadioAtStart : public Pages, public testing::WithParamInterface<RadioCase> {};

TEST_P(SizeRadioAtStart, FollowsTheDocumentFontRatio)
{
    const auto& c = GetParam();
    // The cast cuts the fraction, so the real ratio can be lower than `scale`: a default of 11
    // times 1.2 is stored as 13, a ratio of about 1.18.
    int size = int(default_size(kInterface, "document-font-name") * c.scale);
    set(kInterface, "document-font-name", "Sans " + std::to_string(size));
    g_settings_sync();
    start_panel();
    EXPECT_TRUE(radio_active(c.radio)) << c.radio;
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, SizeRadioAtStart,
    testing::Values(RadioCase{"same", 1.0, "small_radio_button"},
                    RadioCase{"ratio_1_2", 1.2, "middle_radio_button"},
                    RadioCase{"ratio_1_5", 1.5, "large_radio_button"},
                    // Below the default: no change from the first radio.
                    RadioCase{"ratio_0_9", 0.9, "small_radio_button"}),
    [](const testing::TestParamInfo<RadioCase>& info) { return std::string(info.param.name); });

TEST_F(Pages, FontSetComboAppliesTheFamiliesWithTheirSizes)
{
    // Five different sizes show that each font keeps its own when the families change.
    set_fonts({"Ubuntu 12", "Ubuntu 11", "Ubuntu Mono 10", "Ubuntu 9", "Sans Bold 13"});
    start_panel();
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(widget("font_set_combo")), "Ubuntu");
    // The desktop font is expected without a family name: "Ubuntu 9" becomes two spaces and the 9.
    // The set is still recognised afterwards, so the comparison of families has to cope with that
    // blank.
    EXPECT_EQ(current_fonts(), (Fonts{"Ubuntu 12", "Sans 11", "Ubuntu Mono 10", "  9",
                                      "Ubuntu Bold 13"}));
    EXPECT_STREQ(tcc::font::recognised_set(), "Ubuntu");
}

struct SmoothingCase {
    const char* button;
    // Enum values of the two keys. Only the pair identifies a style: best contrast and best shapes
    // share antialiasing 1 and differ in hinting, 3 against 2.
    int antialiasing, hinting;
    const char* viewport;
};

class SmoothingButtons : public Pages, public testing::WithParamInterface<SmoothingCase> {};

TEST_P(SmoothingButtons, WriteTheirPairAndMarkTheirViewport)
{
    const auto& c = GetParam();
    start_panel();
    gtk_button_clicked(GTK_BUTTON(widget(c.button)));
    EXPECT_EQ(g_settings_get_enum(settings(kRendering), "antialiasing"), c.antialiasing);
    EXPECT_EQ(g_settings_get_enum(settings(kRendering), "hinting"), c.hinting);
    // Checks the other three viewports too, so a mark left behind from an earlier style would
    // fail.
    for (const char* vp : {"viewport12", "viewport13", "viewport17", "viewport19"})
        EXPECT_EQ(background_of(vp), g_strcmp0(vp, c.viewport) == 0 ? "#ccddff" : "#ffffff") << vp;
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SmoothingButtons,
    testing::Values(SmoothingCase{"monochrome_button", 0, 3, "viewport12"},
                    SmoothingCase{"best_contrast_button", 1, 3, "viewport19"},
                    SmoothingCase{"best_shapes_button", 1, 2, "viewport13"},
                    SmoothingCase{"subpixel_button", 2, 3, "viewport17"}));

TEST_F(Pages, AnUnknownSmoothingPairMarksNothing)
{
    // The pair 0 and 2 belongs to none of the four buttons, which write 0 and 3, 1 and 3, 1 and 2,
    // or 2 and 3.
    g_settings_set_enum(settings(kRendering), "antialiasing", 0);
    g_settings_set_enum(settings(kRendering), "hinting", 2);
    g_settings_sync();
    start_panel();
    for (const char* vp : {"viewport12", "viewport13", "viewport17", "viewport19"})
        EXPECT_EQ(background_of(vp), "#ffffff") << vp;
}

TEST_F(Pages, ResetRestoresTheDefaults)
{
    set_fonts({"Ubuntu 15", "Ubuntu 15", "Ubuntu Mono 15", "Ubuntu 15", "Sans Bold 15"});
    set(kWm, "titlebar-font", "Sans Bold 15");
    g_settings_set_enum(settings(kRendering), "antialiasing", 0);
    g_settings_sync();
    start_panel();
    EXPECT_TRUE(radio_active("large_radio_button"));
    gtk_button_clicked(GTK_BUTTON(widget("default_button")));
    // Asks whether a user value is left instead of comparing values, so writing the defaults out
    // would not pass as a reset.
    for (auto [schema, key] : std::vector<std::pair<const char*, const char*>>{
             {kInterface, "font-name"}, {kInterface, "document-font-name"},
             {kInterface, "monospace-font-name"}, {kCaja, "font"}, {kWm, "titlebar-font"},
             {marco_schema(), "titlebar-font"}, {kRendering, "antialiasing"},
             {kRendering, "hinting"}})
        EXPECT_FALSE(user_set(schema, key)) << schema << " " << key;
    // After the reset the document font is at its default size, a ratio of 1, which selects the
    // first radio button.
    EXPECT_TRUE(radio_active("small_radio_button"));
}

// The smoothing buttons' batch once left the settings object in delay mode,
// where the reset stayed queued for good.
TEST_F(Pages, ResetAfterASmoothingStyleReachesTheSystem)
{
    start_panel();
    gtk_button_clicked(GTK_BUTTON(widget("subpixel_button")));
    ASSERT_TRUE(user_set(kRendering, "antialiasing"));
    gtk_button_clicked(GTK_BUTTON(widget("default_button")));
    EXPECT_FALSE(user_set(kRendering, "antialiasing"));
    EXPECT_FALSE(user_set(kRendering, "hinting"));
    // And a style chosen after the reset is written too.
    gtk_button_clicked(GTK_BUTTON(widget("monochrome_button")));
    EXPECT_EQ(g_settings_get_enum(settings(kRendering), "antialiasing"), 0);
}

struct SetCase {
    const char* name;
    Fonts fonts;
    const char* shown;  // the combo's active id
};

void PrintTo(const SetCase& c, std::ostream* out)
{
    *out << c.name;
}

class FontSetCombo : public Pages, public testing::WithParamInterface<SetCase> {};

TEST_P(FontSetCombo, ShowsTheSetInUseOrCustom)
{
    set_fonts(GetParam().fonts);
    start_panel();
    auto* combo = GTK_COMBO_BOX(widget("font_set_combo"));
    EXPECT_STREQ(gtk_combo_box_get_active_id(combo), GetParam().shown);
    // Fonts changed from outside: the combo follows.
    set_fonts({"Ubuntu 10", "Ubuntu 10", "Ubuntu Mono 10", "Sans 10", "Ubuntu Bold 10"});
    EXPECT_TRUE(wait_until([&] { return g_strcmp0(gtk_combo_box_get_active_id(combo), "Mate") == 0; }));
    set_fonts({"Cantarell 11", "Sans 10", "Monospace 10", "Sans 10", "Cantarell Bold 11"});
    EXPECT_TRUE(wait_until([&] { return g_strcmp0(gtk_combo_box_get_active_id(combo), "custom") == 0; }));
    // Choosing "Custom" writes nothing.
    gtk_combo_box_set_active_id(combo, "Tarvo");
    gtk_combo_box_set_active_id(combo, "custom");
    EXPECT_EQ(get(kInterface, "document-font-name"), "Ubuntu 10");
}

INSTANTIATE_TEST_SUITE_P(
    Sets, FontSetCombo,
    testing::Values(SetCase{"tarvo", {"Ubuntu 10", "Ubuntu 10", "Ubuntu Mono 10", "Ubuntu 10",
                                      "Sans Bold 10"}, "Tarvo"},
                    SetCase{"ubuntu", {"Ubuntu 12", "Sans 11", "Ubuntu Mono 10", "  9",
                                       "Ubuntu Bold 13"}, "Ubuntu"},
                    SetCase{"none_of_them", {"Cantarell 11", "Sans 10", "Monospace 10", "Sans 10",
                                             "Cantarell Bold 11"}, "custom"}),
    [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

// -- keys an administrator locked ---------------------------------------------------

constexpr const char* kLockedNote = "Set by the system administrator";

// Locks exactly these keys (dconf paths) of the session's system database;
// an empty list lifts the locks this file added.
void admin_lock(const std::vector<std::string>& keys)
{
    static std::vector<std::string> locked;
    for (const auto& key : locked)
        ASSERT_TRUE(set_dconf_lock(key, false)) << key;
    locked = keys;
    for (const auto& key : keys)
        ASSERT_TRUE(set_dconf_lock(key)) << key;
}

struct LockCase {
    const char* name;
    const char* tab;
    const char* key;  // dconf path
    std::vector<const char*> controls;
};

void PrintTo(const LockCase& c, std::ostream* out)
{
    *out << c.name;
}

// The tests of locks run in a session of their own, with an administrator's
// database (and without the settings daemon: its XSETTINGS part can hang
// the X server while it follows a database update).
class Locks : public Pages {
protected:
    void TearDown() override
    {
        admin_lock({});
        Pages::TearDown();
    }
};

class LockedKeys : public Locks, public testing::WithParamInterface<LockCase> {
protected:
    static bool locked(const char* id)
    {
        g_autofree char* tip = gtk_widget_get_tooltip_text(widget(id));
        return !gtk_widget_get_sensitive(widget(id)) && g_strcmp0(tip, kLockedNote) == 0;
    }
};

TEST_P(LockedKeys, GreyTheirControlsWithTheNoteWhileLocked)
{
    const auto& c = GetParam();
    start_panel(c.tab);
    show_tab(c.tab);
    for (const char* id : c.controls)
        EXPECT_TRUE(gtk_widget_get_sensitive(widget(id))) << id;
    admin_lock({c.key});
    for (const char* id : c.controls)
        EXPECT_TRUE(wait_until([&] { return locked(id); })) << id;
    admin_lock({});
    for (const char* id : c.controls)
        EXPECT_TRUE(wait_until([&] { return gtk_widget_get_sensitive(widget(id)); })) << id;
}

TEST_P(LockedKeys, AreGreyFromTheStartWhenLockedBefore)
{
    const auto& c = GetParam();
    admin_lock({c.key});
    start_panel(c.tab);
    show_tab(c.tab);
    for (const char* id : c.controls)
        EXPECT_TRUE(locked(id)) << id;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LockedKeys,
    testing::Values(
        LockCase{"picture", "desktop_background_page", "/org/mate/desktop/background/picture-filename",
                 {"wp_view"}},
        LockCase{"placement", "desktop_background_page",
                 "/org/mate/desktop/background/picture-options", {"wp_view", "wp_style_menu"}},
        LockCase{"lock_screen", "lockscreen_page", "/org/vorn/screensaver/background",
                 {"lswp_view"}},
        LockCase{"theme", "theme_page", "/org/mate/desktop/interface/gtk-theme",
                 {"theme_button_blue", "theme_button_black"}},
        LockCase{"icons", "theme_page", "/org/mate/desktop/interface/icon-theme",
                 {"theme_button_blue", "theme_button_black"}},
        LockCase{"fonts", "font_page", "/org/mate/desktop/interface/document-font-name",
                 {"small_radio_button", "middle_radio_button", "large_radio_button",
                  "font_set_combo"}},
        LockCase{"title_font", "font_page", "/org/gnome/desktop/wm/preferences/titlebar-font",
                 {"large_radio_button", "font_set_combo"}},
        LockCase{"smoothing", "font_page", "/org/mate/desktop/font-rendering/hinting",
                 {"monochrome_button", "best_contrast_button", "best_shapes_button",
                  "subpixel_button"}}),
    [](const testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// The note a tab shows when every control that writes a setting is locked.
GtkWidget* tab_note(const char* page)
{
    GtkWidget* found = nullptr;
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(widget(page)));
    for (GList* l = children; l; l = l->next)
        if (GTK_IS_LABEL(l->data) &&
            g_strcmp0(gtk_label_get_text(GTK_LABEL(l->data)), tcc::page_locked_note()) == 0)
            found = GTK_WIDGET(l->data);
    return found;
}

TEST_F(Locks, ATabWhoseEveryControlIsLockedSaysSoOnce)
{
    start_panel("theme_page");
    GtkWidget* note = tab_note("theme_page");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(note));
    admin_lock({"/org/mate/desktop/interface/gtk-theme"});
    EXPECT_TRUE(wait_until([&] { return gtk_widget_get_visible(note); }));
    // The font tab keeps its smoothing styles: no note there.
    admin_lock({"/org/mate/desktop/interface/gtk-theme",
                "/org/mate/desktop/interface/document-font-name"});
    EXPECT_TRUE(wait_until([] { return !gtk_widget_get_sensitive(widget("font_set_combo")); }));
    EXPECT_FALSE(gtk_widget_get_visible(tab_note("font_page")));
    admin_lock({});
    EXPECT_TRUE(wait_until([&] { return !gtk_widget_get_visible(note); }));
}

// A write the system refuses all the same (the control was used before the
// lock greyed it) is not shown as done.
TEST_F(Locks, RefusedWritesAreRevertedAndShown)
{
    start_panel("font_page");
    admin_lock({"/org/mate/desktop/font-rendering/antialiasing",
                "/org/mate/desktop/interface/gtk-theme"});
    ASSERT_TRUE(wait_until([] { return !gtk_widget_get_sensitive(widget("subpixel_button")); }));

    DialogAnswer refused{"The setting was not changed", GTK_RESPONSE_OK};
    answer_dialog(&refused);
    gtk_button_clicked(GTK_BUTTON(widget("subpixel_button")));
    EXPECT_TRUE(wait_until([&] { return refused.seen; }));
    EXPECT_EQ(refused.name, "tarvocc");
    EXPECT_FALSE(user_set(kRendering, "antialiasing"));
    EXPECT_FALSE(user_set(kRendering, "hinting"));
    EXPECT_EQ(background_of("viewport17"), "#ffffff");

    // A theme is four keys: none of them is written.
    ASSERT_TRUE(wait_until([] { return mute_lock == 1; }));
    DialogAnswer again{"The setting was not changed", GTK_RESPONSE_OK};
    answer_dialog(&again);
    gtk_button_clicked(GTK_BUTTON(widget("theme_button_black")));
    EXPECT_TRUE(wait_until([&] { return again.seen; }));
    for (auto [schema, key] : {std::pair{marco_schema(), "theme"}, std::pair{kWm, "theme"},
                               std::pair{kInterface, "icon-theme"}})
        EXPECT_FALSE(user_set(schema, key)) << schema << " " << key;
    EXPECT_EQ(background_of("vp_blacktheme"), "#ffffff");
    admin_lock({});
}

// -- the settings daemon passes the changes on ------------------------------------------

// A second GTK process reads its GtkSettings until they show `theme` and
// `font`, as the settings daemon's XSETTINGS give them.
bool other_program_sees(const std::string& theme, const std::string& font)
{
    // Handles pending events before each look, because changed XSETTINGS arrive as X events. It
    // exits with 0 as soon as both values match and with 1 after 20 seconds, printing the last
    // values seen. Theme and font are passed as arguments, so they need no quoting inside the
    // script.
    const char* script = R"(
import sys, time
import gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk
settings = Gtk.Settings.get_default()
deadline = time.monotonic() + 20
while time.monotonic() < deadline:
    while Gtk.events_pending():
        Gtk.main_iteration()
    if settings.props.gtk_theme_name == sys.argv[1] and settings.props.gtk_font_name == sys.argv[2]:
        sys.exit(0)
    time.sleep(0.02)
print(settings.props.gtk_theme_name, settings.props.gtk_font_name, file=sys.stderr)
sys.exit(1)
)";
    const char* argv[] = {"/usr/bin/python3", "-c", script, theme.c_str(), font.c_str(), nullptr};
    int status = 0;
    g_autoptr(GError) error = nullptr;
    // Blocks until the child ends, and this process's main loop stands still meanwhile. Settings
    // must therefore have been written out before the call, which is why the test calls
    // g_settings_sync() first.
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                      nullptr, nullptr, nullptr, &status, &error)) {
        ADD_FAILURE() << error->message;
        return false;
    }
    return g_spawn_check_wait_status(status, nullptr);
}

TEST_F(Pages, ThemeAndFontReachOtherProgramsThroughXsettings)
{
    // A recognised set is needed here, as the size buttons write no fonts otherwise.
    set_fonts({"Ubuntu 10", "Ubuntu 10", "Ubuntu Mono 10", "Ubuntu 10", "Sans Bold 10"});
    start_panel();
    ASSERT_TRUE(wait_until([] { return mute_lock == 1; }));
    gtk_button_clicked(GTK_BUTTON(widget("theme_button_black")));
    gtk_button_clicked(GTK_BUTTON(widget("middle_radio_button")));
    g_settings_sync();
    // The middle button multiplies the default by 1.25 and drops the fraction: 10 gives 12 and 11
    // gives 13.
    std::string font = "Ubuntu " + std::to_string(int(default_size(kInterface, "font-name") * 1.25));
    EXPECT_EQ(get(kInterface, "font-name"), font);
    EXPECT_TRUE(other_program_sees("tarvo-black-theme", font));
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // TARVO_SCREENSAVER_SCHEMA_FILE: the schema file to put at its place;
    // without it only the test of the missing file runs.
    const char* schema = g_getenv("TARVO_SCREENSAVER_SCHEMA_FILE");
    std::string message;
    if (!mount_system_list(message) || !mount_screensaver_schema(schema ? schema : "", message)) {
        g_printerr("%s\n", message.c_str());
        return 77;
    }
    // With the session's system database ($TARVO_SESSION_DCONF_DB) only the
    // tests of locks run, and only there.
    bool locks = !dconf_db_dir().empty();
    std::string filter = GTEST_FLAG_GET(filter);
    if (!schema) {
        GTEST_FLAG_SET(filter, "Pages.LockScreenPageAbsentWithoutTheSchemaFile");
    } else if (locks) {
        GTEST_FLAG_SET(filter, filter == "*" ? "Locks.*:Keys/LockedKeys.*" : filter);
    } else {
        bool has_negative = filter.find('-') != std::string::npos;
        GTEST_FLAG_SET(filter, filter + (has_negative ? ":" : "-") +
                                   "Pages.LockScreenPageAbsentWithoutTheSchemaFile:Locks.*:"
                                   "Keys/LockedKeys.*");
    }
    g_setenv("LANG", "C.UTF-8", TRUE);
    gtk_init(&argc, &argv);
    install_log_capture();
    make_pictures();
    int status = RUN_ALL_TESTS();
    g_autofree char* quoted = g_shell_quote(picture_dir().c_str());
    unmount_screensaver_schema();
    g_autofree char* command = g_strdup_printf(
        "umount -l /usr/share/mate-background-properties/tarvo-background.xml 2>/dev/null; "
        "umount -l /usr/share 2>/dev/null; rm -rf %s",
        quoted);
    if (system(command) != 0)
        g_printerr("could not clean up %s\n", picture_dir().c_str());
    return status;
}
