// The sound theme chooser in the headless session: real dconf, real sound
// themes (freedesktop's and a small one of the test's own in the user's
// data folder), a built-in alert catalogue at its system place (through a
// writable /usr/share of a private mount namespace), the custom theme on
// disk, and previews heard on the session's PulseAudio.

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "panels/sound/gvc-sound-theme-chooser-private.h"
#include "panels/sound/gvc-sound-theme-chooser.h"
#include "panels/sound/sound-theme-logic.h"
#include "support/keys.h"
#include "support/commands.h"
#include "support/dconf-db.h"
#include "support/log-capture.h"
#include "support/sound-recording.h"
#include "support/system-overlay.h"
#include "support/wait.h"

using tcc::test::poll_until;
using tcc::test::spin;
using tcc::test::wait_until;

namespace {

constexpr const char* kCatalogueDir = "/usr/share/mate-media/sounds";
constexpr const char* kFreedesktop = "/usr/share/sounds/freedesktop/stereo/";

std::string g_sounds;  // the test's own sound files (outside every theme)
std::string g_drip, g_chime;

std::string user_sounds()
{
    g_autofree char* dir = g_build_filename(g_get_user_data_dir(), "sounds", nullptr);
    return dir;
}

bool copy_file(const std::string& from, const std::string& to)
{
    g_autofree char* data = nullptr;
    gsize length = 0;
    return g_file_get_contents(from.c_str(), &data, &length, nullptr) &&
           g_file_set_contents(to.c_str(), data, gssize(length), nullptr);
}

bool write(const std::string& path, const std::string& text)
{
    g_autofree char* dir = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(dir, 0755);
    return g_file_set_contents(path.c_str(), text.c_str(), -1, nullptr);
}

// The session's themes: "tarvo-calm" (a few oga files), a hidden one, and
// the catalogue with two alerts.
std::string make_fixtures()
{
    std::string layer = std::string(g_get_user_cache_dir()) + "/usr-share-layer";
    std::string message;
    if (!tcc::test::overlay_usr_share(layer, message))
        return message;
    g_sounds = std::string(g_get_home_dir()) + "/alert-sounds";
    g_mkdir_with_parents(g_sounds.c_str(), 0755);
    g_drip = g_sounds + "/drip.oga";
    g_chime = g_sounds + "/chime.oga";
    if (!copy_file(std::string(kFreedesktop) + "message.oga", g_drip) ||
        !copy_file(std::string(kFreedesktop) + "complete.oga", g_chime))
        return "the freedesktop sound theme is missing";
    std::string calm = user_sounds() + "/tarvo-calm";
    write(calm + "/index.theme",
          "[Sound Theme]\nName=Calm\nInherits=freedesktop\nDirectories=stereo\n\n"
          "[stereo]\nOutputProfile=stereo\n");
    for (const char* name : {"bell-window-system", "message", "complete"})
        copy_file(std::string(kFreedesktop) + "bell.oga", calm + "/stereo/" + name + ".oga");
    write(user_sounds() + "/tarvo-old/index.theme", "[Sound Theme]\nName=Old\nHidden=true\n");
    write(std::string(kCatalogueDir) + "/tarvo-alerts.xml",
          std::string("<?xml version=\"1.0\"?>\n<sounds>\n") +
              "  <sound><name>Drip</name><name xml:lang=\"de\">Tropfen</name>" + "<filename>" +
              g_drip + "</filename></sound>\n" + "  <sound><name>Chime</name><filename>" + g_chime +
              "</filename></sound>\n" + "</sounds>\n");
    write(std::string(kCatalogueDir) + "/broken.xml", "<sounds><sound>");
    return "";
}

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string custom(const char* name = nullptr)
{
    const std::string& dir = tcc::sound::custom_theme_dir();
    return name ? dir + "/" + name : dir;
}

std::string link_target(const std::string& path)
{
    g_autofree char* target = g_file_read_link(path.c_str(), nullptr);
    return target ? target : "";
}

void remove_tree(const std::string& path)
{
    g_autofree char* quoted = g_shell_quote(path.c_str());
    g_autofree char* command = g_strdup_printf("rm -rf %s", quoted);
    ASSERT_EQ(system(command), 0);
}

class ThemeChooser : public testing::Test {
protected:
    void SetUp() override
    {
        settings = g_settings_new("org.mate.sound");
        remove_tree(custom());
        g_settings_set_string(settings, "theme-name", "freedesktop");
        g_settings_set_boolean(settings, "event-sounds", TRUE);
        g_settings_sync();
    }
    void TearDown() override
    {
        if (window)
            gtk_widget_destroy(window);
        window = nullptr;
        g_clear_object(&settings);
        remove_tree(custom());
    }
    void open()
    {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        chooser = gvc_sound_theme_chooser_new();
        gtk_container_add(GTK_CONTAINER(window), chooser);
        gtk_widget_show_all(window);
        gvc_sound_theme_chooser_get_parts(GVC_SOUND_THEME_CHOOSER(chooser), &parts);
        ASSERT_TRUE(wait_until([&] { return gtk_widget_get_mapped(parts.treeview); }));
    }
    std::string active_theme()
    {
        const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(parts.combo_box));
        return id ? id : "";
    }
    // One text per row of a model, joined with ";" after each.
    static std::string join_rows(GtkTreeModel* model,
                                 const std::function<std::string(GtkTreeIter*)>& text)
    {
        std::string out;
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
             ok = gtk_tree_model_iter_next(model, &iter))
            out += text(&iter) + ";";
        return out;
    }
    // The theme rows as "display=id(parent)".
    std::string theme_rows()
    {
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(parts.combo_box));
        return join_rows(model, [&](GtkTreeIter* iter) {
            g_autofree char* display = nullptr;
            g_autofree char* id = nullptr;
            g_autofree char* parent = nullptr;
            gtk_tree_model_get(model, iter, THEME_DISPLAY_COL, &display, THEME_IDENTIFIER_COL, &id,
                               THEME_PARENT_ID_COL, &parent, -1);
            std::string row = std::string(display) + "=" + id;
            return parent && *parent ? row + "(" + parent + ")" : row;
        });
    }
    // The alert rows as "name|type", the active one marked with "*".
    std::string alert_rows()
    {
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(parts.treeview));
        return join_rows(model, [&](GtkTreeIter* iter) {
            g_autofree char* name = nullptr;
            g_autofree char* type = nullptr;
            gboolean active;
            gtk_tree_model_get(model, iter, ALERT_DISPLAY_COL, &name, ALERT_SOUND_TYPE_COL, &type,
                               ALERT_ACTIVE_COL, &active, -1);
            return std::string(active ? "*" : "") + name + "|" + type;
        });
    }
    int alert_row(const char* name)
    {
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(parts.treeview));
        GtkTreeIter iter;
        int i = 0;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
             ok = gtk_tree_model_iter_next(model, &iter), i++) {
            g_autofree char* row = nullptr;
            gtk_tree_model_get(model, &iter, ALERT_DISPLAY_COL, &row, -1);
            if (g_strcmp0(row, name) == 0)
                return i;
        }
        ADD_FAILURE() << "no alert row " << name;
        return 0;
    }
    // The user clicks the row's radio button.
    void choose_alert(const char* name)
    {
        g_autofree char* path = g_strdup_printf("%d", alert_row(name));
        g_signal_emit_by_name(parts.radio, "toggled", path);
    }
    void select_alert(const char* name)
    {
        GtkTreePath* path = gtk_tree_path_new_from_indices(alert_row(name), -1);
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(parts.treeview)),
                                       path);
        gtk_tree_path_free(path);
    }
    std::string setting(const char* key)
    {
        g_autoptr(GSettings) fresh = g_settings_new("org.mate.sound");
        g_autoptr(GVariant) value = g_settings_get_value(fresh, key);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            return g_variant_get_string(value, nullptr);
        return g_variant_get_boolean(value) ? "true" : "false";
    }
    // A change made by another program, through dconf.
    void set_elsewhere(const char* key, const char* value)
    {
        bool ok = false;
        tcc::test::run_command({"gsettings", "set", "org.mate.sound", key, value}, &ok);
        ASSERT_TRUE(ok) << key << " " << value;
    }
    std::string index_inherits()
    {
        g_autofree char* text = nullptr;
        if (!g_file_get_contents(custom("index.theme").c_str(), &text, nullptr, nullptr))
            return "";
        auto index = tcc::sound::parse_theme_index(text, "C");
        return index ? index->inherits : "";
    }

    GSettings* settings = nullptr;
    GtkWidget* window = nullptr;
    GtkWidget* chooser = nullptr;
    GvcSoundThemeChooserParts parts = {};
};

}  // namespace

