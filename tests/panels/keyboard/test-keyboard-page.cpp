// The keyboard page with the installed shell.ui in the headless session:
// real dconf, the real X keyboard through libxklavier and libmatekbd, and the
// real mate-settings-daemon, which applies what the page writes.
//
// Suites, chosen per session by --gtest_filter in meson.build:
//   KeyboardPage, Layouts, Chooser   with the settings daemon
//   NoDaemon, LongTexts              without it (its name has no owner)
//   HungDaemonTest                   without it; the test owns its name
//   NoOwnSchemas                     without this system's own schemas
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glib/gstdio.h>
#include <gtk/gtkunixprint.h>

#include "keyboard-test-util.h"
#include "shortcut-fixture.h"
#include "support/keys.h"
#include "support/log-capture.h"
#include "support/shell-fixture.h"
#include "support/dconf-db.h"
#include "support/wait.h"
#include "panels/keyboard/mate-keybinding-properties.h"
#include "panels/keyboard/mate-keyboard-properties-xkb.h"
#include "panels/keyboard/mate-keyboard-properties.h"
#include "shell/settings-lock.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"

namespace {

using namespace kbdtest;
using tcc::test::clear_log;
using tcc::test::iterate;
using tcc::test::logged;
using tcc::test::wait_until;

// Joins the captured messages for failure output, one to a line.
std::string log_text()
{
    std::string all;
    for (const auto& line : tcc::test::log_messages())
        all += line + "\n";
    return all;
}

constexpr const char* kKeyboard = "org.mate.peripherals-keyboard";
constexpr const char* kInterface = "org.mate.interface";
constexpr const char* kTip = "org.tarvo.control-center.osd";
constexpr const char* kKbd = "org.mate.peripherals-keyboard-xkb.kbd";
constexpr const char* kGeneral = "org.mate.peripherals-keyboard-xkb.general";

// Gives null both when there is no builder and when the id is unknown. The helpers below pass the
// result straight to GTK, so they are meant for ids that exist on a page already started.
GtkWidget* widget(const char* id)
{
    GObject* object = builder ? gtk_builder_get_object(builder, id) : nullptr;
    return object ? GTK_WIDGET(object) : nullptr;
}

// Reads the widget's own flag and not the state inherited from its parents, so a test sees exactly
// the widget that the page greyed.
bool sensitive(const char* id)
{
    return gtk_widget_get_sensitive(widget(id));
}

bool active(const char* id)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(id)));
}

// Emits "clicked" at once, so the page's handlers have run when it returns.
void click(const char* id)
{
    gtk_button_clicked(GTK_BUTTON(widget(id)));
}

// What another program sees.
std::string gsettings_get(const char* schema, const char* key)
{
    // Writes made by this process are queued; without waiting for them the separate gsettings
    // program could still read the old value.
    g_settings_sync();
    return run({"gsettings", "get", schema, key});
}

// The write comes from another process, so the page learns of it only through a change
// notification. That needs the main loop, which is why tests follow a call on an open page with
// wait_until. The value is in GVariant text form, for example "['us', 'de']".
void gsettings_set(const char* schema, const char* key, const std::string& value)
{
    run({"gsettings", "set", schema, key, value});
}

// One line of `setxkbmap -query` ("layout", "options", ...), or "".
std::string xkb_query(const std::string& field)
{
    std::string out = run({"setxkbmap", "-query"});
    g_auto(GStrv) lines = g_strsplit(out.c_str(), "\n", -1);
    // With field "layout" the line "layout:     us,de" matches the prefix "layout:"; its seven
    // characters are skipped and the blanks stripped, leaving "us,de". The colon keeps a field
    // from matching a longer name that starts the same way.
    for (char** l = lines; *l; l++)
        if (g_str_has_prefix(*l, (field + ":").c_str()))
            return g_strstrip(*l + field.size() + 1);
    // setxkbmap prints no options line when none are set, so an empty string also means "no
    // options".
    return "";
}

std::string xset_q()
{
    return run({"xset", "q"});
}

// Puts every key of the schema back to its default.
void reset_schema(const char* schema)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    g_autoptr(GSettingsSchema) found = g_settings_schema_source_lookup(source, schema, TRUE);
    // The check must come before g_settings_new, which ends the program for a schema that is not
    // installed; the NoOwnSchemas session runs without one of them.
    if (!found)
        return;
    g_autoptr(GSettings) settings = g_settings_new(schema);
    g_auto(GStrv) keys = g_settings_schema_list_keys(found);
    for (char** k = keys; *k; k++)
        g_settings_reset(settings, *k);
    // The resets must have reached dconf before other processes are asked about them.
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

// Collects the texts of column 0 from top to bottom, which is the order of the layouts.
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

// Column 2 holds the flag that greys a row. A row that does not exist counts as greyed, because
// the flag starts as FALSE.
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

// Asks the page's own function, so the tests see the same index that its buttons work with.
int selected_row()
{
    return find_selected_layout_idx(builder);
}

std::string joined_rows()
{
    std::string all;
    for (const auto& row : rows())
        all += "[" + row + "]";
    return all;
}

bool shows(const std::vector<std::string>& expected)
{
    return rows() == expected;
}

// Passes the page's builder on, so that the function can serve as a tear-down hook without
// arguments.
void tear_down_page()
{
    destory_keyboard_app(builder);
}

// Common ground of all suites: clean settings, an empty log and a way to start the page. It makes
// no demands on a settings daemon, so the suites without one use it directly.
class PageTest : public tcc::test::ShellFixture {
protected:
    // The page is not started here. A test can still write its own keys between this reset and
    // start_page, and so decide what the page finds when it opens.
    void SetUp() override
    {
        clear_log();
        for (const char* schema : {kKeyboard, kInterface, kTip, kKbd, kGeneral})
            reset_schema(schema);
    }

    void start_page()
    {
        // The fixture builds the shell with only the hooks of this page and opens it on
        // "data_key".
        start_shell({.set_up = add_keyboard_app, .tear_down = tear_down_page, .page = "data_key"});
        // The layout list is filled after the set-up has returned, so tests must not look at rows
        // before this wait ends.
        ASSERT_TRUE(wait_until([] { return !rows().empty(); }, 15, "the list is filled"));
    }
};

