// main() of the tests that need no set-up of their own: gtest with the log
// capture (and its CRITICAL check) in place.
#include <gtest/gtest.h>

#include "log-capture.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    tcc::test::install_log_capture();
    return RUN_ALL_TESTS();
}
