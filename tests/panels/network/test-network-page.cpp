// The network proxy page in the headless session: the installed shell.ui,
// the real dconf service, and changes made by this process's own settings
// objects and by `gsettings` processes.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <glib/gi18n.h>
#include <gtk/gtk.h>

#include <config.h>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <string_view>
#include <string>
#include <vector>

#include "panels/network/network-proxy.h"
#include "shell/settings-lock.h"
#include "shell/shell-window.h"
#include "shell/ui-util.h"
#include "support/dconf-db.h"
#include "support/log-capture.h"
#include "support/shell-fixture.h"
#include "support/wait.h"

namespace {

// Drives the proxy page from both ends: a test works the widgets and reads the keys back, or
// writes the keys and reads the widgets. The fixture resets the keys before each ordinary test,
// and the test starts the page itself, so it can store values first. Changes made in this process
// are expected after iterate(), while those of a `gsettings` process arrive later and are awaited
// with wait_until(). Ignored hosts exist as tree view rows, as the global ignore_hosts list and as
// the stored key, and the helpers turn each into the same vector for comparison. main() decides
// whether the ordinary tests or the partial-schema tests run, since one process cannot serve both.
constexpr const char* kProxy = "org.gnome.system.proxy";
constexpr const char* kHttp = "org.gnome.system.proxy.http";
constexpr const char* kHttps = "org.gnome.system.proxy.https";
constexpr const char* kFtp = "org.gnome.system.proxy.ftp";
constexpr const char* kSocks = "org.gnome.system.proxy.socks";

using namespace tcc::test;

// Runs `gsettings ARGS...` as a process of its own; returns its output.
std::string run_gsettings(std::vector<std::string> args)
{
    // The vector holds bare pointers into the strings of `args`, so `args` must stay unchanged
    // until the child has ended. Taking it by value gives writable strings without touching the
    // caller's.
    std::vector<char*> argv{const_cast<char*>("gsettings")};
    for (auto& a : args)
        argv.push_back(a.data());
    // g_spawn_sync finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    g_autofree char* out = nullptr;
    g_autofree char* err = nullptr;
    int status = 0;
    g_autoptr(GError) error = nullptr;
    // The child inherits this process's environment, so it talks to the same dconf. If the start
    // fails, `out` stays null and `status` stays 0: the first check below reports it and the
    // result is an empty string.
    bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                            &out, &err, &status, &error);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(ran) << (error ? error->message : "");
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << err;
    std::string result = out ? out : "";
    // gsettings ends its output with a newline. Without it, callers can compare the exact value
    // text, for example 'manual' with its single quotes.
    while (!result.empty() && result.back() == '\n')
        result.pop_back();
    return result;
}

// What another process reads from dconf after this process's writes went out.
std::string dconf_value(const char* schema, const char* key)
{
    // dconf writes are queued and sent in the background. Without this wait the child could still
    // read the previous value.
    g_settings_sync();
    return run_gsettings({"get", schema, key});
}

// The caller owns the returned object and holds it in a g_autoptr. g_settings_new ends the process
// when the schema is not installed, so pass installed schemas only.
GSettings* settings(const char* schema)
{
    return g_settings_new(schema);
}

// Takes the key names from the schema itself, so no list has to be kept here. Keys of child
// schemas are not included: resetting kProxy leaves the HTTP keys alone, which is why SetUp names
// each schema.
void reset_schema(const char* schema)
{
    g_autoptr(GSettings) s = settings(schema);
    g_autoptr(GSettingsSchema) source = nullptr;
    g_object_get(s, "settings-schema", &source, nullptr);
    g_auto(GStrv) keys = g_settings_schema_list_keys(source);
    for (char** k = keys; *k; k++)
        g_settings_reset(s, *k);
}

// Reads the widget's own flag, not the effective state that also depends on its parents. An entry
// inside an insensitive box can therefore still count as sensitive.
bool sensitive(const char* id)
{
    return gtk_widget_get_sensitive(widget(id));
}

bool active(const char* id)
{
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget(id)));
}

// Copies column 0 of the rows in display order, duplicates included. A tree view without a model
// gives an empty vector.
std::vector<std::string> store_hosts()
{
    std::vector<std::string> hosts;
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(widget("treeview_ignore_host")));
    GtkTreeIter iter;
    for (gboolean ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
        g_autofree char* host = nullptr;
        // For a string column this hands out a new copy, so `host` is declared inside the loop and
        // freed once per row.
        gtk_tree_model_get(model, &iter, 0, &host, -1);
        hosts.emplace_back(host);
    }
    return hosts;
}

// Copies the page's global list, so a result stays valid after the page has changed or freed its
// own nodes.
std::vector<std::string> list_hosts()
{
    std::vector<std::string> hosts;
    for (GSList* l = ignore_hosts; l; l = l->next)
        hosts.emplace_back(static_cast<const char*>(l->data));
    return hosts;
}

// Reads through a new settings object in this process, so it shows what was stored and not what
// the page holds in memory.
std::vector<std::string> key_hosts()
{
    g_autoptr(GSettings) s = settings(kProxy);
    g_auto(GStrv) strv = g_settings_get_strv(s, "ignore-hosts");
    std::vector<std::string> hosts;
    for (char** h = strv; *h; h++)
        hosts.emplace_back(*h);
    return hosts;
}

// The open authentication dialogs.
std::vector<GtkWidget*> details_dialogs()
{
    std::vector<GtkWidget*> dialogs;
    // The list belongs to the caller but the windows in it do not, so only the list is freed here.
    g_autoptr(GList) toplevels = gtk_window_list_toplevels();
    // The dialogs are recognised by their id in the .ui file. That is separate from the widget
    // name, which another test expects to be "tarvocc".
    for (GList* l = toplevels; l; l = l->next)
        if (GTK_IS_DIALOG(l->data) &&
            g_strcmp0(gtk_buildable_get_name(GTK_BUILDABLE(l->data)),
                      "network_proxy_details_dialog") == 0)
            dialogs.push_back(GTK_WIDGET(l->data));
    return dialogs;
}

GtkWidget* child(GtkWidget* dialog, const char* id)
{
    GtkWidget* found = find_descendant(dialog, id);
    EXPECT_NE(found, nullptr) << id;
    return found;
}

void select_row(int row)
{
    GtkTreeSelection* selection =
        gtk_tree_view_get_selection(GTK_TREE_VIEW(widget("treeview_ignore_host")));
    g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(selection, path);
}

