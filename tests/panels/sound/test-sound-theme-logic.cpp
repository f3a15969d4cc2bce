// Sound themes without a display: index.theme, the theme list, the alert
// catalogue, the alert choice, and the custom theme folder on real files.

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "panels/sound/sound-theme-logic.h"

using namespace tcc::sound;

namespace {

// -- index.theme -------------------------------------------------------------

struct IndexCase {
    const char* what;
    const char* text;
    const char* locale;
    bool parsed;
    bool hidden;
    const char* name;  // nullptr: none
    const char* inherits;
};

class ThemeIndexParse : public testing::TestWithParam<IndexCase> {};

TEST_P(ThemeIndexParse, Fields)
{
    const IndexCase& c = GetParam();
    auto index = parse_theme_index(c.text, c.locale);
    ASSERT_EQ(index.has_value(), c.parsed) << c.what;
    if (!index)
        return;
    EXPECT_EQ(index->hidden, c.hidden) << c.what;
    EXPECT_EQ(index->name.has_value(), c.name != nullptr) << c.what;
    if (c.name && index->name) {
        EXPECT_EQ(*index->name, c.name) << c.what;
    }
    EXPECT_EQ(index->inherits, c.inherits) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ThemeIndexParse,
    testing::Values(
        IndexCase{"plain", "[Sound Theme]\nName=Default\nDirectories=stereo\n", "C", true, false,
                  "Default", ""},
        IndexCase{"hidden and inherits",
                  "[Sound Theme]\nName=Old\nHidden=true\nInherits=freedesktop\n", "C", true, true,
                  "Old", "freedesktop"},
        IndexCase{"localized name", "[Sound Theme]\nName=Calm\nName[zh_CN]=安静\n", "zh_CN", true,
                  false, "安静", ""},
        IndexCase{"language falls back to the plain name", "[Sound Theme]\nName=Calm\n", "de_DE",
                  true, false, "Calm", ""},
        IndexCase{"no name", "[Sound Theme]\nDirectories=.\n", "C", true, false, nullptr, ""},
        IndexCase{"bad Hidden value counts as shown", "[Sound Theme]\nName=A\nHidden=maybe\n", "C",
                  true, false, "A", ""},
        IndexCase{"other group only", "[Icon Theme]\nName=Icons\n", "C", false, false, nullptr, ""},
        IndexCase{"no key file", "Name=Default\n", "C", false, false, nullptr, ""},
        IndexCase{"empty", "", "C", false, false, nullptr, ""}));

// -- theme list --------------------------------------------------------------

ThemeFolder theme(const char* dir, const char* name, bool hidden = false, const char* inherits = "")
{
    ThemeIndex index;
    index.hidden = hidden;
    if (name)
        index.name = name;
    index.inherits = inherits;
    return {dir, index};
}

ThemeFolder not_a_theme(const char* dir)
{
    return {dir, std::nullopt};
}

struct ListCase {
    const char* what;
    std::vector<std::vector<ThemeFolder>> folders;  // system folders first, the user's last
    std::vector<ThemeRow> rows;
};

class ThemeList : public testing::TestWithParam<ListCase> {};

TEST_P(ThemeList, Rows)
{
    EXPECT_EQ(theme_rows(GetParam().folders, "默认"), GetParam().rows) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ThemeList,
    testing::Values(ListCase{"no theme at all", {{}, {not_a_theme("notes.txt")}}, {}},
                    ListCase{"\"Default\" is translated",
                             {{theme("freedesktop", "Default")}},
                             {{"默认", "freedesktop", ""}}},
                    ListCase{"hidden and nameless themes and plain files are left out",
                             {{theme("freedesktop", "Default"), theme("old", "Old", true),
                               theme("nameless", nullptr), not_a_theme("README")}},
                             {{"默认", "freedesktop", ""}}},
                    ListCase{"the user's folder replaces a system one of the same name",
                             {{theme("calm", "Calm (system)")}, {theme("calm", "Calm (mine)")}},
                             {{"Calm (mine)", "calm", ""}}},
                    ListCase{"a later hidden one does not replace an earlier one",
                             {{theme("calm", "Calm")}, {theme("calm", "Calm", true)}},
                             {{"Calm", "calm", ""}}},
                    ListCase{"the custom theme carries its parent",
                             {{theme("freedesktop", "Default"), theme("calm", "Calm")},
                              {theme("__custom", "Custom", false, "calm")}},
                             {{"Calm", "calm", ""},
                              {"Custom", "__custom", "calm"},
                              {"默认", "freedesktop", ""}}},
                    ListCase{"only the custom theme has a parent",
                             {{theme("calm", "Calm", false, "freedesktop")}},
                             {{"Calm", "calm", ""}}},
                    ListCase{"sorted by display text",
                             {{theme("zz", "Alpha"), theme("aa", "Beta")}, {theme("mm", "Gamma")}},
                             {{"Alpha", "zz", ""}, {"Beta", "aa", ""}, {"Gamma", "mm", ""}}}));

struct SelectCase {
    std::vector<std::string> ids;
    const char* id;
    std::optional<size_t> row;
};

class ThemeSelect : public testing::TestWithParam<SelectCase> {};

TEST_P(ThemeSelect, Row)
{
    EXPECT_EQ(theme_row_for(GetParam().ids, GetParam().id), GetParam().row) << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(
    Ids, ThemeSelect,
    testing::Values(SelectCase{{"__no_sounds", "calm", "freedesktop"}, "calm", 1},
                    SelectCase{{"__no_sounds", "calm", "freedesktop"}, "", 2},
                    SelectCase{{"__no_sounds", "calm", "freedesktop"}, "gone", 2},
                    SelectCase{{"__no_sounds", "calm", "freedesktop"}, "__custom", 2},
                    SelectCase{{"__no_sounds", "calm"}, "gone", std::nullopt},
                    SelectCase{{"__no_sounds", "calm", "calm"}, "calm", 1},
                    SelectCase{{}, "calm", std::nullopt}));

// -- the alert choice ----------------------------------------------------------

struct PlanCase {
    const char* what;
    const char* theme;
    const char* parent;
    const char* alert;
    AlertPlan plan;
};

AlertPlan plan(bool remove, bool make, bool save, bool remove_if_only, bool add, const char* parent,
               const char* select)
{
    return {remove, make, save, remove_if_only, add, parent, select};
}

class AlertChoice : public testing::TestWithParam<PlanCase> {};

TEST_P(AlertChoice, Plan)
{
    const PlanCase& c = GetParam();
    EXPECT_EQ(plan_alert_choice(c.theme, c.parent, c.alert), c.plan) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    States, AlertChoice,
    testing::Values(
        PlanCase{"a theme and its own alert: the custom theme goes", "calm", "", "__default",
                 plan(true, false, false, false, false, "calm", "calm")},
        PlanCase{"a theme and a file: a custom theme inheriting it", "calm", "", "/s/a.ogg",
                 plan(false, true, true, false, true, "calm", "__custom")},
        PlanCase{"custom and the default: back to the inherited theme", "__custom", "calm",
                 "__default", plan(false, false, true, true, false, "calm", "calm")},
        PlanCase{"custom without a parent and the default: freedesktop", "__custom", "",
                 "__default", plan(false, false, true, true, false, "freedesktop", "freedesktop")},
        PlanCase{"custom inheriting itself: freedesktop", "__custom", "__custom", "__default",
                 plan(false, false, true, true, false, "freedesktop", "freedesktop")},
        PlanCase{"custom and a file: only the links change", "__custom", "calm", "/s/b.ogg",
                 plan(false, false, true, false, false, "", "")}));

// -- the alert catalogue -------------------------------------------------------

struct CatalogueCase {
    const char* what;
    const char* xml;
    std::vector<Alert> alerts;
};

class Catalogue : public testing::TestWithParam<CatalogueCase> {};

TEST_P(Catalogue, Entries)
{
    EXPECT_EQ(parse_alert_catalogue(GetParam().xml, {"zh_CN", "zh", "C"}), GetParam().alerts)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Catalogue,
    testing::Values(
        CatalogueCase{"the first preferred language wins",
                      "<sounds><sound><name>Bark</name><name xml:lang=\"zh\">吠</name>"
                      "<name xml:lang=\"zh_CN\">狗叫</name><filename>/s/bark.ogg</filename>"
                      "</sound></sounds>",
                      {{"狗叫", "/s/bark.ogg"}}},
        CatalogueCase{"a name without language before an unlisted language",
                      "<sounds><sound><name xml:lang=\"fr\">Aboiement</name><name>Bark</name>"
                      "<name xml:lang=\"de\">Bellen</name><filename>/s/bark.ogg</filename>"
                      "</sound></sounds>",
                      {{"Bark", "/s/bark.ogg"}}},
        CatalogueCase{"of equal ranks the later one, and the last filename",
                      "<sounds><sound><name>One</name><name>Two</name>"
                      "<filename>/s/1.ogg</filename><filename> /s/2.ogg </filename></sound>"
                      "</sounds>",
                      {{"Two", "/s/2.ogg"}}},
        CatalogueCase{"entries without name or filename are skipped, other elements ignored",
                      "<sounds><sound><filename>/s/x.ogg</filename></sound>"
                      "<sound><name>Lonely</name></sound><other><name>No</name></other>"
                      "text<sound><name>Drip</name><filename>/s/drip.ogg</filename></sound>"
                      "</sounds>",
                      {{"Drip", "/s/drip.ogg"}}},
        CatalogueCase{"not XML", "<sounds><sound>", {}}, CatalogueCase{"empty", "", {}}));

// -- the custom theme folder ---------------------------------------------------

class CustomFolder : public testing::Test {
protected:
    void SetUp() override
    {
        g_autofree char* d = g_dir_make_tmp("tcc-sound-theme-XXXXXX", nullptr);
        root = d;
        dir = root + "/sounds/__custom";
        outside = root + "/outside";
        g_mkdir(outside.c_str(), 0755);
        sound = outside + "/drip.ogg";
        g_file_set_contents(sound.c_str(), "OggS", -1, nullptr);
    }
    void TearDown() override
    {
        g_autofree char* quoted = g_shell_quote(root.c_str());
        g_autofree char* command = g_strdup_printf("rm -rf %s", quoted);
        ASSERT_EQ(system(command), 0);
    }
    std::string in(const char* name) const { return dir + "/" + name; }
    std::string link_of(const char* name) const
    {
        g_autofree char* target = g_file_read_link(in(name).c_str(), nullptr);
        return target ? target : "";
    }
    bool exists(const std::string& path) const
    {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }
    std::string root, dir, outside, sound;
};

TEST_F(CustomFolder, MadeSavedAndRemoved)
{
    ASSERT_TRUE(make_custom_theme(dir, "自定义", "calm"));
    g_autofree char* text = nullptr;
    ASSERT_TRUE(g_file_get_contents(in("index.theme").c_str(), &text, nullptr, nullptr));
    auto index = parse_theme_index(text, "C");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->name.value_or(""), "自定义");
    EXPECT_EQ(index->inherits, "calm");
    EXPECT_NE(std::string(text).find("Directories=.\n"), std::string::npos);

    save_custom_alerts(dir, sound);
    EXPECT_EQ(link_of("bell-terminal.ogg"), sound);
    EXPECT_EQ(link_of("bell-window-system.ogg"), sound);
    EXPECT_EQ(custom_alert_link(dir).value_or(""), sound);
    EXPECT_FALSE(custom_theme_holds_only_index(dir));

    // a disabled alert hides the link
    g_file_set_contents(in("bell-terminal.disabled").c_str(), "", 0, nullptr);
    EXPECT_FALSE(custom_alert_link(dir));
    save_custom_alerts(dir, "__default");
    EXPECT_FALSE(exists(in("bell-terminal.ogg")));
    EXPECT_FALSE(exists(in("bell-terminal.disabled")));
    EXPECT_TRUE(custom_theme_holds_only_index(dir));

    remove_custom_theme(dir);
    EXPECT_FALSE(exists(dir));
    EXPECT_TRUE(exists(sound)) << "the chosen sound itself stays";
}

TEST_F(CustomFolder, RemovalLeavesPlantedEntriesAndTheirTargets)
{
    ASSERT_TRUE(make_custom_theme(dir, "Custom", "freedesktop"));
    save_custom_alerts(dir, sound);
    std::string precious = outside + "/precious.txt";
    g_file_set_contents(precious.c_str(), "keep me", -1, nullptr);
    ASSERT_EQ(symlink(precious.c_str(), in("planted-link").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), in("planted-folder-link").c_str()), 0);
    g_mkdir(in("planted-folder").c_str(), 0755);
    g_file_set_contents(in("planted-folder/inside.txt").c_str(), "x", -1, nullptr);

