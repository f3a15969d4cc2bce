// The default applications page in the headless session: fixture
// applications (desktop files and an icon) in the XDG data folders, the
// user's real mimeapps.list, and GIO reading the defaults back.
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "panels/default-applications/default-app-types.h"
#include "panels/default-applications/default-applications.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "support/log-capture.h"
#include "support/shell-fixture.h"
#include "support/wait.h"

namespace fs = std::filesystem;
namespace da = tcc::default_apps;

namespace tcc::default_apps {
// googletest finds this by argument-dependent lookup, so it must stand in the namespace of
// ChoiceInfo. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const ChoiceInfo& info, std::ostream* os)
{
    *os << info.combo_id;
}
}  // namespace tcc::default_apps

namespace {

constexpr const char* kAlpha = "tarvo-test-alpha.desktop";  // system folder, has an icon
constexpr const char* kBeta = "tarvo-test-beta.desktop";    // user folder, no icon
// Fixture browser registered for http links, which the page has to leave out of its list.
constexpr const char* kFirefoxWayland = "firefox-wayland.desktop";

using namespace tcc::test;

int count_warnings(const std::string& text)
{
    return count_logged(text, Match::Exact);
}

// Runs a helper program to its end before returning, since GIO has to find the files it writes. A
// failed start or a bad exit status ends the whole test program through g_error.
void run_tool(const std::vector<std::string>& args)
{
    // Pointers into the strings of args, closed by the null entry that g_spawn_sync requires; args
    // must stay unchanged until the call returns.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int status = 0;
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                      nullptr, nullptr, &status, &error) ||
        !g_spawn_check_wait_status(status, &error))
        g_error("%s: %s", args[0].c_str(), error->message);
}

// Puts the fixture applications into the data folders before GIO first reads
// them.  The system data folders are the fixture's and a view of the
// machine's shared data without its applications (MIME database, schemas,
// icon themes),
// so that the machine's own applications stay out of the lists.
// Returns the temporary folder made for a run outside the session (removed
// at the end), or an empty path.
fs::path install_fixture_applications()
{
    const char* fixtures = g_getenv("TARVO_TEST_FIXTURES");
    if (!fixtures)
        g_error("TARVO_TEST_FIXTURES is not set");
    const fs::path src = fs::path(fixtures) / "default-applications";

    // temporary stays empty inside a session, which tells main that there is nothing to delete.
    fs::path root, temporary;
    if (const char* state = g_getenv("TARVO_SESSION_STATE")) {
        root = fs::path(state) / "default-applications";
    } else {
        g_autoptr(GError) error = nullptr;
        g_autofree char* tmp = g_dir_make_tmp("tcc-default-apps-XXXXXX", &error);
        if (!tmp)
            g_error("%s", error->message);
        root = temporary = tmp;
        // These have to be set before GLib is first asked for its user folders, because it
        // remembers the answer for the life of the process.
        g_setenv("XDG_CONFIG_HOME", (root / "config").c_str(), TRUE);
        g_setenv("XDG_DATA_HOME", (root / "user-data").c_str(), TRUE);
    }
    const fs::path system_data = root / "share";
    const fs::path machine_data = root / "machine";
    // The XDG variables are read back here: outside a session they were set just above, inside one
    // the session must have set them.
    const fs::path user_apps = fs::path(g_getenv("XDG_DATA_HOME")) / "applications";
    // Overwriting lets the copy succeed when the session's state folder still holds files from an
    // earlier run.
    const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;

    fs::create_directories(system_data);
    fs::copy(src / "system", system_data, options);
    fs::create_directories(user_apps);
    fs::copy(src / "user" / "applications", user_apps, options);
    fs::create_directories(fs::path(g_getenv("XDG_CONFIG_HOME")));
    fs::create_directories(machine_data);
    // Only these three folders are linked. The machine's "applications" folder is left out, so its
    // desktop files cannot change the expected rows.
    for (const char* name : {"mime", "glib-2.0", "icons"}) {
        std::error_code ec;
        // A link left from an earlier run is kept, as creating it again would throw.
        if (!fs::exists(machine_data / name, ec))
            fs::create_directory_symlink(fs::path("/usr/share") / name, machine_data / name);
    }

    // Writes the mimeinfo.cache from which GIO learns which application handles a type, so it must
    // run after the desktop files are copied.
    run_tool({"update-desktop-database", (system_data / "applications").string()});
    run_tool({"update-desktop-database", user_apps.string()});
    // The fixture folder comes first and so takes precedence over the machine's data.
    g_setenv("XDG_DATA_DIRS", (system_data.string() + ":" + machine_data.string()).c_str(), TRUE);
    return temporary;
}

