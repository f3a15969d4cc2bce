#pragma once

// The display tests' way into the page's state (built into the tests only).

#include "panels/display/xrandr-capplet.h"

namespace tcc::display {

// The page's state after add_display_app(), or nullptr.
App* page_for_tests();
// Undoes the set-up (the page itself has no tear-down), so that a test can
// set the page up again on a fresh builder.
void reset_page_for_tests();

}  // namespace tcc::display
