// Reading and writing the wallpaper list files, on real files in a
// temporary folder.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/log-capture.h"
#include "panels/appearance/wp-list-file.h"
#include "shell/safe-file.h"

namespace {

using tcc::wp::ListEntry;
using tcc::wp::SavedEntry;

// A file that cannot be read gives an empty string, the same as an empty file. Tests that need to
// tell them apart check for existence separately. The length is passed on so that the text is not
// cut at a zero byte.
std::string read_text(const std::string& path)
{
    g_autofree char* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &text, &length, nullptr))
        return {};
    return std::string(text, length);
}

// Missing parent folders are made first, so tests can name nested paths directly. The assertion
// returns from this helper only; a failure is recorded but the calling test runs on.
void write_text(const std::string& path, const std::string& text)
{
    g_autofree char* dir = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(dir, 0755);
    ASSERT_TRUE(g_file_set_contents(path.c_str(), text.data(), gssize(text.size()), nullptr));
}

// A table keyed by filename that remembers the order of insertion.
struct Table {
    std::map<std::string, ListEntry> entries;
    std::vector<std::string> order;
    // The two functions are the lookup by filename and the insertion. Both hold a pointer to this
    // table, so the table must stay in place for as long as they are used.
    tcc::wp::ListTable callbacks()
    {
        return {[this](const std::string& f) { return entries.count(f) > 0; },
                [this](ListEntry&& e) {
                    // The order is noted before the entry is moved from. It grows even when the
                    // map already holds the filename, while emplace keeps the older entry, so a
                    // duplicate insertion would show up as an extra item in order.
                    order.push_back(e.filename);
                    entries.emplace(e.filename, std::move(e));
                }};
    }
};

// Gives each test its own temporary folder with four small files. Their content is the word
// "picture" rather than image data, so the tests depend on the files existing and not on decoding
// them.
class ListFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_autofree char* dir = g_dir_make_tmp("wp-list-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
        root_ = dir;
        for (const char* name : {"a.png", "b.png", "c.jpg", "slides.xml"})
            write_text(path(name), "picture");
    }
    void TearDown() override
    {
        g_autofree char* quoted = g_shell_quote(root_.c_str());
        // The folder name is quoted because the command goes through a shell.
        g_autofree char* command = g_strdup_printf("rm -rf %s", quoted);
        ASSERT_EQ(system(command), 0);
    }
    // An empty name gives the test folder itself with a trailing slash, which one test uses to
    // read a folder as if it were a list.
    std::string path(const std::string& name) const { return root_ + "/" + name; }

    // The body is inserted as it stands, without escaping, so that tests can pass in markup,
    // including faulty or unknown elements.
    std::string list(const std::string& body) const
    {
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE wallpapers SYSTEM \"mate-wp-list.dtd\">\n"
               "<wallpapers>\n" + body + "</wallpapers>\n";
    }
    // The attributes follow the tag name directly, so attrs must begin with a space. The extra
    // elements come after the filename, which matters where the reading depends on element order.
    std::string entry(const std::string& file, const std::string& extra = "",
                      const std::string& attrs = "") const
    {
        return "<wallpaper" + attrs + "><name>" + file + "</name><filename>" + path(file) +
               "</filename>" + extra + "</wallpaper>\n";
    }

    std::vector<ListEntry> read(const std::string& name, const char* const* languages = nullptr)
    {
        // With no languages given, only "C" is used, so the names chosen do not depend on the
        // locale of the machine running the tests.
        static const char* const c_only[] = {"C", nullptr};
        return tcc::wp::read_list_file(path(name), languages ? languages : c_only);
    }

    std::string root_;
};

// A null attribute leaves it out of the element altogether, while "" writes it with an empty
// value; both must read as not deleted.
struct DeletedCase {
    const char* attribute;
    bool deleted;
};

class DeletedAttribute : public ListFileTest, public testing::WithParamInterface<DeletedCase> {};

TEST_P(DeletedAttribute, Reads)
{
    const auto& c = GetParam();
    std::string attrs = c.attribute ? std::string(" deleted=\"") + c.attribute + "\"" : "";
    write_text(path("list.xml"), list(entry("a.png", "", attrs)));
    auto entries = read("list.xml");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].deleted, c.deleted);
}

// Only "true", in whatever case, and "1" mark an entry as deleted. Other values, "yes" among them,
// read as false and do not reject the entry.
INSTANTIATE_TEST_SUITE_P(Values, DeletedAttribute,
                         testing::Values(DeletedCase{"true", true}, DeletedCase{"TRUE", true},
                                         DeletedCase{"True", true}, DeletedCase{"1", true},
                                         DeletedCase{"false", false}, DeletedCase{"yes", false},
                                         DeletedCase{"0", false}, DeletedCase{"", false},
                                         DeletedCase{nullptr, false}));

