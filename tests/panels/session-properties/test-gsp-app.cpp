// Autostart entries and their manager on real folders of the headless
// session (the user folder under XDG_CONFIG_HOME, four system positions
// through XDG_CONFIG_DIRS), with real directory monitors and the real
// one-second delayed save.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "autostart-fixture.h"
#include "support/log-capture.h"
#include "support/wait.h"
#include "panels/session-properties/gsp-app-manager.h"
#include "panels/session-properties/gsp-app-private.h"
#include "panels/session-properties/gsp-app.h"

namespace {

using tcc::test::desktop_entry;
using tcc::test::FileSizeLimit;
using tcc::test::desktop_keys;
using tcc::test::dirs;
using tcc::test::exists;
using tcc::test::path_in;
using tcc::test::wait_until;
using tcc::test::write_file;
using Keys = std::map<std::string, std::string>;

// Runs during static initialisation, so the environment is in place before the first fixture
// empties the folders and a manager is created.
const auto& g_env = tcc::test::setup_environment("autostart-entries");

// The position reported when no folder applies, for example the system position of an entry that
// exists only in the user folder. Zero cannot serve for this, as it is the user folder.
constexpr guint kNone = GSP_APP_NO_POSITION;

// Signals of the manager and of one entry, counted.
struct Counter {
    int added = 0, removed = 0, changed = 0;
    // Basenames in the order in which the entries were added.
    std::vector<std::string> added_names;
};

// Gives each test empty folders and its own manager. A test writes its files, calls fill() to load
// them, changes entries through the public functions and then waits for the delayed save or the
// directory monitor.
class AutostartTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before a manager exists; otherwise its monitors would see the old files
        // disappear.
        tcc::test::clear_dirs();
        tcc::test::clear_log();
    }

    void TearDown() override
    {
        // Does nothing when a test made no manager or has already released it.
        g_clear_object(&manager_);
        // The manager is a singleton, so a reference left over by a test would hand its entries
        // and monitors to the next one. This check reports the leak where it arises.
        ASSERT_EQ(tcc::gsp::app_manager_peek(), nullptr);
    }

    GspAppManager* fill()
    {
        // manager_ owns this reference until TearDown.
        manager_ = gsp_app_manager_get();
        gsp_app_manager_fill(manager_);
        // The handlers are connected after filling, so entries loaded at the start are not
        // counted. The plus turns the captureless lambda into a plain function pointer, which
        // G_CALLBACK needs, and the counter travels as user data.
        g_signal_connect(manager_, "added", G_CALLBACK(+[](GspAppManager*, GspApp* app, Counter* c) {
                             c->added++;
                             c->added_names.emplace_back(gsp_app_get_basename(app));
                         }), &counter_);
        g_signal_connect(manager_, "removed",
                         G_CALLBACK(+[](GspAppManager*, GspApp*, Counter* c) { c->removed++; }),
                         &counter_);
        return manager_;
    }

    GspApp* find(const char* basename)
    {
        // The tests do not unref the result. It must not be used once the manager has dropped the
        // entry.
        return gsp_app_manager_find_app_with_basename(manager_, basename);
    }

    void watch(GspApp* app)
    {
        // All watched entries add to the same count, so a test that wants the changes of one entry
        // watches only that one.
        g_signal_connect(app, "changed", G_CALLBACK(+[](GspApp*, Counter* c) { c->changed++; }),
                         &counter_);
    }

    std::set<std::string> basenames()
    {
        std::set<std::string> names;
        GSList* apps = gsp_app_manager_get_apps(manager_);
        for (GSList* l = apps; l; l = l->next)
            names.insert(gsp_app_get_basename(GSP_APP(l->data)));
        // Frees the list cells only; the entries themselves are left alone.
        g_slist_free(apps);
        return names;
    }

    // Waits until no save is pending, not until one has succeeded: a failed write ends the wait as
    // well. Tests must look at the file or the log to tell the two apart.
    static bool saved(GspApp* app)
    {
        return wait_until([app] { return !tcc::gsp::app_has_pending_save(app); });
    }

    GspAppManager* manager_ = nullptr;
    // Signal handlers hold its address, so it has to outlive the manager, which TearDown releases
    // before the fixture is destroyed.
    Counter counter_;
};

// Has a translated name, a vendor key and a desktop list besides the usual keys, so that a user
// copy which loses keys it does not edit is noticed. MATE is in the list, so the entry is shown.
const std::vector<std::pair<std::string, std::string>> kSystemFoo = {
    {"Type", "Application"},    {"Name", "Foo"},
    {"Name[de]", "Fuu"},        {"Comment", "Starts foo"},
    {"Exec", "foo --bar"},      {"Icon", "foo-icon"},
    {"X-Vendor-Key", "kept"},   {"OnlyShowIn", "MATE;GNOME;"},
};

// --- switching a system program off and on --------------------------------

TEST_F(AutostartTest, DisablingASystemProgramWritesAUserCopyASecondLater)
{
    std::string system_path = path_in(dirs().etc_xdg, "foo.desktop");
    std::string user_path = path_in(dirs().user, "foo.desktop");
    write_file(system_path, desktop_entry(kSystemFoo));
    fill();
    GspApp* app = find("foo.desktop");
    ASSERT_NE(app, nullptr);
    // Position 1 is the first system folder; 0 is the user folder.
    EXPECT_EQ(gsp_app_get_xdg_position(app), 1u);
    EXPECT_EQ(gsp_app_get_xdg_system_position(app), 1u);
    EXPECT_EQ(gsp_app_get_path(app), system_path);
    watch(app);

    // The change takes effect in memory at once, with one changed signal and the path already
    // pointing into the user folder, while the file follows later.
    gsp_app_set_enabled(app, FALSE);
    EXPECT_EQ(counter_.changed, 1);
    EXPECT_EQ(gsp_app_get_xdg_position(app), 0u);
    EXPECT_EQ(gsp_app_get_path(app), user_path);
    // The system path is remembered until the save, as the source of the keys that the user copy
    // takes over.
    EXPECT_STREQ(tcc::gsp::app_copy_source_path(app), system_path.c_str());
    EXPECT_FALSE(exists(user_path));  // not before the delay

    ASSERT_TRUE(saved(app));
    // The copy must equal the system file in all keys but the one that was switched. Comparing
    // whole maps also catches keys that were added or lost.
    Keys expected = desktop_keys(system_path);
    expected["X-MATE-Autostart-enabled"] = "false";
    EXPECT_EQ(desktop_keys(user_path), expected);
    // With the user copy written, the system file is no longer needed as a source.
    EXPECT_EQ(tcc::gsp::app_copy_source_path(app), nullptr);

    // The directory event of that write is skipped once, without a reload.
    ASSERT_TRUE(wait_until([app] { return !tcc::gsp::app_skips_next_event(app); }));
    // The program's own write must not look like a change from outside.
    EXPECT_EQ(counter_.changed, 1);

    // Switched on again later: the copy says nothing new and goes away.
    gsp_app_set_enabled(app, TRUE);
    // Waiting is needed here too: the user copy is removed by the delayed save, not by the call
    // that enables the entry.
    ASSERT_TRUE(saved(app));
    EXPECT_FALSE(exists(user_path));
    EXPECT_EQ(gsp_app_get_path(app), system_path);
    // The entry has gone back from position 0 to the system file.
    EXPECT_EQ(gsp_app_get_xdg_position(app), 1u);
    EXPECT_TRUE(gsp_app_get_enabled(app));
    EXPECT_EQ(basenames(), std::set<std::string>{"foo.desktop"});
}

