// The keyboard page with the installed shell.ui in the headless session:
// real dconf, the real X keyboard through libxklavier and libmatekbd, and the
// real mate-settings-daemon, which applies what the page writes.
//
// Suites, chosen per session by --gtest_filter in meson.build:
//   KeyboardPage, Layouts, Chooser   with the settings daemon
//   NoDaemon                         without it (its name has no owner)
//   HungDaemon                       without it; the test owns its name
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "keyboard-test-util.h"
#include "panels/keyboard/mate-keyboard-properties-xkb.h"
#include "panels/keyboard/mate-keyboard-properties.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"

namespace {

using namespace kbdtest;

constexpr const char* kKeyboard = "org.mate.peripherals-keyboard";
constexpr const char* kInterface = "org.mate.interface";
constexpr const char* kTip = "org.tarvo.control-center.osd";
constexpr const char* kKbd = "org.mate.peripherals-keyboard-xkb.kbd";
constexpr const char* kGeneral = "org.mate.peripherals-keyboard-xkb.general";

GtkWidget* widget(const char* id)
{
    GObject* object = builder ? gtk_builder_get_object(builder, id) : nullptr;
    return object ? GTK_WIDGET(object) : nullptr;
}

bool sensitive(const char* id)
{
    return gtk_widget_get_sensitive(widget(id));
}

bool active(const char* id)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(id)));
}

void click(const char* id)
{
    gtk_button_clicked(GTK_BUTTON(widget(id)));
}

// What another program sees.
std::string gsettings_get(const char* schema, const char* key)
{
    g_settings_sync();
    return run({"gsettings", "get", schema, key});
}

void gsettings_set(const char* schema, const char* key, const std::string& value)
{
    run({"gsettings", "set", schema, key, value});
}

// One line of `setxkbmap -query` ("layout", "options", ...), or "".
std::string xkb_query(const std::string& field)
{
    std::string out = run({"setxkbmap", "-query"});
    g_auto(GStrv) lines = g_strsplit(out.c_str(), "\n", -1);
    for (char** l = lines; *l; l++)
        if (g_str_has_prefix(*l, (field + ":").c_str()))
            return g_strstrip(*l + field.size() + 1);
    return "";
}

std::string xset_q()
{
    return run({"xset", "q"});
}

void reset_schema(const char* schema)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    g_autoptr(GSettingsSchema) found = g_settings_schema_source_lookup(source, schema, TRUE);
    if (!found)
        return;
    g_autoptr(GSettings) settings = g_settings_new(schema);
    g_auto(GStrv) keys = g_settings_schema_list_keys(found);
    for (char** k = keys; *k; k++)
        g_settings_reset(settings, *k);
    g_settings_sync();
}

GtkTreeView* layout_view()
{
    return GTK_TREE_VIEW(widget("xkb_layouts_selected"));
}

GtkTreeModel* layout_model()
{
    return gtk_tree_view_get_model(layout_view());
}

std::vector<std::string> rows()
{
    std::vector<std::string> texts;
    GtkTreeIter iter;
    GtkTreeModel* model = layout_model();
    for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* text = nullptr;
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        texts.emplace_back(text ? text : "");
    }
    return texts;
}

bool row_sensitive(int i)
{
    GtkTreeIter iter;
    gboolean on = FALSE;
    if (gtk_tree_model_iter_nth_child(layout_model(), &iter, nullptr, i))
        gtk_tree_model_get(layout_model(), &iter, 2, &on, -1);
    return on;
}

void select_row(int i)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(i, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(layout_view()), path);
    gtk_tree_path_free(path);
}

int selected_row()
{
    return find_selected_layout_idx(builder);
}

bool shows(const std::vector<std::string>& expected)
{
    return rows() == expected;
}

class PageTest : public testing::Test {
protected:
    void SetUp() override
    {
        clear_log();
        for (const char* schema : {kKeyboard, kInterface, kTip, kKbd, kGeneral})
            reset_schema(schema);
    }

    void TearDown() override
    {
        stop_page();
    }

    void start_page()
    {
        init_mainwindow();
        window = tcc::builder_widget(builder, "window1");
        ASSERT_NE(window, nullptr);
        add_keyboard_app(builder);
        gtk_widget_show_all(window);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook1")), 1);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("notebook2")), 5);
        ASSERT_TRUE(wait_until([] { return !rows().empty(); })) << "the list was not filled";
    }

    void stop_page()
    {
        if (!builder)
            return;
        destory_keyboard_app(builder);
        if (window)
            gtk_widget_destroy(window);
        window = nullptr;
        g_clear_object(&builder);
        iterate();
    }
};

// With the settings daemon: the X server follows the keys.
class KeyboardPage : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        ASSERT_TRUE(wait_until([] { return xkb_query("layout") == "us" && xkb_query("options").empty(); }))
            << run({"setxkbmap", "-query"});
    }
};

using Layouts = KeyboardPage;