// A fresh main window from the installed shell.ui with the proxy page set
// up on freshly reset keys.
class ProxyPage : public ShellFixture {
protected:
    // Leaves the page unstarted on purpose: many tests store values between this reset and
    // start_page().
    void SetUp() override
    {
        for (const char* schema : {kProxy, kHttp, kHttps, kFtp, kSocks})
            reset_schema(schema);
        // Pushes the resets out and lets their notifications run now, so they cannot arrive in the
        // middle of the test. The log is cleared last so that logged() sees the messages of this
        // test alone.
        g_settings_sync();
        iterate();
        clear_log();
    }

    // Call this after any values the page should find at start have been stored. The two hooks set
    // the page up and take it down with the window.
    void start_page()
    {
        start_shell({.set_up = add_network_app, .tear_down = destory_network_app});
    }

    // The dialogs are counted only after the base class has taken the shell down, so a test may
    // leave one open and this checks that it was closed along with the page.
    void TearDown() override
    {
        ShellFixture::TearDown();
        EXPECT_TRUE(details_dialogs().empty());
    }
};

TEST_F(ProxyPage, SetUpLogsItsTraceLineAndShowsTheDefaults)
{
    start_page();
    EXPECT_TRUE(logged("add_network_app"));
    EXPECT_TRUE(active("none_radiobutton"));
    EXPECT_FALSE(sensitive("manual_box"));
    EXPECT_FALSE(sensitive("auto_box"));
    EXPECT_EQ(store_hosts(), (std::vector<std::string>{"localhost", "127.0.0.0/8", "::1"}));
    EXPECT_EQ(list_hosts(), store_hosts());
    GtkTreeViewColumn* column =
        gtk_tree_view_get_column(GTK_TREE_VIEW(widget("treeview_ignore_host")), 0);
    ASSERT_NE(column, nullptr);
    EXPECT_STREQ(gtk_tree_view_column_get_title(column), "Hosts");
    // Exactly one column: a set-up that appended a second one would still pass the title check
    // above.
    EXPECT_EQ(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(widget("treeview_ignore_host"))), 1u);
}

// ---- mode --------------------------------------------------------------

struct ModeClick {
    const char* start;    // mode before the click
    const char* button;
    int mode;             // value written
    const char* nick;     // as other programs read it
    bool manual_box;
    bool auto_box;
};

class ModeClicks : public ProxyPage, public testing::WithParamInterface<ModeClick> {};

TEST_P(ModeClicks, ClickWritesTheButtonsPositionAndSetsTheSections)
{
    const auto& c = GetParam();
    {
        // The inner scope ends this settings object before the page starts, so the page finds the
        // start mode as an already stored value.
        g_autoptr(GSettings) s = settings(kProxy);
        g_settings_set_string(s, "mode", c.start);
    }
    start_page();
    gtk_button_clicked(GTK_BUTTON(widget(c.button)));
    iterate();
    g_autoptr(GSettings) s = settings(kProxy);
    EXPECT_EQ(g_settings_get_enum(s, "mode"), c.mode);
    // gsettings prints strings in GVariant text form, so the nick is expected inside single
    // quotes.
    EXPECT_EQ(dconf_value(kProxy, "mode"), std::string("'") + c.nick + "'");
    EXPECT_TRUE(active(c.button));
    EXPECT_EQ(sensitive("manual_box"), c.manual_box);
    EXPECT_EQ(sensitive("auto_box"), c.auto_box);
    EXPECT_TRUE(logged(std::string("network mode is ") + std::to_string(c.mode)));
}

// Each start mode differs from the one clicked, because a click on the active mode writes nothing.
// The last case begins in auto, so auto_box has to be switched off while manual_box is switched
// on.
INSTANTIATE_TEST_SUITE_P(Buttons, ModeClicks, testing::Values(
    ModeClick{"none", "manual_radiobutton", 1, "manual", true, false},
    ModeClick{"none", "auto_radiobutton", 2, "auto", false, true},
    ModeClick{"manual", "none_radiobutton", 0, "none", false, false},
    ModeClick{"auto", "manual_radiobutton", 1, "manual", true, false}));

TEST_F(ProxyPage, ClickOnTheActiveModeWritesNothing)
{
    {
        g_autoptr(GSettings) s = settings(kProxy);
        g_settings_set_string(s, "mode", "manual");
    }
    start_page();
    g_autoptr(GSettings) s = settings(kProxy);
    int changes = 0;
    // The swapped connection passes &changes as the first argument, which is why the callback
    // needs only an int pointer. The plus sign turns the lambda into the plain function pointer
    // that G_CALLBACK can cast.
    g_signal_connect_swapped(s, "changed::mode", G_CALLBACK(+[](int* n) { (*n)++; }), &changes);
    // Starting the page in manual mode may log a mode line too. Clearing the log ties the line
    // checked below to the click.
    clear_log();
    gtk_button_clicked(GTK_BUTTON(widget("manual_radiobutton")));
    iterate();
    EXPECT_TRUE(active("manual_radiobutton"));
    EXPECT_TRUE(logged("network mode is 1; network old_mode is 1"));
    EXPECT_EQ(changes, 0);
}

struct ModeFromOutside {
    const char* nick;
    const char* button;
    bool manual_box;
    bool auto_box;
};

class ModesFromOutside : public ProxyPage, public testing::WithParamInterface<ModeFromOutside> {};

TEST_P(ModesFromOutside, ChangeByAnotherProgramShows)
{
    const auto& c = GetParam();
    {
        // start from a mode that differs from the one written below
        g_autoptr(GSettings) s = settings(kProxy);
        // With a different start mode the wait below cannot succeed before the child has written.
        // For "manual" the start is auto, for the other two it is manual.
        g_settings_set_string(s, "mode", g_str_equal(c.nick, "manual") ? "auto" : "manual");
        // Ensures that this write is done before the child's, which could otherwise be overwritten
        // by it.
        g_settings_sync();
    }
    start_page();
    run_gsettings({"set", kProxy, "mode", c.nick});
    EXPECT_TRUE(wait_until([&] { return active(c.button); })) << c.nick;
    // The boxes are read without a further wait, so the page must have updated them by the time
    // the button shows as active.
    EXPECT_EQ(sensitive("manual_box"), c.manual_box);
    EXPECT_EQ(sensitive("auto_box"), c.auto_box);
    int on = 0;
    // Each active button adds 1, so a sum of 1 means that the radio group has neither lost its
    // choice nor kept two.
    for (const char* b : {"none_radiobutton", "manual_radiobutton", "auto_radiobutton"})
        on += active(b);
    EXPECT_EQ(on, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModesFromOutside, testing::Values(
    ModeFromOutside{"none", "none_radiobutton", false, false},
    ModeFromOutside{"manual", "manual_radiobutton", true, false},
    ModeFromOutside{"auto", "auto_radiobutton", false, true}));

// ---- hosts and ports ---------------------------------------------------

struct Protocol {
    const char* schema;
    const char* host_key;
    const char* host_entry;
    const char* port_spin;  // nullptr: no port
};

class Protocols : public ProxyPage, public testing::WithParamInterface<Protocol> {};

TEST_P(Protocols, StoredValuesAreShownAtStart)
{
    const auto& p = GetParam();
    {
        g_autoptr(GSettings) s = settings(p.schema);
        g_settings_set_string(s, p.host_key, "start.example.org");
        if (p.port_spin)
            g_settings_set_int(s, "port", 1080);
    }
    start_page();
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget(p.host_entry))), "start.example.org");
    if (p.port_spin) {
        EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget(p.port_spin))), 1080);
    }
}