// Space around the text is removed on both sides, line breaks included, as the filename on its own
// line shows. The XML comment between the elements must not count as an unknown tag, hence the
// check for an empty log.
TEST_F(ListFileTest, ReadsEveryElementStripped)
{
    write_text(path("list.xml"),
               list("<wallpaper deleted=\"false\">\n  <!-- a comment -->\n"
                    "  <name>  Sea  </name>\n  <filename>\n  " + path("a.png") + "  \n</filename>\n"
                    "  <options>stretched</options>\n  <shade_type>vertical-gradient</shade_type>\n"
                    "  <pcolor>#123456789abc</pcolor>\n  <scolor> #ffffffffffff </scolor>\n"
                    "  <artist> Ann </artist>\n</wallpaper>\n"));
    tcc::test::LogCapture log;
    auto entries = read("list.xml");
    ASSERT_EQ(entries.size(), 1u);
    const auto& e = entries[0];
    EXPECT_EQ(e.name, "Sea");
    EXPECT_EQ(e.filename, path("a.png"));
    // Option and shading names are turned into numbers: "stretched" is 4 and "vertical-gradient"
    // is 2. Other tests here rely on "zoom" being 1 and "spanned" being 5.
    EXPECT_EQ(e.options, 4);
    EXPECT_EQ(e.shade_type, 2);
    // Twelve hex digits are read as four per channel, so each channel keeps its full 16 bits.
    EXPECT_EQ(e.pcolor, (tcc::wp::Colour16{0x1234, 0x5678, 0x9abc}));
    EXPECT_EQ(e.scolor, (tcc::wp::Colour16{0xffff, 0xffff, 0xffff}));
    EXPECT_EQ(e.artist, "Ann");
    EXPECT_TRUE(log.warnings().empty());
}

// A colour that cannot be parsed ends up like one that was never given: the field stays empty and
// the entry itself is kept.
TEST_F(ListFileTest, MissingOrUnreadableColoursAreNotKept)
{
    write_text(path("list.xml"), list(entry("a.png", "<pcolor>blue-ish</pcolor>") +
                                      entry("b.png", "<scolor>#0000ff</scolor>")));
    auto entries = read("list.xml");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].pcolor);
    EXPECT_FALSE(entries[0].scolor);
    EXPECT_FALSE(entries[1].pcolor);
    // Two digits per channel are widened by repeating them, so ff becomes 0xffff and not 0xff00.
    EXPECT_EQ(entries[1].scolor, (tcc::wp::Colour16{0, 0, 0xffff}));
}

// Only an unknown element inside a wallpaper is logged. The <other/> beside the wallpapers is
// passed over silently, which is why exactly one warning is expected, and the entry holding the
// unknown tag still counts.
TEST_F(ListFileTest, UnknownTagsAreLoggedAndSkipped)
{
    write_text(path("list.xml"), list("<other/>" + entry("a.png", "<tiled>yes</tiled>")));
    tcc::test::LogCapture log;
    auto entries = read("list.xml");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Unknown Tag: tiled"});
}

// An empty name ends the reading of its wallpaper, but what came before it stays. In the first
// entry the filename precedes the name, so the entry survives without options and artist. In the
// second the filename comes too late, and without one the entry is left out.
TEST_F(ListFileTest, EmptyNameDropsTheElementsAfterIt)
{
    write_text(path("list.xml"),
               list("<wallpaper><filename>" + path("a.png") + "</filename><name></name>"
                    "<options>zoom</options><artist>Ann</artist></wallpaper>\n"
                    "<wallpaper><name/><filename>" + path("b.png") + "</filename></wallpaper>\n"));
    auto entries = read("list.xml");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].filename, path("a.png"));
    EXPECT_FALSE(entries[0].options);
    EXPECT_FALSE(entries[0].artist);
}

TEST_F(ListFileTest, EntriesWithoutFilenameAreLeftOut)
{
    write_text(path("list.xml"), list("<wallpaper><name>x</name></wallpaper>"
                                      "<wallpaper><filename></filename></wallpaper>" +
                                      entry("a.png")));
    auto entries = read("list.xml");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].filename, path("a.png"));
}