TEST_F(AutostartTest, SwitchingBackWithinTheSecondWritesNothing)
{
    std::string system_path = path_in(dirs().etc_xdg, "foo.desktop");
    write_file(system_path, desktop_entry(kSystemFoo));
    fill();
    GspApp* app = find("foo.desktop");
    ASSERT_NE(app, nullptr);
    // The counter is compared with its earlier value, since it is not reset here and may include
    // writes of earlier tests.
    unsigned writes = tcc::gsp::write_count();

    // The main loop does not run between the two calls, so the save sees only the final state,
    // which is that of the system file.
    gsp_app_set_enabled(app, FALSE);
    gsp_app_set_enabled(app, TRUE);
    ASSERT_TRUE(saved(app));
    EXPECT_EQ(tcc::gsp::write_count(), writes);
    EXPECT_FALSE(exists(path_in(dirs().user, "foo.desktop")));
    EXPECT_EQ(gsp_app_get_path(app), system_path);
    EXPECT_EQ(gsp_app_get_xdg_position(app), 1u);
    // A key still marked as dirty would be written with the next unrelated change.
    EXPECT_EQ(tcc::gsp::app_dirty_keys(app), 0u);
}

TEST_F(AutostartTest, TwoChangesWithinASecondGiveOneWriteAndALaterEventReloads)
{
    write_file(path_in(dirs().etc_xdg, "foo.desktop"), desktop_entry(kSystemFoo));
    std::string user_path = path_in(dirs().user, "foo.desktop");
    fill();
    GspApp* app = find("foo.desktop");
    ASSERT_NE(app, nullptr);
    watch(app);
    unsigned writes = tcc::gsp::write_count();

    // The two changes touch different keys and share one save: the first disables the entry, the
    // second also hides it.
    gsp_app_set_enabled(app, FALSE);
    gsp_app_delete(app);
    ASSERT_TRUE(saved(app));
    // Two separate writes would give writes + 2.
    EXPECT_EQ(tcc::gsp::write_count(), writes + 1);
    Keys keys = desktop_keys(user_path);
    EXPECT_EQ(keys["Hidden"], "true");
    EXPECT_EQ(keys["X-MATE-Autostart-enabled"], "false");
    // The keys that were not changed still come from the system file.
    EXPECT_EQ(keys["Name"], "Foo");

    // The skip has to be used up first. Otherwise the event of the rewrite below could be taken
    // for that of the program's own save, and the reload would not happen.
    ASSERT_TRUE(wait_until([app] { return !tcc::gsp::app_skips_next_event(app); }));
    int changes = counter_.changed;

    // Leaves out Hidden and the enabled key, so after the reload their defaults must replace the
    // values set earlier.
    write_file(user_path, desktop_entry({{"Name", "Rewritten"}, {"Exec", "foo --bar"}}));
    ASSERT_TRUE(wait_until([app] { return g_strcmp0(gsp_app_get_name(app), "Rewritten") == 0; }));
    EXPECT_EQ(counter_.changed, changes + 1);
    EXPECT_FALSE(gsp_app_get_hidden(app));
    EXPECT_TRUE(gsp_app_get_enabled(app));
    // Reading a change from outside must not lead to writing it back.
    EXPECT_EQ(tcc::gsp::write_count(), writes + 1);
}

// --- what a file gives ------------------------------------------------------

struct EntryCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> keys;
    // When false, gsp_app_new gives null and the fields after this one are not looked at.
    bool made;
    const char* app_name;
    // The text for display, with markup characters escaped; app_name is the raw value.
    const char* description;
    bool shown, hidden, display, enabled;
    const char* icon;  // "file:<path>", "themed:<name>" or nullptr
};

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// testing::Test base beside that of AutostartTest.
class EntryValues : public AutostartTest, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryValues, ReadFromTheFile)
{
    const auto& c = GetParam();
    std::string path = path_in(dirs().etc_xdg, std::string(c.name) + ".desktop");
    write_file(path, desktop_entry(c.keys));
    // Made directly, without a manager, so only the reading of the file is tested. The position is
    // passed in and not worked out from the path.
    g_autoptr(GspApp) app = gsp_app_new(path.c_str(), 1);
    if (!c.made) {
        EXPECT_EQ(app, nullptr);
        return;
    }
    ASSERT_NE(app, nullptr);
    EXPECT_STREQ(gsp_app_get_basename(app), (std::string(c.name) + ".desktop").c_str());
    EXPECT_STREQ(gsp_app_get_name(app), c.app_name);
    EXPECT_STREQ(gsp_app_get_description(app), c.description);
    EXPECT_EQ(bool(gsp_app_get_shown(app)), c.shown);
    EXPECT_EQ(bool(gsp_app_get_hidden(app)), c.hidden);
    EXPECT_EQ(bool(gsp_app_get_display(app)), c.display);
    EXPECT_EQ(bool(gsp_app_get_enabled(app)), c.enabled);
    EXPECT_EQ(gsp_app_get_xdg_position(app), 1u);
    EXPECT_EQ(gsp_app_get_xdg_system_position(app), 1u);
    // The caller owns the icon, so g_autoptr releases it.
    g_autoptr(GIcon) icon = gsp_app_get_icon(app);
    if (!c.icon) {
        EXPECT_EQ(icon, nullptr);
    } else {
        ASSERT_NE(icon, nullptr);
        g_autofree char* text = g_icon_to_string(icon);
        // The kind is taken from the icon's type, because the text alone does not prove whether it
        // is a file or a theme name.
        std::string kind = G_IS_FILE_ICON(icon) ? "file:" : G_IS_THEMED_ICON(icon) ? "themed:" : "?";
        EXPECT_EQ(kind + text, c.icon);
    }
}