std::string mimeapps_path()
{
    return std::string(g_get_user_config_dir()) + "/mimeapps.list";
}

// A file that cannot be read gives the same empty text as an empty file, so comparisons before and
// after an action also work when no file exists yet.
std::string read_mimeapps()
{
    g_autofree char* text = nullptr;
    if (!g_file_get_contents(mimeapps_path().c_str(), &text, nullptr, nullptr))
        return {};
    return text;
}

// GIO re-reads the user's association file each time it writes the file
// itself, so after writing it by hand one GIO write for a type that nothing
// else uses makes GIO see the new contents at once.
void write_mimeapps(const std::string& text)
{
    // A length of -1 takes the text up to its terminator. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    ASSERT_TRUE(g_file_set_contents(mimeapps_path().c_str(), text.c_str(), -1, nullptr));
    g_app_info_reset_type_associations("application/x-tarvo-test-unused");
}

// [Default Applications] of the user's mimeapps.list.
std::map<std::string, std::string> file_defaults()
{
    std::map<std::string, std::string> result;
    g_autoptr(GKeyFile) file = g_key_file_new();
    // No file means no defaults, so the result is the empty map and not a failure.
    if (!g_key_file_load_from_file(file, mimeapps_path().c_str(), G_KEY_FILE_NONE, nullptr))
        return result;
    // Stays 0 when the group is missing and keys is null, so the loop below does not run.
    gsize n = 0;
    g_auto(GStrv) keys = g_key_file_get_keys(file, "Default Applications", &n, nullptr);
    for (gsize i = 0; i < n; i++) {
        g_autofree char* value =
            g_key_file_get_string(file, "Default Applications", keys[i], nullptr);
        result[keys[i]] = value ? value : "";
    }
    return result;
}

// Asks GIO for the default, with FALSE because the application need not support URIs. No
// application gives an empty string, which the expectations use for "none".
std::string gio_default(const std::string& type)
{
    g_autoptr(GAppInfo) app = g_app_info_get_default_for_type(type.c_str(), FALSE);
    return app ? g_app_info_get_id(app) : "";
}

// Application ids in GIO's own order, which is also the order expected of the combo rows. The ids
// are copied before the list and its references are released.
std::vector<std::string> gio_all(const char* type)
{
    std::vector<std::string> ids;
    GList* list = g_app_info_get_all_for_type(type);
    for (GList* l = list; l; l = l->next)
        ids.emplace_back(g_app_info_get_id(G_APP_INFO(l->data)));
    g_list_free_full(list, g_object_unref);
    return ids;
}

// Copy of one model row that stays valid after the model is changed or freed.
struct Row {
    int picture_height;  // 0: no picture
    int picture_width;
    std::string name, id, icon_name;
};

// The view need not end in a NUL byte, so it is copied before GTK gets it as a C string. A missing
// widget gives null.
GtkComboBox* combo(std::string_view id)
{
    std::string s(id);
    return GTK_COMBO_BOX(gtk_builder_get_object(builder, s.c_str()));
}

// Reads the model from top to bottom; a combo without a model gives an empty vector.
std::vector<Row> rows(GtkComboBox* box)
{
    std::vector<Row> result;
    GtkTreeModel* model = gtk_combo_box_get_model(box);
    GtkTreeIter iter;
    for (gboolean more = model && gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        GdkPixbuf* pixbuf = nullptr;
        // gtk_tree_model_get hands out new strings, freed at the end of each round, and for the
        // picture a new reference, which is given back by hand after its size has been read.
        g_autofree char *name = nullptr, *id = nullptr, *icon = nullptr;
        gtk_tree_model_get(model, &iter, DEFAULT_APP_COL_PIXBUF, &pixbuf, DEFAULT_APP_COL_NAME,
                           &name, DEFAULT_APP_COL_ID, &id, DEFAULT_APP_COL_ICON_NAME, &icon, -1);
        result.push_back({pixbuf ? gdk_pixbuf_get_height(pixbuf) : 0,
                          pixbuf ? gdk_pixbuf_get_width(pixbuf) : 0, name ? name : "",
                          id ? id : "", icon ? icon : ""});
        if (pixbuf)
            g_object_unref(pixbuf);
    }
    return result;
}