// With the settings daemon: the X server follows the keys.
class KeyboardPage : public PageTest {
protected:
    // The reset in the base class reaches the X server only when the daemon has applied it.
    // Without this wait a test could start with the layouts of the test before it still active. A
    // failure here keeps the test body from running.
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
    // Notebook pages are counted from 0, so this is the sixth one.
    GtkWidget* page5 = gtk_notebook_get_nth_page(GTK_NOTEBOOK(widget("notebook2")), 5);
    EXPECT_TRUE(gtk_widget_is_ancestor(widget("keyboard_notebook"), page5));
    EXPECT_FALSE(gtk_widget_get_visible(widget("vbox35")));
    for (const char* id : {"repeat_toggle", "repeat_delay_scale", "cursor_blink_time_scale",
                           "keyboar_tip_toggle", "xkb_layouts_selected", "shortcuts_vbox"})
        EXPECT_TRUE(gtk_widget_get_visible(widget(id))) << id;
    // The log shows that the set-up function ran, and that it found each widget it asked for.
    EXPECT_TRUE(logged("add_keyboard_app"));
    EXPECT_FALSE(logged("Could not find widget")) << log_text();
    // The daemon answers the wake-up; nothing is logged for it.
    EXPECT_FALSE(logged("SettingsDaemon")) << log_text();
}

// 1920x1080 at scale 2 leaves 960x540 for the window: with the shell's page
// list beside it and its title above, the page needs no more than 720x460,
// on each of its tabs.
TEST_F(KeyboardPage, FitsASmallScreenOnEachTab)
{
    start_page();
    GtkNotebook* tabs = GTK_NOTEBOOK(widget("keyboard_notebook"));
    for (int tab = 0; tab < gtk_notebook_get_n_pages(tabs); tab++) {
        gtk_notebook_set_current_page(tabs, tab);
        iterate();
        GtkWidget* page = widget("keyboard_page");
        int min_w = 0, nat_w = 0, min_h = 0, nat_h = 0;
        gtk_widget_get_preferred_width(page, &min_w, &nat_w);
        gtk_widget_get_preferred_height_for_width(page, 720, &min_h, &nat_h);
        EXPECT_LE(min_w, 720) << "tab " << tab;
        EXPECT_LE(min_h, 460) << "tab " << tab;
    }
}

TEST_F(KeyboardPage, RepeatOffGreysItsScalesAndAnOutsideChangeTurnsThemBackOn)
{
    start_page();
    EXPECT_TRUE(active("repeat_toggle"));
    EXPECT_TRUE(sensitive("repeat_table"));
    // The toggle handler runs inside this call, so the greyed table and the written key can be
    // checked straight away. The X server is one step further, behind the daemon, and needs a
    // wait.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("repeat_toggle")), FALSE);
    EXPECT_FALSE(sensitive("repeat_table"));
    EXPECT_EQ(gsettings_get(kKeyboard, "repeat"), "false");
    // The text is matched exactly as xset prints it, including both blanks before "off".
    EXPECT_TRUE(wait_until([] { return xset_q().find("auto repeat:  off") != std::string::npos; }))
        << xset_q();

    // Now the change comes from outside and has to travel the other way, from the key to the
    // button and its scales.
    gsettings_set(kKeyboard, "repeat", "true");
    EXPECT_TRUE(wait_until([] { return sensitive("repeat_table") && active("repeat_toggle"); }));
    EXPECT_TRUE(wait_until([] { return xset_q().find("auto repeat:  on") != std::string::npos; }));
}

TEST_F(KeyboardPage, ScalesWriteDelayRateAndBlinkTime)
{
    start_page();
    // Setting a range emits its change at once, so the three keys are checked without waiting for
    // the page.
    gtk_range_set_value(GTK_RANGE(widget("repeat_delay_scale")), 660);
    gtk_range_set_value(GTK_RANGE(widget("repeat_speed_scale")), 50);
    gtk_range_set_value(GTK_RANGE(widget("cursor_blink_time_scale")), 800);
    EXPECT_EQ(gsettings_get(kKeyboard, "delay"), "660");
    EXPECT_EQ(gsettings_get(kKeyboard, "rate"), "50");
    EXPECT_EQ(gsettings_get(kInterface, "cursor-blink-time"), "800");
    // Delay and rate are matched in one piece of text, so the wait ends only when the server has
    // both of them.
    EXPECT_TRUE(wait_until([] {
        return xset_q().find("auto repeat delay:  660    repeat rate:  50") != std::string::npos;
    })) << xset_q();
    // The slider must also follow the key, not only write it.
    gsettings_set(kKeyboard, "delay", "300");
    EXPECT_TRUE(wait_until(
        [] { return gtk_range_get_value(GTK_RANGE(widget("repeat_delay_scale"))) == 300; }));
}

// Two independent switches in one test: the blink switch controls a box of widgets next to its
// key, the tip switch only a key in this system's own schema.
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

// Layouts is another name for KeyboardPage; the alias gives these tests their own suite name for
// the filter while the set-up stays the same.
TEST_F(Layouts, AnEmptyKeyShowsTheServersLayoutsWithOneRemoveGreyed)
{
    start_page();
    // "@as []" is how gsettings prints an empty list of strings. The row below it therefore comes
    // from the server and not from the key.
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "@as []");
    EXPECT_EQ(rows(), (std::vector<std::string>{"English (US)"}));
    select_row(0);
    EXPECT_EQ(selected_row(), 0);
    // The last remaining layout must not be removed, and a single row is both first and last, so
    // neither move button works.
    EXPECT_FALSE(sensitive("xkb_layouts_remove"));
    EXPECT_TRUE(sensitive("xkb_layouts_show"));
    EXPECT_FALSE(sensitive("xkb_layouts_move_up"));
    EXPECT_FALSE(sensitive("xkb_layouts_move_down"));
    EXPECT_TRUE(sensitive("xkb_layouts_add"));
    // All keys are at their defaults, which leaves nothing to reset.
    EXPECT_FALSE(sensitive("xkb_reset_to_defaults"));
}

