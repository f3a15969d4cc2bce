// Definition files, visibility rules, dconf listings and program files,
// without a display.  Settings go through the memory backend.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include "panels/keyboard/dconf-util.h"
#include "panels/keyboard/keybinding-defs.h"
#include "shortcut-fixture.h"
#include "support/log-capture.h"

namespace {

using tcc::test::LogCapture;
using tcc::test::Match;
using tcc::test::scratch_dir;
using tcc::test::write_file;

// The initializer runs before main, so the variable is set before GIO picks its default settings
// backend on first use. Set later, the tests could read and write the settings of the user who
// runs them.
const bool g_env = [] {
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    return true;
}();

// Hands the text to parse_key_list with its exact length and returns whatever the list holds
// afterwards, even when parsing failed. A caller that cares about success passes ok; the GError
// itself is dropped.
KeyList parse(const std::string& text, bool* ok = nullptr)
{
    KeyList list;
    g_autoptr(GError) error = nullptr;
    bool parsed = tcc::keys::parse_key_list(text.c_str(), gssize(text.size()), &list, &error);
    if (ok)
        *ok = parsed;
    return list;
}

// Entries are taken at any depth, which is why "nested" counts, while one with a missing or empty
// name is dropped; of the four KeyListEntry elements two remain. The unknown attribute, the other
// elements and the loose text must not make the parser fail.
TEST(DefinitionFile, SectionAndEntries)
{
    KeyList list = parse(
        "<?xml version=\"1.0\"?>\n"
        "<KeyListEntries name=\"Window Management\" schema=\"org.example.keys\" "
        "package=\"example\" wm_name=\"Marco\" unknown=\"x\">\n"
        "  <KeyListEntry name=\"close\" description=\"Close window\"/>\n"
        "  <Other name=\"ignored\"/>\n"
        "  <group><KeyListEntry name=\"nested\"/></group>\n"
        "  <KeyListEntry description=\"no key name: ignored\"/>\n"
        "  <KeyListEntry name=\"\" description=\"empty key name: ignored\"/>\n"
        "  some text\n"
        "</KeyListEntries>\n");
    EXPECT_EQ(list.name, "Window Management");
    EXPECT_EQ(list.schema, "org.example.keys");
    EXPECT_EQ(list.package, "example");
    EXPECT_EQ(list.wm_name, "Marco");
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].name, "close");
    EXPECT_EQ(list.entries[0].description, "Close window");
    EXPECT_EQ(list.entries[0].comparison, Comparison::COMPARISON_NONE);
    EXPECT_FALSE(list.entries[0].settings_path);
    EXPECT_EQ(list.entries[1].name, "nested");
    EXPECT_FALSE(list.entries[1].description);
}

// An attribute given as "" has to end up like one that is absent, so that later code needs to test
// only for a missing value.
TEST(DefinitionFile, EmptyAttributesAreMissing)
{
    KeyList list = parse(
        "<KeyListEntries name=\"\" schema=\"\" package=\"\" wm_name=\"\">"
        "<KeyListEntry name=\"a\" description=\"\" key=\"\" schema=\"s\" comparison=\"gt\"/>"
        "</KeyListEntries>");
    EXPECT_FALSE(list.name);
    EXPECT_FALSE(list.schema);
    EXPECT_FALSE(list.package);
    EXPECT_FALSE(list.wm_name);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_FALSE(list.entries[0].description);
    EXPECT_FALSE(list.entries[0].value_key);
    EXPECT_FALSE(list.entries[0].value_schema);  // kept only with a key
}

// All four sections stand under one root and feed the same KeyList. Only a second non-empty value
// counts as a duplicate: "Second" replaces "First" with one warning, and the empty name at the end
// neither warns nor clears it. That is why each message is counted exactly once.
TEST(DefinitionFile, DuplicateSectionAttributesWarnAndTheLaterWins)
{
    LogCapture log;
    KeyList list = parse(
        "<r><KeyListEntries name=\"First\" schema=\"one\" package=\"p1\" wm_name=\"w1\"/>"
        "<KeyListEntries name=\"Second\"/>"
        "<KeyListEntries schema=\"two\" package=\"p2\" wm_name=\"w2\"/>"
        "<KeyListEntries name=\"\"/></r>");
    EXPECT_EQ(list.name, "Second");
    EXPECT_EQ(list.schema, "two");
    EXPECT_EQ(list.package, "p2");
    EXPECT_EQ(list.wm_name, "w2");
    EXPECT_EQ(tcc::test::count_logged("Duplicate section name"), 1);
    EXPECT_EQ(tcc::test::count_logged("Duplicate schema name"), 1);
    EXPECT_EQ(tcc::test::count_logged("Duplicate gettext package name"), 1);
    EXPECT_EQ(tcc::test::count_logged("Duplicate window manager name"), 1);
}

