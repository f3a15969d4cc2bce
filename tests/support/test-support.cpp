// The test library itself: the log capture under threads, matching, the
// critical check, and waiting on the main loop.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/log-capture.h"
#include "support/wait.h"

namespace {

using namespace tcc::test;

TEST(LogCapture, KeepsEveryMessageLoggedFromManyThreads)
{
    // Messages from earlier tests would upset the exact total checked below.
    clear_log();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; i++)
                g_warning("thread %d line %d", t, i);
        });
    for (int i = 0; i < 200; i++)
        g_warning("main line %d", i);
    // All writers must have finished before counting: 4 threads x 200 lines plus 200 from the main
    // thread give 1000.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(log_messages().size(), 1000u);
    EXPECT_EQ(count_logged("thread 3 line *", Match::Glob), 200);
    EXPECT_TRUE(logged("thread 2 line 199", Match::Exact));
}

TEST(LogCapture, MatchesByLevelAndPattern)
{
    clear_log();
    g_warning("Could not find widget %s", "wp_view");
    g_message("a message");
    EXPECT_TRUE(logged("find widget"));
    EXPECT_TRUE(logged("Could not", Match::Prefix));
    EXPECT_FALSE(logged("find widget", Match::Prefix));
    EXPECT_TRUE(logged("Could not find widget wp_view", Match::Exact));
    EXPECT_TRUE(logged("Could * widget wp_vie?", Match::Glob));
    // The text was logged, but as a message, and the default levels leave that out; naming the
    // level finds it on the next line.
    EXPECT_FALSE(logged("a message"));
    EXPECT_TRUE(logged("a message", Match::Exact, G_LOG_LEVEL_MESSAGE));
    EXPECT_EQ(log_entries(kAllLevels).size(), 2u);
    clear_log();
    EXPECT_TRUE(log_messages(kAllLevels).empty());
}

TEST(LogCapture, AnnouncedCriticalDoesNotFailTheTest)
{
    // The announcement has to come before the critical is logged.
    expect_critical("on purpose");
    g_critical("a critical on purpose");
    EXPECT_TRUE(logged("a critical on purpose", Match::Exact, G_LOG_LEVEL_CRITICAL));
}

TEST(LogCapture, CriticalTheTestLooksForDoesNotFailIt)
{
    // Nothing is announced here: looking the critical up afterwards is enough to account for it.
    g_critical("assertion 'keyfile != NULL' failed");
    EXPECT_TRUE(logged("keyfile != NULL"));
}

// Run only in a child process (below): logs a CRITICAL nobody announced.
TEST(Child, LogsAnUnexpectedCritical)
{
    g_critical("nobody expects this");
}

TEST(LogCapture, UnexpectedCriticalFailsTheTest)
{
    // Runs this same test binary again, because a failure in this process would fail this test
    // too.
    g_autofree char* self = g_file_read_link("/proc/self/exe", nullptr);
    ASSERT_NE(self, nullptr);
    // The filter selects just the Child test, so the child process does not start a further child.
    // As it is not "*", main leaves it alone.
    const char* argv[] = {self, "--gtest_filter=Child.*", nullptr};
    g_autofree char* out = nullptr;
    int status = 0;
    g_autoptr(GError) error = nullptr;
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_STDERR_TO_DEV_NULL,
                             nullptr, nullptr, &out, nullptr, &status, &error));
    // A failed test makes the child exit with a non-zero status, for which this check returns
    // FALSE.
    EXPECT_FALSE(g_spawn_check_wait_status(status, nullptr));
    EXPECT_NE(std::string(out).find("unexpected CRITICAL in tarvo-control-center: nobody expects this"), std::string::npos)
        << out;
    EXPECT_NE(std::string(out).find("[  FAILED  ] Child.LogsAnUnexpectedCritical"),
              std::string::npos)
        << out;
}

TEST(Wait, RunsTheMainLoopUntilTheConditionHolds)
{
    bool fired = false;
    // Fires once after 50 ms, from the main loop that wait_until runs; without that loop the flag
    // would stay false.
    g_timeout_add(50, [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
    }, &fired);
    EXPECT_TRUE(wait_until([&] { return fired; }, 5, "the timer"));
}

TEST(Wait, ConditionFromAnotherThreadIsSeenWithoutASource)
{
    std::atomic<bool> done = false;
    std::thread t([&] {
        // The thread sets the flag after 30 ms without waking the main loop, so the periodic tick
        // in poll_until is what gets the condition checked again. The flag is atomic because two
        // threads use it.
        g_usleep(30000);
        done = true;
    });
    EXPECT_TRUE(wait_until([&] { return done.load(); }, 5));
    t.join();
}

TEST(Wait, PollUntilGivesUpQuietly)
{
    EXPECT_FALSE(poll_until([] { return false; }, 0.05));
}

TEST(Wait, TimeOutFailsTheTest)
{
    testing::TestPartResultArray failures;
    {
        // While the reporter lives, failures on this thread go into the array instead of failing
        // this test. The inner scope ends it, so the assertions below report normally again.
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        EXPECT_FALSE(wait_until([] { return false; }, 0.05, "nothing"));
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("waiting for nothing"),
              std::string::npos);
    // The failure must point at the wait_until call in this file, not at wait.cpp: the default
    // source_location argument is evaluated at the call.
    EXPECT_NE(std::string(failures.GetTestPartResult(0).file_name()).find("test-support.cpp"),
              std::string::npos);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already read the filter, and "*" means none was chosen. Child tests are
    // then left out, as they fail on purpose, while an explicit filter such as "Child.*" stays as
    // given.
    if (GTEST_FLAG_GET(filter) == "*")
        GTEST_FLAG_SET(filter, "-Child.*");
    install_log_capture();
    return RUN_ALL_TESTS();
}