std::vector<std::string> row_ids(GtkComboBox* box)
{
    std::vector<std::string> ids;
    for (const Row& r : rows(box))
        ids.push_back(r.id);
    return ids;
}

// Both "no active row" (-1) and an index past the last row give an empty string.
std::string active_id(GtkComboBox* box)
{
    int active = gtk_combo_box_get_active(box);
    auto r = rows(box);
    return active >= 0 && active < int(r.size()) ? r[active].id : "";
}

// Picks a row as a user would, by its application id.
void choose(GtkComboBox* box, const std::string& id)
{
    auto ids = row_ids(box);
    auto it = std::find(ids.begin(), ids.end(), id);
    ASSERT_NE(it, ids.end()) << id;
    // Emits "changed" before it returns, but only if the row differs from the active one. Tests
    // therefore choose an application that is not selected yet.
    gtk_combo_box_set_active(box, int(it - ids.begin()));
    iterate();
}

class DefaultAppsPage : public ShellFixture {
protected:
    void SetUp() override
    {
        // The association file outlives a test, so it is emptied here; otherwise one test's choice
        // would be the next one's default. The log is cleared afterwards so that counts cover only
        // what the test itself does.
        write_mimeapps("");
        clear_log();
    }

    // The installed shell.ui with the page built in it, shown.
    void build_page()
    {
        start_shell({.set_up = add_default_app, .tear_down = default_app_destory});
    }
};

TEST_F(DefaultAppsPage, FitsTheSmallestScreen)
{
    start_shell({.set_up = add_default_app, .tear_down = default_app_destory, .page = "data_app"});
    int width = 0;
    EXPECT_TRUE(fits_page_room(widget("default_app_page"), &width)) << width;
}

TEST_F(DefaultAppsPage, EveryComboIsNamedByItsLabelNotByItsChoice)
{
    start_shell({.set_up = add_default_app, .tear_down = default_app_destory, .page = "data_app"});
    EXPECT_EQ(unnamed_controls(widget("default_app_page")), std::vector<std::string>{});
}

TEST_F(DefaultAppsPage, SetUpLogsItsTraceLine)
{
    build_page();
    EXPECT_EQ(count_warnings("add_default_app"), 1);
}

TEST_F(DefaultAppsPage, CombosListGiosApplicationsForTheirFillType)
{
    build_page();
    for (const auto& info : da::choices()) {
        SCOPED_TRACE(std::string(info.combo_id));
        std::string fill(info.fill_type);
        auto expected = gio_all(fill.c_str());
        // GIO still lists the hidden browser, the page must not. Comparing whole vectors checks
        // the order of the rows as well.
        std::erase(expected, std::string(kFirefoxWayland));
        EXPECT_EQ(row_ids(combo(info.combo_id)), expected);
        for (const Row& r : rows(combo(info.combo_id))) {
            g_autoptr(GDesktopAppInfo) app = g_desktop_app_info_new(r.id.c_str());
            ASSERT_NE(app, nullptr);
            EXPECT_EQ(r.name, g_app_info_get_display_name(G_APP_INFO(app)));
        }
    }
}

// --- a choice sets the default for every type of its group -----------------

class ChoiceTest : public DefaultAppsPage, public testing::WithParamInterface<da::ChoiceInfo> {};