TEST_F(Layouts, MoveUpSelectsTheMovedRowAndTheServerFollows)
{
    // Written before the page starts, so the list is filled from the key at once.
    gsettings_set(kKbd, "layouts", "['us', 'de']");
    start_page();
    ASSERT_TRUE(wait_until([] { return shows({"English (US)", "German"}); })) << rows()[0];
    // The server should have the first order before the move, so that the later change to "de,us"
    // is seen to come from the click.
    EXPECT_TRUE(wait_until([] { return xkb_query("layout") == "us,de"; }));
    // Row 1 is the last one: it can go up but not down.
    select_row(1);
    EXPECT_TRUE(sensitive("xkb_layouts_remove"));
    EXPECT_TRUE(sensitive("xkb_layouts_move_up"));
    EXPECT_FALSE(sensitive("xkb_layouts_move_down"));
    click("xkb_layouts_move_up");
    ASSERT_TRUE(wait_until([] { return shows({"German", "English (US)"}); }));
    // The selection has to travel with the moved row; otherwise a second click would move the
    // other layout back up.
    EXPECT_EQ(selected_row(), 0);
    EXPECT_FALSE(sensitive("xkb_layouts_move_up"));
    EXPECT_TRUE(sensitive("xkb_layouts_move_down"));
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "['de', 'us']");
    EXPECT_TRUE(wait_until([] { return xkb_query("layout") == "de,us"; }))
        << run({"setxkbmap", "-query"});
    EXPECT_TRUE(sensitive("xkb_reset_to_defaults"));

    // German is still selected, so it is the one removed and "us" remains.
    click("xkb_layouts_remove");
    ASSERT_TRUE(wait_until([] { return shows({"English (US)"}); }));
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "['us']");
}

TEST_F(Layouts, UnknownIdsShowThemselvesAndRowsBeyondTheMaximumAreGreyed)
{
    // Six layouts, one of them unknown to the XKB rules, against a maximum of four.
    gsettings_set(kKbd, "layouts", "['us', 'zz_nowhere', 'de', 'fr', 'it', 'es']");
    start_page();
    ASSERT_TRUE(wait_until([] { return rows().size() == 6; }));
    EXPECT_EQ(rows()[1], "zz_nowhere");
    ASSERT_EQ(max_selected_layouts, 4);
    // Rows 0 to 3 can be used and rows 4 and 5 are greyed. The unknown id in row 1 counts towards
    // the maximum like any other.
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(row_sensitive(i), i < 4) << i;
    // The list is already past the maximum, so nothing can be added.
    EXPECT_FALSE(sensitive("xkb_layouts_add"));
    // Showing it writes nothing.
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "['us', 'zz_nowhere', 'de', 'fr', 'it', 'es']");
}

TEST_F(Layouts, ResetEmptiesTheKeysAndTheListShowsTheServersLayoutsAgain)
{
    gsettings_set(kKbd, "layouts", "['de', 'us']");
    // An option is stored as its group and its id with a tab between them; here it is a real tab
    // character inside the quoted value.
    gsettings_set(kKbd, "options", "['grp\tgrp:alt_shift_toggle']");
    // 0 differs from the default of -1, so the check below can tell whether the reset reached this
    // second schema as well.
    gsettings_set(kGeneral, "default-group", "0");
    start_page();
    ASSERT_TRUE(wait_until([] { return shows({"German", "English (US)"}); }));
    EXPECT_TRUE(wait_until([] { return xkb_query("layout") == "de,us"; }));
    EXPECT_TRUE(sensitive("xkb_reset_to_defaults"));
    click("xkb_reset_to_defaults");
    // The emptied key must make the page fall back to the server's layouts, as it does on a first
    // start.
    ASSERT_TRUE(wait_until([] { return shows({"English (US)"}); }));
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "@as []");
    EXPECT_EQ(gsettings_get(kKbd, "options"), "@as []");
    EXPECT_EQ(gsettings_get(kGeneral, "default-group"), "-1");
    EXPECT_FALSE(sensitive("xkb_reset_to_defaults"));
    // The daemon has to bring the server back from "de,us" as well.
    EXPECT_TRUE(wait_until([] { return xkb_query("layout") == "us"; }));
}

// The layouts stay untouched here, so the button has to watch the options on their own, in both
// directions.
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
    // Clearing the box stores group 0, the first layout, and setting it stores -1, the value that
    // stands for inheriting.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("chk_new_windows_inherit_layout")), FALSE);
    EXPECT_EQ(gsettings_get(kGeneral, "default-group"), "0");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("chk_new_windows_inherit_layout")), TRUE);
    EXPECT_EQ(gsettings_get(kGeneral, "default-group"), "-1");

    // Inheriting has a meaning only while each window keeps its own layout, so the second box is
    // greyed with the first one off.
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
    // The title can be null, so it is tested before it becomes a std::string. The main window is
    // excluded, which leaves a separate window named after the selected layout.
    auto is_drawing = [](GtkWindow* w) { return GTK_WIDGET(w) != window && gtk_window_get_title(w) &&
                                              std::string(gtk_window_get_title(w)).find("German") != std::string::npos; };
    click("xkb_layouts_show");
    GtkWindow* shown = nullptr;
    EXPECT_TRUE(wait_until([&] { return (shown = find_toplevel(is_drawing)) != nullptr; }));
    if (shown) {
        EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(shown));
        // Closed here so that it does not remain among the toplevel windows that later tests
        // search.
        gtk_widget_destroy(GTK_WIDGET(shown));
    }
}

// A window wider than X allows ends the program; long texts are shortened.
// (Without the settings daemon, which would try the long layout on the X
// server and then stop applying layouts for the tests that follow.)
using LongTexts = PageTest;

TEST_F(LongTexts, LayoutIdsAndShortcutNamesAreShortenedOnScreen)
{
    run({"dconf", "reset", "-f", "/org/mate/desktop/keybindings/"});
    const std::string long_id(5000, 'W');
    gsettings_set(kKbd, "layouts", "['us', '" + long_id + "']");
    g_autoptr(GSettings) custom = g_settings_new_with_path(
        "org.tarvo.control-center.keybinding", "/org/mate/desktop/keybindings/custom0/");
    g_settings_set_string(custom, "name", std::string(4000, 'W').c_str());
    g_settings_set_string(custom, "action", "true");
    g_settings_sync();
    start_page();
    ASSERT_TRUE(wait_until([] { return rows().size() == 2; }));
    const std::pair<int, const char*> tabs[] = {{0, "xkb_layouts_selected"},
                                                {1, "shortcut_treeview"}};
    for (auto [tab, list] : tabs) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(widget("keyboard_notebook")), tab);
        ASSERT_TRUE(wait_until([list = list] { return gtk_widget_get_mapped(widget(list)); }));
        gdk_display_sync(gdk_display_get_default());
        iterate();
        int natural = 0;
        gtk_widget_get_preferred_width(window, nullptr, &natural);
        EXPECT_LT(natural, 1920) << list;
        EXPECT_LT(gtk_widget_get_allocated_width(window), 1920) << list;
    }
    run({"dconf", "reset", "-f", "/org/mate/desktop/keybindings/"});
}

// ---- the layout chooser ------------------------------------------------------