// The attributes are pasted as they are into a KeyListEntry element; the other two fields are what
// the parsed entry must hold.
struct RuleCase {
    const char* attributes;
    Comparison comparison;
    int value;
};

class Rule : public testing::TestWithParam<RuleCase> {};

TEST_P(Rule, ComparisonAndValue)
{
    KeyList list = parse(std::string("<KeyListEntries><KeyListEntry name=\"k\" ") +
                         GetParam().attributes + "/></KeyListEntries>");
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].comparison, GetParam().comparison);
    EXPECT_EQ(list.entries[0].value, GetParam().value);
}

// The base of the value follows its prefix, as in C: "0x10" is 16 and "010" is octal, so 8. A
// missing or empty value is 0. Comparison words are case-sensitive, and an unknown one such as
// "ge" or "GT" falls back to no comparison while the value is still read.
INSTANTIATE_TEST_SUITE_P(
    Attributes, Rule,
    testing::Values(RuleCase{"comparison=\"gt\" value=\"4\"", Comparison::COMPARISON_GT, 4},
                    RuleCase{"comparison=\"lt\" value=\"0x10\"", Comparison::COMPARISON_LT, 16},
                    RuleCase{"comparison=\"eq\" value=\"010\"", Comparison::COMPARISON_EQ, 8},
                    RuleCase{"comparison=\"ge\" value=\"3\"", Comparison::COMPARISON_NONE, 3},
                    RuleCase{"comparison=\"GT\"", Comparison::COMPARISON_NONE, 0},
                    RuleCase{"value=\"7\"", Comparison::COMPARISON_NONE, 7},
                    RuleCase{"comparison=\"\" value=\"\"", Comparison::COMPARISON_NONE, 0}));

// Builds an entry that depends on the number of workspaces, with all parts of the rule filled in.
// Tests of incomplete rules start from it and take one part away.
KeyListEntry rule(Comparison comparison, int value)
{
    KeyListEntry entry;
    entry.name = "k";
    entry.comparison = comparison;
    entry.value = value;
    entry.value_schema = "org.gnome.desktop.wm.preferences";
    entry.value_key = "num-workspaces";
    return entry;
}

bool shows(const KeyListEntry& entry)
{
    return should_show_key(&entry);
}

// The stored number stands on the left of the comparison. With 4 stored, 4 > 1 and 4 = 4 show the
// key and 4 < 4 hides it; with 1 stored, 1 > 1 and 1 = 4 hide it and 1 < 4 shows it. The equal
// cases pin down that both inequalities are strict.
TEST(Visibility, FollowsTheControllingKey)
{
    g_autoptr(GSettings) wm = g_settings_new("org.gnome.desktop.wm.preferences");
    g_settings_set_int(wm, "num-workspaces", 4);
    EXPECT_TRUE(shows(rule(Comparison::COMPARISON_GT, 1)));
    EXPECT_FALSE(shows(rule(Comparison::COMPARISON_LT, 4)));
    EXPECT_TRUE(shows(rule(Comparison::COMPARISON_EQ, 4)));
    g_settings_set_int(wm, "num-workspaces", 1);
    EXPECT_FALSE(shows(rule(Comparison::COMPARISON_GT, 1)));
    EXPECT_TRUE(shows(rule(Comparison::COMPARISON_LT, 4)));
    EXPECT_FALSE(shows(rule(Comparison::COMPARISON_EQ, 4)));
    // The memory backend lasts as long as the process, so the value would otherwise remain for
    // later tests.
    g_settings_reset(wm, "num-workspaces");
}

// No controlling key or schema is set here, so this also shows that neither is asked for when
// there is no comparison.
TEST(Visibility, NoComparisonAlwaysShows)
{
    KeyListEntry entry;
    entry.name = "k";
    EXPECT_TRUE(should_show_key(&entry));
}