TEST_F(ListFileTest, GermanLocaleTakesTheLastMatchingName)
{
    // GLib looks at LANGUAGE, LC_ALL and LC_MESSAGES before LANG and takes the first that is not
    // empty, so these three must be cleared for LANG to have its effect.
    g_setenv("LANGUAGE", "", TRUE);
    g_setenv("LC_ALL", "", TRUE);
    g_setenv("LC_MESSAGES", "", TRUE);
    g_setenv("LANG", "de_DE.UTF-8", TRUE);
    // The array belongs to GLib and must not be freed. For this locale it holds both "de_DE" and
    // "de", so two of the names below match.
    const char* const* languages = g_get_language_names();
    write_text(path("list.xml"),
               list("<wallpaper><name>Plain</name><name xml:lang=\"de_DE\">Deutschland</name>"
                    "<name xml:lang=\"de\">Deutsch</name><name xml:lang=\"fr\">Francais</name>"
                    "<name>Other plain</name><filename>" + path("a.png") + "</filename></wallpaper>"
                    "<wallpaper><name xml:lang=\"fr\">Francais</name><name>Plain</name>"
                    "<filename>" + path("b.png") + "</filename></wallpaper>"));
    auto entries = tcc::wp::read_list_file(path("list.xml"), languages);
    // LANG is set back before the first assertion, so that a failure cannot leave the German
    // locale to the tests that follow.
    g_setenv("LANG", "C.UTF-8", TRUE);
    ASSERT_EQ(entries.size(), 2u);
    // The untagged "Plain" is taken first, replaced by the de_DE name and then by the de name.
    // French does not match, and a later untagged name does not replace a translated one. The
    // position in the file decides, not which language is the closer match.
    EXPECT_EQ(entries[0].name, "Deutsch");
    EXPECT_EQ(entries[1].name, "Plain");
}

// The root element may have another name than "wallpapers", but its children must be called
// "wallpaper". The file b.png exists, so its entry is absent because of the <item> tag alone.
TEST_F(ListFileTest, AnyRootNameAndOnlyWallpaperChildren)
{
    write_text(path("list.xml"), "<backgrounds><item><filename>" + path("b.png") +
                                     "</filename></item>" + entry("a.png") + "</backgrounds>");
    auto entries = read("list.xml");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].filename, path("a.png"));
}

TEST_F(ListFileTest, MalformedMissingAndHugeFilesGiveNothing)
{
    // The first 80 characters end inside the opening tag of the root element.
    write_text(path("broken.xml"), list(entry("a.png")).substr(0, 80));
    write_text(path("not-xml.xml"), "wallpaper a.png\n");
    std::string huge = list(entry("a.png"));
    // Spaces after the root element are allowed in XML, so this list is well formed and one byte
    // over the limit. Its size is the only reason to refuse it.
    huge += std::string(tcc::wp::kMaxListFileSize + 1 - huge.size(), ' ');
    write_text(path("huge.xml"), huge);
    tcc::test::LogCapture log;
    for (const char* name : {"broken.xml", "not-xml.xml", "huge.xml", "missing.xml", ""})
        EXPECT_TRUE(read(name).empty()) << name;
    EXPECT_TRUE(log.warnings().empty());
    // Just under the limit is read.
    huge.resize(tcc::wp::kMaxListFileSize);
    write_text(path("big.xml"), huge);
    EXPECT_EQ(read("big.xml").size(), 1u);
}

// Loading into a table does more than reading: it asks the table whether a filename is known and
// checks that the file exists. The name "(none)" is exempt from that check and stays although no
// such file is there.
TEST_F(ListFileTest, FirstDuplicateWinsAndMissingFilesAreDropped)
{
    write_text(path("list.xml"),
               list(entry("a.png", "<options>zoom</options>") + entry("gone.png") +
                    entry("a.png", "<options>spanned</options>") +
                    "<wallpaper><name>none</name><filename>(none)</filename></wallpaper>"));
    Table table;
    tcc::wp::load_list_file(path("list.xml"), nullptr, table.callbacks());
    EXPECT_EQ(table.order, (std::vector<std::string>{path("a.png"), "(none)"}));
    // 1 is "zoom" from the first entry; the later "spanned" was dropped as a duplicate.
    EXPECT_EQ(table.entries[path("a.png")].options, 1);

    // The same table is used for a second list, so the duplicate rule holds across files too:
    // "centered" for a.png is ignored and only b.png is added.
    write_text(path("second.xml"), list(entry("a.png", "<options>centered</options>") +
                                        entry("b.png")));
    tcc::wp::load_list_file(path("second.xml"), nullptr, table.callbacks());
    EXPECT_EQ(table.order, (std::vector<std::string>{path("a.png"), "(none)", path("b.png")}));
    EXPECT_EQ(table.entries[path("a.png")].options, 1);
}

