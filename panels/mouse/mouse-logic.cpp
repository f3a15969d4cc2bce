/*
 * Decides what the mouse page does from arguments alone, keeping no state. The caller stores the
 * click state and time that click_press() returns and passes them back at the next press. Device
 * lists are only read, so a pointer from find_touchpad() lasts no longer than the caller's list.
 */
#include "mouse-logic.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tcc::mouse {

ClickStep click_press(int state, guint32 last_time, guint32 event_time, int double_click_ms)
{
    switch (state) {
    case kClickOff:
        return {kClickMaybe, event_time, ClickTimer::Maybe, guint(std::max(double_click_ms, 0)),
                false};
    // With 400 ms, presses at 1000 and 1399 make a double click, presses at 1000 and 1400 do not.
    // Across the wrap, 4294967200 to 100 counts as 196 ms.
    case kClickMaybe:
        // Unsigned arithmetic: the X server's clock wraps after 49 days.
        if (double_click_ms > 0 && guint32(event_time - last_time) < guint32(double_click_ms))
            return {kClickOn, event_time, ClickTimer::On, kOnTimerMs, false};
        return {kClickMaybe, event_time, ClickTimer::None, 0, false};
    case kClickOn:
        return {kClickOff, event_time, ClickTimer::None, 0, false};
    default:
        return {state, event_time, ClickTimer::None, 0, true};
    }
}

const char* click_picture(int state)
{
    switch (state) {
    case kClickOff: return kPictureOff;
    case kClickMaybe: return kPictureMaybe;
    case kClickOn: return kPictureOn;
    default: return nullptr;
    }
}

const InputDevice* find_touchpad(const InputDeviceList& devices)
{
    for (const auto& device : devices)
        if (device.use == kExtensionPointer && device.opens && device.synaptics_off)
            return &device;
    return nullptr;
}

TouchpadLimits touchpad_limits(const InputDeviceList& devices)
{
    TouchpadLimits limits;
    for (const auto& device : devices) {
        if (device.use != kExtensionPointer || !device.opens || !device.capabilities)
            continue;
        const auto& caps = *device.capabilities;
        // Flags are only ever set, so one device is enough to impose a limit; a missing item
        // imposes none.
        if (!caps.empty() && caps[0] == 0)
            limits.force_tap_to_click = true;
        if (caps.size() > 3 && caps[3] == 0)
            limits.no_two_finger = true;
    }
    return limits;
}

namespace {

bool contains_nocase(std::string_view text, std::string_view word)
{
    auto it = std::search(text.begin(), text.end(), word.begin(), word.end(),
                          [](char a, char b) {
                              // The casts matter because tolower() is undefined for negative char
                              // values.
                              return std::tolower(static_cast<unsigned char>(a)) ==
                                     std::tolower(static_cast<unsigned char>(b));
                          });
    return it != text.end();
}

}  // namespace

bool is_speed_target(std::string_view device_name)
{
    return contains_nocase(device_name, "mouse") && !contains_nocase(device_name, "kvm");
}

double libinput_speed(double acceleration)
{
    double a = std::clamp(acceleration, 1.0, 10.0);
    // 1 gives -1, 5.5 gives 0 and 10 gives 1; the outer clamp catches rounding.
    return std::clamp((a - 1.0) * 2.0 / 9.0 - 1.0, -1.0, 1.0);
}

int parse_midbtn_speed(std::string_view output)
{
    constexpr std::size_t kChunk = 128;
    if (output.empty())
        return -1;
    // For 130 bytes the last chunk starts at 128. Subtracting 1 makes 128 bytes start at 0 instead
    // of leaving an empty chunk.
    std::size_t last = (output.size() - 1) / kChunk * kChunk;
    std::string_view chunk = output.substr(last, kChunk);
    chunk = chunk.substr(0, chunk.find('\n'));
    std::size_t start = 0;
    while (start < chunk.size() && std::isspace(static_cast<unsigned char>(chunk[start])))
        start++;
    chunk.remove_prefix(start);
    // from_chars() accepts a minus sign but no plus sign.
    if (!chunk.empty() && chunk.front() == '+')
        chunk.remove_prefix(1);
    int value = 0;
    // Text after the digits is ignored, while a number too large for int gives -1.
    auto [end, ec] = std::from_chars(chunk.data(), chunk.data() + chunk.size(), value);
    if (ec != std::errc() || end == chunk.data())
        return -1;
    return value;
}

}  // namespace tcc::mouse