bool is_chooser(GtkWindow* w)
{
    // The dialog is recognized by its builder id, which does not depend on the language, as its
    // title would.
    return GTK_IS_DIALOG(w) &&
           g_strcmp0(gtk_buildable_get_name(GTK_BUILDABLE(w)), "xkb_layout_chooser") == 0;
}

// Searches below the given dialog, whereas widget() asks the page's builder.
GtkWidget* part(GtkWindow* chooser, const char* id)
{
    return find_by_id(GTK_WIDGET(chooser), id);
}

int active_row(GtkWindow* chooser, const char* id)
{
    return gtk_combo_box_get_active(GTK_COMBO_BOX(part(chooser, id)));
}

// Makes the row whose column holds the value active; false if none does.
bool choose(GtkWindow* chooser, const char* combo_id, int column, const char* value)
{
    // The column differs between the combos: the tests find a country by its code in column 3 and
    // a variant by its layout id in column 2.
    GtkComboBox* combo = GTK_COMBO_BOX(part(chooser, combo_id));
    GtkTreeModel* model = gtk_combo_box_get_model(combo);
    GtkTreeIter iter;
    for (bool ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* text = nullptr;
        gtk_tree_model_get(model, &iter, column, &text, -1);
        if (g_strcmp0(text, value) == 0) {
            // This emits "changed" at once. Tests choose the country first and the variant right
            // after it, so the variants must have been refilled within this call.
            gtk_combo_box_set_active_iter(combo, &iter);
            return true;
        }
    }
    return false;
}

// Opens the chooser with the add button and runs body while it is shown;
// body ends it with a response.
void with_chooser(std::function<void(GtkWindow*)> body)
{
    bool ran = false;
    // The hook has to be in place before the click, because the dialog opens, runs body and closes
    // before click() returns; ran is read directly afterwards. For the same reason body must end
    // with a response, or the click would not come back.
    when_shown(is_chooser, [&](GtkWindow* chooser) {
        ran = true;
        body(chooser);
    });
    click("xkb_layouts_add");
    EXPECT_TRUE(ran) << "the chooser did not open";
}

using Chooser = KeyboardPage;

std::string active_text(GtkWindow* chooser, const char* id)
{
    GtkComboBox* combo = GTK_COMBO_BOX(part(chooser, id));
    GtkTreeIter iter;
    g_autofree char* text = nullptr;
    if (gtk_combo_box_get_active_iter(combo, &iter))
        gtk_tree_model_get(gtk_combo_box_get_model(combo), &iter, 0, &text, -1);
    return text ? text : "";
}

void type_into(GtkWidget* widget, const char* text)
{
    for (const char* c = text; *c; c++)
        tcc::test::press_key(widget, gdk_unicode_to_keyval(guint(*c)));
}

// The chooser needs no more than 960x540 (1920x1080 at scale 2), and a size
// saved on a larger screen is cut to the monitor (1920x1080 here).
TEST_F(Chooser, FitsHalfAFullHdScreenAndASavedSizeIsKeptOnTheMonitor)
{
    const char* preview = "org.mate.peripherals-keyboard-xkb.preview";
    for (auto [key, value] : {std::pair{"x", "5000"}, {"y", "4000"}, {"width", "4000"},
                              {"height", "3000"}})
        gsettings_set(preview, key, value);
    start_page();
    with_chooser([](GtkWindow* chooser) {
        EXPECT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(chooser)); }));
        int min_w = 0, nat_w = 0, min_h = 0, nat_h = 0;
        gtk_widget_get_preferred_width(GTK_WIDGET(chooser), &min_w, &nat_w);
        gtk_widget_get_preferred_height_for_width(GTK_WIDGET(chooser), min_w, &min_h, &nat_h);
        EXPECT_LE(min_w, 960);
        EXPECT_LE(min_h, 540);
        int x = 0, y = 0, w = 0, h = 0;
        gtk_window_get_size(chooser, &w, &h);
        gtk_window_get_position(chooser, &x, &y);
        EXPECT_LE(w, 1920);
        EXPECT_LE(h, 1080);
        EXPECT_LE(x + w, 1920);
        EXPECT_LE(y + h, 1080);
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    });
    reset_schema(preview);
}

TEST_F(Chooser, TypingSelectsTheMatchingCountryOrLanguage)
{
    start_page();
    with_chooser([](GtkWindow* chooser) {
        EXPECT_TRUE(wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(chooser)); }));
        type_into(part(chooser, "xkb_countries_available"), "germ");
        EXPECT_EQ(active_text(chooser, "xkb_countries_available"), "Germany");
        EXPECT_EQ(active_text(chooser, "xkb_country_variants_available").rfind("German", 0), 0u);
        // A letter that continues no name starts a new search.
        type_into(part(chooser, "xkb_countries_available"), "fr");
        EXPECT_EQ(active_text(chooser, "xkb_countries_available"), "France");
        gtk_notebook_set_current_page(GTK_NOTEBOOK(part(chooser, "choosers_nb")), 1);
        EXPECT_TRUE(wait_until([&] { return gtk_widget_get_mapped(part(chooser, "xkb_languages_available")); }));
        type_into(part(chooser, "xkb_languages_available"), "spa");
        EXPECT_EQ(active_text(chooser, "xkb_languages_available").rfind("Spanish", 0), 0u)
            << active_text(chooser, "xkb_languages_available");
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    });
}

TEST_F(Chooser, OpensOnTheCountryOfTheUsersLocale)
{
    start_page();
    const struct {
        const char* lang;
        const char* country;
    } cases[] = {{"de_DE.UTF-8", "Germany"}, {"zh_CN.UTF-8", "China"}};
    for (const auto& c : cases) {
        g_setenv("LANG", c.lang, TRUE);
        with_chooser([&](GtkWindow* chooser) {
            EXPECT_EQ(active_text(chooser, "xkb_countries_available"), c.country) << c.lang;
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
        });
    }
    g_setenv("LANG", "C.UTF-8", TRUE);
}