TEST_P(Protocols, EditsAreWrittenAtOnce)
{
    const auto& p = GetParam();
    start_page();
    gtk_entry_set_text(GTK_ENTRY(widget(p.host_entry)), "proxy.example.net");
    if (p.port_spin)
        gtk_spin_button_set_value(GTK_SPIN_BUTTON(widget(p.port_spin)), 3128);
    iterate();
    EXPECT_EQ(dconf_value(p.schema, p.host_key), "'proxy.example.net'");
    if (p.port_spin) {
        EXPECT_EQ(dconf_value(p.schema, "port"), "3128");
    }
    // every keystroke goes out: a shortened text too
    gtk_editable_delete_text(GTK_EDITABLE(widget(p.host_entry)), 5, -1);
    iterate();
    EXPECT_EQ(dconf_value(p.schema, p.host_key), "'proxy'");
}

TEST_P(Protocols, ChangesByAnotherProgramShow)
{
    const auto& p = GetParam();
    start_page();
    run_gsettings({"set", p.schema, p.host_key, "outside.example.com"});
    EXPECT_TRUE(wait_until([&] {
        return g_str_equal(gtk_entry_get_text(GTK_ENTRY(widget(p.host_entry))),
                           "outside.example.com");
    }));
    // The port is written and awaited separately because each gsettings run sets one key.
    if (p.port_spin) {
        run_gsettings({"set", p.schema, "port", "8123"});
        EXPECT_TRUE(wait_until([&] {
            return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget(p.port_spin))) == 8123;
        }));
    }
}

TEST_P(Protocols, PortStaysInsideTheKeysRange)
{
    const auto& p = GetParam();
    // Reported as skipped rather than passed, so the output shows that the range was not tested
    // for the URL.
    if (!p.port_spin)
        GTEST_SKIP() << "no port";
    start_page();
    GtkSpinButton* spin = GTK_SPIN_BUTTON(widget(p.port_spin));
    // The values go in this order so that each step changes the result: 70000 is cut to 65535, -5
    // is raised to 0, 65535 is the upper limit itself, and 1 lies inside the range.
    for (auto [set, want] : {std::pair{70000.0, 65535}, std::pair{-5.0, 0}, std::pair{65535.0, 65535},
                             std::pair{1.0, 1}}) {
        gtk_spin_button_set_value(spin, set);
        iterate();
        EXPECT_EQ(gtk_spin_button_get_value_as_int(spin), want) << set;
        // A new settings object per step compares the stored number as well, so a spin button that
        // showed the cut value but stored another would fail.
        g_autoptr(GSettings) s = settings(p.schema);
        EXPECT_EQ(g_settings_get_int(s, "port"), want) << set;
    }
}

INSTANTIATE_TEST_SUITE_P(All, Protocols, testing::Values(
    Protocol{kHttp, "host", "http_host_entry", "http_port_spinbutton"},
    Protocol{kHttps, "host", "secure_host_entry", "secure_port_spinbutton"},
    Protocol{kFtp, "host", "ftp_host_entry", "ftp_port_spinbutton"},
    Protocol{kSocks, "host", "socks_host_entry", "socks_port_spinbutton"},
    Protocol{kProxy, "autoconfig-url", "autoconfig_entry", nullptr}),
    [](const testing::TestParamInfo<Protocol>& info) {
        // The text before the first underscore becomes the test's name: "http_host_entry" gives
        // "http". The results must differ from each other and consist of characters that gtest
        // accepts in names.
        std::string name = info.param.host_entry;
        return name.substr(0, name.find('_'));
    });

// ---- ignored hosts -----------------------------------------------------

using Hosts = std::vector<std::string>;
// What the ignore-hosts key holds after a reset in the ordinary tests, in schema order. Order
// matters, since the vectors are compared element by element.
const Hosts kDefaultHosts{"localhost", "127.0.0.0/8", "::1"};

// Works on its own copy, so kDefaultHosts stays as it is: with(kDefaultHosts, {"x"}) yields four
// hosts, with "x" last.
Hosts with(Hosts hosts, std::initializer_list<std::string> more)
{
    hosts.insert(hosts.end(), more);
    return hosts;
}

// `after` is the whole expected list, not just the added part, and it is compared with all three
// copies of the list.
struct AddCase {
    const char* name;
    bool by_enter;
    const char* text;
    Hosts after;
    const char* entry_after;
};

class AddHosts : public ProxyPage, public testing::WithParamInterface<AddCase> {};

TEST_P(AddHosts, AddAppendsSavesAndEmptiesTheEntry)
{
    const auto& c = GetParam();
    start_page();
    gtk_entry_set_text(GTK_ENTRY(widget("entry_url")), c.text);
    // Activating the entry emits the signal that the Enter key would, so both ways of adding are
    // tested without simulating key presses.
    if (c.by_enter)
        gtk_widget_activate(widget("entry_url"));
    else
        gtk_button_clicked(GTK_BUTTON(widget("button_add_url")));
    iterate();
    EXPECT_EQ(store_hosts(), c.after);
    EXPECT_EQ(list_hosts(), c.after);
    EXPECT_EQ(key_hosts(), c.after);
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("entry_url"))), c.entry_after);
}

