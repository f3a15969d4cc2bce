// Settings for many computers, end to end (tests/shell/export-round-trip.py
// runs the two halves in two sessions):
//   ExportSource  in a plain session: settings made on the pages' keys, the
//                 installed program's --export-defaults/--with-locks without a
//                 display, and the home page's export button
//   ExportTarget  in a session whose dconf profile names the database
//                 compiled from those files: the values on their pages,
//                 locked where the lock list says
// $TARVO_EXPORT_DIR is the folder laid out as /etc/dconf/db/site.d/.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <sys/wait.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "panels/mouse/mouse-page.h"
#include "panels/network/network-proxy.h"
#include "shell/settings-lock.h"
#include "shell/shell-window.h"
#include "support/dconf-db.h"
#include "support/log-capture.h"
#include "support/shell-fixture.h"
#include "support/wait.h"

namespace {

using namespace tcc::test;

constexpr char kMouse[] = "org.mate.peripherals-mouse";
constexpr char kProxy[] = "org.gnome.system.proxy";
constexpr char kHttp[] = "org.gnome.system.proxy.http";
constexpr char kKeyboard[] = "org.mate.peripherals-keyboard";
constexpr char kBackground[] = "org.mate.background";
constexpr char kShortcut[] = "org.tarvo.control-center.keybinding";
constexpr char kShortcutDir[] = "/org/mate/desktop/keybindings/custom0/";
constexpr char kName[] = "50-tarvo-control-center";

// A setting made on the first computer.
struct Setting {
    const char* schema;
    const char* path;  // relocatable schemas only
    const char* key;
    const char* value;  // GVariant text
    bool exported;
};

const std::vector<Setting>& settings_made()
{
    static const std::vector<Setting> table = {
        {kMouse, nullptr, "double-click", "650", true},
        {kMouse, nullptr, "left-handed", "true", true},
        {kProxy, nullptr, "mode", "'manual'", true},
        {kProxy, nullptr, "ignore-hosts", "['localhost', 'intranet.site']", true},
        {kHttp, nullptr, "host", "'proxy.site'", true},
        {kHttp, nullptr, "port", "3128", true},
        {kHttp, nullptr, "authentication-password", "'secret-word'", false},
        {kKeyboard, nullptr, "delay", "321", true},
        {kBackground, nullptr, "picture-filename", "'/home/someone/cat.jpg'", false},
        {kShortcut, kShortcutDir, "name", "'Terminal'", true},
        {kShortcut, kShortcutDir, "action", "'xterm'", true},
        {kShortcut, kShortcutDir, "binding", "'<Alt>t'", true},
    };
    return table;
}

// The administrator keeps one exported value as a default users may change.
constexpr char kUnlocked[] = "/system/proxy/http/port";

GSettings* open(const Setting& s)
{
    return s.path ? g_settings_new_with_path(s.schema, s.path) : g_settings_new(s.schema);
}

std::string export_dir()
{
    const char* dir = g_getenv("TARVO_EXPORT_DIR");
    return dir ? dir : "";
}

std::string read_file(const std::string& path)
{
    g_autofree char* text = nullptr;
    return g_file_get_contents(path.c_str(), &text, nullptr, nullptr) ? text : "";
}

std::string program()
{
    const char* prefix = g_getenv("TARVO_INSTALL_PREFIX");
    return std::string(prefix ? prefix : "") + "/bin/tarvo-control-center";
}

class ExportSource : public ShellFixture {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(export_dir().empty()) << "run through export-round-trip.py";
        for (const Setting& s : settings_made()) {
            g_autoptr(GSettings) settings = open(s);
            g_autoptr(GVariant) value = g_variant_parse(nullptr, s.value, nullptr, nullptr, nullptr);
            ASSERT_TRUE(g_settings_set_value(settings, s.key, value)) << s.key;
        }
        g_settings_sync();
    }
};

TEST_F(ExportSource, TheProgramWritesBothFilesWithoutADisplayOrAPanel)
{
    std::string dir = export_dir();
    ASSERT_EQ(g_mkdir_with_parents((dir + "/locks").c_str(), 0755), 0);
    std::string keyfile = dir + "/" + kName, locks = dir + "/locks/" + kName;
    std::string exe = program();
    g_auto(GStrv) env = g_environ_unsetenv(g_get_environ(), "DISPLAY");
    const char* argv[] = {exe.c_str(), "--export-defaults", keyfile.c_str(), "--with-locks",
                          locks.c_str(), nullptr};
    g_autofree char* out = nullptr;
    g_autofree char* err = nullptr;
    int status = -1;
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), env, G_SPAWN_DEFAULT, nullptr,
                             nullptr, &out, &err, &status, nullptr));
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << err;
    std::string said = err ? err : "";
    EXPECT_EQ(said.find("add_mouse_app"), std::string::npos) << "no panel is set up: " << said;
    EXPECT_NE(said.find("Left out org.gnome.system.proxy.http authentication-password"),
              std::string::npos) << said;
    EXPECT_NE(said.find("Left out org.mate.background picture-filename"), std::string::npos);

    std::string text = read_file(keyfile);
    EXPECT_EQ(text.find("secret-word"), std::string::npos);
    EXPECT_NE(text.find("[org/mate/desktop/keybindings/custom0]\naction='xterm'\n"
                        "binding='<Alt>t'\nname='Terminal'\n"),
              std::string::npos) << text;
    std::string lock_list = read_file(locks);
    for (const char* path : {"/org/mate/desktop/peripherals/mouse/double-click",
                             "/system/proxy/mode", kUnlocked,
                             "/org/mate/desktop/keybindings/custom0/binding"})
        EXPECT_NE(lock_list.find(std::string(path) + "\n"), std::string::npos) << path;
    EXPECT_EQ(lock_list.find("picture-filename"), std::string::npos);

    // The administrator's choice: this one stays a default users can change.
    std::string trimmed;
    g_auto(GStrv) lines = g_strsplit(lock_list.c_str(), "\n", -1);
    for (char** l = lines; *l; l++)
        if (**l && g_strcmp0(*l, kUnlocked) != 0)
            trimmed += std::string(*l) + "\n";
    ASSERT_TRUE(g_file_set_contents(locks.c_str(), trimmed.c_str(), -1, nullptr));
}