TEST_F(KeyboardPage, IsPageFiveAndKeepsItsHiddenSection)
{
    start_page();
    GtkWidget* page5 = gtk_notebook_get_nth_page(GTK_NOTEBOOK(widget("notebook2")), 5);
    EXPECT_TRUE(gtk_widget_is_ancestor(widget("keyboard_notebook"), page5));
    EXPECT_FALSE(gtk_widget_get_visible(widget("vbox35")));
    for (const char* id : {"repeat_toggle", "repeat_delay_scale", "cursor_blink_time_scale",
                           "keyboar_tip_toggle", "xkb_layouts_selected", "shortcuts_vbox"})
        EXPECT_TRUE(gtk_widget_get_visible(widget(id))) << id;
    EXPECT_TRUE(logged("add_keyboard_app"));
    EXPECT_FALSE(logged("Could not find widget")) << log_text();
    // The daemon answers the wake-up; nothing is logged for it.
    EXPECT_FALSE(logged("SettingsDaemon")) << log_text();
}

TEST_F(KeyboardPage, RepeatOffGreysItsScalesAndAnOutsideChangeTurnsThemBackOn)
{
    start_page();
    EXPECT_TRUE(active("repeat_toggle"));
    EXPECT_TRUE(sensitive("repeat_table"));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("repeat_toggle")), FALSE);
    EXPECT_FALSE(sensitive("repeat_table"));
    EXPECT_EQ(gsettings_get(kKeyboard, "repeat"), "false");
    EXPECT_TRUE(wait_until([] { return xset_q().find("auto repeat:  off") != std::string::npos; }))
        << xset_q();

    gsettings_set(kKeyboard, "repeat", "true");
    EXPECT_TRUE(wait_until([] { return sensitive("repeat_table") && active("repeat_toggle"); }));
    EXPECT_TRUE(wait_until([] { return xset_q().find("auto repeat:  on") != std::string::npos; }));
}

TEST_F(KeyboardPage, ScalesWriteDelayRateAndBlinkTime)
{
    start_page();
    gtk_range_set_value(GTK_RANGE(widget("repeat_delay_scale")), 660);
    gtk_range_set_value(GTK_RANGE(widget("repeat_speed_scale")), 50);
    gtk_range_set_value(GTK_RANGE(widget("cursor_blink_time_scale")), 800);
    EXPECT_EQ(gsettings_get(kKeyboard, "delay"), "660");
    EXPECT_EQ(gsettings_get(kKeyboard, "rate"), "50");
    EXPECT_EQ(gsettings_get(kInterface, "cursor-blink-time"), "800");
    EXPECT_TRUE(wait_until([] {
        return xset_q().find("auto repeat delay:  660    repeat rate:  50") != std::string::npos;
    })) << xset_q();
    gsettings_set(kKeyboard, "delay", "300");
    EXPECT_TRUE(wait_until(
        [] { return gtk_range_get_value(GTK_RANGE(widget("repeat_delay_scale"))) == 300; }));
}

TEST_F(KeyboardPage, BlinkOffGreysTheBlinkTimeAndTheTipFollowsItsKey)
{
    start_page();
    EXPECT_TRUE(sensitive("cursor_hbox"));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("cursor_toggle")), FALSE);
    EXPECT_FALSE(sensitive("cursor_hbox"));
    EXPECT_EQ(gsettings_get(kInterface, "cursor-blink"), "false");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("keyboar_tip_toggle")), FALSE);
    EXPECT_EQ(gsettings_get(kTip, "show-lock-tip"), "false");
    gsettings_set(kTip, "show-lock-tip", "true");
    EXPECT_TRUE(wait_until([] { return active("keyboar_tip_toggle"); }));
}

TEST_F(Layouts, AnEmptyKeyShowsTheServersLayoutsWithOneRemoveGreyed)
{
    start_page();
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "@as []");
    EXPECT_EQ(rows(), (std::vector<std::string>{"English (US)"}));
    select_row(0);
    EXPECT_EQ(selected_row(), 0);
    EXPECT_FALSE(sensitive("xkb_layouts_remove"));
    EXPECT_TRUE(sensitive("xkb_layouts_show"));
    EXPECT_FALSE(sensitive("xkb_layouts_move_up"));
    EXPECT_FALSE(sensitive("xkb_layouts_move_down"));
    EXPECT_TRUE(sensitive("xkb_layouts_add"));
    EXPECT_FALSE(sensitive("xkb_reset_to_defaults"));
}

TEST_F(Layouts, MoveUpSelectsTheMovedRowAndTheServerFollows)
{
    gsettings_set(kKbd, "layouts", "['us', 'de']");
    start_page();
    ASSERT_TRUE(wait_until([] { return shows({"English (US)", "German"}); })) << rows()[0];
    EXPECT_TRUE(wait_until([] { return xkb_query("layout") == "us,de"; }));
    select_row(1);
    EXPECT_TRUE(sensitive("xkb_layouts_remove"));
    EXPECT_TRUE(sensitive("xkb_layouts_move_up"));
    EXPECT_FALSE(sensitive("xkb_layouts_move_down"));
    click("xkb_layouts_move_up");
    ASSERT_TRUE(wait_until([] { return shows({"German", "English (US)"}); }));
    EXPECT_EQ(selected_row(), 0);
    EXPECT_FALSE(sensitive("xkb_layouts_move_up"));
    EXPECT_TRUE(sensitive("xkb_layouts_move_down"));
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "['de', 'us']");
    EXPECT_TRUE(wait_until([] { return xkb_query("layout") == "de,us"; }))
        << run({"setxkbmap", "-query"});
    EXPECT_TRUE(sensitive("xkb_reset_to_defaults"));

    click("xkb_layouts_remove");
    ASSERT_TRUE(wait_until([] { return shows({"English (US)"}); }));
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "['us']");
}