// Empty text leaves the list at its three defaults. A host that is already present is still
// appended, so "localhost" appears both first and last.
INSTANTIATE_TEST_SUITE_P(Ways, AddHosts, testing::Values(
    AddCase{"button", false, "intranet.example", with(kDefaultHosts, {"intranet.example"}), ""},
    AddCase{"enter", true, "*.corp.example", with(kDefaultHosts, {"*.corp.example"}), ""},
    AddCase{"empty_button", false, "", kDefaultHosts, ""},
    AddCase{"empty_enter", true, "", kDefaultHosts, ""},
    AddCase{"duplicate", false, "localhost", with(kDefaultHosts, {"localhost"}), ""}),
    [](const testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

TEST_F(ProxyPage, AddedHostReachesOtherPrograms)
{
    start_page();
    gtk_entry_set_text(GTK_ENTRY(widget("entry_url")), "10.0.0.0/8");
    gtk_button_clicked(GTK_BUTTON(widget("button_add_url")));
    // There is no iterate() before this read: the click handler has to issue the write itself, and
    // dconf_value() only waits for it to go out.
    EXPECT_EQ(dconf_value(kProxy, "ignore-hosts"), "['localhost', '127.0.0.0/8', '::1', '10.0.0.0/8']");
}

// After the loop the rows are 0 to 2 for the defaults, 3 "dup.example", 4 "other.example" and 5
// "dup.example". The selection names row 5, but the expected list has lost row 3, so the surviving
// duplicate stands after "other.example".
TEST_F(ProxyPage, RemovingADuplicateRemovesOnlyTheFirstOccurrence)
{
    start_page();
    for (const char* host : {"dup.example", "other.example", "dup.example"}) {
        gtk_entry_set_text(GTK_ENTRY(widget("entry_url")), host);
        gtk_button_clicked(GTK_BUTTON(widget("button_add_url")));
        iterate();
    }
    EXPECT_EQ(key_hosts(), with(kDefaultHosts, {"dup.example", "other.example", "dup.example"}));
    select_row(5);  // the second "dup.example"
    gtk_button_clicked(GTK_BUTTON(widget("button_remove_url")));
    iterate();
    const Hosts after = with(kDefaultHosts, {"other.example", "dup.example"});
    EXPECT_EQ(store_hosts(), after);
    EXPECT_EQ(list_hosts(), after);
    EXPECT_EQ(key_hosts(), after);
    EXPECT_EQ(dconf_value(kProxy, "ignore-hosts"),
              "['localhost', '127.0.0.0/8', '::1', 'other.example', 'dup.example']");
}

TEST_F(ProxyPage, RemoveTakesTheSelectedHost)
{
    start_page();
    select_row(1);
    gtk_button_clicked(GTK_BUTTON(widget("button_remove_url")));
    iterate();
    EXPECT_EQ(store_hosts(), (Hosts{"localhost", "::1"}));
    EXPECT_EQ(key_hosts(), (Hosts{"localhost", "::1"}));
}

TEST_F(ProxyPage, RemoveWithoutSelectionChangesNothing)
{
    start_page();
    g_autoptr(GSettings) s = settings(kProxy);
    int changes = 0;
    g_signal_connect_swapped(s, "changed::ignore-hosts", G_CALLBACK(+[](int* n) { (*n)++; }),
                             &changes);
    // Clears the selection explicitly, so the test does not depend on whether the tree view picked
    // a row when it was shown.
    gtk_tree_selection_unselect_all(
        gtk_tree_view_get_selection(GTK_TREE_VIEW(widget("treeview_ignore_host"))));
    gtk_button_clicked(GTK_BUTTON(widget("button_remove_url")));
    iterate();
    EXPECT_EQ(store_hosts(), kDefaultHosts);
    EXPECT_EQ(key_hosts(), kDefaultHosts);
    EXPECT_EQ(changes, 0);
}

TEST_F(ProxyPage, IgnoredHostsChangedByAnotherProgramShow)
{
    start_page();
    // The list contains a duplicate, so a page that merged equal hosts would not reach the wanted
    // state.
    run_gsettings({"set", kProxy, "ignore-hosts", "['a.example', 'b.example', 'a.example']"});
    const Hosts want{"a.example", "b.example", "a.example"};
    EXPECT_TRUE(wait_until([&] { return store_hosts() == want; }));
    EXPECT_EQ(list_hosts(), want);
    // "@as" gives the empty array its type, an array of strings, in GVariant text.
    run_gsettings({"set", kProxy, "ignore-hosts", "@as []"});
    EXPECT_TRUE(wait_until([&] { return store_hosts().empty(); }));
    EXPECT_TRUE(list_hosts().empty());
}

// ---- authentication dialog ---------------------------------------------

// Clicks details_button1; returns the dialog that this click opened.
GtkWidget* open_details()
{
    // Dialogs can be open side by side, so the new one is found by comparing the sets before and
    // after the click, whatever order GTK lists them in. If none was added, the size check fails
    // and the result is null, which callers test before going on.
    auto before = details_dialogs();
    gtk_button_clicked(GTK_BUTTON(widget("details_button1")));
    iterate();
    auto after = details_dialogs();
    EXPECT_EQ(after.size(), before.size() + 1);
    for (GtkWidget* d : after)
        if (std::find(before.begin(), before.end(), d) == before.end())
            return d;
    return nullptr;
}

TEST_F(ProxyPage, DetailsDialogIsNamedNotModalAndOffTheTaskBar)
{
    start_page();
    GtkWidget* dialog = open_details();
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(gtk_widget_get_name(dialog), "tarvocc");
    EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(GTK_WINDOW(dialog)));
    EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_TRUE(gtk_widget_get_visible(dialog));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window));
}

TEST_F(ProxyPage, AuthenticationOnAndOff)
{
    start_page();
    GtkWidget* dialog = open_details();
    ASSERT_NE(dialog, nullptr);
    GtkWidget* check = child(dialog, "use_auth_checkbutton");
    GtkWidget* table = child(dialog, "auth_table");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)));
    EXPECT_FALSE(gtk_widget_get_sensitive(table));

    gtk_button_clicked(GTK_BUTTON(check));
    iterate();
    EXPECT_TRUE(gtk_widget_get_sensitive(table));
    EXPECT_EQ(dconf_value(kHttp, "use-authentication"), "true");

    // The second click on the same button turns the option off again, so the stored value and the
    // table must follow in both directions.
    gtk_button_clicked(GTK_BUTTON(check));
    iterate();
    EXPECT_FALSE(gtk_widget_get_sensitive(table));
    EXPECT_EQ(dconf_value(kHttp, "use-authentication"), "false");
}

