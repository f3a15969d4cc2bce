// The shared helpers for locked keys, refused writes and value texts, with
// real dconf: the process's profile names a system database, made with
// `dconf compile`, whose lock list locks one key.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "shell/settings-lock.h"
#include "shell/value-text.h"
#include "support/log-capture.h"
#include "support/shell-fixture.h"

namespace {

constexpr char kSchema[] = "org.tarvo.control-center.keybinding";
constexpr char kPath[] = "/org/tarvo/test/lock/";

// The profile and the database, made before anything reads settings.
std::string make_locked_profile()
{
    g_autofree char* dir = g_dir_make_tmp("settings-lock-XXXXXX", nullptr);
    std::string base = dir;
    std::string keyfiles = base + "/db.d";
    g_mkdir_with_parents((keyfiles + "/locks").c_str(), 0755);
    g_file_set_contents((keyfiles + "/00-test").c_str(),
                        "[org/tarvo/test/lock]\nname='Fixed by the administrator'\n", -1, nullptr);
    g_file_set_contents((keyfiles + "/locks/00-test").c_str(), "/org/tarvo/test/lock/name\n", -1,
                        nullptr);
    std::string db = base + "/db";
    g_autofree char* command =
        g_strdup_printf("dconf compile '%s' '%s'", db.c_str(), keyfiles.c_str());
    if (system(command) != 0)
        return "";
    std::string profile = base + "/profile";
    std::string text = "user-db:user\nfile-db:" + db + "\n";
    g_file_set_contents(profile.c_str(), text.c_str(), -1, nullptr);
    return profile;
}

class SettingsLockTest : public testing::Test {
protected:
    void SetUp() override { settings_ = g_settings_new_with_path(kSchema, kPath); }
    void TearDown() override
    {
        tcc::test::close_message_dialogs();
        g_clear_object(&settings_);
    }
    GSettings* settings_ = nullptr;
};

TEST_F(SettingsLockTest, LockedKeyMakesTheControlInsensitiveWithTheNote)
{
    ASSERT_FALSE(g_settings_is_writable(settings_, "name"));
    ASSERT_TRUE(g_settings_is_writable(settings_, "action"));
    GtkWidget* locked = g_object_ref_sink(gtk_entry_new());
    GtkWidget* free = g_object_ref_sink(gtk_entry_new());
    gtk_widget_set_tooltip_text(free, "Its own tooltip");
    tcc::bind_writable(locked, settings_, "action");
    tcc::bind_writable(locked, settings_, "name");  // locked while either key is
    tcc::bind_writable(locked, settings_, "no-such-key");  // ignored
    tcc::bind_writable(free, settings_, "action");

    EXPECT_FALSE(gtk_widget_get_sensitive(locked));
    EXPECT_TRUE(tcc::widget_locked(locked));
    g_autofree char* tip = gtk_widget_get_tooltip_text(locked);
    EXPECT_STREQ(tip, "Set by the system administrator");
    EXPECT_TRUE(gtk_widget_get_sensitive(free));
    EXPECT_FALSE(tcc::widget_locked(free));
    g_autofree char* own = gtk_widget_get_tooltip_text(free);
    EXPECT_STREQ(own, "Its own tooltip");
    g_object_unref(locked);
    g_object_unref(free);
}

TEST_F(SettingsLockTest, RefusedWriteRevertsTheControlAndTellsTheUser)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* entry = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(window), entry);
    gtk_entry_set_text(GTK_ENTRY(entry), "Typed by the user");
    struct Revert {
        static void run(gpointer data)
        {
            g_autoptr(GSettings) s = g_settings_new_with_path(kSchema, kPath);
            g_autofree char* stored = g_settings_get_string(s, "name");
            gtk_entry_set_text(GTK_ENTRY(data), stored);
        }
    };
    EXPECT_FALSE(tcc::settings_set_checked(settings_, "name",
                                           g_variant_new_string("Typed by the user"), entry,
                                           Revert::run, entry));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "Fixed by the administrator");
    auto shown = tcc::test::message_dialogs("The setting was not changed");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(shown[0])), GTK_WINDOW(window));
    tcc::test::close_message_dialogs();

    // A write the system takes is not reverted.
    EXPECT_TRUE(tcc::settings_set_checked(settings_, "action",
                                          g_variant_new_string("true"), entry, Revert::run,
                                          entry));
    g_autofree char* action = g_settings_get_string(settings_, "action");
    EXPECT_STREQ(action, "true");
    EXPECT_TRUE(tcc::test::message_dialogs("The setting was not changed").empty());
    g_settings_reset(settings_, "action");
    gtk_widget_destroy(window);
}

TEST(ValueText, SlidersAndSpinButtonsSayTheirValueInWords)
{
    GtkWidget* scale = g_object_ref_sink(gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0,
                                                                  65536 * 1.5, 1));
    GtkWidget* spin = g_object_ref_sink(gtk_spin_button_new_with_range(100, 2000, 10));
    GtkWidget* plain = g_object_ref_sink(gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0,
                                                                  10, 1));
    tcc::set_value_text(scale, tcc::percent_of(65536));
    tcc::set_value_text(spin, tcc::with_unit("ms"));
    gtk_range_set_value(GTK_RANGE(scale), 65536);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), 500);
    struct Case {
        GtkWidget* widget;
        double value;
        const char* text;
    };
    for (const Case& c : {Case{scale, 65536, "100 %"}, Case{spin, 500, "500 ms"},
                          Case{plain, 0, nullptr}}) {
        AtkObject* accessible = gtk_widget_get_accessible(c.widget);
        ASSERT_TRUE(ATK_IS_VALUE(accessible));
        double value = -1;
        g_autofree char* text = nullptr;
        atk_value_get_value_and_text(ATK_VALUE(accessible), &value, &text);
        EXPECT_EQ(value, c.value);
        EXPECT_STREQ(text, c.text);
    }
    gtk_range_set_value(GTK_RANGE(scale), 65536 / 2);
    EXPECT_EQ(tcc::value_text(scale), "50 %");
    g_object_unref(scale);
    g_object_unref(spin);
    g_object_unref(plain);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string profile = make_locked_profile();
    if (profile.empty())
        return 1;
    g_setenv("DCONF_PROFILE", profile.c_str(), TRUE);
    gtk_init(&argc, &argv);
    testing::InitGoogleTest(&argc, argv);
    tcc::test::install_log_capture();
    return RUN_ALL_TESTS();
}
