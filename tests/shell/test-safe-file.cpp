// Replacing the user's files in one step, through symbolic links, and
// cleaning up after a killed save, on real files in a temporary folder.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>

#include "shell/safe-file.h"
#include "support/file-modes.h"

namespace {

// An unreadable file gives a marker text instead of an empty string, so a comparison tells a
// missing file from an empty one.
std::string read_text(const std::string& path)
{
    g_autofree char* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &text, &length, nullptr))
        return "<missing>";
    return std::string(text, length);
}

// Gives each test its own root folder with two subfolders: config holds the path being saved, and
// repo holds the targets of links. Nothing is shared between tests.
class SafeFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_autofree char* dir = g_dir_make_tmp("safe-file-XXXXXX", nullptr);
        ASSERT_NE(dir, nullptr);
        root_ = dir;
        g_mkdir(path("repo").c_str(), 0755);
        g_mkdir(path("config").c_str(), 0755);
    }
    void TearDown() override
    {
        // The path goes through a shell, so it is quoted first; a temporary folder with a space in
        // its name would otherwise split into two arguments for rm.
        g_autofree char* quoted = g_shell_quote(root_.c_str());
        g_autofree char* command = g_strdup_printf("rm -rf %s", quoted);
        ASSERT_EQ(system(command), 0);
    }
    std::string path(const std::string& name) const { return root_ + "/" + name; }
    bool write(const std::string& p, const std::string& text, GError** error = nullptr)
    {
        // The requested mode is 0644 on every call, which lets a test tell it from a mode taken
        // over from an existing file.
        return tcc::write_file_atomic(p, text.data(), text.size(), 0644, error);
    }
    // Lists hidden names too, so a leftover temporary file shows up in the comparison. A folder
    // that cannot be opened gives an empty set.
    std::set<std::string> names(const std::string& dir)
    {
        std::set<std::string> found;
        g_autoptr(GDir) d = g_dir_open(path(dir).c_str(), 0, nullptr);
        while (const char* n = d ? g_dir_read_name(d) : nullptr)
            found.insert(n);
        return found;
    }
    std::string root_;
};

