// Display-free pieces of the autostart code: free file names, the program
// lookup of the details dialog, the session utilities and the key-file
// helpers, on real files in a temporary folder.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "autostart-fixture.h"
#include "support/file-modes.h"
#include "support/log-capture.h"
#include "support/wait.h"
#include "panels/session-properties/autostart-util.h"
#include "panels/session-properties/gsm-util.h"
#include "panels/session-properties/gsp-keyfile.h"

namespace {

using tcc::test::dirs;
using tcc::test::path_in;

// Setting up at namespace scope runs this while static objects are initialised, before main starts
// a test, so tests can use dirs() without a setup step of their own.
const auto& g_env = tcc::test::setup_environment("autostart-util");

// --- free file names ----------------------------------------------------

struct NameCase {
    // May come with or without the .desktop suffix; the result carries it either way.
    const char* suggestion;
    std::vector<std::string> taken;  // basenames taken
    const char* expected;            // nullptr: none
};

class FreeName : public testing::TestWithParam<NameCase> {};

TEST_P(FreeName, SkipsTakenNames)
{
    const auto& c = GetParam();
    std::set<std::string> taken(c.taken.begin(), c.taken.end());
    std::vector<std::string> paths;
    // The lambda stands in for the file system, so the folder need not exist. Returning true means
    // taken and sends the search on to the next candidate.
    auto result = tcc::gsp::find_free_basename(
        c.suggestion, "/home/u/.config/autostart",
        [&](const std::string& base, const std::string& path) {
            paths.push_back(path);
            // The candidate arrives both as a bare name and as a joined path. The two must agree,
            // or the check would look at a different file from the one that is named in the
            // result.
            EXPECT_EQ(path, "/home/u/.config/autostart/" + base);
            return taken.count(base) > 0;
        });
    if (c.expected) {
        // ASSERT and not EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.expected);
    } else {
        EXPECT_FALSE(result.has_value());
    }
}

// One .desktop suffix is dropped before a counter is added, so foo.desktop with two names taken
// gives foo-2.desktop. The suffix is dropped only once, and a number already in the name is no
// counter: foo-1 becomes foo-1-1. An empty stem, the parent folder and a name with a slash are
// refused although nothing is taken.
INSTANTIATE_TEST_SUITE_P(
    Names, FreeName,
    testing::Values(NameCase{"foo", {}, "foo.desktop"},
                    NameCase{"foo.desktop", {}, "foo.desktop"},
                    NameCase{"foo", {"foo.desktop"}, "foo-1.desktop"},
                    NameCase{"foo", {"foo.desktop", "foo-1.desktop"}, "foo-2.desktop"},
                    NameCase{"foo.desktop", {"foo.desktop", "foo-1.desktop"}, "foo-2.desktop"},
                    NameCase{"foo.desktop.desktop", {}, "foo.desktop.desktop"},
                    NameCase{"foo-1", {"foo-1.desktop"}, "foo-1-1.desktop"},
                    NameCase{"", {}, nullptr},
                    NameCase{".desktop", {}, nullptr},
                    NameCase{"..", {}, nullptr},
                    NameCase{"a/b", {}, nullptr}));

// Both sides of the limit: with everything taken the search must end, and with only the last
// candidate free it must still find it.
TEST(FreeNameLimit, GivesUpAfterCounter9998)
{
    int asked = 0;
    std::string last;
    auto all_taken = tcc::gsp::find_free_basename("foo", "/d", [&](const std::string& b, const std::string&) {
        asked++;
        last = b;
        return true;
    });
    EXPECT_FALSE(all_taken.has_value());
    EXPECT_EQ(asked, 9999);  // the plain name and the counters 1 to 9998
    EXPECT_EQ(last, "foo-9998.desktop");

    // Reports all names but the last as taken, so stopping one counter early would return nothing
    // here.
    auto last_free = tcc::gsp::find_free_basename("foo", "/d", [](const std::string& b, const std::string&) {
        return b != "foo-9998.desktop";
    });
    ASSERT_TRUE(last_free.has_value());
    EXPECT_EQ(*last_free, "foo-9998.desktop");
}

// --- the program of a command --------------------------------------------

struct ProgramCase {
    const char* command;
    // Colon-separated folders, tried from left to right like PATH.
    const char* search_path;
    // Full paths for which the callback answers that a file exists.
    std::vector<std::string> files;
    const char* expected;
};

class ProgramFile : public testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramFile, FoundAsGivenOrThroughThePath)
{
    const auto& c = GetParam();
    std::set<std::string> files(c.files.begin(), c.files.end());
    // Only the callback decides what exists, so the result does not depend on the programs
    // installed on the test machine.
    auto result = tcc::gsp::find_program_file(
        c.command, c.search_path, [&](const std::string& p) { return files.count(p) > 0; });
    if (c.expected)
        EXPECT_EQ(result.value_or("<none>"), c.expected);
    else
        EXPECT_FALSE(result.has_value());
}