TEST_F(ThemeChooser, ListsTheSessionsThemesAndTheCatalogue)
{
    tcc::test::LogCapture log;
    open();
    EXPECT_EQ(theme_rows(), "No sounds=__no_sounds;Calm=tarvo-calm;Default=freedesktop;");
    EXPECT_EQ(active_theme(), "freedesktop");
    EXPECT_EQ(alert_rows(), "*Default|From theme;Drip|Built-in;Chime|Built-in;");
    EXPECT_TRUE(gtk_widget_get_sensitive(parts.selection_box));
    EXPECT_FALSE(gtk_widget_get_visible(parts.click_feedback_button));
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(parts.combo_box)), "Sound theme:");
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(parts.treeview)),
                 "Choose an alert sound:");
    EXPECT_TRUE(log.warnings().empty()) << log.warnings()[0];
    EXPECT_FALSE(exists(custom()));
}

// A theme of the user's with a very long name: the chooser stays narrow
// (the name is shortened), so the Sound Effects tab fits the window.
TEST_F(ThemeChooser, LongThemeNameIsShortened)
{
    std::string dir = user_sounds() + "/long";
    ASSERT_TRUE(write(dir + "/index.theme",
                      "[Sound Theme]\nName=" + std::string(300, 'W') + "\nDirectories=.\n"));
    g_settings_set_string(settings, "theme-name", "long");
    open();
    EXPECT_EQ(active_theme(), "long");
    int min = 0, natural = 0;
    gtk_widget_get_preferred_width(chooser, &min, &natural);
    EXPECT_LE(natural, 700);
    remove_tree(dir);
}