// Row numbers start at 0, so 10 is the eleventh row. Both notebook pages, countries and languages,
// start the same way with their first variant active.
TEST_F(Chooser, FirstOpeningShowsTheEleventhCountryAndItsFirstLayout)
{
    start_page();
    with_chooser([](GtkWindow* chooser) {
        EXPECT_EQ(gtk_window_get_transient_for(chooser), GTK_WINDOW(window));
        EXPECT_STREQ(gtk_widget_get_name(GTK_WIDGET(chooser)), "tarvocc");
        EXPECT_EQ(active_row(chooser, "xkb_countries_available"), 10);
        EXPECT_EQ(active_row(chooser, "xkb_country_variants_available"), 0);
        EXPECT_EQ(active_row(chooser, "xkb_languages_available"), 10);
        EXPECT_EQ(active_row(chooser, "xkb_language_variants_available"), 0);
        GtkNotebook* pages = GTK_NOTEBOOK(part(chooser, "choosers_nb"));
        EXPECT_EQ(gtk_notebook_get_n_pages(pages), 2);
        EXPECT_TRUE(gtk_notebook_get_show_tabs(pages));
        // The countries are sorted by their names.
        GtkTreeModel* countries =
            gtk_combo_box_get_model(GTK_COMBO_BOX(part(chooser, "xkb_countries_available")));
        std::vector<std::string> names;
        GtkTreeIter iter;
        for (bool ok = gtk_tree_model_get_iter_first(countries, &iter); ok;
             ok = gtk_tree_model_iter_next(countries, &iter)) {
            g_autofree char* name = nullptr;
            gtk_tree_model_get(countries, &iter, 0, &name, -1);
            names.emplace_back(name);
        }
        EXPECT_GT(names.size(), 20u);
        // Neighbours are compared with the collation of the current locale, so names with accents
        // are judged as a reader would sort them. Equal names are allowed.
        for (size_t i = 1; i < names.size(); i++)
            EXPECT_LE(g_utf8_collate(names[i - 1].c_str(), names[i].c_str()), 0) << names[i];
        // The preview and its print button with an XKB engine.
        GtkWidget* drawing = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(chooser), "kbdraw"));
        // The chooser keeps its drawing under this data key; a null here would make the checks
        // below meaningless, so the body ends.
        ASSERT_NE(drawing, nullptr);
        EXPECT_TRUE(gtk_widget_is_ancestor(drawing, part(chooser, "previewFrame")));
        EXPECT_TRUE(gtk_widget_get_visible(part(chooser, "btnPrint")));
        EXPECT_TRUE(gtk_widget_get_sensitive(part(chooser, "btnPrint")));
        EXPECT_TRUE(gtk_widget_get_sensitive(part(chooser, "btnOk")));
        // A page without an active variant greys OK and print.
        gtk_combo_box_set_active(GTK_COMBO_BOX(part(chooser, "xkb_country_variants_available")), -1);
        EXPECT_FALSE(gtk_widget_get_sensitive(part(chooser, "btnOk")));
        EXPECT_FALSE(gtk_widget_get_sensitive(part(chooser, "btnPrint")));
        // The language page still has its own active variant, so changing to it must make OK
        // usable again: the state follows the page shown and not both.
        gtk_notebook_set_current_page(pages, 1);
        EXPECT_TRUE(gtk_widget_get_sensitive(part(chooser, "btnOk")));
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    });
    // Cancelling leaves the key as empty as it was.
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "@as []");
    EXPECT_FALSE(find_toplevel(is_chooser));
}

// The layouts key is empty at the start, so the page must write the server's "us" before the new
// "de"; with "de" alone the layout in use would be lost. Two layouts also need a way to switch,
// hence the added "grp:" option.
TEST_F(Chooser, ASecondLayoutIsWrittenWithTheServersFirstAndTheSwitchOption)
{
    start_page();
    with_chooser([](GtkWindow* chooser) {
        EXPECT_TRUE(choose(chooser, "xkb_countries_available", 3, "DE"));
        EXPECT_TRUE(choose(chooser, "xkb_country_variants_available", 2, "de"));
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK);
    });
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "['us', 'de']");
    std::string options = gsettings_get(kKbd, "options");
    // Only the group is checked and not which switch option the page picks.
    EXPECT_NE(options.find("grp:"), std::string::npos) << options;
    EXPECT_TRUE(wait_until([] { return shows({"English (US)", "German"}); }));
    EXPECT_TRUE(wait_until([] {
        return xkb_query("layout") == "us,de" && xkb_query("options").find("grp:") != std::string::npos;
    })) << run({"setxkbmap", "-query"});
}

TEST_F(Chooser, AVariantIsAddedByItsMergedId)
{
    gsettings_set(kKbd, "layouts", "['us', 'de']");
    gsettings_set(kKbd, "options", "['grp\tgrp:alt_shift_toggle']");
    start_page();
    with_chooser([](GtkWindow* chooser) {
        EXPECT_TRUE(choose(chooser, "xkb_countries_available", 3, "DE"));
        // A variant's id is the layout and the variant joined by a tab, here "de" and "neo".
        EXPECT_TRUE(choose(chooser, "xkb_country_variants_available", 2, "de\tneo"));
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK);
    });
    // The doubled backslash is intended: gsettings prints the tab as the two characters \t.
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "['us', 'de', 'de\\tneo']");
    // A switch option is there already: the options stay as they were.
    EXPECT_EQ(gsettings_get(kKbd, "options"), "['grp\\tgrp:alt_shift_toggle']");
    EXPECT_TRUE(wait_until([] { return rows().size() == 3; }));
    // The row shows the description of the variant and not its id, and is looked for only in part.
    EXPECT_NE(rows()[2].find("Neo 2"), std::string::npos) << rows()[2];
}

TEST_F(Chooser, TheLanguagePageAddsTheLayoutOfItsActiveRow)
{
    start_page();
    with_chooser([](GtkWindow* chooser) {
        gtk_notebook_set_current_page(GTK_NOTEBOOK(part(chooser, "choosers_nb")), 1);
        EXPECT_TRUE(choose(chooser, "xkb_languages_available", 0, "French"));
        EXPECT_TRUE(choose(chooser, "xkb_language_variants_available", 2, "fr"));
        // The country page's choice does not count on this page.
        EXPECT_TRUE(choose(chooser, "xkb_countries_available", 3, "DE"));
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK);
    });
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "['us', 'fr']");
    EXPECT_TRUE(wait_until([] { return shows({"English (US)", "French"}); })) << joined_rows();
}

// "us" is in the list only because the server has it, since the key is empty. OK must then leave
// both keys alone: no copy of the server's layouts and no switch option.
TEST_F(Chooser, ALayoutAlreadyInTheListAddsNothing)
{
    start_page();
    with_chooser([](GtkWindow* chooser) {
        EXPECT_TRUE(choose(chooser, "xkb_countries_available", 3, "US"));
        EXPECT_TRUE(choose(chooser, "xkb_country_variants_available", 2, "us"));
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK);
    });
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "@as []");
    EXPECT_EQ(gsettings_get(kKbd, "options"), "@as []");
    EXPECT_EQ(rows(), (std::vector<std::string>{"English (US)"}));
}

