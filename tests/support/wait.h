#pragma once

// Waiting in tests: run the main loop until something holds, with a time-out
// as a safety net against hanging (never as a measurement).
#include <glib.h>

#include <functional>
#include <source_location>
#include <string>

namespace tcc::test {

inline constexpr double kWaitSeconds = 10;

// Dispatches what the default main context has ready, without blocking.
void iterate();

// Runs the main loop until `condition` holds.  On time-out the test fails
// (at the caller's line, naming `what` when given) and false is returned,
// so that a caller can stop: ASSERT_TRUE(wait_until(...)).  The time-out is
// stretched by $TARVO_WAIT_SCALE (the session sets it in sanitizer builds).
bool wait_until(const std::function<bool()>& condition, double seconds = kWaitSeconds,
                const std::string& what = {},
                std::source_location where = std::source_location::current());

// The factor wait_until stretches its time-outs by ($TARVO_WAIT_SCALE, at
// least 1): above 1 the programs run several times slower than usual.
double wait_scale();

// As wait_until, without failing the test on time-out: for conditions that
// may rightly never hold.
bool poll_until(const std::function<bool()>& condition, double seconds = kWaitSeconds);

// Runs the main loop for a while: only for "nothing happens" checks, where
// there is no condition to wait for.
void spin(double seconds);

}  // namespace tcc::test