TEST_P(ChoiceTest, ChoosingSetsTheDefaultForEverySetType)
{
    const auto& info = GetParam();
    build_page();
    GtkComboBox* box = combo(info.combo_id);
    // The file is empty, but GIO then takes the first application it finds as the default, so some
    // row is already active.
    const std::string before = active_id(box);
    ASSERT_FALSE(before.empty());
    // Takes whichever fixture application is not active, because choosing the active one again
    // would emit nothing.
    const std::string other = before == kAlpha ? kBeta : kAlpha;

    choose(box, other);

    auto in_file = file_defaults();
    // Built from the set types alone, so comparing it with the file shows both missing entries and
    // entries written for other groups.
    std::map<std::string, std::string> expected;
    for (std::string_view t : info.set_types) {
        std::string type(t);
        EXPECT_EQ(gio_default(type), other) << type;
        expected[type] = other;
    }
    // Exactly the set types, and nothing of the other groups.
    EXPECT_EQ(in_file, expected);
    // A type listed twice would collapse to one key in both maps and pass the comparison above;
    // the plain count reveals it.
    EXPECT_EQ(in_file.size(), info.set_types.size());
}

TEST_P(ChoiceTest, CurrentDefaultIsPreselected)
{
    const auto& info = GetParam();
    // Two rounds with different defaults, so a page that simply selected its first row would fail
    // one of them.
    for (const char* id : {kAlpha, kBeta}) {
        SCOPED_TRACE(id);
        g_autoptr(GDesktopAppInfo) app = g_desktop_app_info_new(id);
        ASSERT_NE(app, nullptr);
        std::string fill(info.fill_type);
        // Only the fill type gets a default, since that is the type the preselection goes by. The
        // second round replaces the entry of the first, so the file holds one entry each time.
        ASSERT_TRUE(g_app_info_set_as_default_for_type(G_APP_INFO(app), fill.c_str(), nullptr));
        build_page();
        EXPECT_EQ(active_id(combo(info.combo_id)), id);
        // Opening the page writes nothing.
        EXPECT_EQ(file_defaults(), (std::map<std::string, std::string>{{fill, id}}));
        // Takes the page down so that the next round can build it afresh. googletest calls
        // TearDown once more after the test.
        TearDown();
    }
}

INSTANTIATE_TEST_SUITE_P(Combos, ChoiceTest, testing::ValuesIn(da::choices().begin(), da::choices().end()),
                         [](const auto& info) {
                             // Test names should have no underscore: "web_browser_combobox"
                             // becomes "webbrowsercombobox".
                             std::string name(info.param.combo_id);
                             std::erase(name, '_');
                             return name;
                         });

TEST_F(DefaultAppsPage, VideoChoiceCoversElevenTypesAndLeavesTheOthers)
{
    build_page();
    const std::string audio_before = gio_default("audio/x-vorbis+ogg");
    // Again the application that is not active, so that the choice is a real change.
    const std::string chosen = active_id(combo("video_combobox")) == kAlpha ? kBeta : kAlpha;
    choose(combo("video_combobox"), chosen);
    int video_defaults = 0;
    for (const auto& [type, id] : file_defaults()) {
        EXPECT_TRUE(g_str_has_prefix(type.c_str(), "video/")) << type;
        EXPECT_EQ(id, chosen);
        video_defaults++;
    }
    EXPECT_EQ(video_defaults, 11);
    // Spelled out instead of taken from the table, so that a type changed by mistake in the table
    // is noticed here.
    for (const char* type : {"video/mp4", "video/mpeg", "video/mp2t", "video/msvideo",
                             "video/quicktime", "video/webm", "video/x-avi", "video/x-flv",
                             "video/x-matroska", "video/x-mpeg", "video/x-ogm+ogg"})
        EXPECT_EQ(gio_default(type), chosen) << type;
    // Read before and after the choice: the Ogg audio type must keep its default although the
    // video types changed.
    EXPECT_EQ(gio_default("audio/x-vorbis+ogg"), audio_before);
}

// --- image/png: what is preselected for each state of the associations ------

struct ImageCase {
    const char* name;
    // A friend defined in the class is found by googletest's lookup and prints the case name in
    // place of raw bytes.
    friend void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }
    // Complete content of the user's association file before the page is built.
    const char* mimeapps;
    const char* active;  // "" when no row is active
    // Expected rows from top to bottom.
    std::vector<std::string> listed;
};