TEST_F(ProxyPage, StoredAuthenticationIsShownWhenTheDialogOpens)
{
    {
        // The dialog does not exist yet, so these values can reach its widgets only by being read
        // when it opens.
        g_autoptr(GSettings) s = settings(kHttp);
        g_settings_set_boolean(s, "use-authentication", TRUE);
        g_settings_set_string(s, "authentication-user", "bob");
        g_settings_set_string(s, "authentication-password", "stored-pw");
    }
    start_page();
    GtkWidget* dialog = open_details();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(child(dialog, "use_auth_checkbutton"))));
    EXPECT_TRUE(gtk_widget_get_sensitive(child(dialog, "auth_table")));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(child(dialog, "username_entry"))), "bob");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(child(dialog, "password_entry"))), "stored-pw");
}

TEST_F(ProxyPage, UserAndPasswordEditsAreWrittenAndThePasswordIsHiddenAndNeverLogged)
{
    start_page();
    GtkWidget* dialog = open_details();
    ASSERT_NE(dialog, nullptr);
    gtk_button_clicked(GTK_BUTTON(child(dialog, "use_auth_checkbutton")));
    GtkWidget* user = child(dialog, "username_entry");
    GtkWidget* password = child(dialog, "password_entry");
    EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(password)));
    EXPECT_EQ(gtk_entry_get_input_purpose(GTK_ENTRY(password)), GTK_INPUT_PURPOSE_PASSWORD);

    gtk_entry_set_text(GTK_ENTRY(user), "alice");
    // typed one character at a time: every keystroke is written
    const std::string secret = "Zq7-secret-pw";
    for (size_t i = 0; i < secret.size(); i++) {
        int pos = int(i);
        // `pos` is where the character goes and is moved on by the call, so it is set anew from
        // `i`. After the round with i = 2 the stored text must be "Zq7".
        gtk_editable_insert_text(GTK_EDITABLE(password), secret.substr(i, 1).c_str(), 1, &pos);
        iterate();
        g_autoptr(GSettings) s = settings(kHttp);
        g_autofree char* stored = g_settings_get_string(s, "authentication-password");
        EXPECT_EQ(std::string(stored), secret.substr(0, i + 1));
    }
    EXPECT_EQ(dconf_value(kHttp, "authentication-user"), "'alice'");
    EXPECT_EQ(dconf_value(kHttp, "authentication-password"), "'" + secret + "'");
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    iterate();
    // Checked after the dialog has closed, so messages written while closing count too. "secret"
    // is the middle of the password, so lines with the partial texts from "Zq7-secret" onwards are
    // caught as well as the full one.
    for (const auto& line : log_messages(kAllLevels))
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

struct AuthKey {
    const char* key;
    const char* value;  // as gsettings takes it
    const char* widget;
};

class AuthFromOutside : public ProxyPage, public testing::WithParamInterface<AuthKey> {};

TEST_P(AuthFromOutside, ChangeByAnotherProgramShowsInTheOpenDialog)
{
    const auto& c = GetParam();
    start_page();
    GtkWidget* dialog = open_details();
    ASSERT_NE(dialog, nullptr);
    GtkWidget* w = child(dialog, c.widget);
    run_gsettings({"set", kHttp, c.key, c.value});
    // The switch is compared as a state and also has to enable the table. The other two keys are
    // strings, whose bare gsettings argument equals the text expected in the entry.
    if (GTK_IS_TOGGLE_BUTTON(w)) {
        EXPECT_TRUE(wait_until([&] { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w)); }));
        EXPECT_TRUE(gtk_widget_get_sensitive(child(dialog, "auth_table")));
    } else {
        EXPECT_TRUE(wait_until([&] { return g_str_equal(gtk_entry_get_text(GTK_ENTRY(w)), c.value); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, AuthFromOutside, testing::Values(
    AuthKey{"use-authentication", "true", "use_auth_checkbutton"},
    AuthKey{"authentication-user", "carol", "username_entry"},
    AuthKey{"authentication-password", "from-outside", "password_entry"}),
    [](const testing::TestParamInfo<AuthKey>& info) {
        // Gives the test names "use", "username" and "password", which are distinct although the
        // first is the beginning of the second.
        std::string name = info.param.widget;
        return name.substr(0, name.find('_'));
    });

TEST_F(ProxyPage, TwoDialogsAreBothBoundAndClosingOneKeepsTheOther)
{
    start_page();
    GtkWidget* first = open_details();
    GtkWidget* second = open_details();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);

    // Text typed in one dialog reaches the other through the key they share, so seeing it there
    // shows that both are bound.
    gtk_entry_set_text(GTK_ENTRY(child(first, "username_entry")), "dave");
    iterate();
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(child(second, "username_entry"))), "dave");

    // the older dialog answers: it goes, the newer one stays and stays bound
    g_object_add_weak_pointer(G_OBJECT(first), reinterpret_cast<gpointer*>(&first));
    gtk_dialog_response(GTK_DIALOG(first), GTK_RESPONSE_CLOSE);
    iterate();
    EXPECT_EQ(first, nullptr);
    ASSERT_EQ(details_dialogs(), std::vector<GtkWidget*>{second});
    run_gsettings({"set", kHttp, "authentication-user", "erin"});
    EXPECT_TRUE(wait_until([&] {
        return g_str_equal(gtk_entry_get_text(GTK_ENTRY(child(second, "username_entry"))), "erin");
    }));

    // closing by the window manager is an answer as well
    g_object_add_weak_pointer(G_OBJECT(second), reinterpret_cast<gpointer*>(&second));
    // gtk_window_close only queues the close request, so the main loop has to run before the
    // dialog can go.
    gtk_window_close(GTK_WINDOW(second));
    EXPECT_TRUE(wait_until([&] { return second == nullptr; }));
    EXPECT_TRUE(details_dialogs().empty());
}

TEST_F(ProxyPage, TearDownClosesOpenDialogs)
{
    start_page();
    open_details();
    open_details();
    EXPECT_EQ(details_dialogs().size(), 2u);
    // Called directly while the window is still up, so the page's widgets can be used afterwards
    // to see whether they are still connected.
    destory_network_app();
    iterate();
    EXPECT_TRUE(details_dialogs().empty());
    EXPECT_EQ(ignore_hosts, nullptr);
    // the page's widgets no longer write the keys
    gtk_entry_set_text(GTK_ENTRY(widget("http_host_entry")), "after.example");
    gtk_button_clicked(GTK_BUTTON(widget("manual_radiobutton")));
    iterate();
    g_autoptr(GSettings) http = settings(kHttp);
    g_autofree char* host = g_settings_get_string(http, "host");
    // The key is still empty as after the reset, and the mode below is still 0, which is none,
    // although both widgets were changed.
    EXPECT_STREQ(host, "");
    g_autoptr(GSettings) proxy = settings(kProxy);
    EXPECT_EQ(g_settings_get_enum(proxy, "mode"), 0);
}