TEST_F(Chooser, PrintingWritesAPdfAndLeavesTheChooserOpen)
{
    start_page();
    std::string pdf = std::string(g_get_home_dir()) + "/keyboard-layout.pdf";
    // GTK takes the place of the printed file as a URI and not as a path.
    g_autofree char* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    with_chooser([&](GtkWindow* chooser) {
        // Set before the print response for the same reason as in with_chooser: the dialog is
        // handled while that response is being processed.
        when_shown([](GtkWindow* w) { return GTK_IS_PRINT_UNIX_DIALOG(w); },
                   [&](GtkWindow* print) {
                       g_autoptr(GtkPrintSettings) settings = gtk_print_settings_new();
                       gtk_print_settings_set_printer(settings, "Print to File");
                       gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
                       gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
                       gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(print), settings);
                       // GTK finds its printers in the background, so the chosen one may become
                       // selected only after a while. Answering OK earlier could leave the job
                       // without a printer.
                       EXPECT_TRUE(wait_until([&] {
                           GtkPrinter* p = gtk_print_unix_dialog_get_selected_printer(
                               GTK_PRINT_UNIX_DIALOG(print));
                           return p && gtk_printer_is_virtual(p);
                       }));
                       gtk_dialog_response(GTK_DIALOG(print), GTK_RESPONSE_OK);
                   });
        gtk_dialog_response(GTK_DIALOG(chooser), tcc::keyboard::kPrintResponse);
        // The job is written after the print dialog has closed. A size above zero is asked for,
        // since the file may exist before it has contents.
        EXPECT_TRUE(wait_until([&] {
            GStatBuf st;
            return g_stat(pdf.c_str(), &st) == 0 && st.st_size > 0;
        })) << pdf;
        // The print response must not end the chooser; the test cancels it afterwards.
        EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(chooser)));
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    });
    g_autofree char* head = nullptr;
    gsize length = 0;
    ASSERT_TRUE(g_file_get_contents(pdf.c_str(), &head, &length, nullptr));
    // A PDF file begins with "%PDF". The length is tested first so that four characters are there
    // to read.
    EXPECT_TRUE(length > 4 && std::string(head, 4) == "%PDF");
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "@as []");
}

TEST_F(Chooser, OkWithoutAVariantOnlySavesTheWindowAndTheNextOpeningTakesItsSize)
{
    start_page();
    with_chooser([](GtkWindow* chooser) {
        gtk_window_resize(chooser, 700, 520);
        EXPECT_TRUE(wait_until([&] {
            int w = 0, h = 0;
            gtk_window_get_size(chooser, &w, &h);
            return w == 700 && h == 520;
        }));
        gtk_combo_box_set_active(GTK_COMBO_BOX(part(chooser, "xkb_country_variants_available")), -1);
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_OK);
    });
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "@as []");
    EXPECT_EQ(gsettings_get("org.mate.peripherals-keyboard-xkb.preview", "width"), "700");
    EXPECT_EQ(gsettings_get("org.mate.peripherals-keyboard-xkb.preview", "height"), "520");
    with_chooser([](GtkWindow* chooser) {
        int w = 0, h = 0;
        gtk_window_get_size(chooser, &w, &h);
        EXPECT_EQ(w, 700);
        EXPECT_EQ(h, 520);
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    });
    reset_schema("org.mate.peripherals-keyboard-xkb.preview");
}

// Every control of the page and of its dialogs can be named by a screen
// reader and reached with the keyboard; the name says what the control does,
// never what it holds, and a scale's value reads with its unit.
void expect_named_controls(GtkWidget* top)
{
    if (!gtk_widget_get_visible(top))
        return;
    const char* id = GTK_IS_BUILDABLE(top) ? gtk_buildable_get_name(GTK_BUILDABLE(top)) : "";
    if (gtk_widget_get_can_focus(top) && !GTK_IS_NOTEBOOK(top) && !GTK_IS_SCROLLED_WINDOW(top)) {
        AtkObject* accessible = gtk_widget_get_accessible(top);
        std::string name = atk_object_get_name(accessible) ?: "";
        EXPECT_FALSE(name.empty()) << G_OBJECT_TYPE_NAME(top) << " " << id;
        std::string value;
        if (GTK_IS_ENTRY(top))
            value = gtk_entry_get_text(GTK_ENTRY(top));
        GtkTreeIter iter;
        if (GTK_IS_COMBO_BOX(top) && gtk_combo_box_get_active_iter(GTK_COMBO_BOX(top), &iter)) {
            g_autofree char* text = nullptr;
            gtk_tree_model_get(gtk_combo_box_get_model(GTK_COMBO_BOX(top)), &iter, 0, &text, -1);
            value = text ? text : "";
        }
        if (!value.empty()) {
            EXPECT_NE(name, value) << id << " is named by its value";
        }
        if (GTK_IS_SCALE(top)) {
            double number = 0;
            g_autofree char* text = nullptr;
            atk_value_get_value_and_text(ATK_VALUE(accessible), &number, &text);
            std::string shown = text ? text : "";
            EXPECT_NE(shown.find_first_not_of("0123456789.,- "), std::string::npos)
                << id << " value text \"" << shown << "\" has no unit";
        }
    }
    if (GTK_IS_CONTAINER(top) && !GTK_IS_COMBO_BOX(top)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(top));
        for (GList* l = children; l; l = l->next)
            expect_named_controls(GTK_WIDGET(l->data));
        g_list_free(children);
    }
}

TEST_F(KeyboardPage, EveryControlHasAnAccessibleNameAndScalesReadWithUnits)
{
    start_page();
    GtkNotebook* tabs = GTK_NOTEBOOK(widget("keyboard_notebook"));
    for (int tab = 0; tab < gtk_notebook_get_n_pages(tabs); tab++)
        expect_named_controls(gtk_notebook_get_nth_page(tabs, tab));
    gtk_range_set_value(GTK_RANGE(widget("repeat_delay_scale")), 660);
    double number = 0;
    g_autofree char* delay = nullptr;
    atk_value_get_value_and_text(ATK_VALUE(gtk_widget_get_accessible(widget("repeat_delay_scale"))),
                                 &number, &delay);
    EXPECT_STREQ(delay, "660 ms");
    with_chooser([](GtkWindow* chooser) {
        expect_named_controls(GTK_WIDGET(chooser));
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    });
    ensure_custom_shortcut_dialog();
    ASSERT_NE(custom_shortcut_dialog, nullptr);
    gtk_entry_set_text(GTK_ENTRY(custom_shortcut_name_entry), "Terminal");
    gtk_entry_set_text(GTK_ENTRY(custom_shortcut_command_entry), "mate-terminal");
    gtk_widget_show(custom_shortcut_dialog);
    expect_named_controls(custom_shortcut_dialog);
    gtk_widget_hide(custom_shortcut_dialog);
}