class ImagePreselection : public DefaultAppsPage,
                          public testing::WithParamInterface<ImageCase> {};

TEST_P(ImagePreselection, ActiveRowIsGiosDefault)
{
    const auto& c = GetParam();
    write_mimeapps(c.mimeapps);
    ASSERT_EQ(gio_default("image/png"), c.active) << "GIO sees another default";
    build_page();
    GtkComboBox* box = combo("image_combobox");
    EXPECT_EQ(row_ids(box), c.listed.empty() ? std::vector<std::string>{""} : c.listed);
    EXPECT_EQ(active_id(box), c.active);
    if (!*c.active) {
        // Without any application the one row says so.
        EXPECT_EQ(gtk_combo_box_get_active(box), c.listed.empty() ? 0 : -1);
    }
    EXPECT_EQ(read_mimeapps(), c.mimeapps) << "opening the page must not write";
}

// An added association moves alpha to the top row, whereas a default alone leaves it second, so
// list order and selection are independent. A default that is not installed falls back to beta,
// the first row. Removing beta leaves alpha as the only row and the default, and removing both
// leaves an empty list without a selection.
INSTANTIATE_TEST_SUITE_P(
    States, ImagePreselection,
    testing::Values(
        // GIO's default is then the first application found (the user's).
        ImageCase{"NoAssociations", "", kBeta, {kBeta, kAlpha}},
        // As xdg-mime writes it: the default is the second row.
        ImageCase{"DefaultOnly", "[Default Applications]\nimage/png=tarvo-test-alpha.desktop\n",
                  kAlpha, {kBeta, kAlpha}},
        ImageCase{"DefaultAndAdded",
                  "[Default Applications]\nimage/png=tarvo-test-alpha.desktop\n\n"
                  "[Added Associations]\nimage/png=tarvo-test-alpha.desktop;\n",
                  kAlpha, {kAlpha, kBeta}},
        ImageCase{"DefaultNotInstalled",
                  "[Default Applications]\nimage/png=tarvo-test-gone.desktop\n", kBeta,
                  {kBeta, kAlpha}},
        ImageCase{"OneRemoved", "[Removed Associations]\nimage/png=tarvo-test-beta.desktop;\n",
                  kAlpha, {kAlpha}},
        ImageCase{"NoApplication",
                  "[Removed Associations]\n"
                  "image/png=tarvo-test-alpha.desktop;tarvo-test-beta.desktop;\n",
                  "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefaultAppsPage, NoImageApplicationLeavesTheOtherCombosWorking)
{
    write_mimeapps("[Removed Associations]\n"
                   "image/png=tarvo-test-alpha.desktop;tarvo-test-beta.desktop;\n");
    build_page();
    GtkComboBox* image = combo("image_combobox");
    auto shown = rows(image);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].name, "No application installed");
    EXPECT_EQ(shown[0].id, "");
    EXPECT_EQ(shown[0].picture_height, 0);
    // Shown in the combo, which stays a control like the others.
    EXPECT_EQ(gtk_combo_box_get_active(image), 0);
    EXPECT_TRUE(gtk_widget_is_sensitive(GTK_WIDGET(image)));
    // Choosing it chooses nothing, and a theme change passes it by.
    g_signal_emit_by_name(image, "changed");
    g_signal_emit_by_name(gtk_icon_theme_get_default(), "changed");
    iterate();
    EXPECT_EQ(rows(image)[0].name, "No application installed");
    EXPECT_EQ(read_mimeapps(), "[Removed Associations]\n"
                               "image/png=tarvo-test-alpha.desktop;tarvo-test-beta.desktop;\n");
    choose(combo("text_combobox"), kAlpha);
    EXPECT_EQ(gio_default("text/plain"), kAlpha);
    EXPECT_EQ(gio_default("image/png"), "");
}

// --- browsers ---------------------------------------------------------------

TEST_F(DefaultAppsPage, FirefoxWaylandIsNotOffered)
{
    // Makes sure GIO knows the hidden browser at all; otherwise its absence from the combo would
    // prove nothing.
    auto registered = gio_all("x-scheme-handler/http");
    ASSERT_NE(std::find(registered.begin(), registered.end(), kFirefoxWayland), registered.end())
        << "the fixture browser is not registered";

    // The removed desktop file is named on standard output.
    g_autofree char* out_path = nullptr;
    int out_fd = g_file_open_tmp("tcc-default-apps-stdout-XXXXXX", &out_path, nullptr);
    ASSERT_GE(out_fd, 0);
    // Empties the stdio buffer before the descriptor is switched, or earlier output would end up
    // in the captured file.
    fflush(stdout);
    // Keeps a second descriptor for the real standard output, from which it is restored after the
    // page is built.
    int saved = dup(STDOUT_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    build_page();
    // The page's output may still sit in the buffer; it has to be written before descriptor 1
    // points back to the old output.
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(out_fd);
    g_autofree char* printed = nullptr;
    ASSERT_TRUE(g_file_get_contents(out_path, &printed, nullptr, nullptr));
    unlink(out_path);

    auto offered = row_ids(combo("web_browser_combobox"));
    EXPECT_EQ(std::find(offered.begin(), offered.end(), kFirefoxWayland), offered.end());
    // Exactly one fewer: the filter removed the hidden browser and no other application.
    EXPECT_EQ(offered.size(), registered.size() - 1);
    // Only the end of the path is compared, as the folder in front of it differs from run to run.
    EXPECT_TRUE(g_str_has_suffix(printed, "/applications/firefox-wayland.desktop\n")) << printed;
}

TEST_F(DefaultAppsPage, FirefoxWaylandAsDefaultPreselectsNothing)
{
    g_autoptr(GDesktopAppInfo) app = g_desktop_app_info_new(kFirefoxWayland);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(g_app_info_set_as_default_for_type(G_APP_INFO(app), "x-scheme-handler/http",
                                                   nullptr));
    build_page();
    // The default has no row in the list, and the page must not select a different browser in its
    // place.
    EXPECT_EQ(gtk_combo_box_get_active(combo("web_browser_combobox")), -1);
    // Opening the page leaves the hidden browser as the default instead of replacing it.
    EXPECT_EQ(gio_default("x-scheme-handler/http"), kFirefoxWayland);
}

// --- icons ------------------------------------------------------------------

gboolean set_flag(gpointer data)
{
    *static_cast<bool*>(data) = true;
    // The source destroys itself after this one call, so its id must not be removed again by the
    // caller.
    return G_SOURCE_REMOVE;
}

// Checks pictures and icon names when the page is built and again after a theme change, which has
// to reload them without altering the result.
TEST_F(DefaultAppsPage, IconsAndTheBinaryPlaceholder)
{
    build_page();
    for (const auto& info : da::choices()) {
        SCOPED_TRACE(std::string(info.combo_id));
        for (const Row& r : rows(combo(info.combo_id))) {
            if (r.id == kAlpha) {
                // The theme has it at 48 pixels only: loaded at the cell's size.
                EXPECT_EQ(r.icon_name, "tarvo-test-alpha");
                EXPECT_EQ(r.picture_height, 22);
                EXPECT_EQ(r.picture_width, 22);
            } else {
                ASSERT_EQ(r.id, kBeta);
                // A row without an icon of its own carries this name but no picture.
                EXPECT_EQ(r.icon_name, "binary");
                EXPECT_EQ(r.picture_height, 0);
            }
        }
    }

    // A real theme change: the theme's "changed" comes from the main loop.
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    // Counted because one change of the setting may emit the signal more than once, and the
    // expected number of warnings grows with it.
    int changes = 0;
    gulong id = g_signal_connect_swapped(theme, "changed",
                                         G_CALLBACK(+[](int* n) { ++*n; }), &changes);
    // Building the page has logged warnings too; from here on only those of the theme change
    // count.
    clear_log();
    g_object_set(gtk_settings_get_default(), "gtk-icon-theme-name", "TarvoTestNoSuchTheme",
                 nullptr);
    bool gave_up = false;
    // Gives up after 20 seconds. The timeout also wakes the loop below, whose blocking iteration
    // might otherwise wait for good.
    guint guard = g_timeout_add_seconds(20, set_flag, &gave_up);
    while (changes == 0 && !gave_up)
        g_main_context_iteration(nullptr, TRUE);
    // A timeout that fired is already gone, and removing it a second time would make GLib
    // complain.
    if (!gave_up)
        g_source_remove(guard);
    // The handler writes to a local variable while the theme lives on, so it is disconnected
    // before the assertion that may leave the test.
    g_signal_handler_disconnect(theme, id);
    ASSERT_GT(changes, 0) << "the icon theme did not change";

    for (const auto& info : da::choices()) {
        SCOPED_TRACE(std::string(info.combo_id));
        for (const Row& r : rows(combo(info.combo_id))) {
            EXPECT_EQ(r.picture_height, r.id == kAlpha ? 22 : 0);
            EXPECT_EQ(r.picture_width, r.id == kAlpha ? 22 : 0);
            EXPECT_EQ(r.icon_name, r.id == kAlpha ? "tarvo-test-alpha" : "binary");
        }
    }
    // One per row without an icon: the user's application in every combo.
    EXPECT_EQ(count_warnings("pixbuf ==NULL"), int(da::choices().size()) * changes);
}

// The picture cell keeps the same width with and without a picture, so the
// names of every combo line up.
TEST_F(DefaultAppsPage, NamesStartAtTheSamePlaceInEveryCombo)
{
    build_page();
    for (const auto& info : da::choices()) {
        SCOPED_TRACE(std::string(info.combo_id));
        // The list belongs to the caller, the renderers in it to the combo, so only the list is
        // freed.
        g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo(info.combo_id)));
        ASSERT_EQ(g_list_length(cells), 2u);
        // The picture is packed first and the name second; the width of the first thus decides
        // where the name starts.
        GtkCellRenderer* picture = GTK_CELL_RENDERER(cells->data);
        ASSERT_TRUE(GTK_IS_CELL_RENDERER_PIXBUF(picture));
        int width = 0, height = 0;
        gtk_cell_renderer_get_fixed_size(picture, &width, &height);
        EXPECT_EQ(width, 22);
        EXPECT_EQ(height, 22);
        GtkTreeModel* model = gtk_combo_box_get_model(combo(info.combo_id));
        GtkTreeIter iter;
        for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
             more = gtk_tree_model_iter_next(model, &iter)) {
            // One renderer serves the whole column. This loads the current row's values into it,
            // so that the width measured next belongs to this row.
            gtk_cell_area_apply_attributes(
                gtk_cell_layout_get_area(GTK_CELL_LAYOUT(combo(info.combo_id))), model, &iter,
                FALSE, FALSE);
            int minimum = 0, natural = 0;
            gtk_cell_renderer_get_preferred_width(picture, GTK_WIDGET(combo(info.combo_id)),
                                                  &minimum, &natural);
            // Holds for alpha with its picture and for beta without one; otherwise beta's name
            // would move to the left.
            EXPECT_EQ(natural, 22);
        }
    }
}

