#pragma once

// The tests' input devices: a list the mouse page reads at set-up in place
// of the X server's (a touchpad with its capabilities, or none).  Linked into
// the test programs only.
#include <optional>

#include "panels/mouse/mouse-logic.h"

namespace tcc::mouse {

// std::nullopt goes back to the X server's list.
void set_input_devices_for_tests(std::optional<InputDeviceList> devices);

}  // namespace tcc::mouse