    remove_custom_theme(dir);
    EXPECT_FALSE(exists(in("index.theme")));
    EXPECT_FALSE(exists(in("bell-terminal.ogg")));
    EXPECT_FALSE(exists(in("bell-window-system.ogg")));
    EXPECT_EQ(link_of("planted-link"), precious);
    EXPECT_EQ(link_of("planted-folder-link"), outside);
    EXPECT_TRUE(exists(in("planted-folder/inside.txt")));
    EXPECT_TRUE(exists(precious));
    EXPECT_TRUE(exists(sound));
    EXPECT_TRUE(exists(outside + "/drip.ogg"));
}

TEST_F(CustomFolder, AlertNamedFolderIsNotEnteredAndStopsTheRemoval)
{
    ASSERT_TRUE(make_custom_theme(dir, "Custom", "freedesktop"));
    // the alert's name taken by a link to a folder: unlinked, not followed
    ASSERT_EQ(symlink(outside.c_str(), in("bell-terminal.ogg").c_str()), 0);
    // and by a real folder: left as it is, and so is the theme folder
    g_mkdir(in("bell-window-system.ogg").c_str(), 0755);
    g_file_set_contents(in("bell-window-system.ogg/mine").c_str(), "x", -1, nullptr);
    remove_custom_theme(dir);
    EXPECT_FALSE(exists(in("bell-terminal.ogg")));
    EXPECT_TRUE(exists(sound));
    EXPECT_TRUE(exists(in("bell-window-system.ogg/mine")));
    EXPECT_TRUE(exists(dir));
}