// Moves the installed network.ui aside for one test; with `replacement`,
// puts that text in its place.
class SwappedFile {
public:
    // The set-aside copy stays in the same folder, so moving it is a plain rename. The file name
    // is built from path_, because the `path` argument has already been moved from.
    SwappedFile(std::string path, const char* replacement)
        : path_(std::move(path)), aside_(path_ + ".test-aside")
    {
        moved_ = g_rename(path_.c_str(), aside_.c_str()) == 0;
        // Nothing is written unless the move succeeded, as writing then would destroy the
        // installed file with no copy to restore.
        if (moved_ && replacement)
            g_file_set_contents(path_.c_str(), replacement, -1, nullptr);
    }
    // Renaming back also replaces the substitute file, so the destructor needs no separate delete.
    // It also runs when an ASSERT leaves the test early.
    ~SwappedFile()
    {
        if (moved_)
            g_rename(aside_.c_str(), path_.c_str());
    }
    bool moved() const { return moved_; }

private:
    // path_ must stay declared before aside_: members are initialised in this order and aside_ is
    // built from path_.
    std::string path_, aside_;
    bool moved_ = false;
};

struct BadDialogFile {
    const char* name;
    bool broken;  // else missing
};

class BadDialogFiles : public ProxyPage, public testing::WithParamInterface<BadDialogFile> {};

TEST_P(BadDialogFiles, AreLoggedAndThePageGoesOn)
{
    start_page();
    {
        g_autofree char* text = nullptr;
        gsize length = 0;
        // The text is read while the file is still in place, also for the "missing" case, which
        // does not use it.
        ASSERT_TRUE(g_file_get_contents(UIDIR "/network.ui", &text, &length, nullptr));
        // broken inside the dialog, after the check button has been made
        std::string broken(text, std::string_view(text).find("<object class=\"GtkGrid\""));
        // GtkBuilder stops with an error at a class it does not know. The tags after it close the
        // elements that the cut left open.
        broken += "<object class=\"TccNoSuchWidget\" id=\"broken\"/></child></object></child>"
                  "</object></interface>";
        // The enclosing block limits how long the file is away. It is back before the last line of
        // the test, where the dialog must open normally again.
        SwappedFile swapped(UIDIR "/network.ui", GetParam().broken ? broken.c_str() : nullptr);
        ASSERT_TRUE(swapped.moved());
        gtk_button_clicked(GTK_BUTTON(widget("details_button1")));
        iterate();
    }
    EXPECT_TRUE(details_dialogs().empty());
    g_autoptr(GList) toplevels = gtk_window_list_toplevels();
    // Looks for any dialog by type and not only by id, so one left over from the failed load is
    // found even if it carries another name.
    for (GList* l = toplevels; l; l = l->next)
        EXPECT_TRUE(l->data == window || !GTK_IS_DIALOG(l->data));
    EXPECT_TRUE(logged("Load network.ui false, error="));
    gtk_button_clicked(GTK_BUTTON(widget("manual_radiobutton")));
    iterate();
    EXPECT_TRUE(sensitive("manual_box"));
    EXPECT_NE(open_details(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, BadDialogFiles, testing::Values(
    BadDialogFile{"missing", false}, BadDialogFile{"broken", true}),
    [](const testing::TestParamInfo<BadDialogFile>& info) { return std::string(info.param.name); });

TEST_F(ProxyPage, MissingWidgetsAreLoggedAndSkipped)
{
    g_autoptr(GtkBuilder) empty = gtk_builder_new();
    // Sets the page up directly with a builder that has no objects, so every widget lookup fails
    // and no window is involved.
    add_network_app(empty);
    EXPECT_TRUE(logged("Could not find widget none_radiobutton"));
    EXPECT_TRUE(logged("Could not find widget treeview_ignore_host"));
    EXPECT_EQ(list_hosts(), kDefaultHosts);
    // key changes reach a page without widgets without harm
    g_autoptr(GSettings) s = settings(kProxy);
    g_settings_set_string(s, "mode", "auto");
    const char* hosts[] = {"only.example", nullptr};
    g_settings_set_strv(s, "ignore-hosts", hosts);
    // The list starts with three hosts, so "exactly one node" becomes true only when the key
    // change has arrived.
    EXPECT_TRUE(wait_until([] { return ignore_hosts && !ignore_hosts->next; }));
    // Without buttons to click, the handlers are called directly. They must cope with the missing
    // entry and tree view as well as with null arguments.
    cb_add_url(nullptr, nullptr);
    cb_remove_url(nullptr, nullptr);
    // The page was not started through start_page(), so the test has to take it down itself.
    destory_network_app();
}

// ---- schemas and keys that are not installed -----------------------------
// Run with TARVO_PROXY_PARTIAL_SCHEMAS: only the proxy schema without
// "mode" and the HTTP schema without its authentication keys exist.

class PartialSchemas : public ProxyPage {
protected:
    // Replaces the reset of the base class: that opens all five schemas, and g_settings_new ends
    // the process for one that is not installed.
    void SetUp() override { clear_log(); }
};

TEST_F(PartialSchemas, MissingSchemasAndKeysLeaveTheirControlsInsensitive)
{
    start_page();
    for (const char* schema : {kHttps, kFtp, kSocks})
        EXPECT_TRUE(logged(std::string("GSettings schema ") + schema + " is not installed")) << schema;
    EXPECT_TRUE(logged("GSettings key mode of org.gnome.system.proxy is not installed"));
    for (const char* id : {"none_radiobutton", "manual_radiobutton", "auto_radiobutton",
                           "manual_box", "auto_box", "secure_host_entry", "secure_port_spinbutton",
                           "ftp_host_entry", "socks_port_spinbutton"})
        EXPECT_FALSE(sensitive(id)) << id;
    // what is installed still works
    gtk_entry_set_text(GTK_ENTRY(widget("http_host_entry")), "partial.example");
    gtk_entry_set_text(GTK_ENTRY(widget("entry_url")), "partial.host");
    gtk_button_clicked(GTK_BUTTON(widget("button_add_url")));
    iterate();
    g_autoptr(GSettings) http = g_settings_new(kHttp);
    g_autofree char* host = g_settings_get_string(http, "host");
    EXPECT_STREQ(host, "partial.example");
    // Only the added host is expected, so this test relies on ignore-hosts being empty at the
    // start, unlike the ordinary tests with their three defaults.
    EXPECT_EQ(store_hosts(), (Hosts{"partial.host"}));
    // The call emits the click even though the button is insensitive. The handler has to cope
    // without the mode key, since GSettings ends the process on access to a key that the schema
    // lacks.
    gtk_button_clicked(GTK_BUTTON(widget("manual_radiobutton")));
    iterate();

    // the dialog opens with its authentication controls insensitive
    GtkWidget* dialog = open_details();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(logged("GSettings key use-authentication of org.gnome.system.proxy.http is not installed"));
    EXPECT_FALSE(gtk_widget_get_sensitive(child(dialog, "use_auth_checkbutton")));
    EXPECT_FALSE(gtk_widget_get_sensitive(child(dialog, "auth_table")));
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
}

// Compiles the partial schemas and makes them the only ones this process sees.
bool use_partial_schemas(const char* source)
{
    g_autofree char* dir = g_dir_make_tmp("proxy-schemas-XXXXXX", nullptr);
    if (!dir)
        return false;
    // A data folder without glib-2.0/schemas, with what GTK needs to show
    // the window.
    g_autofree char* data = g_build_filename(dir, "data", nullptr);
    g_mkdir(data, 0700);
    // The new data path hides the system folders, so these three are linked in for file types,
    // icons and themes, while the installed schemas stay out of sight.
    for (const char* name : {"mime", "icons", "themes"}) {
        g_autofree char* target = g_build_filename("/usr/share", name, nullptr);
        g_autofree char* link = g_build_filename(data, name, nullptr);
        if (symlink(target, link) != 0)
            return false;
    }
    // With --strict, an error in any schema file makes the compiler fail instead of skipping that
    // file, so a partly compiled set is not used.
    const char* argv[] = {"glib-compile-schemas", "--strict", "--targetdir", dir, source, nullptr};
    int status = 0;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                      nullptr, nullptr, nullptr, &status, nullptr) ||
        !g_spawn_check_wait_status(status, nullptr))
        return false;
    g_setenv("GSETTINGS_SCHEMA_DIR", dir, TRUE);
    // Setting the schema folder alone is not enough: GLib adds it to the schemas found in the data
    // folders, where the full set would still turn up.
    g_setenv("XDG_DATA_DIRS", data, TRUE);
    return true;
}