TEST_F(SafeFileTest, ReplacesTheFileAndKeepsItsMode)
{
    std::string file = path("config/list");
    ASSERT_TRUE(write(file, "first"));
    EXPECT_EQ(read_text(file), "first");
    // 0600 differs from the 0644 that write() passes, so finding 0600 afterwards shows that the
    // old file's mode was carried over to its replacement.
    ASSERT_EQ(g_chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(write(file, "second"));
    EXPECT_EQ(read_text(file), "second");
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(names("config"), std::set<std::string>{"list"});
}

struct LinkCase {
    const char* name;
    const char* link_text;  // relative to config/, or absolute under the root with '@'
    bool target_exists;
};

// SafeFileTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class ThroughLinks : public SafeFileTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(ThroughLinks, TheLinkStaysAndItsTargetIsWritten)
{
    const LinkCase& c = GetParam();
    std::string target = path("repo/list");
    if (c.target_exists) {
        ASSERT_TRUE(g_file_set_contents(target.c_str(), "old", -1, nullptr));
    }
    // A leading '@' stands for the test's root, which is not known until run time: "@repo/list"
    // becomes the root followed by /repo/list. Other texts go into the link unchanged and stay
    // relative to config.
    std::string text = c.link_text[0] == '@' ? path(c.link_text + 1) : c.link_text;
    std::string link = path("config/list");
    ASSERT_EQ(symlink(text.c_str(), link.c_str()), 0);
    if (std::string(c.name) == "chain") {
        // config/list -> config/hop -> ../repo/list
        g_unlink(link.c_str());
        ASSERT_EQ(symlink("../repo/list", path("config/hop").c_str()), 0);
        ASSERT_EQ(symlink("hop", link.c_str()), 0);
    }
    // A resolved relative link may still contain "..", so config/../repo/list is reduced to
    // repo/list before it is compared with the target.
    g_autofree char* resolved = g_canonicalize_filename(tcc::resolve_links(link).c_str(), nullptr);
    EXPECT_EQ(std::string(resolved), target);
    ASSERT_TRUE(write(link, "new"));
    EXPECT_TRUE(g_file_test(link.c_str(), G_FILE_TEST_IS_SYMLINK));
    EXPECT_EQ(read_text(target), "new");
    // Holds for the dangling case too, where the write creates repo/list. A temporary file left
    // beside the target would appear as a second name.
    EXPECT_EQ(names("repo"), std::set<std::string>{"list"});
}

INSTANTIATE_TEST_SUITE_P(Links, ThroughLinks,
                         testing::Values(LinkCase{"relative", "../repo/list", true},
                                         LinkCase{"absolute", "@repo/list", true},
                                         LinkCase{"dangling", "../repo/list", false},
                                         LinkCase{"chain", "../repo/list", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SafeFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    std::string file = path("config/list");
    ASSERT_TRUE(write(file, "old"));
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct sigaction ignore = {}, old_action = {};
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write call fails with an error instead, which is the path under test.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so it can be raised again without privileges. The 4096-byte
    // save below then fails after at most 16 bytes.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    g_autoptr(GError) error = nullptr;
    bool ok = write(file, std::string(4096, 'x'), &error);
    // The limit and signal action are put back before any check, so that a failing check can still
    // write its report to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old_action, nullptr);
    EXPECT_FALSE(ok);
    ASSERT_NE(error, nullptr);
    // The message must name the file the caller asked for, not just a temporary name.
    EXPECT_NE(std::string(error->message).find(file), std::string::npos) << error->message;
    EXPECT_EQ(read_text(file), "old");
    EXPECT_EQ(names("config"), std::set<std::string>{"list"});
}

TEST_F(SafeFileTest, ReadOnlyFolderFailsWithAnError)
{
    std::string file = path("config/list");
    ASSERT_TRUE(write(file, "old"));
    // Root writes into read-only folders: file modes hold for this write.
    tcc::test::FileModesHold modes;
    ASSERT_TRUE(modes.holding());
    ASSERT_EQ(g_chmod(path("config").c_str(), 0555), 0);
    g_autoptr(GError) error = nullptr;
    EXPECT_FALSE(write(file, "new", &error));
    g_chmod(path("config").c_str(), 0755);
    EXPECT_NE(error, nullptr);
    EXPECT_EQ(read_text(file), "old");
}

TEST_F(SafeFileTest, NonRegularTargetsAreNotReplaced)
{
    std::string fifo = path("config/fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    g_autoptr(GError) error = nullptr;
    EXPECT_FALSE(write(fifo, "x", &error));
    struct stat info;
    // lstat looks at the name itself. A save that renamed a new file over the fifo would leave a
    // regular file here.
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Returns the id of a child that has ended and been waited for, so no process has it, barring
// reuse by the system. _exit keeps the child from running the test program's exit handlers.
pid_t finished_pid()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST_F(SafeFileTest, StaleTemporaryFilesAreToldApartAndRemoved)
{
    std::string dead = std::to_string(finished_pid());
    std::string alive = std::to_string(getpid());
    // A temporary name is a dot, the file name, ".tcc-save-", a process id, a dash and six
    // characters. Each kept name breaks one condition for removal: the process is alive, the form
    // is foreign, the id is not a number, the suffix has five characters, or the suffix is absent.
    const std::set<std::string> kept = {
        "list", ".list.tcc-save-" + alive + "-AB12CD",  // a save under way
        "list.8KMI03", ".list.tcc-save-x-AB12CD", ".list.tcc-save-" + dead + "-AB12C",
        ".list.tcc-save-" + dead,
    };
    for (const auto& n : kept)
        ASSERT_TRUE(g_file_set_contents(path("config/" + n).c_str(), "x", -1, nullptr));
    std::string stale = ".list.tcc-save-" + dead + "-8KMI03";
    std::string other_stale = ".other.tcc-save-" + dead + "-QQ11ZZ";
    for (const auto& n : {stale, other_stale})
        ASSERT_TRUE(g_file_set_contents(path("config/" + n).c_str(), "x", -1, nullptr));
    EXPECT_TRUE(tcc::is_temp_file_name(stale.c_str()));
    EXPECT_FALSE(tcc::is_temp_file_name("list.8KMI03"));

    // Cleaning up for one file leaves the stale file of "other" alone, hence a count of 1. The
    // folder-wide call further down then removes that one.
    EXPECT_EQ(tcc::remove_stale_temp_files_for(path("config/list")), 1u);
    std::set<std::string> expected = kept;
    expected.insert(other_stale);
    EXPECT_EQ(names("config"), expected);
    EXPECT_EQ(tcc::remove_stale_temp_files_in(path("config")), 1u);
    EXPECT_EQ(names("config"), kept);
}

TEST_F(SafeFileTest, StaleTemporaryFilesBesideALinksTargetAreRemoved)
{
    ASSERT_EQ(symlink("../repo/list", path("config/list").c_str()), 0);
    // The stale file lies in repo, not in config, so the cleanup finds it only by following the
    // link first and searching the target's folder.
    std::string stale = path("repo/.list.tcc-save-" + std::to_string(finished_pid()) + "-8KMI03");
    ASSERT_TRUE(g_file_set_contents(stale.c_str(), "x", -1, nullptr));
    EXPECT_EQ(tcc::remove_stale_temp_files_for(path("config/list")), 1u);
    EXPECT_FALSE(g_file_test(stale.c_str(), G_FILE_TEST_EXISTS));
}

TEST_F(SafeFileTest, ReplacingALinkAtThePathLeavesItsTargetAlone)
{
    ASSERT_TRUE(write(path("repo/index"), "theirs"));
    ASSERT_EQ(symlink(path("repo/index").c_str(), path("config/index").c_str()), 0);
    ASSERT_TRUE(tcc::write_file_atomic_at(path("config/index"), "ours", 4, 0600,
                                          tcc::LinkAtPath::Replace, nullptr));
    struct stat info;
    ASSERT_EQ(lstat(path("config/index").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(read_text(path("config/index")), "ours");
    EXPECT_EQ(read_text(path("repo/index")), "theirs");
}

}  // namespace

// What a reader gets for the things a user or a program may put at a path.
TEST_F(SafeFileTest, ReadsOnlyRegularFilesUpToTheCap)
{
    ASSERT_TRUE(write(path("config/small"), "abc"));
    ASSERT_TRUE(write(path("config/large"), std::string(101, 'x')));
    ASSERT_EQ(mkfifo(path("config/fifo").c_str(), 0600), 0);
    struct Case {
        std::string file;
        std::optional<std::string> contents;
        GFileError code;
    };
    const Case cases[] = {
        {path("config/small"), "abc", G_FILE_ERROR_FAILED},
        {path("config/large"), std::nullopt, G_FILE_ERROR_FAILED},
        {path("config/fifo"), std::nullopt, G_FILE_ERROR_INVAL},  // must not wait for a writer
        {"/dev/zero", std::nullopt, G_FILE_ERROR_INVAL},          // must not read for ever
        {path("config"), std::nullopt, G_FILE_ERROR_INVAL},
        {path("config/none"), std::nullopt, G_FILE_ERROR_NOENT},
    };
    for (const Case& c : cases) {
        g_autoptr(GError) error = nullptr;
        std::optional<std::string> got = tcc::read_regular_file(c.file, 100, &error);
        EXPECT_EQ(got, c.contents) << c.file;
        if (!c.contents) {
            EXPECT_TRUE(g_error_matches(error, G_FILE_ERROR, c.code))
                << c.file << ": " << (error ? error->message : "no error");
        }
    }
}
