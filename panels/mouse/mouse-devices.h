#pragma once

// The X side of the mouse page: pointer control, the input-device list with
// the touchpad properties, and the pointer speed of the mice.

#include <gdk/gdk.h>

#include <optional>

#include "mouse-logic.h"

namespace tcc::mouse {

struct PointerControl {
    int accel_numerator = 0;
    int accel_denominator = 0;
    int threshold = 0;
};

// The X server's pointer control, or nothing when the display is not X.
std::optional<PointerControl> read_pointer_control(GdkDisplay* display);

// The input devices the page looks at, with their "Synaptics Off" and
// "Synaptics Capabilities" properties where the server knows those atoms.
// Without the input extension (1.5 or later) the list is empty.
InputDeviceList read_input_devices(GdkDisplay* display);

// The list the page reads: read_input_devices(), or the list a test build
// puts in its place through replaced_input_devices().
InputDeviceList page_input_devices(GdkDisplay* display);

// Defined by the tests only (tests/panels/mouse/mouse-test-devices.cpp):
// a weak reference, null in the program.
[[gnu::weak]] std::optional<InputDeviceList> replaced_input_devices();

// Sets "libinput Accel Speed" on every mouse (is_speed_target()) among the
// slave pointers that has the property; logs what fails.  Returns the number
// of devices set.
int push_pointer_speed(GdkDisplay* display, double acceleration);

}  // namespace tcc::mouse