TEST_F(ThemeChooser, NoSoundsTurnsEventSoundsOffAndAThemeOn)
{
    g_settings_set_boolean(settings, "event-sounds", FALSE);
    open();
    EXPECT_EQ(active_theme(), "__no_sounds");
    EXPECT_FALSE(gtk_widget_get_sensitive(parts.selection_box));
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(parts.combo_box), "tarvo-calm");
    EXPECT_EQ(setting("theme-name"), "tarvo-calm");
    EXPECT_EQ(setting("event-sounds"), "true");
    EXPECT_TRUE(gtk_widget_get_sensitive(parts.selection_box));
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(parts.combo_box), "__no_sounds");
    EXPECT_EQ(setting("event-sounds"), "false");
    EXPECT_FALSE(gtk_widget_get_sensitive(parts.selection_box));
}

TEST_F(ThemeChooser, FollowsChangesMadeElsewhere)
{
    open();
    set_elsewhere("theme-name", "tarvo-calm");
    ASSERT_TRUE(wait_until([&] { return active_theme() == "tarvo-calm"; }));
    set_elsewhere("event-sounds", "false");
    ASSERT_TRUE(wait_until([&] { return active_theme() == "__no_sounds"; }));
    EXPECT_FALSE(gtk_widget_get_sensitive(parts.selection_box));
    set_elsewhere("event-sounds", "true");
    ASSERT_TRUE(wait_until([&] { return active_theme() == "tarvo-calm"; }));
    // an unknown theme shows freedesktop and changes nothing stored
    set_elsewhere("theme-name", "'not-installed'");
    ASSERT_TRUE(wait_until([&] { return active_theme() == "freedesktop"; }));
}