TEST(Visibility, MissingRulePartsAndUninstalledSchemasHide)
{
    // Both messages are announced before the calls that raise them, as they are an expected part
    // of this test.
    tcc::test::expect_critical("entry->value_key != NULL");
    tcc::test::expect_critical("entry->value_schema != NULL");
    LogCapture log;
    KeyListEntry no_key = rule(Comparison::COMPARISON_GT, 1);
    // Only the key is taken away, so the critical must name value_key; the next block does the
    // same with the schema.
    no_key.value_key.reset();
    EXPECT_FALSE(should_show_key(&no_key));
    EXPECT_TRUE(log.contains("entry->value_key != NULL", Match::Contains));
    KeyListEntry no_schema = rule(Comparison::COMPARISON_GT, 1);
    no_schema.value_schema.reset();
    EXPECT_FALSE(should_show_key(&no_schema));
    EXPECT_TRUE(log.contains("entry->value_schema != NULL", Match::Contains));
    KeyListEntry missing = rule(Comparison::COMPARISON_GT, 1);
    // GIO ends the program when g_settings_new meets a schema that is not installed, and likewise
    // when an unknown key is read. The function therefore has to look both up first and answer
    // false.
    missing.value_schema = "org.example.not.installed";
    EXPECT_FALSE(should_show_key(&missing));
    KeyListEntry missing_key = rule(Comparison::COMPARISON_GT, 1);
    missing_key.value_key = "no-such-key";
    EXPECT_FALSE(should_show_key(&missing_key));
}

// Writes a complete definition file with one entry. The arguments go into the XML without
// escaping, so they must be free of quotes and markup characters. Without wm the section has no
// wm_name and is shown under every window manager.
std::string section_file(const char* title, const char* key, const char* wm = nullptr)
{
    std::string text = std::string("<KeyListEntries name=\"") + title + "\" schema=\"s\"";
    if (wm)
        text += std::string(" wm_name=\"") + wm + "\"";
    return text + "><KeyListEntry name=\"" + key + "\"/></KeyListEntries>";
}

TEST(DefinitionFolder, SortedWithoutCaseFilteredAndBrokenFilesSkipped)
{
    std::string dir = scratch_dir("keybindings");
    // The names are chosen so that plain byte order would differ: E.xml would come before b.xml,
    // while ignoring case puts it between c.xml and f.xml.
    write_file(dir + "/b.xml", section_file("B", "b"));
    write_file(dir + "/A.xml", section_file("A", "a"));
    write_file(dir + "/c.xml", section_file("C", "c", "Marco"));
    write_file(dir + "/d.xml", section_file("D", "d", "Other"));
    // From here to notes.txt each file but one is to be left out for its own reason: broken XML,
    // no entries, no section name, and a name that does not end in .xml.
    write_file(dir + "/broken.xml", "<KeyListEntries name=\"X\"><KeyListEntry name=\"x\"");
    write_file(dir + "/empty.xml", "<KeyListEntries name=\"E\" schema=\"s\"/>");
    write_file(dir + "/untitled.xml", "<KeyListEntries schema=\"s\"><KeyListEntry name=\"u\"/></KeyListEntries>");
    write_file(dir + "/notes.txt", section_file("T", "t"));
    write_file(dir + "/E.xml", section_file("Same", "e1"));
    write_file(dir + "/f.xml", section_file("Same", "f1"));

    LogCapture log;
    std::vector<tcc::keys::Section> sections;
    // The second argument lists the names the running window manager goes by. "Marco" lets c.xml
    // in, and d.xml, meant for "Other", is dropped.
    ASSERT_TRUE(tcc::keys::read_definition_files(dir.c_str(), {"Marco", "Metacity"}, &sections));
    std::vector<std::string> titles;
    // Taking the first entry needs no check, because a section without entries is not returned.
    // The pairs also show that two files with the same title stay two sections.
    for (const auto& s : sections)
        titles.push_back(s.title + ":" + s.entries[0].name);
    EXPECT_EQ(titles, (std::vector<std::string>{"A:a", "B:b", "C:c", "Same:e1", "Same:f1"}));
    EXPECT_TRUE(log.contains("Failed to parse '" + dir + "/broken.xml'", Match::Prefix));

    // Emptied so that the second result stands on its own; now D is let in and C is dropped.
    sections.clear();
    ASSERT_TRUE(tcc::keys::read_definition_files(dir.c_str(), {"Other"}, &sections));
    titles.clear();
    for (const auto& s : sections)
        titles.push_back(s.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "B", "D", "Same", "Same"}));
}

// A folder that cannot be read is reported by the return value, unlike a single bad file, which is
// only skipped with a warning.
TEST(DefinitionFolder, MissingFolderFails)
{
    std::vector<tcc::keys::Section> sections;
    EXPECT_FALSE(tcc::keys::read_definition_files("/nonexistent/keybindings", {}, &sections));
    EXPECT_TRUE(sections.empty());
}