// Adds a full set of list sources inside the test folder. None of them exists at first; each test
// writes the ones it needs, and the missing ones are part of what is tested.
class LoadListsTest : public ListFileTest {
protected:
    void SetUp() override
    {
        ListFileTest::SetUp();
        // The third value is a bare file name that is looked up inside the system folder given
        // before it, unlike the other three, which are full paths.
        sources_ = {path("config/mate/backgrounds.xml"), path("system"), "tarvo-background.xml",
                    path("home/.gnome2/wallpapers.list")};
    }
    tcc::wp::LoadOutcome load(Table& table, std::vector<std::string>* added = nullptr)
    {
        static const char* const c_only[] = {"C", nullptr};
        // The last argument receives the paths from the old list, which has no data beyond them.
        // It notes the path if the test asked for that, then inserts an entry with nothing but a
        // filename, so those entries land in the same table as the XML ones.
        return tcc::wp::load_lists(sources_, c_only, table.callbacks(),
                                   [&](const std::string& p) {
                                       if (added)
                                           added->push_back(p);
                                       ListEntry e;
                                       e.filename = p;
                                       table.callbacks().insert(std::move(e));
                                   });
    }
    tcc::wp::ListSources sources_;
};

TEST_F(LoadListsTest, SystemListThenOldList)
{
    write_text(path("system/tarvo-background.xml"), list(entry("a.png") + entry("b.png")));
    // The old list has one path per line. b.png is already known from the system list, the \r is
    // stripped from c.jpg, the blank line and the missing file are skipped, the second c.jpg is a
    // duplicate, and slides.xml counts without a final line break. Two are added to the two known,
    // giving four.
    write_text(sources_.old_list, path("b.png") + "\n" + path("c.jpg") + "\r\n\n" +
                                      path("missing.png") + "\n" + path("c.jpg") + "\n" +
                                      path("slides.xml"));
    Table table;
    std::vector<std::string> added;
    auto outcome = load(table, &added);
    EXPECT_FALSE(outcome.read_user_list);
    EXPECT_TRUE(outcome.read_system_dir);
    EXPECT_EQ(added, (std::vector<std::string>{path("c.jpg"), path("slides.xml")}));
    EXPECT_EQ(table.order.size(), 4u);
}

// A missing system folder is reported as not read and does not stop the old list from being
// loaded.
TEST_F(LoadListsTest, WithoutSystemFolderOnlyTheOldList)
{
    write_text(sources_.old_list, path("a.png") + "\n");
    Table table;
    auto outcome = load(table);
    EXPECT_FALSE(outcome.read_system_dir);
    EXPECT_EQ(table.order, std::vector<std::string>{path("a.png")});
}

// A user list that is present takes the place of the other two sources: neither b.png from the
// system list nor c.jpg from the old list appears. A picture the user removed therefore does not
// come back from the system list.
TEST_F(LoadListsTest, DeletedEntryStaysDeletedAcrossTheSystemList)
{
    write_text(sources_.user_list, list(entry("a.png", "", " deleted=\"true\"")));
    write_text(path("system/tarvo-background.xml"), list(entry("a.png") + entry("b.png")));
    write_text(sources_.old_list, path("c.jpg") + "\n");
    Table table;
    auto outcome = load(table);
    EXPECT_TRUE(outcome.read_user_list);
    EXPECT_FALSE(outcome.read_system_dir);
    ASSERT_EQ(table.order, std::vector<std::string>{path("a.png")});
    EXPECT_TRUE(table.entries[path("a.png")].deleted);

    // Written back, it is still marked, and read again it stays so.
    std::vector<SavedEntry> saved;
    // The values follow the order in which the elements are written: deleted, name, filename,
    // options, shading, two colours and artist.
    for (auto& [name, e] : table.entries)
        saved.push_back({e.deleted, e.name, e.filename, 3, 0, {}, {}, "(none)"});
    ASSERT_TRUE(tcc::wp::write_list_file(sources_.user_list, "mate-wp-list.dtd", saved, nullptr));
    // The raw text is checked before reading back, so that a writer and a reader sharing the same
    // mistake could not hide it.
    EXPECT_NE(read_text(sources_.user_list).find("<wallpaper deleted=\"true\">"), std::string::npos);
    Table again;
    load(again);
    EXPECT_TRUE(again.entries[path("a.png")].deleted);
}

class WriteListTest : public ListFileTest {};