TEST_F(CustomFolder, LinkedIndexIsReplacedNotWrittenThrough)
{
    g_mkdir_with_parents(dir.c_str(), 0755);
    std::string elsewhere = outside + "/index.theme";
    g_file_set_contents(elsewhere.c_str(), "[Other]\n", -1, nullptr);
    ASSERT_EQ(symlink(elsewhere.c_str(), in("index.theme").c_str()), 0);
    ASSERT_TRUE(make_custom_theme(dir, "Custom", "calm"));
    struct stat st;
    ASSERT_EQ(lstat(in("index.theme").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    g_autofree char* text = nullptr;
    g_file_get_contents(elsewhere.c_str(), &text, nullptr, nullptr);
    EXPECT_STREQ(text, "[Other]\n");
}

TEST_F(CustomFolder, FolderThatIsALinkIsNeverFollowed)
{
    g_mkdir_with_parents((root + "/sounds").c_str(), 0755);
    ASSERT_EQ(symlink(outside.c_str(), dir.c_str()), 0);
    EXPECT_FALSE(make_custom_theme(dir, "Custom", "calm"));
    save_custom_alerts(dir, sound);
    remove_custom_theme(dir);
    EXPECT_FALSE(exists(outside + "/index.theme"));
    EXPECT_FALSE(exists(outside + "/bell-terminal.ogg"));
    EXPECT_TRUE(exists(sound));
    EXPECT_FALSE(custom_alert_link(dir));
}

TEST_F(CustomFolder, UnreadableFolderCountsAsOnlyIndex)
{
    EXPECT_TRUE(custom_theme_holds_only_index(dir));  // after a warning
    remove_custom_theme(dir);                         // nothing there: nothing happens
    EXPECT_FALSE(exists(dir));
}

TEST_F(CustomFolder, FoldersReadFromDisk)
{
    std::string sounds = root + "/sounds";
    ASSERT_TRUE(make_custom_theme(dir, "Custom", "calm"));
    g_mkdir_with_parents((sounds + "/calm").c_str(), 0755);
    g_file_set_contents((sounds + "/calm/index.theme").c_str(), "[Sound Theme]\nName=Calm\n", -1,
                        nullptr);
    g_mkdir_with_parents((sounds + "/empty").c_str(), 0755);
    g_file_set_contents((sounds + "/file").c_str(), "", -1, nullptr);
    auto rows = theme_rows({read_theme_folders(sounds), read_theme_folders(root + "/none")}, "D");
    EXPECT_EQ(rows, (std::vector<ThemeRow>{{"Calm", "calm", ""}, {"Custom", "__custom", "calm"}}));
}

// A user's theme folder whose index.theme is no file: the list is read at
// once and the folder is no theme.  Each would block or grow the process.
TEST_F(CustomFolder, IndexThatIsNoRegularFileIsSkipped)
{
    std::string sounds = root + "/sounds";
    for (const char* name : {"fifo", "zero", "big"})
        g_mkdir_with_parents((sounds + "/" + name).c_str(), 0755);
    ASSERT_EQ(mkfifo((sounds + "/fifo/index.theme").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (sounds + "/zero/index.theme").c_str()), 0);
    std::string big = "[Sound Theme]\nName=Big\n" + std::string(kMaxThemeFileSize, '#');
    g_file_set_contents((sounds + "/big/index.theme").c_str(), big.c_str(), -1, nullptr);
    g_mkdir_with_parents((sounds + "/calm").c_str(), 0755);
    g_file_set_contents((sounds + "/calm/index.theme").c_str(), "[Sound Theme]\nName=Calm\n", -1,
                        nullptr);
    auto folders = read_theme_folders(sounds);
    EXPECT_EQ(folders.size(), 4u);
    for (const auto& folder : folders)
        EXPECT_EQ(folder.index.has_value(), folder.dir_name == "calm") << folder.dir_name;
}

}  // namespace