// ---- for a screen reader and the keyboard ------------------------------------

TEST_F(ProxyPage, FitsTheSmallestScreen)
{
    start_shell({.set_up = add_network_app, .tear_down = destory_network_app, .page = "data_net"});
    int width = 0;
    EXPECT_TRUE(fits_page_room(widget("net_proxy_page"), &width)) << width;
}

TEST_F(ProxyPage, EveryControlIsNamedByWhatItDoes)
{
    start_shell({.set_up = add_network_app, .tear_down = destory_network_app, .page = "data_net"});
    EXPECT_EQ(unnamed_controls(widget("net_proxy_page")), std::vector<std::string>{});
    for (const auto& [id, name] : std::vector<std::pair<const char*, const char*>>{
             {"http_port_spinbutton", "HTTP proxy port"},
             {"secure_port_spinbutton", "Secure HTTP proxy port"},
             {"ftp_port_spinbutton", "FTP proxy port"},
             {"socks_port_spinbutton", "SOCKS proxy port"},
             {"treeview_ignore_host", "Ignored hosts"}})
        EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(widget(id))), name) << id;
    gtk_button_clicked(GTK_BUTTON(widget("details_button1")));
    ASSERT_EQ(details_dialogs().size(), 1u);
    EXPECT_EQ(unnamed_controls(details_dialogs()[0]), std::vector<std::string>{});
}

// Tab goes through the page in reading order: the mode at the top (the
// group's chosen radio), its section, then the ignored hosts.
class TabOrder : public ProxyPage, public testing::WithParamInterface<const char*> {};

TEST_P(TabOrder, FollowsReadingOrder)
{
    start_shell({.set_up = add_network_app, .tear_down = destory_network_app, .page = "data_net",
                 .signals = true});
    gtk_button_clicked(GTK_BUTTON(widget(GetParam())));
    iterate();
    gtk_widget_grab_focus(widget("bt_net"));
    std::vector<std::string> order;
    for (int i = 0; i < 40 && order.size() < 20; i++) {
        g_signal_emit_by_name(window, "move-focus", GTK_DIR_TAB_FORWARD);
        GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
        if (focus && gtk_widget_is_ancestor(focus, widget("net_proxy_page")))
            order.emplace_back(gtk_buildable_get_name(GTK_BUILDABLE(focus)));
        else if (!order.empty())
            break;
    }
    const std::vector<std::string> reading = {
        "none_radiobutton", "manual_radiobutton", "http_host_entry", "http_port_spinbutton",
        "details_button1", "secure_host_entry", "secure_port_spinbutton", "ftp_host_entry",
        "ftp_port_spinbutton", "socks_host_entry", "socks_port_spinbutton", "auto_radiobutton",
        "autoconfig_entry", "entry_url", "button_add_url", "treeview_ignore_host",
        "button_remove_url"};
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), GetParam()) << "the mode comes first";
    EXPECT_EQ(order.back(), "button_remove_url");
    std::vector<size_t> places;
    for (const std::string& id : order)
        places.push_back(size_t(std::find(reading.begin(), reading.end(), id) - reading.begin()));
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << testing::PrintToString(order);
}

INSTANTIATE_TEST_SUITE_P(Modes, TabOrder,
                         testing::Values("none_radiobutton", "manual_radiobutton",
                                         "auto_radiobutton"));

// ---- in Chinese (run with LANGUAGE=zh_CN) -------------------------------------

class ProxyPageChinese : public ProxyPage {};

TEST_F(ProxyPageChinese, TheHostsColumnIsTranslated)
{
    ASSERT_STREQ(g_getenv("LANGUAGE"), "zh_CN");
    start_page();
    GtkTreeViewColumn* column =
        gtk_tree_view_get_column(GTK_TREE_VIEW(widget("treeview_ignore_host")), 0);
    ASSERT_NE(column, nullptr);
    EXPECT_STREQ(gtk_tree_view_column_get_title(column), "主机");
}

// ---- an administrator's locks (run with --dconf-db admin-db) ----------------