TEST_F(Layouts, UnknownIdsShowThemselvesAndRowsBeyondTheMaximumAreGreyed)
{
    gsettings_set(kKbd, "layouts", "['us', 'zz_nowhere', 'de', 'fr', 'it', 'es']");
    start_page();
    ASSERT_TRUE(wait_until([] { return rows().size() == 6; }));
    EXPECT_EQ(rows()[1], "zz_nowhere");
    ASSERT_EQ(max_selected_layouts, 4);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(row_sensitive(i), i < 4) << i;
    EXPECT_FALSE(sensitive("xkb_layouts_add"));
    // Showing it writes nothing.
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "['us', 'zz_nowhere', 'de', 'fr', 'it', 'es']");
}

TEST_F(Layouts, ResetEmptiesTheKeysAndTheListShowsTheServersLayoutsAgain)
{
    gsettings_set(kKbd, "layouts", "['de', 'us']");
    gsettings_set(kKbd, "options", "['grp\tgrp:alt_shift_toggle']");
    gsettings_set(kGeneral, "default-group", "0");
    start_page();
    ASSERT_TRUE(wait_until([] { return shows({"German", "English (US)"}); }));
    EXPECT_TRUE(wait_until([] { return xkb_query("layout") == "de,us"; }));
    EXPECT_TRUE(sensitive("xkb_reset_to_defaults"));
    click("xkb_reset_to_defaults");
    ASSERT_TRUE(wait_until([] { return shows({"English (US)"}); }));
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "@as []");
    EXPECT_EQ(gsettings_get(kKbd, "options"), "@as []");
    EXPECT_EQ(gsettings_get(kGeneral, "default-group"), "-1");
    EXPECT_FALSE(sensitive("xkb_reset_to_defaults"));
    EXPECT_TRUE(wait_until([] { return xkb_query("layout") == "us"; }));
}

TEST_F(Layouts, TheResetButtonFollowsAnOutsideChangeOfTheOptions)
{
    start_page();
    EXPECT_FALSE(sensitive("xkb_reset_to_defaults"));
    gsettings_set(kKbd, "options", "['caps\tcaps:escape']");
    EXPECT_TRUE(wait_until([] { return sensitive("xkb_reset_to_defaults"); }));
    gsettings_set(kKbd, "options", "[]");
    EXPECT_TRUE(wait_until([] { return !sensitive("xkb_reset_to_defaults"); }));
}

TEST_F(Layouts, PerWindowBoxesWriteTheirKeys)
{
    start_page();
    EXPECT_TRUE(active("chk_separate_group_per_window"));
    EXPECT_TRUE(sensitive("chk_new_windows_inherit_layout"));
    EXPECT_TRUE(active("chk_new_windows_inherit_layout"));  // default-group is -1
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("chk_new_windows_inherit_layout")), FALSE);
    EXPECT_EQ(gsettings_get(kGeneral, "default-group"), "0");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("chk_new_windows_inherit_layout")), TRUE);
    EXPECT_EQ(gsettings_get(kGeneral, "default-group"), "-1");

    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("chk_separate_group_per_window")), FALSE);
    EXPECT_EQ(gsettings_get(kGeneral, "group-per-window"), "false");
    EXPECT_TRUE(wait_until([] { return !sensitive("chk_new_windows_inherit_layout"); }));
    gsettings_set(kGeneral, "group-per-window", "true");
    EXPECT_TRUE(wait_until([] {
        return active("chk_separate_group_per_window") && sensitive("chk_new_windows_inherit_layout");
    }));
}

TEST_F(Layouts, TheDrawingDialogOpensForTheSelectedGroup)
{
    gsettings_set(kKbd, "layouts", "['us', 'de']");
    start_page();
    ASSERT_TRUE(wait_until([] { return rows().size() == 2; }));
    select_row(1);
    auto is_drawing = [](GtkWindow* w) { return GTK_WIDGET(w) != window && gtk_window_get_title(w) &&
                                              std::string(gtk_window_get_title(w)).find("German") != std::string::npos; };
    click("xkb_layouts_show");
    GtkWindow* shown = nullptr;
    EXPECT_TRUE(wait_until([&] { return (shown = find_toplevel(is_drawing)) != nullptr; }));
    if (shown) {
        EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(shown));
        gtk_widget_destroy(GTK_WIDGET(shown));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    gtk_init(&argc, &argv);
    g_log_set_writer_func(capture_writer, nullptr, nullptr);
    return RUN_ALL_TESTS();
}
