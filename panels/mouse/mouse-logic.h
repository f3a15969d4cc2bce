#pragma once

// Display-free logic of the mouse and touchpad page: the double-click test's
// state machine, touchpad detection over a list of input devices, the
// middle-button tool's output and the pointer-speed value for the devices.

#include <glib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tcc::mouse {

// ---- double-click test -------------------------------------------------

enum ClickState : int { kClickOff = 0, kClickMaybe = 1, kClickOn = 2 };

enum class ClickTimer { None, Maybe, On };

// How long the picture stays "on" after a double click.
constexpr guint kOnTimerMs = 2500;

// Picture names of the test, and their size in pixels.
inline constexpr const char* kPictureOff = "mouse-dblclck-off";
inline constexpr const char* kPictureMaybe = "mouse-dblclck-maybe";
inline constexpr const char* kPictureOn = "mouse-dblclck-on";
inline constexpr const char* kPictureSizeName = "mouse-dblclck-icon";
constexpr int kPictureSize = 67;

// What one single press on the test picture does.
struct ClickStep {
    int state;          // the new state
    guint32 last_time;  // the new time of the last press
    ClickTimer timer;   // the timer to start (after removing both pending ones)
    guint timer_ms;     // its interval
    bool error;         // the old state was none of the three
};

// The press at `event_time` in `state`, the last press having been at
// `last_time`; `double_click_ms` is the current double-click time.
ClickStep click_press(int state, guint32 last_time, guint32 event_time, int double_click_ms);

// The picture shown for a state, nullptr for a state that is none of the three.
const char* click_picture(int state);

// ---- input devices -----------------------------------------------------

// XDeviceInfo.use of a device used as an extension pointer.
constexpr int kExtensionPointer = 4;

// One input device as the page sees it.
struct InputDevice {
    unsigned long id = 0;
    std::string name;
    int use = 0;
    // The device could be opened without an X error.
    bool opens = true;
    // "Synaptics Off", present when the read succeeded with a type.
    std::optional<long> synaptics_off;
    // "Synaptics Capabilities" (one value per item), when present.
    std::optional<std::vector<long>> capabilities;
};

using InputDeviceList = std::vector<InputDevice>;

// The first extension pointer that opens and has "Synaptics Off", or nullptr.
const InputDevice* find_touchpad(const InputDeviceList& devices);

struct TouchpadLimits {
    bool force_tap_to_click = false;  // a device without a physical left button
    bool no_two_finger = false;       // a device that cannot detect two fingers
};

// The limits that the capabilities of every extension pointer impose.
TouchpadLimits touchpad_limits(const InputDeviceList& devices);

// ---- scroll method -----------------------------------------------------

enum ScrollMethod : int { kScrollDisabled = 0, kScrollEdge = 1, kScrollTwoFinger = 2 };
constexpr int kScrollMethodCount = 3;

// Horizontal scrolling can be switched only while scrolling is on.
constexpr bool horiz_scroll_sensitive(int method)
{
    return method != kScrollDisabled;
}

// ---- pointer speed -----------------------------------------------------

// Whether the page pushes the pointer speed to a slave pointer of this name:
// mice, but not the pointers of KVM switches.
bool is_speed_target(std::string_view device_name);

// The libinput speed (-1 … 1) for an acceleration of the page's scale
// (1 … 10), mapped as the settings daemon maps `motion-acceleration`.
double libinput_speed(double acceleration);

// The number shown by the middle-button speed tool: read in chunks of at
// most 128 bytes, the value is the number at the start of the last chunk's
// first line; -1 when nothing (or no number) was read.
int parse_midbtn_speed(std::string_view output);

}  // namespace tcc::mouse