// An absolute command is checked as it stands. Otherwise the first folder with a hit wins, so
// /a/foo comes before /b/foo. The empty command has "/a/" among its files because joining a folder
// and an empty name would find it. A leading space gives no program even though /a/foo exists.
INSTANTIATE_TEST_SUITE_P(
    Commands, ProgramFile,
    testing::Values(
        ProgramCase{"/opt/foo --bar", "/usr/bin", {"/opt/foo"}, "/opt/foo"},
        ProgramCase{"foo --bar", "/usr/local/bin:/usr/bin", {"/usr/bin/foo"}, "/usr/bin/foo"},
        ProgramCase{"foo", "/a:/b", {"/a/foo", "/b/foo"}, "/a/foo"},
        ProgramCase{"foo  --bar", "/a", {"/a/foo"}, "/a/foo"},
        ProgramCase{"foo", "/a", {}, nullptr},
        ProgramCase{"", "/a", {"/a/"}, nullptr},
        ProgramCase{" foo", "/a", {"/a/foo"}, nullptr}));

// --- session utilities ---------------------------------------------------

TEST(SessionUtil, AutostartDirsInPriorityOrder)
{
    g_auto(GStrv) list = gsm_util_get_autostart_dirs();
    // Copies the strings, so the comparison does not depend on the C array, which g_auto frees at
    // the end of the test.
    std::vector<std::string> got(list, list + g_strv_length(list));
    // The folder at position 1 is expected again at position 3. Repeats stay in the list, so a
    // folder's index remains its place in the search order; dropping the repeat would move the
    // last folder from 4 to 3.
    std::vector<std::string> expected = {dirs().user, dirs().etc_xdg, dirs().second,
                                         dirs().etc_xdg, dirs().fourth};
    EXPECT_EQ(got, expected);
}

struct BlankCase {
    const char* text;
    bool blank;
};

class Blank : public testing::TestWithParam<BlankCase> {};

TEST_P(Blank, WhiteSpaceOnly)
{
    // A gboolean is an int, so it is turned into a bool before the comparison; any nonzero value
    // then counts as true.
    EXPECT_EQ(bool(gsm_util_text_is_blank(GetParam().text)), GetParam().blank)
        << (GetParam().text ? GetParam().text : "(null)");
}

// A null text counts as blank. The last case is a no-break space in UTF-8: only ASCII white space
// is blank, so those two bytes are text.
INSTANTIATE_TEST_SUITE_P(Texts, Blank,
                         testing::Values(BlankCase{nullptr, true}, BlankCase{"", true},
                                         BlankCase{" \t\n\v\f\r", true}, BlankCase{"a", false},
                                         BlankCase{"  a ", false},
                                         BlankCase{"\xc2\xa0", false}));

// --- key-file helpers ----------------------------------------------------

GKeyFile* keyfile_from(const std::string& text)
{
    // The caller owns the result and holds it in a g_autoptr.
    GKeyFile* keyfile = g_key_file_new();
    // EXPECT is used because ASSERT needs a function that returns void. After a parse error the
    // test is marked as failed but still gets a key file, not null.
    EXPECT_TRUE(g_key_file_load_from_data(keyfile, text.data(), text.size(), G_KEY_FILE_NONE,
                                          nullptr));
    return keyfile;
}