// Without a Name, or with a blank one, the command takes its place; with neither, the name is null
// and the description reads "No name". Shown depends only on the desktop lists, so the flags case
// is hidden and still shown. The settings daemon is refused only when the command is exactly its
// path: with an argument it becomes an ordinary entry.
INSTANTIATE_TEST_SUITE_P(
    Files, EntryValues,
    testing::Values(
        EntryCase{"plain", {{"Name", "Foo"}, {"Exec", "foo"}}, true, "Foo", "Foo", true, false,
                  true, true, nullptr},
        EntryCase{"no_name", {{"Exec", "foo --bar"}}, true, "foo --bar", "foo --bar", true, false,
                  true, true, nullptr},
        EntryCase{"blank_name", {{"Name", "   "}, {"Exec", "x"}}, true, "x", "x", true, false,
                  true, true, nullptr},
        EntryCase{"nothing", {{"Comment", "c"}}, true, nullptr, "No name", true, false, true,
                  true, nullptr},
        EntryCase{"markup", {{"Name", "A & <b>"}, {"Exec", "x"}}, true, "A & <b>",
                  "A &amp; &lt;b&gt;", true, false, true, true, nullptr},
        EntryCase{"only_gnome", {{"Exec", "x"}, {"OnlyShowIn", "GNOME;"}}, true, "x", "x", false,
                  false, true, true, nullptr},
        EntryCase{"not_mate", {{"Exec", "x"}, {"NotShowIn", "KDE;MATE;"}}, true, "x", "x", false,
                  false, true, true, nullptr},
        EntryCase{"flags",
                  {{"Exec", "x"}, {"Hidden", "true"}, {"NoDisplay", "true"},
                   {"X-MATE-Autostart-enabled", "false"}},
                  true, "x", "x", true, true, false, false, nullptr},
        EntryCase{"file_icon", {{"Exec", "x"}, {"Icon", "/usr/share/pixmaps/x.png"}}, true, "x",
                  "x", true, false, true, true, "file:/usr/share/pixmaps/x.png"},
        EntryCase{"themed_icon", {{"Exec", "x"}, {"Icon", "utilities-terminal"}}, true, "x", "x",
                  true, false, true, true, "themed:utilities-terminal"},
        EntryCase{"settings_daemon",
                  {{"Name", "MSD"}, {"Exec", "/usr/bin/mate-settings-daemon"}}, false},
        EntryCase{"daemon_with_args",
                  {{"Name", "MSD"}, {"Exec", "/usr/bin/mate-settings-daemon --replace"}}, true,
                  "MSD", "MSD", true, false, true, true, nullptr}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(AutostartTest, TheSettingsDaemonNeverBecomesAnEntry)
{
    // First way in: the file is already there when the manager is filled.
    write_file(path_in(dirs().etc_xdg, "mate-settings-daemon.desktop"),
               desktop_entry({{"Name", "MSD"}, {"Exec", "/usr/bin/mate-settings-daemon"}}));
    fill();
    EXPECT_TRUE(basenames().empty());

    // Second way in: the file appears while the folder is being monitored, under a name that does
    // not give the daemon away.
    write_file(path_in(dirs().user, "msd-copy.desktop"),
               desktop_entry({{"Name", "MSD"}, {"Exec", "/usr/bin/mate-settings-daemon"}}));
    // Absence cannot be waited for. The probe is written later to the same folder, so once it has
    // become an entry the event of the earlier file has been handled too.
    write_file(path_in(dirs().user, "probe.desktop"), desktop_entry({{"Exec", "probe"}}));
    ASSERT_TRUE(wait_until([this] { return find("probe.desktop") != nullptr; }));
    EXPECT_EQ(basenames(), std::set<std::string>{"probe.desktop"});
}

// --- new entries -------------------------------------------------------------

TEST_F(AutostartTest, NewEntriesTakeTheFirstFreeNameOfTheProgram)
{
    // A file of the user's that is no entry still takes its name.
    write_file(path_in(dirs().user, "bar.desktop"), std::string("\x01\x02\x03\0garbage", 11));
    fill();
    // The file name comes from the program and not from the entry's name: "foo --bar" gives
    // foo.desktop.
    EXPECT_EQ(gsp_app_create("Foo A", "first", "foo --bar", "system-run"), 0);
    // Same command but another name, so it is no duplicate and only needs a new file name. The
    // first entry's delayed save cannot have run yet, so its name must count as taken before that.
    EXPECT_EQ(gsp_app_create("Foo B", "", "foo --bar", "system-run"), 0);
    // The folder of the program is left out of the file name, so this too competes for foo.desktop
    // and ends up with foo-2.desktop.
    EXPECT_EQ(gsp_app_create("Foo C", nullptr, "/usr/bin/foo --baz", nullptr), 0);
    EXPECT_EQ(gsp_app_create("Bar", nullptr, "bar", nullptr), 0);
    // The order shows which call got which name. bar-1.desktop shows that a file on disk blocks
    // its name although it never became an entry.
    EXPECT_EQ(counter_.added_names,
              (std::vector<std::string>{"foo.desktop", "foo-1.desktop", "foo-2.desktop",
                                        "bar-1.desktop"}));

    GspApp* first = find("foo.desktop");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gsp_app_get_xdg_position(first), 0u);
    EXPECT_EQ(gsp_app_get_xdg_system_position(first), kNone);
    // The dirty mask of a new entry has its lowest 16 bits set until the first save clears it.
    EXPECT_EQ(tcc::gsp::app_dirty_keys(first), 0xffffu);
    // The saves are waited for one by one, since the files are read right after this.
    for (const char* name : {"foo.desktop", "foo-1.desktop", "foo-2.desktop", "bar-1.desktop"})
        ASSERT_TRUE(saved(find(name))) << name;

    Keys keys = desktop_keys(path_in(dirs().user, "foo.desktop"));
    EXPECT_EQ(keys["Name"], "Foo A");
    EXPECT_EQ(keys["Comment"], "first");
    EXPECT_EQ(keys["Exec"], "foo --bar");
    EXPECT_EQ(keys["Icon"], "system-run");
    EXPECT_EQ(keys["Type"], "Application");
    // The flags are written out even though they have their default values.
    EXPECT_EQ(keys["Hidden"], "false");
    EXPECT_EQ(keys["NoDisplay"], "false");
    EXPECT_EQ(keys["X-MATE-Autostart-enabled"], "true");
    Keys third = desktop_keys(path_in(dirs().user, "foo-2.desktop"));
    EXPECT_EQ(third["Exec"], "/usr/bin/foo --baz");
    // A null icon leaves the key out instead of writing an empty one.
    EXPECT_EQ(third.count("Icon"), 0u);
    // The user's own file keeps its bytes. The length is given because the text contains a NUL.
    EXPECT_EQ(tcc::test::read_file(path_in(dirs().user, "bar.desktop")),
              std::string("\x01\x02\x03\0garbage", 11));
}

TEST_F(AutostartTest, CommandsThatMakeNoEntry)
{
    fill();
    // The quote is never closed, so the command cannot be split into words. The result is still 0,
    // which therefore does not prove that an entry was made.
    EXPECT_EQ(gsp_app_create("Q", nullptr, "foo 'bar", nullptr), 0);
    // A blank command is stopped by an argument check, which leaves its condition in the log; this
    // too returns 0.
    EXPECT_EQ(gsp_app_create("B", nullptr, "  ", nullptr), 0);
    EXPECT_TRUE(tcc::test::logged("!gsm_util_text_is_blank (exec)"));
    EXPECT_TRUE(basenames().empty());
    EXPECT_EQ(counter_.added, 0);
}

TEST_F(AutostartTest, DuplicatesAreFoundByNameAndCommand)
{
    write_file(path_in(dirs().etc_xdg, "sysdup.desktop"),
               desktop_entry({{"Name", "Dup"}, {"Exec", "dup"}}));
    write_file(path_in(dirs().second, "other.desktop"),
               desktop_entry({{"Name", "Other"}, {"Exec", "other"}}));
    write_file(path_in(dirs().etc_xdg, "gone.desktop"),
               desktop_entry({{"Name", "Gone"}, {"Exec", "gone"}}));
    fill();

    // Creates the entry that the next two calls are compared with.
    EXPECT_EQ(gsp_app_create("Mine", nullptr, "mine", nullptr), 0);
    // Name and command both match an entry of the user's own.
    EXPECT_EQ(gsp_app_create("Mine", nullptr, "mine", nullptr), GSP_APP_CREATE_EXISTS);
    // The same name with another command is a different entry.
    EXPECT_EQ(gsp_app_create("Mine", nullptr, "mine --other", nullptr), 0);
    // A visible, displayable, shown entry of "/etc/xdg/autostart/".
    EXPECT_EQ(gsp_app_create("Dup", nullptr, "dup", nullptr), GSP_APP_CREATE_EXISTS);
    // Other system folders do not count.
    EXPECT_EQ(gsp_app_create("Other", nullptr, "other", nullptr), 0);
    // The entry is made, but it cannot be called other.desktop: the file in the second system
    // folder already uses that name.
    EXPECT_NE(find("other-1.desktop"), nullptr);

    // A program the user deleted (hidden and disabled user copy) is no
    // duplicate.
    GspApp* gone = find("gone.desktop");
    ASSERT_NE(gone, nullptr);
    // The entry is not removed from the manager; it becomes a hidden and disabled user copy, which
    // the search for duplicates must pass over.
    gsp_app_delete(gone);
    ASSERT_TRUE(saved(gone));
    EXPECT_EQ(gsp_app_manager_find_local_app_with_name_exec(manager_, "Gone", "gone", nullptr),
              nullptr);
    EXPECT_EQ(gsp_app_create("Gone", nullptr, "gone", nullptr), 0);
    // The hidden copy still occupies gone.desktop, hence the counter.
    EXPECT_NE(find("gone-1.desktop"), nullptr);
}

TEST_F(AutostartTest, AnEntryWithoutNameOrCommandDoesNotHideDuplicates)
{
    write_file(path_in(dirs().etc_xdg, "sysdup.desktop"),
               desktop_entry({{"Name", "Dup"}, {"Exec", "dup"}}));
    fill();
    ASSERT_EQ(gsp_app_create("Mine", nullptr, "mine", nullptr), 0);
    // Entries added later come first in the walk.
    write_file(path_in(dirs().second, "odd.desktop"), desktop_entry({{"Type", "Application"}}));
    // The entry must be in the manager before the next calls, or the walk would not meet it.
    ASSERT_TRUE(wait_until([this] { return find("odd.desktop") != nullptr; }));

    // The odd entry has neither a name nor a command. The search has to step over these missing
    // values and go on to the match behind it.
    EXPECT_EQ(gsp_app_create("Dup", nullptr, "dup", nullptr), GSP_APP_CREATE_EXISTS);
    EXPECT_EQ(gsp_app_create("Mine", nullptr, "mine", nullptr), GSP_APP_CREATE_EXISTS);
    // A missed duplicate would have been added under this name.
    EXPECT_EQ(find("dup.desktop"), nullptr);
    EXPECT_EQ(find("mine-1.desktop"), nullptr);
}

// --- deleting ---------------------------------------------------------------

TEST_F(AutostartTest, DeletingAUserOnlyEntryRemovesFileAndEntry)
{
    std::string path = path_in(dirs().user, "solo.desktop");
    write_file(path, desktop_entry({{"Name", "Solo"}, {"Exec", "solo"}}));
    fill();
    GspApp* app = find("solo.desktop");
    ASSERT_NE(app, nullptr);
    // No system folder has this file, so deleting can remove it for good instead of leaving a
    // hidden copy.
    EXPECT_EQ(gsp_app_get_xdg_system_position(app), kNone);
    gsp_app_set_enabled(app, FALSE);  // a pending save is dropped with it

    gsp_app_delete(app);
    // Checked without waiting: an entry that exists only in the user folder is deleted at once,
    // not with the delayed save.
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(counter_.removed, 1);
    // Looked up by name, because the manager has dropped the entry and app must not be used any
    // more.
    EXPECT_EQ(find("solo.desktop"), nullptr);
    EXPECT_TRUE(basenames().empty());

    // Nothing comes back with the delay or with the directory event.
    write_file(path_in(dirs().user, "probe.desktop"), desktop_entry({{"Exec", "probe"}}));
    // Runs the main loop until the later file has been noticed, which gives the event of the
    // deletion time to be handled as well.
    ASSERT_TRUE(wait_until([this] { return find("probe.desktop") != nullptr; }));
    EXPECT_FALSE(exists(path));
}

TEST_F(AutostartTest, DeletingASystemEntryLeavesAHiddenDisabledUserCopy)
{
    write_file(path_in(dirs().etc_xdg, "foo.desktop"), desktop_entry(kSystemFoo));
    fill();
    GspApp* app = find("foo.desktop");
    ASSERT_NE(app, nullptr);
    watch(app);
    gsp_app_delete(app);
    EXPECT_EQ(counter_.changed, 1);
    // The system file cannot be deleted by the user, so the entry stays and only changes its
    // state.
    EXPECT_EQ(counter_.removed, 0);
    EXPECT_TRUE(gsp_app_get_hidden(app));
    EXPECT_FALSE(gsp_app_get_enabled(app));
    ASSERT_TRUE(saved(app));
    Keys keys = desktop_keys(path_in(dirs().user, "foo.desktop"));
    EXPECT_EQ(keys["Hidden"], "true");
    EXPECT_EQ(keys["X-MATE-Autostart-enabled"], "false");
    // A key that the program does not know survives in the copy.
    EXPECT_EQ(keys["X-Vendor-Key"], "kept");
    // The manager still holds the same object, so pointers to it stay valid.
    EXPECT_EQ(find("foo.desktop"), app);
}

// --- dropped files ------------------------------------------------------------

TEST_F(AutostartTest, ADroppedFileArrivesVisibleAndEnabled)
{
    std::string source = path_in(dirs().scratch, "dropped.desktop");
    // All three flags are set against the entry, so the checks below cannot pass by way of
    // defaults.
    write_file(source, desktop_entry({{"Name", "Dropped"}, {"Exec", "dropped"},
                                      {"Hidden", "true"}, {"NoDisplay", "true"},
                                      {"X-MATE-Autostart-enabled", "false"}}));
    g_autofree char* uri = g_filename_to_uri(source.c_str(), nullptr, nullptr);
    fill();

    // The copy and its entry are made within the call; no monitor event has to arrive first.
    ASSERT_TRUE(gsp_app_copy_desktop_file(uri));
    GspApp* app = find("dropped.desktop");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(counter_.added, 1);
    EXPECT_FALSE(gsp_app_get_hidden(app));
    EXPECT_TRUE(gsp_app_get_display(app));
    EXPECT_TRUE(gsp_app_get_enabled(app));
    std::string copy = path_in(dirs().user, "dropped.desktop");
    // At this point the file is still a byte for byte copy. The new flags exist only in memory
    // until the delayed save writes them.
    EXPECT_EQ(tcc::test::read_file(copy), tcc::test::read_file(source));

    ASSERT_TRUE(saved(app));
    Keys keys = desktop_keys(copy);
    // The save corrects the flags in the copy, so the entry will also be visible and enabled when
    // it is next loaded.
    EXPECT_EQ(keys["Hidden"], "false");
    EXPECT_EQ(keys["NoDisplay"], "false");
    EXPECT_EQ(keys["X-MATE-Autostart-enabled"], "true");
    EXPECT_EQ(keys["Name"], "Dropped");

    // The same file again gets the next free name.
    ASSERT_TRUE(gsp_app_copy_desktop_file(uri));
    // The first copy holds dropped.desktop; it is neither replaced nor taken for the same entry.
    EXPECT_NE(find("dropped-1.desktop"), nullptr);
}

TEST_F(AutostartTest, DroppedFilesThatDoNotLoadLeaveNothing)
{
    std::string binary = path_in(dirs().scratch, "binary.desktop");
    // The length is passed explicitly because the text starts with a NUL and would otherwise
    // become an empty string.
    write_file(binary, std::string("\0\1\2\3\4\5 not a desktop file", 26));
    std::string daemon = path_in(dirs().scratch, "msd.desktop");
    // A valid desktop file that is refused for its command, so the failure comes from making the
    // entry and not from parsing.
    write_file(daemon, desktop_entry({{"Exec", "/usr/bin/mate-settings-daemon"}}));
    fill();
    for (const std::string& path : {binary, daemon, path_in(dirs().scratch, "missing.desktop")}) {
        g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        EXPECT_FALSE(gsp_app_copy_desktop_file(uri)) << path;
    }
    g_autoptr(GDir) dir = g_dir_open(dirs().user.c_str(), 0, nullptr);
    // A copy made before the file was found to be unusable must be gone again.
    EXPECT_EQ(g_dir_read_name(dir), nullptr);
    EXPECT_EQ(counter_.added, 0);
}

// --- merging and following the folders ----------------------------------------

TEST_F(AutostartTest, MergesByFileNameAndFollowsDeletions)
{
    // The same file name at positions 0, 1, 2 and 4, each with its own Name, so the name alone
    // tells which copy is in use.
    write_file(path_in(dirs().user, "m.desktop"), desktop_entry({{"Name", "User"}, {"Exec", "m"}}));
    write_file(path_in(dirs().etc_xdg, "m.desktop"), desktop_entry({{"Name", "Etc"}, {"Exec", "m"}}));
    write_file(path_in(dirs().second, "m.desktop"),
               desktop_entry({{"Name", "Second"}, {"Exec", "m"}}));
    write_file(path_in(dirs().fourth, "m.desktop"),
               desktop_entry({{"Name", "Fourth"}, {"Exec", "m"}}));
    write_file(path_in(dirs().fourth, "last.desktop"), desktop_entry({{"Exec", "last"}}));
    fill();

    // Copies with the same file name become one entry and not four.
    EXPECT_EQ(basenames(), (std::set<std::string>{"m.desktop", "last.desktop"}));
    EXPECT_EQ(gsp_app_manager_get_dir_index(manager_, dirs().user.c_str()), 0);
    EXPECT_EQ(gsp_app_manager_get_dir_index(manager_, dirs().etc_xdg.c_str()), 1);
    EXPECT_EQ(gsp_app_manager_get_dir_index(manager_, dirs().second.c_str()), 2);
    EXPECT_EQ(gsp_app_manager_get_dir_index(manager_, dirs().fourth.c_str()), 4);
    // Position 3 repeats the folder of position 1, so it has no folder of its own; the position is
    // left empty and the next one keeps its number 4.
    EXPECT_EQ(gsp_app_manager_get_dir(manager_, 3), nullptr);  // listed twice
    EXPECT_EQ(gsp_app_manager_get_dir(manager_, 4), dirs().fourth);
    // An unknown folder gives -1, which no position can be.
    EXPECT_EQ(gsp_app_manager_get_dir_index(manager_, "/nowhere"), -1);

    GspApp* m = find("m.desktop");
    ASSERT_NE(m, nullptr);
    watch(m);
    EXPECT_STREQ(gsp_app_get_name(m), "User");
    EXPECT_EQ(gsp_app_get_xdg_position(m), 0u);
    // The first system folder that holds the file is noted even while the user's copy supplies the
    // values; it is what the entry falls back to.
    EXPECT_EQ(gsp_app_get_xdg_system_position(m), 1u);
    EXPECT_EQ(gsp_app_get_xdg_position(find("last.desktop")), 4u);

    // The user file goes: the entry reloads from the first system copy.
    g_unlink(path_in(dirs().user, "m.desktop").c_str());
    ASSERT_TRUE(wait_until([m] { return g_strcmp0(gsp_app_get_name(m), "Etc") == 0; }));
    // The switch to another file is told once, not once for each value.
    EXPECT_EQ(counter_.changed, 1);
    EXPECT_EQ(gsp_app_get_xdg_position(m), 1u);
    EXPECT_EQ(gsp_app_get_path(m), path_in(dirs().etc_xdg, "m.desktop"));

    // Its own system file goes: the next system copy takes over.
    g_unlink(path_in(dirs().etc_xdg, "m.desktop").c_str());
    ASSERT_TRUE(wait_until([m] { return g_strcmp0(gsp_app_get_name(m), "Second") == 0; }));
    // The search goes on from the lost position to the next folder with the file.
    EXPECT_EQ(gsp_app_get_xdg_position(m), 2u);
    EXPECT_EQ(gsp_app_get_xdg_system_position(m), 2u);

    // A new user file overrides it again.
    write_file(path_in(dirs().user, "m.desktop"), desktop_entry({{"Name", "User2"}, {"Exec", "m"}}));
    ASSERT_TRUE(wait_until([m] { return g_strcmp0(gsp_app_get_name(m), "User2") == 0; }));
    EXPECT_EQ(gsp_app_get_xdg_position(m), 0u);
    // The user file takes over the values, while the fall back position stays where it was.
    EXPECT_EQ(gsp_app_get_xdg_system_position(m), 2u);

    // The first system copy of an entry with a user file goes: the
    // position moves to the next folder that holds the file, then to none.
    g_unlink(path_in(dirs().second, "m.desktop").c_str());
    // Goes from 2 straight to 4, because position 3 only repeats a folder whose copy is already
    // gone. The position is what is waited for, as the name does not change.
    ASSERT_TRUE(wait_until([m] { return gsp_app_get_xdg_system_position(m) == 4u; }));
    EXPECT_STREQ(gsp_app_get_name(m), "User2");
    g_unlink(path_in(dirs().fourth, "m.desktop").c_str());
    // With the last system copy gone, the entry exists only in the user folder.
    ASSERT_TRUE(wait_until([m] { return gsp_app_get_xdg_system_position(m) == kNone; }));

    // A system file of an entry without a user file goes: so does the entry.
    g_unlink(path_in(dirs().fourth, "last.desktop").c_str());
    ASSERT_TRUE(wait_until([this] { return find("last.desktop") == nullptr; }));
    EXPECT_EQ(counter_.removed, 1);
    g_unlink(path_in(dirs().user, "m.desktop").c_str());
    // No folder holds the file now, so the entry itself goes. The lookup is by name because m may
    // no longer be valid.
    ASSERT_TRUE(wait_until([this] { return find("m.desktop") == nullptr; }));
    EXPECT_EQ(counter_.removed, 2);
}

TEST_F(AutostartTest, NewFilesInAnyFolderAreAdded)
{
    fill();
    // Has valid contents but the wrong suffix. It is written first, so its event comes before that
    // of the real entry in the same folder.
    write_file(path_in(dirs().second, "notes.txt"), desktop_entry({{"Exec", "notes"}}));
    write_file(path_in(dirs().second, "new.desktop"), desktop_entry({{"Exec", "new"}}));
    // Exactly one added signal: the text file must not have caused another.
    ASSERT_TRUE(wait_until([this] { return counter_.added == 1; }));
    EXPECT_EQ(counter_.added_names, std::vector<std::string>{"new.desktop"});
    GspApp* app = find("new.desktop");
    EXPECT_EQ(gsp_app_get_xdg_position(app), 2u);

    // A lower-priority copy only notes its position.
    write_file(path_in(dirs().fourth, "new.desktop"), desktop_entry({{"Name", "Low"}, {"Exec", "new"}}));
    write_file(path_in(dirs().user, "probe.desktop"), desktop_entry({{"Exec", "probe"}}));
    ASSERT_TRUE(wait_until([this] { return find("probe.desktop") != nullptr; }));
    // The file in the second folder has no Name, so the command serves as the name; "Low" would
    // mean that the weaker copy had been read.
    EXPECT_EQ(gsp_app_get_name(app), std::string("new"));
    // The lowest position wins, and 2 is below 4.
    EXPECT_EQ(gsp_app_get_xdg_system_position(app), 2u);

    // A higher-priority copy takes over.
    write_file(path_in(dirs().etc_xdg, "new.desktop"), desktop_entry({{"Name", "High"}, {"Exec", "new"}}));
    ASSERT_TRUE(wait_until([app] { return g_strcmp0(gsp_app_get_name(app), "High") == 0; }));
    EXPECT_EQ(gsp_app_get_xdg_position(app), 1u);
    // Both positions move from 2 to 1, since the new file is in a system folder and comes before
    // the old one.
    EXPECT_EQ(gsp_app_get_xdg_system_position(app), 1u);
}

// --- bad input -----------------------------------------------------------------

TEST_F(AutostartTest, BadFilesAreSkippedWithoutLosingOtherEntries)
{
    const std::string& user = dirs().user;
    write_file(path_in(user, "good.desktop"), desktop_entry({{"Name", "Good"}, {"Exec", "good"}}));
    write_file(path_in(user, "empty.desktop"), "");
    std::string binary;
    // 37 is odd, so each run of 256 steps contains all byte values once, NUL included.
    for (int i = 0; i < 8192; i++)
        binary += char((i * 37 + 11) % 256);
    write_file(path_in(user, "binary.desktop"), binary);
    // The padding follows a comment sign, so the file is well formed and only its size of just
    // over 2 MiB can be the reason to skip it.
    std::string huge = desktop_entry({{"Name", "Huge"}, {"Exec", "huge"}}) + "#";
    huge.resize(size_t(2) << 20, 'x');
    write_file(path_in(user, "huge.desktop"), huge + "\n");
    write_file(path_in(user, "malformed.desktop"), "[Desktop Entry]\nName=M\nno equals sign\n");
    // Keys without a group header above them.
    write_file(path_in(user, "nogroup.desktop"), "Name=N\nExec=n\n");
    // A blocking open of this pipe would stop the whole fill, since nothing writes to it.
    ASSERT_EQ(mkfifo(path_in(user, "fifo.desktop").c_str(), 0600), 0);
    // A folder whose name has the suffix of a desktop file.
    g_mkdir(path_in(user, "folder.desktop").c_str(), 0700);
    ASSERT_EQ(symlink("/nonexistent/x.desktop", path_in(user, "dangling.desktop").c_str()), 0);
    write_file(path_in(user, "unreadable.desktop"), desktop_entry({{"Exec", "u"}}));
    g_chmod(path_in(user, "unreadable.desktop").c_str(), 0);
    // A broken user file does not hide the system file of its name.
    write_file(path_in(user, "shadow.desktop"), binary);
    write_file(path_in(dirs().etc_xdg, "shadow.desktop"),
               desktop_entry({{"Name", "Shadow"}, {"Exec", "shadow"}}));
    fill();

    std::set<std::string> expected = {"good.desktop", "shadow.desktop"};
    if (geteuid() == 0)
        expected.insert("unreadable.desktop");  // file modes do not stop root
    EXPECT_EQ(basenames(), expected);
    // The broken user file is passed over completely: the entry gets position 1 and not 0.
    EXPECT_EQ(gsp_app_get_xdg_position(find("shadow.desktop")), 1u);

    // A known entry rewritten with garbage keeps its values.
    GspApp* good = find("good.desktop");
    // The manager already knows this entry, so the garbage arrives as a change and not as a new
    // file.
    write_file(path_in(user, "good.desktop"), binary);
    // Written after the garbage in the same folder; once the probe is found, the change before it
    // has been handled.
    write_file(path_in(user, "probe.desktop"), desktop_entry({{"Exec", "probe"}}));
    ASSERT_TRUE(wait_until([this] { return find("probe.desktop") != nullptr; }));
    // It is still the same object, neither removed nor made anew.
    EXPECT_EQ(find("good.desktop"), good);
    EXPECT_STREQ(gsp_app_get_name(good), "Good");
    g_unlink(path_in(user, "fifo.desktop").c_str());
}

// --- failed writes ---------------------------------------------------------------

// Makes every write of more than a few bytes fail (EFBIG), root included.

// The entries that told of a failed save, by basename.
std::vector<std::string> g_failed_saves;

// Matches the handler type of set_save_failed_handler. The text is copied, so the records do not
// depend on the entry or the error afterwards.
void note_failed_save(GspApp* app, const GError* error, gpointer)
{
    g_failed_saves.push_back(std::string(gsp_app_get_basename(app)) + ": " +
                             (error ? error->message : "(no error)"));
}

// Installs the handler for the length of a test. The destructor takes it out again even when an
// ASSERT leaves the test early, so later tests do not record their failures here.
struct FailedSaveLog {
    FailedSaveLog()
    {
        // The list is global and may still hold the failures of an earlier test.
        g_failed_saves.clear();
        tcc::gsp::set_save_failed_handler(note_failed_save, nullptr);
    }
    ~FailedSaveLog() { tcc::gsp::set_save_failed_handler(nullptr, nullptr); }
};

TEST_F(AutostartTest, AFailedWriteKeepsTheOldFileAndShowsWhatIsStored)
{
    FailedSaveLog failed;
    std::string keep = path_in(dirs().user, "keep.desktop");
    std::string old_contents = desktop_entry({{"Name", "Keep"}, {"Exec", "keep"}});
    write_file(keep, old_contents);
    fill();
    GspApp* app = find("keep.desktop");
    ASSERT_NE(app, nullptr);
    // Declared outside the block because the entry is used again once the limit is gone.
    GspApp* made = nullptr;
    {
        // Lasts until the end of the block, so both delayed saves have to finish inside it.
        FileSizeLimit limit;
        gsp_app_set_enabled(app, FALSE);
        // Only says that the attempt is over; that it failed is checked below.
        ASSERT_TRUE(saved(app));
        // Gives 0 although the file cannot be written, since the write happens only with the
        // delayed save.
        ASSERT_EQ(gsp_app_create("Made", "note", "made --x", "system-run"), 0);
        made = find("made.desktop");
        ASSERT_NE(made, nullptr);
        ASSERT_TRUE(saved(made));
    }
    EXPECT_TRUE(tcc::test::logged("Could not save " + keep + " file"));
    // The failed attempt must not have emptied or shortened the file that was there.
    EXPECT_EQ(tcc::test::read_file(keep), old_contents);
    // The entry shows the stored state again, and the failures were told.
    EXPECT_EQ(tcc::gsp::app_dirty_keys(app), 0u);
    // It had been switched off before the save failed, so the value was taken back to what the
    // file says.
    EXPECT_TRUE(gsp_app_get_enabled(app));
    ASSERT_EQ(g_failed_saves.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The message behind it depends on the system and is only printed.
    EXPECT_EQ(g_failed_saves[0].rfind("keep.desktop: ", 0), 0u) << g_failed_saves[0];
    EXPECT_EQ(g_failed_saves[1].rfind("made.desktop: ", 0), 0u) << g_failed_saves[1];
    // A new entry has no stored file yet: it keeps its values for the next try.
    EXPECT_FALSE(exists(path_in(dirs().user, "made.desktop")));
    // All the dirty bits a new entry starts with are still set, unlike those of the entry above,
    // which could go back to its file.
    EXPECT_EQ(tcc::gsp::app_dirty_keys(made), 0xffffu);

    // The next change writes the keys that are still dirty.
    gsp_app_set_enabled(made, FALSE);
    // The limit is gone, so this save can succeed.
    ASSERT_TRUE(saved(made));
    Keys keys = desktop_keys(path_in(dirs().user, "made.desktop"));
    // Only the enabled state was changed since, so the other values can come only from the keys
    // kept after the failure.
    EXPECT_EQ(keys["Name"], "Made");
    EXPECT_EQ(keys["Comment"], "note");
    EXPECT_EQ(keys["Exec"], "made --x");
    EXPECT_EQ(keys["Icon"], "system-run");
    EXPECT_EQ(keys["X-MATE-Autostart-enabled"], "false");

    // Leftover temporary files: none.
    g_autoptr(GDir) dir = g_dir_open(dirs().user.c_str(), 0, nullptr);
    std::set<std::string> names;
    while (const char* n = g_dir_read_name(dir))
        names.insert(n);
    EXPECT_EQ(names, (std::set<std::string>{"keep.desktop", "made.desktop"}));
}

TEST_F(AutostartTest, AFailedWriteOfASystemEntryShowsTheSystemFileAgain)
{
    FailedSaveLog failed;
    std::string system_path = path_in(dirs().etc_xdg, "foo.desktop");
    write_file(system_path, desktop_entry(kSystemFoo));
    fill();
    GspApp* app = find("foo.desktop");
    ASSERT_NE(app, nullptr);
    // Disabling and deleting take different paths to the same user copy. The second round builds
    // on the first, which must have brought the entry back to its system state.
    for (bool remove : {false, true}) {
        {
            FileSizeLimit limit;
            if (remove)
                gsp_app_delete(app);
            else
                gsp_app_set_enabled(app, FALSE);
            // Before the save the entry already counts as a user entry; this is what has to be
            // undone.
            EXPECT_EQ(gsp_app_get_xdg_position(app), 0u);
            ASSERT_TRUE(saved(app));
        }
        // The failed save returns path, position and flags to those of the system file, so the
        // entry does not point to a user copy that does not exist.
        EXPECT_EQ(gsp_app_get_path(app), system_path) << remove;
        EXPECT_EQ(gsp_app_get_xdg_position(app), 1u);
        EXPECT_TRUE(gsp_app_get_enabled(app));
        EXPECT_FALSE(gsp_app_get_hidden(app));
        EXPECT_FALSE(exists(path_in(dirs().user, "foo.desktop")));
    }
    // One report for each round.
    EXPECT_EQ(g_failed_saves.size(), 2u);
}

TEST_F(AutostartTest, AUserEntryWhoseFileCannotBeRemovedStays)
{
    FailedSaveLog failed;
    std::string path = path_in(dirs().user, "stuck.desktop");
    write_file(path, desktop_entry({{"Name", "Stuck"}, {"Exec", "stuck"}}));
    fill();
    GspApp* app = find("stuck.desktop");
    ASSERT_NE(app, nullptr);
    // Something unlink(2) refuses, even to root: a folder in the file's place.
    ASSERT_EQ(g_unlink(path.c_str()), 0);
    // No main loop runs between the removal of the file and the delete below, so the manager has
    // not noticed it and still holds the entry.
    ASSERT_EQ(g_mkdir(path.c_str(), 0755), 0);
    // Makes the folder non-empty, so that a removal which also handles folders fails as well.
    write_file(path + "/inside", "x");
    gsp_app_delete(app);
    EXPECT_EQ(counter_.removed, 0);
    EXPECT_EQ(find("stuck.desktop"), app);
    // Nothing was deleted, so the entry must not look deleted either.
    EXPECT_FALSE(gsp_app_get_hidden(app));
    // A failed removal is reported through the same handler as a failed save.
    ASSERT_EQ(g_failed_saves.size(), 1u);
    EXPECT_TRUE(tcc::test::logged("Could not delete " + path));
    // The file has to go first, as rmdir removes only empty folders.
    g_unlink((path + "/inside").c_str());
    g_rmdir(path.c_str());
}

// An entry kept in a dotfiles repository and linked into the autostart folder.
TEST_F(AutostartTest, ASymlinkedEntryKeepsItsLinkAndTheTargetIsUpdated)
{
    // Lies outside the autostart folders, so it can become an entry only through the link.
    std::string target = path_in(dirs().scratch, "dotfiles-linked.desktop");
    write_file(target, desktop_entry({{"Name", "Linked"}, {"Exec", "linked"}}));
    std::string link = path_in(dirs().user, "linked.desktop");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    fill();
    GspApp* app = find("linked.desktop");
    ASSERT_NE(app, nullptr);
    gsp_app_set_enabled(app, FALSE);
    ASSERT_TRUE(saved(app));
    // Putting a new file in the place of the link would leave a regular file here and cut the
    // connection to the target.
    EXPECT_TRUE(g_file_test(link.c_str(), G_FILE_TEST_IS_SYMLINK));
    EXPECT_EQ(desktop_keys(target)["X-MATE-Autostart-enabled"], "false");
    // The target keeps its other keys; the save does not reduce it to the one that changed.
    EXPECT_EQ(desktop_keys(target)["Name"], "Linked");
}

TEST_F(AutostartTest, StaleTemporaryFilesOfAKilledSaveAreRemovedAtTheNextStart)
{
    // Provides a process id that has been in use but belongs to no running process afterwards.
    pid_t child = fork();
    // Uses _exit so that the child does not run the exit handlers it inherited from the test
    // program.
    if (child == 0)
        _exit(0);
    // Until it is waited for, an ended child still occupies its process id and would look alive to
    // a check.
    waitpid(child, nullptr, 0);
    std::string stale = path_in(dirs().user, ".good.desktop.tcc-save-" + std::to_string(child) +
                                                 "-1KQD03");
    // Has the same ending but lacks the marker and the process id, so it must be taken for a file
    // of the user's.
    std::string users = path_in(dirs().user, "good.desktop.1KQD03");
    write_file(path_in(dirs().user, "good.desktop"), desktop_entry({{"Name", "Good"}, {"Exec", "good"}}));
    write_file(stale, "[Desktop Entry]\nName=Go");
    write_file(users, "not ours");
    fill();
    // The cleaning is part of filling the manager, so no waiting is needed.
    EXPECT_FALSE(exists(stale));
    EXPECT_TRUE(exists(users));
    EXPECT_EQ(basenames(), std::set<std::string>{"good.desktop"});
}

// --- pending saves at the end ------------------------------------------------------

TEST_F(AutostartTest, FlushWritesPendingSavesAtOnce)
{
    write_file(path_in(dirs().etc_xdg, "foo.desktop"), desktop_entry(kSystemFoo));
    fill();
    GspApp* app = find("foo.desktop");
    gsp_app_set_enabled(app, FALSE);
    // Without a pending save the flush would have nothing to do and the test would prove nothing.
    ASSERT_TRUE(tcc::gsp::app_has_pending_save(app));
    gsp_app_flush_pending();
    EXPECT_FALSE(tcc::gsp::app_has_pending_save(app));
    // Read right after the flush: the write happens inside the call and needs neither the delay
    // nor the main loop.
    EXPECT_EQ(desktop_keys(path_in(dirs().user, "foo.desktop"))["X-MATE-Autostart-enabled"],
              "false");
}

TEST_F(AutostartTest, ReleasingTheManagerWritesPendingSaves)
{
    write_file(path_in(dirs().etc_xdg, "foo.desktop"), desktop_entry(kSystemFoo));
    fill();
    gsp_app_set_enabled(find("foo.desktop"), FALSE);
    // Drops the reference held by the test while the save is still pending. It must be written
    // during the release, as nothing would be left to do it later. It also sets manager_ to null,
    // so TearDown does not release it twice.
    g_clear_object(&manager_);
    EXPECT_EQ(desktop_keys(path_in(dirs().user, "foo.desktop"))["X-MATE-Autostart-enabled"],
              "false");
}

// --- the singleton and argument checks ------------------------------------------------

TEST_F(AutostartTest, OneManagerWhileItIsHeld)
{
    // fill() is not used, so the two references taken here are the only ones and the test can
    // release them itself.
    GspAppManager* first = gsp_app_manager_get();
    GspAppManager* second = gsp_app_manager_get();
    EXPECT_EQ(first, second);
    // GObject sets first to null when the object goes away, which makes its end visible without
    // touching freed memory.
    g_object_add_weak_pointer(G_OBJECT(first), reinterpret_cast<gpointer*>(&first));
    g_object_unref(second);
    // One of the two references is left, so the manager must still be there.
    EXPECT_NE(first, nullptr);
    g_object_unref(first);
    EXPECT_EQ(first, nullptr);
    // The singleton's own pointer is cleared as well; the next request would otherwise get a dead
    // object.
    EXPECT_EQ(tcc::gsp::app_manager_peek(), nullptr);
}

TEST_F(AutostartTest, BadArgumentsAreReportedAndIgnored)
{
    fill();
    EXPECT_EQ(gsp_app_get_name(nullptr), nullptr);
    // Null gives the value for no position, because 0 would name the user folder.
    EXPECT_EQ(gsp_app_get_xdg_position(nullptr), kNone);
    EXPECT_EQ(gsp_app_get_xdg_system_position(nullptr), kNone);
    EXPECT_FALSE(gsp_app_get_enabled(nullptr));
    // The calls return a neutral value and leave the text of the failed check in the log.
    EXPECT_TRUE(tcc::test::logged("GSP_IS_APP (app)"));
    EXPECT_EQ(gsp_app_manager_get_dir_index(manager_, nullptr), -1);
    EXPECT_TRUE(tcc::test::logged("dir != NULL"));
    EXPECT_EQ(gsp_app_manager_find_app_with_basename(manager_, nullptr), nullptr);
    EXPECT_TRUE(tcc::test::logged("basename != NULL"));
    // The name is valid here, so the missing command alone causes the report.
    EXPECT_EQ(gsp_app_manager_find_local_app_with_name_exec(manager_, "x", nullptr, nullptr),
              nullptr);
    EXPECT_TRUE(tcc::test::logged("exec != NULL"));
    EXPECT_EQ(gsp_app_manager_get_apps(nullptr), nullptr);
    EXPECT_TRUE(tcc::test::logged("GSP_IS_APP_MANAGER (manager)"));
}

}  // namespace