TEST(DefinitionFolder, ShippedFilesParse)
{
    // The test environment has to name the source tree in this variable; without it the test stops
    // here.
    const char* source = g_getenv("TARVO_SOURCE_ROOT");
    ASSERT_NE(source, nullptr);
    g_autofree char* dir = g_build_filename(source, "data", "keybindings", nullptr);
    LogCapture log;
    std::vector<tcc::keys::Section> with_marco, without;
    ASSERT_TRUE(tcc::keys::read_definition_files(dir, {"Metacity (Marco)"}, &with_marco));
    ASSERT_TRUE(tcc::keys::read_definition_files(dir, {"Unknown"}, &without));
    EXPECT_TRUE(log.warnings().empty());
    // The definition files contain at least one section bound to "Metacity (Marco)", so leaving
    // that name out must give fewer sections.
    EXPECT_GT(with_marco.size(), without.size());
    // Looks for at least one entry that depends on the number of workspaces, to prove that the
    // rule attributes survive the whole way from file to section.
    bool rule = false;
    for (const auto& s : with_marco)
        for (const auto& e : s.entries)
            rule = rule || (e.value_key == "num-workspaces" && e.comparison == Comparison::COMPARISON_GT);
    EXPECT_TRUE(rule);
}

// A trailing slash marks a directory in a dconf listing; names without one are keys and are
// dropped. The flag decides whether the slash is cut off, as "custom0/" becomes "custom0".
TEST(DconfListing, OnlyDirectories)
{
    const gchar* names[] = {"custom0/", "name", "custom12/", "binding", nullptr};
    g_auto(GStrv) kept = tcc::dconf::subdirs_of_listing(names, FALSE);
    ASSERT_EQ(g_strv_length(kept), 2u);
    EXPECT_STREQ(kept[0], "custom0/");
    EXPECT_STREQ(kept[1], "custom12/");
    g_auto(GStrv) stripped = tcc::dconf::subdirs_of_listing(names, TRUE);
    EXPECT_STREQ(stripped[0], "custom0");
    EXPECT_STREQ(stripped[1], "custom12");
    // A null listing gives an empty vector and not null, so callers can walk the result without a
    // test.
    g_auto(GStrv) none = tcc::dconf::subdirs_of_listing(nullptr, FALSE);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], nullptr);
}

// A file to write and the command expected from it. The word "PATH" in command stands for the full
// path of the file, which is known only at run time.
struct FileCase {
    const char* name;
    const char* contents;
    const char* command;  // nullptr: no command
};

class ProgramFile : public testing::TestWithParam<FileCase> {};

TEST_P(ProgramFile, Command)
{
    // Static, so all cases share one folder instead of making a new one each; their file names
    // differ.
    static std::string dir = scratch_dir("programs");
    std::string path = dir + "/" + GetParam().name;
    write_file(path, GetParam().contents);
    std::optional<std::string> command = tcc::keys::command_from_file(path.c_str());
    if (!GetParam().command) {
        EXPECT_FALSE(command);
    } else {
        ASSERT_TRUE(command);
        std::string expected = GetParam().command;
        if (expected == "PATH")
            expected = path;
        EXPECT_EQ(*command, expected);
    }
}

// For a .desktop file the program is the first word of Exec, without arguments and field codes:
// "mate-terminal --window %U" gives "mate-terminal". A program path with a space comes back in
// shell quotes. Without a usable Exec there is no command. Any other file is its own command, and
// the ending decides: "archive.desktop.bak" is not read although it looks like an entry inside.
INSTANTIATE_TEST_SUITE_P(
    Files, ProgramFile,
    testing::Values(
        FileCase{"term.desktop", "[Desktop Entry]\nType=Application\nName=T\nExec=mate-terminal --window %U\n",
                 "mate-terminal"},
        FileCase{"plain.desktop", "[Desktop Entry]\nName=P\nExec=/usr/bin/plain\n", "/usr/bin/plain"},
        FileCase{"quoted.desktop", "[Desktop Entry]\nName=Q\nExec=\"/opt/my app/run\" %f\n",
                 "'/opt/my app/run'"},
        FileCase{"noexec.desktop", "[Desktop Entry]\nName=N\n", nullptr},
        FileCase{"broken.desktop", "not a key file", nullptr},
        FileCase{"script.sh", "#!/bin/sh\n", "PATH"},
        FileCase{"archive.desktop.bak", "[Desktop Entry]\nExec=x\n", "PATH"}));

}  // namespace

// The log capture is installed before the first test runs, since the tests count and search logged
// messages.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    tcc::test::install_log_capture();
    return RUN_ALL_TESTS();
}