// ---- drag and drop with real pointer events ---------------------------------

// The screen position of a point in the list's bin window.
std::pair<int, int> screen_point(int bin_x, int bin_y)
{
    // Three steps lead to the screen: from the list's bin window to the list widget, from there to
    // the main window, and then the origin of that window is added. With an origin of (100, 50)
    // and a point at (20, 30) in the window the result is (120, 80).
    int wx = 0, wy = 0;
    gtk_tree_view_convert_bin_window_to_widget_coords(layout_view(), bin_x, bin_y, &wx, &wy);
    int tx = 0, ty = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(layout_view()), window, wx, wy, &tx, &ty);
    int ox = 0, oy = 0;
    gdk_window_get_origin(gtk_widget_get_window(window), &ox, &oy);
    return {ox + tx, oy + ty};
}

TEST_F(Layouts, DraggingARowBelowTheLastRowMovesItToTheEnd)
{
    gsettings_set(kKbd, "layouts", "['us', 'de']");
    start_page();
    ASSERT_TRUE(wait_until([] { return shows({"English (US)", "German"}); }));
    // The coordinates mean something only once the list is on the screen.
    ASSERT_TRUE(wait_until([] { return gtk_widget_get_mapped(GTK_WIDGET(layout_view())); }));
    select_row(0);
    GdkRectangle first, last;
    GtkTreePath* p0 = gtk_tree_path_new_from_indices(0, -1);
    GtkTreePath* p1 = gtk_tree_path_new_from_indices(1, -1);
    gtk_tree_view_get_background_area(layout_view(), p0, nullptr, &first);
    gtk_tree_view_get_background_area(layout_view(), p1, nullptr, &last);
    gtk_tree_path_free(p0);
    gtk_tree_path_free(p1);
    auto [x0, y0] = screen_point(first.x + 30, first.y + first.height / 2);
    // The target lies in the empty part below the rows. With rows 20 high and the last one at y =
    // 20, that row ends at 40 and the release happens at 80, so the drop is on no row at all.
    auto [x1, y1] = screen_point(last.x + 30, last.y + last.height * 3);
    auto s = [](int v) { return std::to_string(v); };
    // Paced like a hand: GTK sees the press, the drag threshold, the motion
    // over the list and the release as separate events.
    std::vector<std::string> args = {
        "xdotool", "mousemove", s(x0), s(y0), "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
        "mousemove", s(x0), s(y0 + 8), "sleep", "0.2", "mousemove", s(x1), s(y1 - 4),
        "sleep", "0.3", "mousemove", s(x1), s(y1), "sleep", "0.3", "mouseup", "1"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change or go away before the spawn.
    // The list ends with a null pointer, as the spawn call requires.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    GPid pid = 0;
    // Started without waiting: this process has to keep its main loop running to receive the
    // pointer events that xdotool makes. The DO_NOT_REAP_CHILD flag is needed for the child watch
    // below.
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr,
                              GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                              nullptr, &pid, nullptr));
    bool done = false;
    g_child_watch_add(pid, [](GPid p, gint, gpointer d) {
        *static_cast<bool*>(d) = true;
        g_spawn_close_pid(p);
    }, &done);
    EXPECT_TRUE(wait_until([] { return shows({"German", "English (US)"}); }))
        << gsettings_get(kKbd, "layouts");
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "['de', 'us']");
    // The watch writes to the local variable done, so the test stays until the child has ended.
    EXPECT_TRUE(wait_until([&] { return done; }));
}

// ---- the settings daemon away or hung ------------------------------------------

using NoDaemon = PageTest;

// Uses PageTest, since nothing here would make the server follow the keys. The page still lists
// the server's layout, so opening it must not depend on the daemon.
TEST_F(NoDaemon, ThePageOpensAndLogsTheBussError)
{
    start_page();
    EXPECT_TRUE(shows({"English (US)"})) << joined_rows();
    EXPECT_TRUE(wait_until([] { return logged("awake SettingsDaemon error"); })) << log_text();
    // The bus answers with ServiceUnknown when a name has no owner and cannot be started. The log
    // text has no blank between "error" and the message, and the match follows that.
    EXPECT_TRUE(logged("awake SettingsDaemon errorGDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown"))
        << log_text();
}

// A daemon that takes the call and does not answer until the test says so.
struct HungDaemon {
    GDBusConnection* bus = nullptr;
    guint object = 0;
    guint name = 0;
    // Set by the callback once the bus has granted the name.
    bool owned = false;
    // The call that waits for an answer; the answer uses it up, so it may be given only once.
    GDBusMethodInvocation* pending = nullptr;
};

using HungDaemonTest = PageTest;

TEST_F(HungDaemonTest, TheSetUpDoesNotWaitAndTheLateErrorIsLogged)
{
    HungDaemon daemon;
    g_autoptr(GError) error = nullptr;
    g_autofree char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    daemon.bus = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(daemon.bus, nullptr) << error->message;
    g_autoptr(GDBusNodeInfo) info = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.mate.SettingsDaemon'><method name='Awake'/></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
           GDBusMethodInvocation* invocation, gpointer data) {
            // The call is only stored. As long as nothing is returned, the caller is left waiting,
            // which is the state under test.
            static_cast<HungDaemon*>(data)->pending = invocation;
        },
        nullptr, nullptr, {}};
    daemon.object = g_dbus_connection_register_object(daemon.bus, "/org/mate/SettingsDaemon",
                                                      info->interfaces[0], &vtable, &daemon,
                                                      nullptr, &error);
    // An id of 0 means that the object could not be registered.
    ASSERT_NE(daemon.object, 0u);
    daemon.name = g_bus_own_name_on_connection(
        daemon.bus, "org.mate.SettingsDaemon", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const char*, gpointer data) { static_cast<HungDaemon*>(data)->owned = true; },
        nullptr, &daemon, nullptr);
    // The name must be owned before the page starts; otherwise its call would get the "no owner"
    // error of the NoDaemon test instead of hanging.
    ASSERT_TRUE(wait_until([&] { return daemon.owned; }));

    // The set-up returns with the call unanswered; the page works meanwhile.
    start_page();
    EXPECT_TRUE(wait_until([&] { return daemon.pending != nullptr; }));
    EXPECT_TRUE(shows({"English (US)"}));
    // The page has to react to the user while the call is still open.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("repeat_toggle")), FALSE);
    EXPECT_FALSE(sensitive("repeat_table"));
    // No answer has been sent, so nothing may be logged yet; the message below can then only come
    // from the late error.
    EXPECT_FALSE(logged("SettingsDaemon error"));

    if (daemon.pending)
        g_dbus_method_invocation_return_dbus_error(daemon.pending, "org.mate.Test.Hung", "no answer");
    EXPECT_TRUE(wait_until([] { return logged("awake SettingsDaemon errorGDBus.Error:org.mate.Test.Hung: no answer"); }))
        << log_text();

    stop_shell();
    g_bus_unown_name(daemon.name);
    g_dbus_connection_unregister_object(daemon.bus, daemon.object);
    g_object_unref(daemon.bus);
    // The test switched the key repeat off; the stored value is put back.
    reset_schema(kKeyboard);
}