TEST_F(ThemeChooser, BuiltInAlertMakesTheCustomThemeAndDefaultRemovesIt)
{
    g_settings_set_string(settings, "theme-name", "tarvo-calm");
    open();
    ASSERT_EQ(active_theme(), "tarvo-calm");
    choose_alert("Drip");
    EXPECT_EQ(index_inherits(), "tarvo-calm");
    EXPECT_EQ(link_target(custom("bell-terminal.ogg")), g_drip);
    EXPECT_EQ(link_target(custom("bell-window-system.ogg")), g_drip);
    EXPECT_EQ(active_theme(), "__custom");
    EXPECT_EQ(
        theme_rows(),
        "No sounds=__no_sounds;Calm=tarvo-calm;Default=freedesktop;Custom=__custom(tarvo-calm);");
    EXPECT_EQ(setting("theme-name"), "__custom");
    EXPECT_EQ(alert_rows(), "Default|From theme;*Drip|Built-in;Chime|Built-in;");

    // another built-in alert only moves the links
    choose_alert("Chime");
    EXPECT_EQ(link_target(custom("bell-terminal.ogg")), g_chime);
    EXPECT_EQ(active_theme(), "__custom");

    // back to the theme's own alert: the custom theme goes, its parent comes back
    choose_alert("Default");
    EXPECT_FALSE(exists(custom("bell-terminal.ogg")));
    EXPECT_FALSE(exists(custom()));
    EXPECT_EQ(active_theme(), "tarvo-calm");
    EXPECT_EQ(setting("theme-name"), "tarvo-calm");
    EXPECT_EQ(theme_rows(), "No sounds=__no_sounds;Calm=tarvo-calm;Default=freedesktop;");
    EXPECT_EQ(alert_rows(), "*Default|From theme;Drip|Built-in;Chime|Built-in;");
    EXPECT_TRUE(exists(g_drip));
    EXPECT_TRUE(exists(g_chime));
}

TEST_F(ThemeChooser, ClickingTheAlertInUseDoesNothing)
{
    open();
    choose_alert("Default");
    spin(0.2);
    EXPECT_FALSE(exists(custom()));
    EXPECT_EQ(setting("theme-name"), "freedesktop");
    choose_alert("Drip");
    ASSERT_TRUE(exists(custom("index.theme")));
    struct stat before;
    ASSERT_EQ(lstat(custom("bell-terminal.ogg").c_str(), &before), 0);
    spin(0.3);
    ASSERT_EQ(lstat(custom("bell-terminal.ogg").c_str(), &before), 0);
    choose_alert("Drip");
    spin(0.3);
    struct stat after;
    ASSERT_EQ(lstat(custom("bell-terminal.ogg").c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "the link was made again";
}

TEST_F(ThemeChooser, AnotherThemeDeletesTheCustomFolder)
{
    open();
    choose_alert("Drip");
    ASSERT_EQ(active_theme(), "__custom");
    EXPECT_EQ(index_inherits(), "freedesktop");
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(parts.combo_box), "tarvo-calm");
    EXPECT_FALSE(exists(custom()));
    EXPECT_EQ(setting("theme-name"), "tarvo-calm");
    EXPECT_EQ(theme_rows(), "No sounds=__no_sounds;Calm=tarvo-calm;Default=freedesktop;");
    EXPECT_EQ(alert_rows(), "*Default|From theme;Drip|Built-in;Chime|Built-in;");
}

TEST_F(ThemeChooser, PlantedLinkSurvivesTheRemovalWithItsTarget)
{
    open();
    choose_alert("Drip");
    std::string precious = std::string(g_get_home_dir()) + "/precious.txt";
    ASSERT_TRUE(write(precious, "keep me"));
    ASSERT_EQ(symlink(precious.c_str(), custom("planted").c_str()), 0);
    ASSERT_EQ(symlink(g_get_home_dir(), custom("planted-home").c_str()), 0);
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(parts.combo_box), "tarvo-calm");
    EXPECT_FALSE(exists(custom("index.theme")));
    EXPECT_FALSE(exists(custom("bell-terminal.ogg")));
    EXPECT_FALSE(exists(custom("bell-window-system.ogg")));
    EXPECT_EQ(link_target(custom("planted")), precious);
    EXPECT_EQ(link_target(custom("planted-home")), g_get_home_dir());
    EXPECT_TRUE(exists(precious));
    EXPECT_TRUE(exists(g_drip));
    EXPECT_EQ(theme_rows(), "No sounds=__no_sounds;Calm=tarvo-calm;Default=freedesktop;");
}