// --- no row, torn down, missing widgets ------------------------------------

TEST_F(DefaultAppsPage, NoActiveRowChangesNothing)
{
    build_page();
    const std::string before = read_mimeapps();
    GtkComboBox* box = combo("video_combobox");
    // A row has to be active at first, or setting -1 would change nothing and the handler would
    // not run.
    ASSERT_GE(gtk_combo_box_get_active(box), 0);
    gtk_combo_box_set_active(box, -1);
    iterate();
    EXPECT_EQ(read_mimeapps(), before);
    EXPECT_TRUE(file_defaults().empty());
}

// Tears the page down while its widgets still exist, then checks that neither a combo nor the
// shared icon theme reaches the freed data.
TEST_F(DefaultAppsPage, TearDownFreesTheListsAndLeavesTheTheme)
{
    build_page();
    // The shell was given this same function as its tear-down, so it may run again on a page
    // already freed.
    default_app_destory();
    ASSERT_NE(capplet, nullptr);
    for (GList* list : capplet->apps)
        EXPECT_EQ(list, nullptr);
    EXPECT_EQ(capplet->icon_theme, nullptr);

    // The combos still exist; a choice now has no list to pick from.
    GtkComboBox* box = combo("image_combobox");
    // Without associations row 0 is active, so row 1 is a real change that still emits "changed".
    gtk_combo_box_set_active(box, 1);
    iterate();
    EXPECT_TRUE(file_defaults().empty());

    clear_log();
    // Emitted by hand, the signal runs its handlers at once. A handler left connected would log a
    // line for rows without an icon.
    g_signal_emit_by_name(gtk_icon_theme_get_default(), "changed");
    EXPECT_EQ(count_warnings("pixbuf ==NULL"), 0);
}