struct ShownCase {
    const char* lines;
    // With nullptr there is no desktop to compare with.
    const char* desktop;
    bool shown;
};

class Shown : public testing::TestWithParam<ShownCase> {};

TEST_P(Shown, OnlyShowInAndNotShowIn)
{
    g_autoptr(GKeyFile) keyfile =
        keyfile_from(std::string("[Desktop Entry]\nExec=x\n") + GetParam().lines);
    EXPECT_EQ(bool(gsp_key_file_get_shown(keyfile, GetParam().desktop)), GetParam().shown)
        << GetParam().lines;
}

// An empty OnlyShowIn names no desktop and so hides the entry from all of them, unlike a missing
// one. When both lists name MATE, NotShowIn wins. Without a desktop the lists are not applied, so
// OnlyShowIn=GNOME still gives shown.
INSTANTIATE_TEST_SUITE_P(
    Lists, Shown,
    testing::Values(ShownCase{"", "MATE", true}, ShownCase{"OnlyShowIn=GNOME;\n", "MATE", false},
                    ShownCase{"OnlyShowIn=GNOME;MATE;\n", "MATE", true},
                    ShownCase{"OnlyShowIn=\n", "MATE", false},
                    ShownCase{"NotShowIn=MATE;\n", "MATE", false},
                    ShownCase{"NotShowIn=KDE;XFCE;\n", "MATE", true},
                    ShownCase{"OnlyShowIn=MATE;\nNotShowIn=MATE;\n", "MATE", false},
                    ShownCase{"OnlyShowIn=GNOME;\n", nullptr, true}));

struct BoolCase {
    const char* line;
    // Returned when the key is missing or its value is no boolean.
    gboolean fallback;
    gboolean expected;
};

class Boolean : public testing::TestWithParam<BoolCase> {};

TEST_P(Boolean, DefaultForMissingOrBadValues)
{
    g_autoptr(GKeyFile) keyfile =
        keyfile_from(std::string("[Desktop Entry]\n") + GetParam().line);
    EXPECT_EQ(gsp_key_file_get_boolean(keyfile, "Hidden", GetParam().fallback),
              GetParam().expected);
}

// GKeyFile does not parse "yes" as a boolean. It and the missing key are tried with both
// fallbacks, so a helper that gave a fixed answer could not pass.
INSTANTIATE_TEST_SUITE_P(Values, Boolean,
                         testing::Values(BoolCase{"", FALSE, FALSE}, BoolCase{"", TRUE, TRUE},
                                         BoolCase{"Hidden=true\n", FALSE, TRUE},
                                         BoolCase{"Hidden=false\n", TRUE, FALSE},
                                         BoolCase{"Hidden=yes\n", TRUE, TRUE},
                                         BoolCase{"Hidden=yes\n", FALSE, FALSE}));

struct LocaleCase {
    const char* language;
    const char* key;  // the key written
};

class LocaleString : public testing::TestWithParam<LocaleCase> {
protected:
    void TearDown() override { g_unsetenv("LANGUAGE"); }
};

TEST_P(LocaleString, FirstLanguageWithoutCodeset)
{
    // Must come before the helper call, because GLib works out the language list from the
    // environment. LANGUAGE goes before the other locale variables, so the machine's own locale
    // does not matter.
    g_setenv("LANGUAGE", GetParam().language, TRUE);
    g_autoptr(GKeyFile) keyfile = keyfile_from("[Desktop Entry]\nExec=x\n");
    gsp_key_file_set_locale_string(keyfile, "Name", "Wert");
    // Reads the exact key. A locale-aware lookup could fall back to another key and hide a wrong
    // suffix.
    g_autofree char* value = g_key_file_get_value(keyfile, "Desktop Entry", GetParam().key, nullptr);
    EXPECT_STREQ(value, "Wert");

    // The untranslated key is filled from it when missing.
    EXPECT_FALSE(g_key_file_has_key(keyfile, "Desktop Entry", "Name", nullptr) &&
                 std::string(GetParam().key) != "Name");
    gsp_key_file_ensure_C_key(keyfile, "Name");
    g_autofree char* untranslated = g_key_file_get_value(keyfile, "Desktop Entry", "Name", nullptr);
    EXPECT_STREQ(untranslated, "Wert");
}