TEST_F(ExportSource, AFileThatCannotBeWrittenEndsWithStatusOneAndSaysWhy)
{
    std::string exe = program();
    std::string missing = export_dir() + "/no/such/folder/50-site";
    const char* argv[] = {exe.c_str(), "--export-defaults", missing.c_str(), nullptr};
    g_autofree char* err = nullptr;
    int status = -1;
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DEFAULT, nullptr,
                             nullptr, nullptr, &err, &status, nullptr));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(std::string(err ? err : "").find("no/such/folder"), std::string::npos) << err;
}

TEST_F(ExportSource, TheHomePageButtonWritesThemIntoTheChosenFolder)
{
    g_autofree char* dir = g_dir_make_tmp("tcc-export-XXXXXX", nullptr);
    start_shell({.signals = true});
    GtkWidget* button = widget("home_export_button");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(button));
    gtk_button_clicked(GTK_BUTTON(button));
    GtkWidget* chooser = nullptr;
    ASSERT_TRUE(wait_until([&] {
        g_autoptr(GList) windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
                chooser = GTK_WIDGET(w->data);
        return chooser != nullptr;
    }));
    EXPECT_STREQ(gtk_widget_get_name(chooser), "tarvocc");
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), dir);
    ASSERT_TRUE(wait_until([&] {
        g_autofree char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        return g_strcmp0(chosen, dir) == 0;
    }));
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    EXPECT_TRUE(wait_until([] { return !message_dialogs("Settings exported").empty(); }));
    std::string text = read_file(std::string(dir) + "/" + kName);
    EXPECT_NE(text.find("[system/proxy/http]\nhost='proxy.site'\nport=3128\n"), std::string::npos)
        << text;
    EXPECT_NE(read_file(std::string(dir) + "/locks/" + kName).find("/system/proxy/mode\n"),
              std::string::npos);
    close_message_dialogs();
    for (const std::string& f : {std::string(dir) + "/locks/" + kName, std::string(dir) + "/" + kName,
                                 std::string(dir) + "/locks", std::string(dir)})
        g_remove(f.c_str());
}

// ---- the second computer ----------------------------------------------------

class ExportTarget : public ShellFixture {
protected:
    void SetUp() override { ASSERT_FALSE(dconf_db_dir().empty()) << "run with --dconf-db"; }

    static bool locked(const char* id) { return locked_with_note(widget(id)); }
};

TEST_F(ExportTarget, EveryExportedValueIsTheDefaultAndLockedWhereTheListSays)
{
    for (const Setting& s : settings_made()) {
        g_autoptr(GSettings) settings = open(s);
        g_autoptr(GVariant) value = g_settings_get_value(settings, s.key);
        g_autofree char* shown = g_variant_print(value, FALSE);
        std::string path = std::string(s.path ? s.path : "") + s.key;
        if (s.exported)
            EXPECT_STREQ(shown, s.value) << path;
        else
            EXPECT_STRNE(shown, s.value) << path;
        bool unlocked = g_strcmp0(s.schema, kHttp) == 0 && g_strcmp0(s.key, "port") == 0;
        EXPECT_EQ(bool(g_settings_is_writable(settings, s.key)), !s.exported || unlocked)
            << path;
    }
}

TEST_F(ExportTarget, TheMousePageShowsItsValuesLocked)
{
    start_shell({.set_up = add_mouse_app, .tear_down = destory_mouse_app, .page = "data_mouse"});
    EXPECT_EQ(gtk_range_get_value(GTK_RANGE(widget("double_click_speed"))), 650);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("left_hand"))));
    for (const char* id : {"double_click_speed", "left_hand", "right_hand"})
        EXPECT_TRUE(locked(id)) << id;
    EXPECT_FALSE(locked("movtion_speed"));
}

TEST_F(ExportTarget, TheProxyPageShowsItsValuesLockedButThePortTheAdministratorLeftOpen)
{
    start_shell({.set_up = add_network_app, .tear_down = destory_network_app, .page = "data_net"});
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("manual_radiobutton"))));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("http_host_entry"))), "proxy.site");
    EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("http_port_spinbutton"))),
              3128);
    for (const char* id : {"none_radiobutton", "manual_radiobutton", "auto_radiobutton",
                           "http_host_entry", "treeview_ignore_host", "button_add_url"})
        EXPECT_TRUE(locked(id)) << id;
    EXPECT_TRUE(gtk_widget_get_sensitive(widget("http_port_spinbutton")));
    EXPECT_FALSE(locked("secure_host_entry"));
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    gtk_init(&argc, &argv);
    install_log_capture({.debug = true});
    return RUN_ALL_TESTS();
}
