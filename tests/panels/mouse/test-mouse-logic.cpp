// The mouse page's display-free logic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "panels/mouse/mouse-logic.h"

namespace {

using namespace tcc::mouse;

// ---- double-click test ---------------------------------------------------

struct PressCase {
    const char* name;
    // A plain int, so the table can also pass a value that is none of the known states, such as 7.
    int state;
    // Both times are unsigned 32-bit values, so their difference stays right when the clock wraps.
    guint32 last_time, event_time;
    int double_click;
    int new_state;
    ClickTimer timer;
    guint timer_ms;
    bool error;
};

class ClickPress : public testing::TestWithParam<PressCase> {};

TEST_P(ClickPress, MovesTheStateAndStartsItsTimer)
{
    const PressCase& c = GetParam();
    ClickStep step = click_press(c.state, c.last_time, c.event_time, c.double_click);
    EXPECT_EQ(step.state, c.new_state);
    // The time of this press is recorded in every case, including the late press and the unknown
    // state, so the next gap is measured from the latest press and not from the first.
    EXPECT_EQ(step.last_time, c.event_time);
    EXPECT_EQ(step.timer, c.timer);
    // Rows without a timer carry a 0 that is only a filler; the duration means something only when
    // a timer is to be started.
    if (c.timer != ClickTimer::None) {
        EXPECT_EQ(step.timer_ms, c.timer_ms);
    }
    EXPECT_EQ(step.error, c.error);
}

// A second press counts when the gap is strictly below the limit: 1200 - 1000 = 200 passes, 1400 -
// 1000 = 400 does not. Across the wrap, 0x64 - 0xffffff00 gives 0x164, or 356, which is still
// under 400. An event 100 ms older than the last gives 4294967196 and so counts as late. From the
// off state the gap plays no part: 1000 ms after 0 still starts the maybe state and its timer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickPress,
    testing::Values(
        PressCase{"OffStartsMaybeForTheDoubleClickTime", kClickOff, 0, 1000, 400, kClickMaybe,
                  ClickTimer::Maybe, 400, false},
        PressCase{"SecondPressWithinTimeIsOn", kClickMaybe, 1000, 1200, 400, kClickOn,
                  ClickTimer::On, kOnTimerMs, false},
        PressCase{"SecondPressTooLateStaysMaybeWithoutTimer", kClickMaybe, 1000, 1600, 400,
                  kClickMaybe, ClickTimer::None, 0, false},
        PressCase{"ExactlyTheDoubleClickTimeIsTooLate", kClickMaybe, 1000, 1400, 400,
                  kClickMaybe, ClickTimer::None, 0, false},
        PressCase{"ServerClockWrapsAround", kClickMaybe, 0xffffff00u, 0x64, 400, kClickOn,
                  ClickTimer::On, kOnTimerMs, false},
        PressCase{"EarlierEventTimeIsALongGap", kClickMaybe, 5000, 4900, 400, kClickMaybe,
                  ClickTimer::None, 0, false},
        PressCase{"ThirdPressTurnsOff", kClickOn, 1200, 1300, 400, kClickOff, ClickTimer::None,
                  0, false},
        PressCase{"UnknownStateIsReportedAndKept", 7, 10, 20, 400, 7, ClickTimer::None, 0,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClickPicture, NamesThePictureOfEachState)
{
    EXPECT_STREQ(click_picture(kClickOff), "mouse-dblclck-off");
    EXPECT_STREQ(click_picture(kClickMaybe), "mouse-dblclck-maybe");
    EXPECT_STREQ(click_picture(kClickOn), "mouse-dblclck-on");
    // Numbers outside the three states give a null pointer and not a default picture, so a caller
    // has to check before using the name.
    EXPECT_EQ(click_picture(3), nullptr);
    EXPECT_EQ(click_picture(-1), nullptr);
}

// ---- touchpad detection --------------------------------------------------

InputDevice pointer(const char* name, std::optional<long> off = std::nullopt,
                    std::optional<std::vector<long>> caps = std::nullopt, bool opens = true,
                    int use = kExtensionPointer)
{
    InputDevice d;
    // Every device gets the same id, so tests can tell devices apart only by name.
    d.id = 10;
    d.name = name;
    d.use = use;
    d.opens = opens;
    // Whether this value is present is what marks a touchpad in these tests, not what it holds:
    // the table finds pads with 0 and with 1, while a device left at nullopt is passed over.
    d.synaptics_off = off;
    d.capabilities = std::move(caps);
    return d;
}

struct TouchpadCase {
    const char* name;
    InputDeviceList devices;
    const char* touchpad;  // name of the device found, or nullptr
    bool force_tap, no_two_finger;
};

class Touchpad : public testing::TestWithParam<TouchpadCase> {};

TEST_P(Touchpad, IsFoundAndLimited)
{
    const TouchpadCase& c = GetParam();
    const InputDevice* found = find_touchpad(c.devices);
    if (c.touchpad) {
        // Stops the test here when nothing was found, since the next line reads through the
        // pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->name, c.touchpad);
    } else {
        EXPECT_EQ(found, nullptr);
    }
    // The limits are worked out from the whole device list, not from the pad found above, so
    // another device can set them.
    TouchpadLimits limits = touchpad_limits(c.devices);
    EXPECT_EQ(limits.force_tap_to_click, c.force_tap);
    EXPECT_EQ(limits.no_two_finger, c.no_two_finger);
}

// Capability entry 0 being zero forces tap-to-click, and entry 3 being zero rules out two-finger
// use. {0, 0, 0, 1} therefore sets only the first flag and {1, 0, 0, 0} only the second. The
// one-entry list {0} sets the first and leaves the second alone, because an entry that is absent
// is not read as zero. A device whose use is not kExtensionPointer adds no limits, even with all
// four entries at zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, Touchpad,
    testing::Values(
        TouchpadCase{"NoDevices", {}, nullptr, false, false},
        TouchpadCase{"OnlyAMouse", {pointer("Xvfb mouse")}, nullptr, false, false},
        TouchpadCase{"SynapticsPad",
                     {pointer("Xvfb mouse"),
                      pointer("SynPS/2 Synaptics TouchPad", 0, std::vector<long>{1, 0, 0, 1, 1, 1, 1})},
                     "SynPS/2 Synaptics TouchPad", false, false},
        TouchpadCase{"FirstOfTwoPads",
                     {pointer("pad one", 1), pointer("pad two", 0)}, "pad one", false, false},
        TouchpadCase{"DeviceThatDoesNotOpenIsSkipped",
                     {pointer("broken pad", 0, std::nullopt, false), pointer("pad", 0)}, "pad",
                     false, false},
        TouchpadCase{"OnlyExtensionPointersCount",
                     {pointer("keyboard with pad", 0, std::vector<long>{0, 0, 0, 0}, true, 2)},
                     nullptr, false, false},
        TouchpadCase{"NoLeftButtonForcesTapToClick",
                     {pointer("clickpad", 0, std::vector<long>{0, 0, 0, 1})}, "clickpad", true,
                     false},
        TouchpadCase{"NoTwoFingerDetection",
                     {pointer("old pad", 0, std::vector<long>{1, 0, 0, 0})}, "old pad", false,
                     true},
        TouchpadCase{"ShortCapabilitiesCheckOnlyWhatIsThere",
                     {pointer("short pad", 0, std::vector<long>{0})}, "short pad", true, false},
        TouchpadCase{"CapabilitiesOfANonPadCountToo",
                     {pointer("odd pointer", std::nullopt, std::vector<long>{1, 0, 0, 0}),
                      pointer("pad", 0)},
                     "pad", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollMethod, HorizontalScrollingNeedsAMethod)
{
    EXPECT_FALSE(horiz_scroll_sensitive(kScrollDisabled));
    EXPECT_TRUE(horiz_scroll_sensitive(kScrollEdge));
    EXPECT_TRUE(horiz_scroll_sensitive(kScrollTwoFinger));
}

// ---- pointer speed -------------------------------------------------------

struct TargetCase {
    const char* device;
    bool target;
};

class SpeedTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(SpeedTarget, MiceButNotKvmPointers)
{
    // The cases have no names of their own, so the device is printed to show which one failed.
    EXPECT_EQ(is_speed_target(GetParam().device), GetParam().target) << GetParam().device;
}

// The word "mouse" has to occur in any letter case, and "kvm" in any letter case overrules it.
// Touchpads, the virtual test pointer and an empty name lack the first word and are left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedTarget,
    testing::Values(TargetCase{"Xvfb mouse", true}, TargetCase{"Logitech USB Optical Mouse", true},
                    TargetCase{"MOUSE", true}, TargetCase{"ATEN KVM Mouse", false},
                    TargetCase{"kvm-mouse", false}, TargetCase{"SynPS/2 Synaptics TouchPad", false},
                    TargetCase{"Virtual core XTEST pointer", false}, TargetCase{"", false}));

struct SpeedCase {
    double acceleration, speed;
};

class LibinputSpeed : public testing::TestWithParam<SpeedCase> {};

TEST_P(LibinputSpeed, MapsTheScaleOntoLibinputsRange)
{
    // Compared with a tolerance because results such as 1/3 and -5/9 have no exact double value.
    EXPECT_NEAR(libinput_speed(GetParam().acceleration), GetParam().speed, 1e-9)
        << GetParam().acceleration;
}

// The scale from 1 to 10 maps linearly onto -1 to 1 with its middle at 5.5: 7 gives 1.5 / 4.5 =
// 1/3, and 3 gives -2.5 / 4.5 = -5/9. Input outside the scale is held at the nearer end, so 0 and
// -1 give -1, and 25 gives 1.
INSTANTIATE_TEST_SUITE_P(Cases, LibinputSpeed,
                         testing::Values(SpeedCase{1.0, -1.0}, SpeedCase{10.0, 1.0},
                                         SpeedCase{5.5, 0.0}, SpeedCase{7.0, 1.0 / 3.0},
                                         SpeedCase{3.0, -5.0 / 9.0}, SpeedCase{-1.0, -1.0},
                                         SpeedCase{0.0, -1.0}, SpeedCase{25.0, 1.0}));

// ---- middle-button tool --------------------------------------------------

struct MidCase {
    const char* name;
    std::string output;
    int value;
};

class MidSpeed : public testing::TestWithParam<MidCase> {};

TEST_P(MidSpeed, ReadsTheNumberOfTheLastChunk)
{
    EXPECT_EQ(parse_midbtn_speed(GetParam().output), GetParam().value);
}

// Output without a number gives -1, and within one chunk only the leading number counts, so "7"
// wins over the "3" on the next line. In SecondChunk, 127 spaces and a newline fill 128
// characters, and the 9 after them is what gets returned. In ExactlyOneChunk the 4 and its padding
// are also 128 characters, and reaching the end right after them must not replace the 4 with -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidSpeed,
    testing::Values(MidCase{"Nothing", "", -1}, MidCase{"OneNumber", "5\n", 5},
                    MidCase{"SpacesAround", "  7 \n3\n", 7}, MidCase{"NoNewline", "12", 12},
                    MidCase{"Negative", "-3\n", -3}, MidCase{"NoNumber", "fast\n", -1},
                    MidCase{"SecondChunk", std::string(127, ' ') + "\n9\n", 9},
                    MidCase{"ExactlyOneChunk", "4" + std::string(127, ' '), 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