TEST_F(ThemeChooser, CustomThemeOnDiskIsShownAtStart)
{
    ASSERT_TRUE(tcc::sound::make_custom_theme(custom(), "Custom", "tarvo-calm"));
    tcc::sound::save_custom_alerts(custom(), g_chime);
    g_settings_set_string(settings, "theme-name", "__custom");
    open();
    EXPECT_EQ(active_theme(), "__custom");
    EXPECT_EQ(
        theme_rows(),
        "No sounds=__no_sounds;Calm=tarvo-calm;Custom=__custom(tarvo-calm);Default=freedesktop;");
    EXPECT_EQ(alert_rows(), "Default|From theme;Drip|Built-in;*Chime|Built-in;");
    // and the alert chosen from the keyboard: Space on the row turns its radio on
    gtk_widget_grab_focus(parts.treeview);
    GtkTreePath* path = gtk_tree_path_new_from_indices(alert_row("Drip"), -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(parts.treeview), path,
                             gtk_tree_view_get_column(GTK_TREE_VIEW(parts.treeview), 0), FALSE);
    gtk_tree_path_free(path);
    // without a window manager the window takes the X focus itself
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(wait_until([&] { return gtk_widget_has_focus(parts.treeview); }));
    tcc::test::press_key(parts.treeview, GDK_KEY_space);
    ASSERT_TRUE(wait_until([&] { return link_target(custom("bell-terminal.ogg")) == g_drip; }));
    EXPECT_EQ(alert_rows(), "Default|From theme;*Drip|Built-in;Chime|Built-in;");
}

TEST_F(ThemeChooser, WithoutAnyThemeItIsInsensitive)
{
    // the system's themes hidden under an empty folder, the user's moved away
    std::string empty = std::string(g_get_home_dir()) + "/no-themes";
    std::string away = user_sounds() + ".away";
    g_mkdir_with_parents(empty.c_str(), 0755);
    ASSERT_EQ(mount(empty.c_str(), "/usr/share/sounds", nullptr, MS_BIND, nullptr), 0)
        << g_strerror(errno);
    ASSERT_EQ(g_rename(user_sounds().c_str(), away.c_str()), 0);
    // put back for the other tests, however this one ends
    std::unique_ptr<std::string, void (*)(std::string*)> restore(&away, [](std::string* from) {
        g_rename(from->c_str(), user_sounds().c_str());
        umount("/usr/share/sounds");
    });
    tcc::test::LogCapture log;
    open();
    EXPECT_FALSE(gtk_widget_get_sensitive(chooser));
    EXPECT_TRUE(log.contains("Bad setup, install the freedesktop sound theme"));
    EXPECT_EQ(gtk_combo_box_get_model(GTK_COMBO_BOX(parts.combo_box)), nullptr);
    EXPECT_EQ(active_theme(), "");
    choose_alert("Drip");  // nothing to inherit from: nothing happens
    EXPECT_FALSE(exists(custom()));
    EXPECT_EQ(setting("theme-name"), "freedesktop");
}

struct PreviewCase {
    const char* what;
    const char* theme;  // in use before
    const char* alert;  // "" keeps the theme's own
    const char* row;    // the row selected for the preview
};

class Preview : public ThemeChooser, public testing::WithParamInterface<PreviewCase> {};

TEST_P(Preview, IsHeardOnTheOutput)
{
    g_settings_set_string(settings, "theme-name", GetParam().theme);
    open();
    if (*GetParam().alert)
        choose_alert(GetParam().alert);
    spin(0.1);
    tcc::test::MonitorRecording rec("null_a.monitor");
    spin(0.5);
    auto [left_before, right_before] = rec.channel_peaks();
    EXPECT_LT(std::max(left_before, right_before), 50) << "sound before the preview";
    select_alert(GetParam().row);
    bool heard = poll_until(
        [&] {
            auto [l, r] = rec.channel_peaks();
            return std::max(l, r) > 500;
        },
        10);
    auto [left, right] = rec.channel_peaks();
    EXPECT_TRUE(heard) << GetParam().what << ": peaks " << left << "/" << right;
}

INSTANTIATE_TEST_SUITE_P(Alerts, Preview,
                         testing::Values(PreviewCase{"a built-in file", "freedesktop", "", "Chime"},
                                         PreviewCase{"the theme's own bell", "tarvo-calm", "",
                                                     "Default"},
                                         PreviewCase{"the custom theme's parent's bell",
                                                     "tarvo-calm", "Drip", "Default"}));