// The text is compared with its exact indentation and element order, then read back. The ampersand
// is escaped in the file and plain again afterwards, and a colour left at its default is written
// as twelve zeros.
TEST_F(WriteListTest, WritesTheDocumentTypeAndEveryElement)
{
    std::vector<SavedEntry> entries = {
        {false, "Sea & Sky", path("a.png"), 5, 1, {0x1234, 0x5678, 0x9abc}, {}, "Ann"},
        {true, "No Desktop Background", "(none)", 3, 0, {}, {0xffff, 0xffff, 0xffff}, "(none)"},
    };
    std::string file = path("config/mate/backgrounds.xml");
    ASSERT_TRUE(tcc::wp::write_list_file(file, "mate-wp-list.dtd", entries, nullptr));
    std::string text = read_text(file);
    EXPECT_NE(text.find("<!DOCTYPE wallpapers SYSTEM \"mate-wp-list.dtd\">"), std::string::npos);
    EXPECT_NE(text.find("  <wallpaper deleted=\"false\">\n    <name>Sea &amp; Sky</name>\n"
                        "    <filename>" + path("a.png") + "</filename>\n"
                        "    <options>spanned</options>\n"
                        "    <shade_type>horizontal-gradient</shade_type>\n"
                        "    <pcolor>#123456789abc</pcolor>\n    <scolor>#000000000000</scolor>\n"
                        "    <artist>Ann</artist>\n  </wallpaper>"),
              std::string::npos)
        << text;

    auto back = tcc::wp::read_list_file(file, nullptr);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "Sea & Sky");
    EXPECT_EQ(back[0].options, 5);
    EXPECT_EQ(back[0].pcolor, entries[0].pcolor);
    EXPECT_TRUE(back[1].deleted);
    // "(none)" comes back because read_list_file does not drop names without a file behind them;
    // load_list_file does that for other names.
    EXPECT_EQ(back[1].filename, "(none)");
    EXPECT_EQ(back[1].scolor, entries[1].scolor);
}

// The document type name is taken from the argument, so the lock screen list can use the same
// writer with its own name.
TEST_F(WriteListTest, LockScreenDocumentType)
{
    std::string file = path("lockscreenbackgrounds.xml");
    ASSERT_TRUE(tcc::wp::write_list_file(file, "mate-lswp-list.dtd",
                                         {{false, "a", path("a.png"), 3, 0, {}, {}, "(none)"}},
                                         nullptr));
    EXPECT_NE(read_text(file).find("<!DOCTYPE wallpapers SYSTEM \"mate-lswp-list.dtd\">"),
              std::string::npos);
}

// An empty table counts as success, yet nothing is touched: no file is created and an existing
// list keeps its content. Callers cannot use this to empty a list.
TEST_F(WriteListTest, EmptyTableWritesNothingAndLeavesTheOldList)
{
    std::string file = path("config/mate/backgrounds.xml");
    EXPECT_TRUE(tcc::wp::write_list_file(file, "mate-wp-list.dtd", {}, nullptr));
    EXPECT_FALSE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));
    write_text(file, "old list");
    EXPECT_TRUE(tcc::wp::write_list_file(file, "mate-wp-list.dtd", {}, nullptr));
    EXPECT_EQ(read_text(file), "old list");
}

TEST_F(WriteListTest, FailedWriteKeepsTheOldList)
{
    std::string file = path("backgrounds.xml");
    write_text(file, "old list");
    // Two hundred entries come to far more than the 1024 bytes allowed below, so the write is sure
    // to hit the limit.
    std::vector<SavedEntry> entries(200, SavedEntry{false, "x", path("a.png"), 3, 0, {}, {}, "a"});
    for (std::size_t i = 0; i < entries.size(); i++)
        entries[i].name = "wallpaper " + std::to_string(i);

    // A file-size limit makes the write fail half way, as a full disk does.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore = {}, old_action = {};
    ignore.sa_handler = SIG_IGN;
    // By default SIGXFSZ ends the process. When it is ignored, the write call returns an error
    // instead, which is the path to be tested.
    sigaction(SIGXFSZ, &ignore, &old_action);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    g_autoptr(GError) error = nullptr;
    bool ok = tcc::wp::write_list_file(file, "mate-wp-list.dtd", entries, &error);
    // Limit and signal handling are restored before the checks, as the limit holds for the whole
    // process and would also affect test output sent to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old_action, nullptr);

    EXPECT_FALSE(ok);
    EXPECT_NE(error, nullptr);
    EXPECT_EQ(read_text(file), "old list");
    // No half-written file is left beside it.
    g_autoptr(GDir) dir = g_dir_open(root_.c_str(), 0, nullptr);
    for (const char* name; (name = g_dir_read_name(dir));) {
        // The list itself has no dot after "xml" and passes. The prefix would match a name such as
        // backgrounds.xml.8KMI03; the second check covers the names made by the project's own
        // saving code.
        EXPECT_FALSE(g_str_has_prefix(name, "backgrounds.xml.")) << name;
        EXPECT_FALSE(tcc::is_temp_file_name(name)) << name;
    }
}