// ---- without this system's own schemas --------------------------------------

using NoOwnSchemas = PageTest;

TEST_F(NoOwnSchemas, TheTipIsGreyedAndTheRestOfThePageWorks)
{
    g_autoptr(GSettingsSchema) own = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), "org.tarvo.control-center.osd", TRUE);
    if (own)
        GTEST_SKIP() << "the system's schema folder has them (the package is installed)";
    start_page();
    EXPECT_TRUE(logged("GSettings schema org.tarvo.control-center.osd is not installed"))
        << log_text();
    EXPECT_FALSE(sensitive("keyboar_tip_toggle"));
    EXPECT_TRUE(sensitive("repeat_toggle"));
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget("cursor_toggle")), FALSE);
    EXPECT_FALSE(sensitive("cursor_hbox"));
    EXPECT_EQ(gsettings_get(kInterface, "cursor-blink"), "false");
}

}  // namespace

// ---- keys an administrator locked ------------------------------------------

// With the session's system database (meson.build: --dconf-db admin-db):
// its values under the user's, and its locks.
using Locks = PageTest;

std::string tooltip(const char* id)
{
    g_autofree char* text = gtk_widget_get_tooltip_text(widget(id));
    return text ? text : "";
}

TEST_F(Locks, LockedKeysGreyTheirControlsWithTheNoteAndRefusedWritesAreShown)
{
    ASSERT_TRUE(tcc::test::set_dconf_lock("/org/mate/desktop/peripherals/keyboard/rate"));
    ASSERT_TRUE(tcc::test::set_dconf_lock("/org/mate/desktop/interface/cursor-blink-time"));
    start_page();
    ASSERT_TRUE(wait_until([] { return shows({"English (US)", "German"}); })) << joined_rows();
    EXPECT_EQ(gtk_range_get_value(GTK_RANGE(widget("repeat_delay_scale"))), 700);
    const char* locked[] = {"repeat_delay_scale", "repeat_speed_scale", "cursor_blink_time_scale",
                            "xkb_layouts_add", "xkb_layouts_remove", "xkb_layouts_move_up",
                            "xkb_layouts_move_down", "xkb_reset_to_defaults",
                            "chk_new_windows_inherit_layout"};
    // Selecting a row makes the page choose its buttons again: the lock wins.
    select_row(1);
    for (const char* id : locked) {
        EXPECT_FALSE(sensitive(id)) << id;
        EXPECT_EQ(tooltip(id), tcc::locked_note()) << id;
    }
    for (const char* id : {"repeat_toggle", "cursor_toggle", "keyboar_tip_toggle",
                           "chk_separate_group_per_window", "xkb_layouts_show"}) {
        EXPECT_TRUE(sensitive(id)) << id;
        EXPECT_NE(tooltip(id), tcc::locked_note()) << id;
    }

    // A write the system refuses: the box shows the stored value, the user is told.
    GtkWidget* inherit = widget("chk_new_windows_inherit_layout");
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(inherit), FALSE);
    EXPECT_TRUE(active("chk_new_windows_inherit_layout"));
    EXPECT_EQ(gsettings_get(kGeneral, "default-group"), "-1");
    EXPECT_EQ(tcc::test::message_dialogs("The setting was not changed").size(), 1u);
    tcc::test::close_message_dialogs();
    GSList* list = xkb_layouts_get_selected_list();
    list = g_slist_append(list, g_strdup("fr"));
    xkb_layouts_set_selected_list(list);
    clear_xkb_elements_list(list);
    EXPECT_EQ(tcc::test::message_dialogs("The setting was not changed").size(), 1u);
    tcc::test::close_message_dialogs();
    EXPECT_EQ(gsettings_get(kKbd, "layouts"), "['us', 'de']");
    EXPECT_TRUE(shows({"English (US)", "German"}));
    for (const char* path : {"/org/mate/desktop/peripherals/keyboard/rate",
                             "/org/mate/desktop/interface/cursor-blink-time"})
        tcc::test::set_dconf_lock(path, false);
}

using LiveLocks = Locks;

TEST_F(LiveLocks, ALockAddedOrLiftedWhileThePageIsOpenIsFollowedAtOnce)
{
    start_page();
    auto locked = [](const char* id) {
        return !sensitive(id) && tooltip(id) == tcc::locked_note();
    };
    const char* rate = "/org/mate/desktop/peripherals/keyboard/rate";
    const char* options = "/org/mate/desktop/peripherals/keyboard/kbd/options";
    EXPECT_FALSE(locked("repeat_speed_scale"));
    EXPECT_TRUE(sensitive("cursor_toggle"));
    ASSERT_TRUE(tcc::test::set_dconf_lock(rate));
    ASSERT_TRUE(tcc::test::set_dconf_lock(options));
    EXPECT_TRUE(wait_until([&] { return locked("repeat_speed_scale"); }, 10, "the rate is locked"));
    EXPECT_TRUE(wait_until([&] { return locked("xkb_reset_to_defaults"); }, 10,
                           "the options lock the reset"));
    ASSERT_TRUE(tcc::test::set_dconf_lock(rate, false));
    EXPECT_TRUE(wait_until([&] { return sensitive("repeat_speed_scale"); }, 10,
                           "the lifted lock gives the scale back"));
    EXPECT_NE(tooltip("repeat_speed_scale"), tcc::locked_note());
    tcc::test::set_dconf_lock(options, false);
}

int main(int argc, char** argv)
{
    // GoogleTest takes its own options, such as --gtest_filter, out of argv before GTK reads the
    // rest.
    testing::InitGoogleTest(&argc, argv);
    gtk_init(&argc, &argv);
    tcc::test::install_log_capture();
    return RUN_ALL_TESTS();
}