// The codeset is cut off, so de_DE.UTF-8 writes Name[de_DE]. Of a colon-separated list only the
// first language counts: zh_CN.UTF-8:en writes Name[zh_CN].
INSTANTIATE_TEST_SUITE_P(Languages, LocaleString,
                         testing::Values(LocaleCase{"de_DE.UTF-8", "Name[de_DE]"},
                                         LocaleCase{"fr", "Name[fr]"},
                                         LocaleCase{"zh_CN.UTF-8:en", "Name[zh_CN]"}));

struct LookupCase {
    const char* language;
    const char* lines;
};

class LocaleLookup : public testing::TestWithParam<LookupCase> {
protected:
    void TearDown() override { g_unsetenv("LANGUAGE"); }
};

// The lookup without errors gives what GKeyFile's own lookup gives.
TEST_P(LocaleLookup, SameAsGKeyFile)
{
    g_setenv("LANGUAGE", GetParam().language, TRUE);
    g_autoptr(GKeyFile) keyfile =
        keyfile_from(std::string("[Desktop Entry]\n") + GetParam().lines);
    // The three keys are asked for in all cases, including those that lack them. Both lookups then
    // give null, which EXPECT_STREQ accepts as equal.
    for (const char* key : {"Name", "Comment", "Icon"}) {
        g_autofree char* ours = tcc::gsp::locale_string(keyfile, key);
        g_autofree char* theirs =
            g_key_file_get_locale_string(keyfile, "Desktop Entry", key, nullptr, nullptr);
        EXPECT_STREQ(ours, theirs) << key << " with " << GetParam().language;
    }
    // The plain lookup ignores translations: with only Name[fr] present it must give null, as
    // GKeyFile does.
    g_autofree char* plain = tcc::gsp::plain_string(keyfile, "Name");
    g_autofree char* gplain = g_key_file_get_string(keyfile, "Desktop Entry", "Name", nullptr);
    EXPECT_STREQ(plain, gplain);
}

// No results are listed, since GKeyFile supplies them at run time. The cases cover an exact match,
// a fall back from de_AT to de, a translation for another language only, the C locale, and no keys
// at all.
INSTANTIATE_TEST_SUITE_P(
    Keys, LocaleLookup,
    testing::Values(LookupCase{"de_DE.UTF-8", "Name=N\nName[de]=D\nName[de_DE]=DD\n"},
                    LookupCase{"de_AT", "Name=N\nName[de]=D\nComment[fr]=F\n"},
                    LookupCase{"fr", "Name[fr]=F\nIcon=i\nIcon[fr]=if\n"},
                    LookupCase{"C.UTF-8", "Name=N\nName[C]=C\n"},
                    LookupCase{"ja", "Name=N\nComment=C\n"},
                    LookupCase{"zh_CN", ""}));

TEST(KeyFile, EnsureCKeyKeepsAnUntranslatedValue)
{
    g_setenv("LANGUAGE", "de", TRUE);
    // Both keys exist, so a helper that always copied the translation would turn Old into Neu.
    g_autoptr(GKeyFile) keyfile = keyfile_from("[Desktop Entry]\nName=Old\nName[de]=Neu\n");
    gsp_key_file_ensure_C_key(keyfile, "Name");
    g_autofree char* value = g_key_file_get_value(keyfile, "Desktop Entry", "Name", nullptr);
    EXPECT_STREQ(value, "Old");

    // An untranslated key that is present but empty counts as missing and is filled from Name[de].
    g_autoptr(GKeyFile) empty = keyfile_from("[Desktop Entry]\nName=\nName[de]=Neu\n");
    gsp_key_file_ensure_C_key(empty, "Name");
    g_autofree char* filled = g_key_file_get_value(empty, "Desktop Entry", "Name", nullptr);
    EXPECT_STREQ(filled, "Neu");
    // A plain TEST has no TearDown, so the variable is removed by hand.
    g_unsetenv("LANGUAGE");
}