TEST_F(WriteListTest, FolderIsMadeWhenMissing)
{
    std::string file = path("new/mate/backgrounds.xml");
    ASSERT_TRUE(tcc::wp::write_list_file(file, "mate-wp-list.dtd",
                                         {{false, "a", path("a.png"), 3, 0, {}, {}, "(none)"}},
                                         nullptr));
    EXPECT_TRUE(g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR));
}

// ---- lists that cannot be read are kept ------------------------------------------

struct FailedCase {
    const char* name;
    std::function<void(const std::string& path, const std::string& good)> make;
};

class FailedUserList : public LoadListsTest, public testing::WithParamInterface<FailedCase> {};

TEST_P(FailedUserList, IsReportedAsFailedAndGivesNothing)
{
    std::string good = list(entry("a.png") + entry("b.png"));
    g_autofree char* dir = g_path_get_dirname(sources_.user_list.c_str());
    // mkfifo, g_mkdir and symlink do not create parent folders, so the folder must be there before
    // the case runs.
    g_mkdir_with_parents(dir, 0755);
    GetParam().make(sources_.user_list, good);
    Table table;
    auto outcome = load(table);
    // A list that is there but cannot be read sets both flags. That keeps it apart from a missing
    // list, where read_user_list is false.
    EXPECT_TRUE(outcome.read_user_list);
    EXPECT_TRUE(outcome.user_list_failed);
    EXPECT_TRUE(table.order.empty());
}

