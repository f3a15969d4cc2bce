// The monitor files around an apply: what stands there read without opening
// anything but a regular file, and put back exactly.  Also the apply's
// messages in the shipped Chinese catalogue.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "panels/display/monitor-files.h"
#include "shell/message-catalogue.h"

namespace {

using namespace tcc::display;

std::string read_text(const std::string& path)
{
    g_autofree char* text = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &text, &length, nullptr))
        return "(unreadable)";
    return std::string(text, length);
}

void write_text(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(g_file_set_contents(path.c_str(), text.c_str(), gssize(text.size()), nullptr));
}

class MonitorFileState : public ::testing::Test {
protected:
    std::string dir;
    std::string path;
    std::string dotfile;  // a target outside the folder, for links

    void SetUp() override
    {
        g_autofree char* made = g_dir_make_tmp("tcc-monitor-files-XXXXXX", nullptr);
        ASSERT_NE(made, nullptr);
        dir = made;
        path = dir + "/monitors.xml";
        dotfile = dir + "/dotfiles-monitors.xml";
    }

    void TearDown() override
    {
        for (const std::string& p : {path, dotfile, dir + "/other"})
            g_unlink(p.c_str());
        g_rmdir(dir.c_str());
    }
};

// Each kind of file: read, overwritten the way the output library does (a
// regular file renamed into place), and put back as it was.
TEST_F(MonitorFileState, PutBackAsItWas)
{
    enum class Before { Absent, Regular, Link, DanglingLink };
    for (Before before : {Before::Absent, Before::Regular, Before::Link, Before::DanglingLink}) {
        SCOPED_TRACE(int(before));
        g_unlink(path.c_str());
        g_unlink(dotfile.c_str());
        if (before == Before::Regular)
            write_text(path, "<monitors version=\"1\">old</monitors>\n");
        if (before == Before::Link || before == Before::DanglingLink) {
            ASSERT_EQ(symlink(dotfile.c_str(), path.c_str()), 0);
        }
        if (before == Before::Link)
            write_text(dotfile, "kept in the dotfiles\n");

        FileState state;
        g_autoptr(GError) error = nullptr;
        ASSERT_TRUE(read_file_state(path, &state, &error)) << error->message;

        // What an apply leaves: the link moved away, a new regular file,
        // the link's target written over.
        write_text(dir + "/other", "new");
        ASSERT_EQ(g_rename((dir + "/other").c_str(), path.c_str()), 0);
        if (before == Before::Link)
            write_text(dotfile, "written over\n");

        ASSERT_TRUE(restore_file_state(path, state, &error)) << error->message;
        GStatBuf st;
        bool present = g_lstat(path.c_str(), &st) == 0;
        switch (before) {
        case Before::Absent:
            EXPECT_FALSE(present);
            break;
        case Before::Regular:
            EXPECT_TRUE(present && S_ISREG(st.st_mode));
            EXPECT_EQ(read_text(path), "<monitors version=\"1\">old</monitors>\n");
            break;
        case Before::Link:
        case Before::DanglingLink: {
            ASSERT_TRUE(present && S_ISLNK(st.st_mode));
            g_autofree char* target = g_file_read_link(path.c_str(), nullptr);
            EXPECT_STREQ(target, dotfile.c_str());
            if (before == Before::Link) {
                EXPECT_EQ(read_text(dotfile), "kept in the dotfiles\n");
            }
            break;
        }
        }
    }
}

// A FIFO (also behind a link) or a folder is neither opened nor taken: the
// output library would wait on a FIFO for good.
TEST_F(MonitorFileState, OnlyRegularFilesAreRead)
{
    struct Case {
        const char* what;
        bool link;
        bool fifo;
    };
    for (const Case& c : {Case{"fifo", false, true}, Case{"link to a fifo", true, true},
                          Case{"folder", false, false}}) {
        SCOPED_TRACE(c.what);
        g_unlink(path.c_str());
        g_unlink(dotfile.c_str());
        g_rmdir(dotfile.c_str());
        std::string made = c.link ? dotfile : path;
        int made_ok = c.fifo ? mkfifo(made.c_str(), 0600) : g_mkdir(made.c_str(), 0700);
        ASSERT_EQ(made_ok, 0);
        if (c.link) {
            ASSERT_EQ(symlink(dotfile.c_str(), path.c_str()), 0);
        }

        FileState state;
        g_autoptr(GError) error = nullptr;
        EXPECT_FALSE(read_file_state(path, &state, &error));
        ASSERT_NE(error, nullptr);
        EXPECT_NE(std::string(error->message).find("is not a regular file"), std::string::npos)
            << error->message;
        g_unlink(path.c_str());
        g_rmdir(path.c_str());
    }
}

TEST(MonitorFileTranslations, TheApplysMessagesAreInChinese)
{
    std::string bytes = read_text(TARVO_ZH_CN_MO);
    auto originals = tcc::reverse_catalogue(bytes);
    std::vector<std::string> translated;
    for (const auto& [translation, texts] : originals)
        for (const std::string& text : texts)
            translated.push_back(text);
    auto has = [&](const std::string& text) {
        for (const std::string& t : translated)
            if (t == text)
                return true;
        return false;
    };
    for (const char* text :
         {"The display maybe abnormal or unable to displayed due to the compatibility problem "
          "between display device and graphics card after the resolution or refresh rate is "
          "modified.\n\nIf an exception is encountered. Please wait for 15 second, and the "
          "system will automatically restore the settings for you!",
          "Change Display Attribute", "I known, Continue", "Could not save the monitor configuration",
          "Could not apply the display configuration", "%s is not a regular file"})
        EXPECT_TRUE(has(text)) << text;
}

}  // namespace