TEST(KeyFile, PopulateAndWriteReplaceTheWholeFile)
{
    // The folder has to start out empty, because its complete listing is compared below.
    tcc::test::clear_dirs();
    std::string path = path_in(dirs().scratch, "out.desktop");
    // The old text is longer than the new, so writing over it without cutting it off would leave a
    // tail behind.
    tcc::test::write_file(path, "old contents that are much longer than the new ones\n");
    struct stat before;
    // Notes the inode number of the old file for the comparison after the write.
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    g_autoptr(GKeyFile) keyfile = g_key_file_new();
    gsp_key_file_populate(keyfile);
    g_autoptr(GError) error = nullptr;
    ASSERT_TRUE(gsp_key_file_to_file(keyfile, path.c_str(), &error));
    auto keys = tcc::test::desktop_keys(path);
    // Comparing the whole map shows that populate sets these two keys and no others.
    EXPECT_EQ(keys, (std::map<std::string, std::string>{{"Type", "Application"},
                                                          {"Exec", "/bin/false"}}));
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file took the old one's place

    // Only the file itself is left in the folder (no temporary files).
    g_autoptr(GDir) dir = g_dir_open(dirs().scratch.c_str(), 0, nullptr);
    std::vector<std::string> names;
    while (const char* n = g_dir_read_name(dir))
        names.emplace_back(n);
    EXPECT_EQ(names, std::vector<std::string>{"out.desktop"});

    // Missing parent folders are not created; the write fails and sets the error.
    std::string missing = path_in(dirs().scratch, "no/such/folder/x.desktop");
    // A GError has to be null before it is passed on again, as GLib does not allow one error to
    // overwrite another.
    g_clear_error(&error);
    EXPECT_FALSE(gsp_key_file_to_file(keyfile, missing.c_str(), &error));
    EXPECT_NE(error, nullptr);
}

TEST(KeyFile, WriteChecksItsArguments)
{
    tcc::test::clear_log();
    g_autoptr(GKeyFile) keyfile = g_key_file_new();
    // A null argument is reported in the log and gives FALSE without an error object, so a caller
    // that only looks at the error would miss it.
    EXPECT_FALSE(gsp_key_file_to_file(nullptr, "/tmp/x", nullptr));
    EXPECT_FALSE(gsp_key_file_to_file(keyfile, nullptr, nullptr));
    // The log holds the text of the failed condition, so renaming the parameter in the checked
    // function breaks this test.
    EXPECT_TRUE(tcc::test::logged("keyfile != NULL"));
    EXPECT_TRUE(tcc::test::logged("path != NULL"));
}

// --- loading desktop files ---------------------------------------------------

enum class Kind { Good, AtLimit, Missing, Directory, Fifo, DanglingLink, Empty, Binary, Huge,
                  Malformed, OtherGroupOnly, Unreadable };

struct LoadCase {
    // Gives both the file's basename and the name of the test case.
    const char* name;
    Kind kind;
    bool loads;
};

// Builds a valid entry of exactly size bytes. The fixed start takes 24 bytes and ends in a comment
// sign, so the filling is one long comment; the newline is the last byte. A size below 25 would
// cut into the start.
std::string valid_of_size(size_t size)
{
    std::string text = "[Desktop Entry]\nExec=x\n#";
    text.resize(size - 1, 'x');
    text += '\n';
    return text;
}