// The message boxes the chooser showed (named "tarvocc"), closed on reading.
int close_error_boxes()
{
    int found = 0;
    g_autoptr(GList) tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
        if (GTK_IS_MESSAGE_DIALOG(l->data) &&
            g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), "tarvocc") == 0) {
            found++;
            gtk_widget_destroy(GTK_WIDGET(l->data));
        }
    }
    return found;
}

// The custom theme's folder cannot be made (a file has its name): the user
// is told, and theme and alert stay as they were.
TEST_F(ThemeChooser, AlertThatCannotBeSavedIsShownAndChangesNothing)
{
    g_mkdir_with_parents(user_sounds().c_str(), 0755);
    ASSERT_TRUE(write(custom(), "not a folder"));
    open();
    choose_alert("Drip");
    EXPECT_EQ(close_error_boxes(), 1);
    EXPECT_EQ(active_theme(), "freedesktop");
    EXPECT_EQ(setting("theme-name"), "freedesktop");
    EXPECT_EQ(alert_rows(), "*Default|From theme;Drip|Built-in;Chime|Built-in;");
    EXPECT_EQ(theme_rows().find("__custom"), std::string::npos);
    g_unlink(custom().c_str());
}

// With the administrator's database of admin-db/ (sound-themes-locked): the
// theme is set and locked there.
TEST_F(ThemeChooser, LockedThemeIsInsensitiveWithItsNoteAndARefusedWriteIsUndone)
{
    ASSERT_FALSE(tcc::test::dconf_db_dir().empty()) << "run with tarvo-session --dconf-db";
    open();
    EXPECT_EQ(active_theme(), "tarvo-calm");
    EXPECT_FALSE(gtk_widget_get_sensitive(parts.combo_box));
    EXPECT_FALSE(gtk_widget_get_sensitive(parts.treeview));
    g_autofree char* note = gtk_widget_get_tooltip_text(parts.combo_box);
    EXPECT_STREQ(note, "Set by the system administrator");
    // a change that reaches the chooser all the same is refused by the
    // system: the stored theme comes back and the user is told
    gtk_combo_box_set_active_id(GTK_COMBO_BOX(parts.combo_box), "freedesktop");
    EXPECT_EQ(active_theme(), "tarvo-calm");
    EXPECT_EQ(setting("theme-name"), "tarvo-calm");
    EXPECT_EQ(close_error_boxes(), 1);
}

// A lock added while the chooser is open greys the control of that key at
// once, with the note; taken away, the control comes back.
TEST_F(ThemeChooser, LockedLiveKeyGreysItsControlAtOnce)
{
    ASSERT_FALSE(tcc::test::dconf_db_dir().empty()) << "run with tarvo-session --dconf-db";
    open();
    GtkWidget* sounds = parts.click_feedback_button;
    ASSERT_TRUE(gtk_widget_get_sensitive(sounds));
    ASSERT_TRUE(tcc::test::set_dconf_lock("/org/mate/desktop/sound/input-feedback-sounds"));
    EXPECT_TRUE(wait_until([&] { return !gtk_widget_get_sensitive(sounds); }));
    g_autofree char* note = gtk_widget_get_tooltip_text(sounds);
    EXPECT_STREQ(note, "Set by the system administrator");
    ASSERT_TRUE(tcc::test::set_dconf_lock("/org/mate/desktop/sound/input-feedback-sounds", false));
    EXPECT_TRUE(wait_until([&] { return gtk_widget_get_sensitive(sounds); }));
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // the fixtures go into the session's home folder, never the user's
    if (!g_getenv("TARVO_SESSION_STATE")) {
        fprintf(stderr, "run this inside tests/harness/tarvo-session\n");
        return 1;
    }
    // the fixtures first: the mount namespace is made before any thread
    std::string problem = make_fixtures();
    if (!problem.empty()) {
        fprintf(stderr, "no fixtures: %s\n", problem.c_str());
        return 1;
    }
    gtk_init(&argc, &argv);
    tcc::test::install_log_capture();
    return RUN_ALL_TESTS();
}