TEST_F(DefaultAppsPage, TerminalChoiceStaysHidden)
{
    build_page();
    EXPECT_FALSE(gtk_widget_get_visible(tcc::builder_widget(builder, "hbox23")));
    // The combo is never filled: it has no model at all, not just an empty one.
    EXPECT_EQ(gtk_combo_box_get_model(combo("terminal_combobox")), nullptr);
}

// Uses a builder that holds no objects, so each lookup fails. The page has to log each missing
// widget once and carry on with null pointers.
TEST_F(DefaultAppsPage, MissingWidgetsAreLoggedAndSkipped)
{
    g_autoptr(GtkBuilder) empty = gtk_builder_new();
    add_default_app(empty);
    for (const char* id : {"web_browser_combobox", "mail_reader_combobox", "media_player_combobox",
                           "video_combobox", "image_combobox", "text_combobox",
                           "filemanager_combobox", "terminal_combobox", "hbox23", "net_label",
                           "media_label", "sys_label"})
        EXPECT_EQ(count_warnings(std::string("Could not find widget ") + id), 1) << id;
    for (GtkWidget* w : capplet->combos)
        EXPECT_EQ(w, nullptr);
    // The lists are still read; a theme change finds no combo to update.
    EXPECT_NE(capplet->apps[0], nullptr);
    // The theme handler is connected although the combos are null, so it has to skip them.
    g_signal_emit_by_name(gtk_icon_theme_get_default(), "changed");
    // A null builder has to be survived as well. This test starts no shell, so it tears the page
    // down itself.
    add_default_app(nullptr);
    default_app_destory();
}