// A failing ASSERT in here leaves only this helper; the calling test runs on.
void make_file(const std::string& path, Kind kind)
{
    switch (kind) {
    case Kind::Good:
        tcc::test::write_file(path, "[Desktop Entry]\nName=Good\nExec=good\n");
        break;
    case Kind::AtLimit:
        // Exactly the limit must still load; together with Huge, one byte more, this pins down the
        // boundary.
        tcc::test::write_file(path, valid_of_size(size_t(tcc::gsp::kMaxDesktopFileSize)));
        break;
    // Nothing is created. This relies on the caller having emptied the folder.
    case Kind::Missing:
        break;
    case Kind::Directory:
        g_mkdir(path.c_str(), 0700);
        break;
    case Kind::Fifo:
        // Nobody ever writes to the pipe, so a loader that opened it in blocking mode would hang
        // instead of failing.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
    case Kind::DanglingLink:
        // The link itself exists, so only following it shows that there is no file.
        ASSERT_EQ(symlink("/nonexistent/target.desktop", path.c_str()), 0);
        break;
    case Kind::Empty:
        tcc::test::write_file(path, "");
        break;
    case Kind::Binary: {
        std::string data;
        // 131 is odd, so each run of 256 steps yields all byte values once, NUL included; the data
        // starts with 7, 138, 13.
        for (int i = 0; i < 4096; i++)
            data += char((i * 131 + 7) % 256);
        tcc::test::write_file(path, data);
        break;
    }
    case Kind::Huge:
        tcc::test::write_file(path, valid_of_size(size_t(tcc::gsp::kMaxDesktopFileSize) + 1));
        break;
    case Kind::Malformed:
        tcc::test::write_file(path, "[Desktop Entry]\nName=Broken\nthis line has no equals sign\n");
        break;
    case Kind::OtherGroupOnly:
        // A well-formed key file that must still be refused, because it has no Desktop Entry
        // group.
        tcc::test::write_file(path, "[Something Else]\nExec=x\n");
        break;
    case Kind::Unreadable:
        tcc::test::write_file(path, "[Desktop Entry]\nExec=x\n");
        // The mode is taken away after writing, as the file could not be opened for writing
        // afterwards.
        g_chmod(path.c_str(), 0);
        break;
    }
}

class LoadDesktopFile : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadDesktopFile, OnlyRegularParsableEntries)
{
    const auto& c = GetParam();
    tcc::test::clear_dirs();
    std::string path = path_in(dirs().scratch, std::string(c.name) + ".desktop");
    make_file(path, c.kind);
    g_autoptr(GKeyFile) keyfile = g_key_file_new();
    g_autoptr(GError) error = nullptr;
    // Root (as in CI) is held to the file's mode like a user.
    tcc::test::FileModesHold modes;
    ASSERT_TRUE(modes.holding());
    bool loaded = tcc::gsp::load_desktop_file(keyfile, path.c_str(), G_KEY_FILE_NONE, &error);
    EXPECT_EQ(loaded, c.loads) << c.name;
    EXPECT_EQ(error == nullptr, c.loads);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadDesktopFile,
    testing::Values(LoadCase{"good", Kind::Good, true}, LoadCase{"at-limit", Kind::AtLimit, true},
                    LoadCase{"missing", Kind::Missing, false},
                    LoadCase{"directory", Kind::Directory, false},
                    LoadCase{"fifo", Kind::Fifo, false},
                    LoadCase{"dangling", Kind::DanglingLink, false},
                    LoadCase{"empty", Kind::Empty, false}, LoadCase{"binary", Kind::Binary, false},
                    LoadCase{"huge", Kind::Huge, false},
                    LoadCase{"malformed", Kind::Malformed, false},
                    LoadCase{"other-group", Kind::OtherGroupOnly, false},
                    LoadCase{"unreadable", Kind::Unreadable, false}),
    [](const testing::TestParamInfo<LoadCase>& info) {
        // Test names may hold only letters, digits and underscores, so at-limit becomes at_limit.
        std::string n = info.param.name;
        for (auto& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });

TEST(WriteNewFile, NeverReplacesAFile)
{
    tcc::test::clear_dirs();
    std::string path = path_in(dirs().scratch, "new.desktop");
    g_autoptr(GError) error = nullptr;
    ASSERT_TRUE(tcc::gsp::write_new_file(path.c_str(), "abc", 3, &error));
    EXPECT_EQ(tcc::test::read_file(path), "abc");
    // The refused text has another length and other contents, so even a partial write would show
    // in the file read below.
    EXPECT_FALSE(tcc::gsp::write_new_file(path.c_str(), "defg", 4, &error));
    EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_EXISTS));
    EXPECT_EQ(tcc::test::read_file(path), "abc");

    g_autoptr(GDir) dir = g_dir_open(dirs().scratch.c_str(), 0, nullptr);
    int count = 0;
    while (g_dir_read_name(dir))
        count++;
    // Neither the successful nor the refused write may leave a temporary file beside the target.
    EXPECT_EQ(count, 1);
}

}  // namespace