// The document itself is only about 60 KB, so its size on disk says little about the memory that
// expanding it would take.
std::string entity_bomb()
{
    // One entity of 50 KB used 2,000 times: 100 MB once expanded.
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE wallpapers [\n<!ENTITY big \"" +
                      std::string(50000, 'x') + "\">\n]>\n<wallpapers><wallpaper><name>";
    for (int i = 0; i < 2000; i++)
        doc += "&big;";
    return doc + "</name><filename>/x</filename></wallpaper></wallpapers>\n";
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedUserList,
    testing::Values(
        FailedCase{"truncated", [](const std::string& p, const std::string& good) {
                       write_text(p, good.substr(0, good.size() / 2));
                   }},
        FailedCase{"over_the_cap", [](const std::string& p, const std::string& good) {
                       // The padding is legal after the root element, so only the size makes this
                       // list fail.
                       write_text(p, good + std::string(tcc::wp::kMaxListFileSize, ' '));
                   }},
        FailedCase{"not_xml", [](const std::string& p, const std::string&) {
                       write_text(p, "wallpaper a.png\n");
                   }},
        FailedCase{"empty_file", [](const std::string& p, const std::string&) {
                       write_text(p, "");
                   }},
        FailedCase{"entity_declared", [](const std::string& p, const std::string&) {
                       write_text(p, entity_bomb());
                   }},
        FailedCase{"fifo", [](const std::string& p, const std::string&) {
                       // Nothing ever writes to this pipe. An ordinary open for reading would wait
                       // for a writer and hang the test, so the load has to refuse it without
                       // blocking.
                       ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
                   }},
        FailedCase{"folder", [](const std::string& p, const std::string&) {
                       ASSERT_EQ(g_mkdir(p.c_str(), 0755), 0);
                   }},
        FailedCase{"unreadable", [](const std::string& p, const std::string& good) {
                       write_text(p, good);
                       // Root reads any file: a dangling link stands in there.
                       if (geteuid() == 0) {
                           // The file has to go first, because symlink fails when the name is
                           // already taken.
                           g_unlink(p.c_str());
                           ASSERT_EQ(symlink("/proc/self/mem", p.c_str()), 0);
                       } else {
                           // Mode 0 also shuts out the owner. The file can still be deleted at the
                           // end, since that depends on the rights of its folder.
                           ASSERT_EQ(g_chmod(p.c_str(), 0), 0);
                       }
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// Having no entries is not a failure: user_list_failed is about whether the list could be read,
// not about what it holds.
TEST_F(LoadListsTest, AWellFormedListWithoutEntriesIsNoFailure)
{
    write_text(sources_.user_list, list(""));
    Table table;
    auto outcome = load(table);
    EXPECT_TRUE(outcome.read_user_list);
    EXPECT_FALSE(outcome.user_list_failed);
}

TEST_F(ListFileTest, EntityDeclarationIsRefusedWithoutExpandingIt)
{
    // Starting from Read means that the Failed expected below must have been set by the call.
    tcc::wp::ReadStatus status = tcc::wp::ReadStatus::Read;
    auto entries = tcc::wp::read_list_text(entity_bomb(), nullptr, &status);
    EXPECT_EQ(status, tcc::wp::ReadStatus::Failed);
    EXPECT_TRUE(entries.empty());
    // Also a small internal or external entity, and a parameter entity.
    for (const char* subset : {"<!ENTITY e \"x\">", "<!ENTITY e SYSTEM \"/etc/passwd\">",
                               "<!ENTITY % p \"x\">"}) {
        // The entities are declared but not used in the body, so it is the declaration itself that
        // is refused, whatever its size or kind.
        std::string doc = std::string("<!DOCTYPE wallpapers [") + subset +
                          "]><wallpapers><wallpaper><name>n</name><filename>" + path("a.png") +
                          "</filename></wallpaper></wallpapers>";
        tcc::wp::read_list_text(doc, nullptr, &status);
        EXPECT_EQ(status, tcc::wp::ReadStatus::Failed) << subset;
    }
    // The written document type declaration alone is fine.
    tcc::wp::read_list_text(list(entry("a.png")), nullptr, &status);
    // The status was Failed after the loop, so this also shows that a successful read overwrites
    // the old value.
    EXPECT_EQ(status, tcc::wp::ReadStatus::Read);
}

// The last argument asks for a copy of the existing file before it is replaced. The copy has the
// old text unchanged, even though it is no valid list, so the user's data can still be recovered
// by hand.
TEST_F(WriteListTest, KeepOldCopiesTheFileThereFirst)
{
    std::string file = path("backgrounds.xml");
    // Sixty characters end inside the document type line, before the root element begins.
    std::string old = list(entry("a.png")).substr(0, 60);  // a list that could not be read
    write_text(file, old);
    ASSERT_TRUE(tcc::wp::write_list_file(file, "mate-wp-list.dtd",
                                         {{false, "b", path("b.png"), 3, 0, {}, {}, "(none)"}},
                                         nullptr, true));
    EXPECT_EQ(read_text(tcc::wp::backup_path(file)), old);
    EXPECT_EQ(tcc::wp::backup_path(file), path("backgrounds.xml.bak"));
    auto back = tcc::wp::read_list_file(file, nullptr);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].filename, path("b.png"));
    // Without keep_old no copy is made.
    g_unlink(tcc::wp::backup_path(file).c_str());
    ASSERT_TRUE(tcc::wp::write_list_file(file, "mate-wp-list.dtd",
                                         {{false, "c", path("c.jpg"), 3, 0, {}, {}, "(none)"}},
                                         nullptr));
    EXPECT_FALSE(g_file_test(tcc::wp::backup_path(file).c_str(), G_FILE_TEST_EXISTS));
}

// ---- every text written reads back --------------------------------------------------

struct TextCase {
    const char* name;
    const char* text;
    const char* read_back;
};

class WrittenText : public WriteListTest, public testing::WithParamInterface<TextCase> {};

// The text is used as both name and artist, since each is written to its own element. The second
// entry shows that the list stays readable after the odd one.
TEST_P(WrittenText, ReadsBack)
{
    const TextCase& c = GetParam();
    std::string file = path("backgrounds.xml");
    ASSERT_TRUE(tcc::wp::write_list_file(
        file, "mate-wp-list.dtd",
        {{false, c.text, path("a.png"), 3, 0, {}, {}, c.text},
         {false, "second", path("b.png"), 3, 0, {}, {}, "(none)"}},
        nullptr));
    auto back = tcc::wp::read_list_file(file, nullptr);
    ASSERT_EQ(back.size(), 2u) << read_text(file);
    EXPECT_EQ(back[0].name, c.read_back);
    EXPECT_EQ(back[0].artist.value_or(""), c.read_back);
    // xml_text only removes or replaces characters and leaves markup alone: <a> comes back
    // unchanged, so the escaping is a separate step of the writing.
    EXPECT_EQ(tcc::wp::xml_text(c.text), c.read_back);
}

// XML 1.0 does not allow U+0001, U+001E or U+FFFE even in escaped form, so they are dropped, while
// U+007F is allowed and kept. A byte that is not valid UTF-8 becomes U+FFFD, the bytes ef bf bd.
// In these literals the letter after a \x escape must not be a hex digit, or it would become part
// of the escape.
INSTANTIATE_TEST_SUITE_P(
    Characters, WrittenText,
    testing::Values(TextCase{"u0001", "Sea\x01Sky", "SeaSky"},
                    TextCase{"u001e", "Sea\x1eSky", "SeaSky"},
                    TextCase{"u007f_kept", "Sea\x7fSky", "Sea\x7fSky"},
                    TextCase{"ufffe", "Sea\xef\xbf\xbeSky", "SeaSky"},
                    TextCase{"invalid_utf8", "Sea\xffSky", "Sea\xef\xbf\xbdSky"},
                    TextCase{"markup", "<a> & \"b\"", "<a> & \"b\""},
                    TextCase{"chinese", "海天", "海天"}),
    [](const auto& info) { return std::string(info.param.name); });

// The file exists under its odd name, but XML cannot hold that name exactly. Only the number of
// entries and the second filename are checked: one bad name must not cost the user the other
// entries.
TEST_F(WriteListTest, ControlCharacterInAFilenameLeavesTheRestReadable)
{
    std::string odd = path("odd\x01name.png");
    write_text(odd, "picture");
    std::string file = path("backgrounds.xml");
    ASSERT_TRUE(tcc::wp::write_list_file(
        file, "mate-wp-list.dtd",
        {{false, "odd", odd, 3, 0, {}, {}, "(none)"},
         {false, "a", path("a.png"), 3, 0, {}, {}, "(none)"}},
        nullptr));
    auto back = tcc::wp::read_list_file(file, nullptr);
    ASSERT_EQ(back.size(), 2u) << read_text(file);
    EXPECT_EQ(back[1].filename, path("a.png"));
}

// ---- links and temporary files ------------------------------------------------------

TEST_F(WriteListTest, SymlinkedListKeepsItsLinkAndUpdatesTheTarget)
{
    std::string target = path("dotfiles/mate/backgrounds.xml");
    write_text(target, "old list");
    // The mode 0640 is set on purpose so that the check below can tell a kept mode from a newly
    // chosen one.
    ASSERT_EQ(g_chmod(target.c_str(), 0640), 0);
    std::string file = path("config/mate/backgrounds.xml");
    g_mkdir_with_parents(path("config/mate").c_str(), 0755);
    // The link is relative and starts from config/mate, so two steps up lead to the test folder.
    ASSERT_EQ(symlink("../../dotfiles/mate/backgrounds.xml", file.c_str()), 0);
    ASSERT_TRUE(tcc::wp::write_list_file(file, "mate-wp-list.dtd",
                                         {{false, "a", path("a.png"), 3, 0, {}, {}, "(none)"}},
                                         nullptr, true));
    // Replacing the file by renaming over its path would turn the link into a plain file. The
    // write must reach the target instead, and keep its mode.
    EXPECT_TRUE(g_file_test(file.c_str(), G_FILE_TEST_IS_SYMLINK));
    EXPECT_EQ(tcc::wp::read_list_file(target, nullptr).size(), 1u);
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // The copy is placed beside the link, under the path the caller used, although its content
    // comes from the target.
    EXPECT_EQ(read_text(tcc::wp::backup_path(file)), "old list");
}

// Returns the number of a process that has ended, for use in the name of a leftover file. Waiting
// is needed because an ended child keeps its number in use until it is collected. The child leaves
// with _exit so that it does not run the exit handlers or flush the buffers copied from the test.
pid_t finished_pid()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(LoadListsTest, StaleTemporaryFilesAreRemovedAtTheNextLoad)
{
    write_text(sources_.user_list, list(entry("a.png")));
    std::string dir = path("config/mate");
    // The name is made of a dot, the list's name, a marker, the number of the saving process and
    // six characters. The process number lets a later load tell an abandoned file from a save
    // still running.
    std::string stale = dir + "/.backgrounds.xml.tcc-save-" + std::to_string(finished_pid()) +
                        "-8KMI03";
    // This carries the number of the test process itself, which is running, so the file must be
    // left alone.
    std::string live = dir + "/.backgrounds.xml.tcc-save-" + std::to_string(getpid()) + "-AB12CD";
    // Its process has ended as well, so only the other list name keeps it from being removed.
    std::string other = dir + "/.lockscreenbackgrounds.xml.tcc-save-" +
                        std::to_string(finished_pid()) + "-QQ11ZZ";
    std::string users = dir + "/backgrounds.xml.8KMI03";
    for (const auto& p : {stale, live, other, users})
        write_text(p, "half a list");
    g_autofree char* stale_name = g_path_get_basename(stale.c_str());
    // Checks the made-up name against the project's own rule, so that the test notices if the
    // naming changes. The function takes a bare file name, hence the basename.
    ASSERT_TRUE(tcc::is_temp_file_name(stale_name));
    Table table;
    load(table);
    EXPECT_FALSE(g_file_test(stale.c_str(), G_FILE_TEST_EXISTS));
    EXPECT_TRUE(g_file_test(live.c_str(), G_FILE_TEST_EXISTS));   // a save under way
    EXPECT_TRUE(g_file_test(other.c_str(), G_FILE_TEST_EXISTS));  // another list's
    EXPECT_TRUE(g_file_test(users.c_str(), G_FILE_TEST_EXISTS));  // not a name of ours
    EXPECT_EQ(table.order.size(), 1u);
}

}  // namespace