TEST_F(DefaultAppsPage, HeadingLinesUnderTheSectionLabels)
{
    build_page();
    gtk_notebook_set_current_page(GTK_NOTEBOOK(tcc::builder_widget(builder, "notebook1")), 1);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(tcc::builder_widget(builder, "notebook2")), 3);
    iterate();
    for (const char* id : {"net_label", "media_label", "sys_label"}) {
        SCOPED_TRACE(id);
        GtkWidget* label = tcc::builder_widget(builder, id);
        const int width = gtk_widget_get_allocated_width(label);
        const int height = gtk_widget_get_allocated_height(label);
        ASSERT_GT(width, 400);
        ASSERT_GT(height, 22);
        Drawing drawing = draw_widget(label);
        const unsigned char* data = cairo_image_surface_get_data(drawing.get());
        const int stride = cairo_image_surface_get_stride(drawing.get());
        auto alpha = [&](int x, int y) { return data[y * stride + x * 4 + 3]; };
        // The line lies across pixel rows 20 and 21 from x 15 on; nothing
        // else of the label is drawn out there.
        EXPECT_GT(alpha(300, 20) + alpha(300, 21), 0);
        EXPECT_GT(alpha(width - 1 < 799 ? width - 1 : 799, 21), 0);
        EXPECT_EQ(alpha(10, 21), 0);
        EXPECT_EQ(alpha(300, 10), 0);
        EXPECT_EQ(alpha(300, 24), 0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Has to come before anything that uses GIO or GTK, because GLib reads the XDG variables once
    // and keeps them.
    const fs::path temporary = install_fixture_applications();
    // The session runs without the accessibility bus.
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    // googletest takes its own options out of argv first, so GTK sees only the rest.
    testing::InitGoogleTest(&argc, argv);
    gtk_init(&argc, &argv);
    install_log_capture();
    // Kept in a variable so that the temporary folder can be removed after the last test and the
    // result still be returned.
    int status = RUN_ALL_TESTS();
    if (!temporary.empty())
        fs::remove_all(temporary);
    return status;
}