class ProxyLocks : public ProxyPage {
protected:
    static constexpr const char* kLive[] = {
        "/system/proxy/autoconfig-url", "/system/proxy/https/host", "/system/proxy/https/port",
        "/system/proxy/ftp/host", "/system/proxy/ftp/port", "/system/proxy/socks/host",
        "/system/proxy/socks/port"};

    void TearDown() override
    {
        close_message_dialogs();
        ProxyPage::TearDown();
        for (const char* path : kLive)
            set_dconf_lock(path, false);
    }

    static bool locked_with_note(const char* id) { return tcc::test::locked_with_note(widget(id)); }

    static GtkWidget* page_note()
    {
        std::vector<GtkWidget*> found;
        g_autoptr(GList) children =
            gtk_container_get_children(GTK_CONTAINER(widget("net_proxy_page")));
        for (GList* l = children; l; l = l->next)
            if (GTK_IS_LABEL(l->data) &&
                g_strcmp0(gtk_label_get_text(GTK_LABEL(l->data)), tcc::page_locked_note()) == 0)
                found.push_back(GTK_WIDGET(l->data));
        EXPECT_EQ(found.size(), 1u) << "the page says it once";
        return found.empty() ? nullptr : found[0];
    }
};

TEST_F(ProxyLocks, LockedControlsShowTheAdministratorsValueInsensitiveWithTheNote)
{
    ASSERT_FALSE(dconf_db_dir().empty()) << "run with tarvo-session --dconf-db";
    start_page();
    for (const char* id : {"none_radiobutton", "manual_radiobutton", "auto_radiobutton",
                           "http_host_entry", "http_port_spinbutton", "treeview_ignore_host",
                           "entry_url", "button_add_url", "button_remove_url"})
        EXPECT_TRUE(locked_with_note(id)) << id;
    EXPECT_TRUE(active("manual_radiobutton"));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(widget("http_host_entry"))), "proxy.example");
    EXPECT_EQ(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(widget("http_port_spinbutton"))),
              3128);
    EXPECT_EQ(store_hosts(), (std::vector<std::string>{"localhost", "intranet.example"}));
    for (const char* id : {"secure_host_entry", "ftp_port_spinbutton", "autoconfig_entry"})
        EXPECT_FALSE(locked_with_note(id)) << id;
    EXPECT_FALSE(gtk_widget_get_visible(page_note()));
}

TEST_F(ProxyLocks, ALockAddedWhileThePageIsOpenGreysItsControlAtOnce)
{
    start_page();
    ASSERT_TRUE(sensitive("socks_port_spinbutton"));
    ASSERT_TRUE(set_dconf_lock("/system/proxy/socks/port"));
    EXPECT_TRUE(wait_until([] { return locked_with_note("socks_port_spinbutton"); }));
    ASSERT_TRUE(set_dconf_lock("/system/proxy/socks/port", false));
    EXPECT_TRUE(wait_until([] { return sensitive("socks_port_spinbutton"); }));
}

struct RefusedCase {
    const char* name;
    void (*change)();
    bool (*shows_stored)();
};

class ProxyRefused : public ProxyLocks, public testing::WithParamInterface<RefusedCase> {};

TEST_P(ProxyRefused, GoesBackToTheStoredValueAndIsShown)
{
    const RefusedCase& c = GetParam();
    start_page();
    ASSERT_TRUE(c.shows_stored());
    c.change();
    EXPECT_TRUE(c.shows_stored());
    EXPECT_TRUE(wait_until(write_refused_shown));
    EXPECT_EQ(dconf_value(kProxy, "mode"), "'manual'");
    EXPECT_EQ(dconf_value(kHttp, "host"), "'proxy.example'");
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ProxyRefused,
    testing::Values(
        RefusedCase{"mode", [] { gtk_button_clicked(GTK_BUTTON(widget("auto_radiobutton"))); },
                    [] { return active("manual_radiobutton") && !active("auto_radiobutton"); }},
        RefusedCase{"host",
                    [] { gtk_entry_set_text(GTK_ENTRY(widget("http_host_entry")), "other"); },
                    [] {
                        return g_strcmp0(gtk_entry_get_text(GTK_ENTRY(widget("http_host_entry"))),
                                         "proxy.example") == 0;
                    }},
        RefusedCase{"hosts",
                    [] {
                        gtk_entry_set_text(GTK_ENTRY(widget("entry_url")), "added.example");
                        gtk_button_clicked(GTK_BUTTON(widget("button_add_url")));
                    },
                    [] {
                        return store_hosts() ==
                               std::vector<std::string>{"localhost", "intranet.example"};
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyLocks, APageWhoseEveryControlIsLockedSaysSoOnce)
{
    start_page();
    ASSERT_FALSE(gtk_widget_get_visible(page_note()));
    for (const char* path : kLive)
        ASSERT_TRUE(set_dconf_lock(path));
    EXPECT_TRUE(wait_until([] { return gtk_widget_get_visible(page_note()); }));
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The partial-schema test needs a process of its own; a filter given on
    // the command line narrows the choice further.
    std::string filter = GTEST_FLAG_GET(filter);
    bool narrowed = filter != "*";
    if (const char* partial = g_getenv("TARVO_PROXY_PARTIAL_SCHEMAS")) {
        if (!use_partial_schemas(partial)) {
            g_printerr("could not compile the schemas of %s\n", partial);
            return 1;
        }
        GTEST_FLAG_SET(filter, narrowed ? filter : "PartialSchemas.*");
    } else if (g_strcmp0(g_getenv("LANGUAGE"), "zh_CN") == 0) {
        GTEST_FLAG_SET(filter, narrowed ? filter : "ProxyPageChinese.*");
    } else if (!dconf_db_dir().empty()) {
        // A session with an administrator's database runs the lock tests.
        GTEST_FLAG_SET(filter, narrowed ? filter : "ProxyLocks.*:*ProxyRefused.*");
    } else {
        bool has_negative = filter.find('-') != std::string::npos;
        GTEST_FLAG_SET(filter, filter + (has_negative ? ":" : "-") +
                                   "PartialSchemas.*:ProxyLocks.*:*ProxyRefused.*:ProxyPageChinese.*");
    }
    // The program's own catalogue, as the shell binds it.
    setlocale(LC_ALL, "");
    bindtextdomain(GETTEXT_PACKAGE, LOCALEDIR);
    bind_textdomain_codeset(GETTEXT_PACKAGE, "UTF-8");
    textdomain(GETTEXT_PACKAGE);
    gtk_init(&argc, &argv);
    install_log_capture({.debug = true});
    return RUN_ALL_TESTS();
}
