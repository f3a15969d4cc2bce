// Accelerator text, modifier maps, typing keys and the common application
// shortcuts, without a display (key names come from the toolkit's table,
// which needs none).
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include "panels/keyboard/accel-text.h"

namespace {

using tcc::accel::Parsed;

// Stands in as the name resolver that parse() calls. GDK reports an unknown name as
// GDK_KEY_VoidSymbol, which is turned into 0 here, so a case such as "NoSuchKey" expects keyval 0
// while ok stays true.
uint32_t lookup(const char* name)
{
    guint keyval = gdk_keyval_from_name(name);
    return keyval == GDK_KEY_VoidSymbol ? 0 : keyval;
}

// One accelerator string with the fields parse() has to return for it. keycode is compared only
// when has_keycode is true, so the 0 in the other cases is a filler and not an expectation.
struct ParseCase {
    const char* text;
    bool ok;
    uint32_t modifiers;
    uint32_t keyval;
    bool has_keycode;
    uint32_t keycode;
};

// GoogleTest uses this operator to print a parameter, so a failing case shows its accelerator text
// instead of the raw bytes of the struct. It has to stay in the namespace of ParseCase to be
// found.
std::ostream& operator<<(std::ostream& os, const ParseCase& c)
{
    return os << '"' << c.text << '"';
}

// These are virtual modifiers, not the bits the X server uses; the ModifierMap test below shows
// how resolve_virtual turns one into the other.
constexpr uint32_t kCtrl = EGG_VIRTUAL_CONTROL_MASK;
constexpr uint32_t kAlt = EGG_VIRTUAL_ALT_MASK;
constexpr uint32_t kShift = EGG_VIRTUAL_SHIFT_MASK;

class Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Parse, Text)
{
    const ParseCase& c = GetParam();
    Parsed p = tcc::accel::parse(c.text, lookup);
    EXPECT_EQ(p.ok, c.ok);
    EXPECT_EQ(p.modifiers, c.modifiers);
    EXPECT_EQ(p.keyval, c.keyval);
    EXPECT_EQ(p.has_keycode, c.has_keycode);
    // A keycode of 0 is a legal result ("0x00"), so has_keycode and not the value tells whether
    // there is one.
    if (c.has_keycode) {
        EXPECT_EQ(p.keycode, c.keycode);
    }
}

// Unknown words in brackets are skipped without failing: "<Banana>a" still yields the key a. An
// unclosed bracket keeps what was read before it, so "<Control><Banana" gives Control and no key.
// Of these cases only "0xzz" and "0xg1" clear ok: they are long enough to be a keycode but hold
// digits that are not hexadecimal. "0x5" is too short and "0X5e" has a capital X, so both are
// looked up as key names and give 0.
INSTANTIATE_TEST_SUITE_P(
    Accelerators, Parse,
    testing::Values(
        ParseCase{"", true, 0, 0, false, 0},
        ParseCase{"<ctrl><ALT>t", true, kCtrl | kAlt, GDK_KEY_t, false, 0},
        ParseCase{"<Primary>q", true, kCtrl, GDK_KEY_q, false, 0},
        ParseCase{"<Control>", true, kCtrl, 0, false, 0},
        ParseCase{"<CONTROL>", true, kCtrl, 0, false, 0},
        ParseCase{"<Ctl>x", true, kCtrl, GDK_KEY_x, false, 0},
        ParseCase{"<shift>a", true, kShift, GDK_KEY_a, false, 0},
        ParseCase{"<Shft>a", true, kShift, GDK_KEY_a, false, 0},
        ParseCase{"<release>F1", true, EGG_VIRTUAL_RELEASE_MASK, GDK_KEY_F1, false, 0},
        ParseCase{"<Meta>m", true, EGG_VIRTUAL_META_MASK, GDK_KEY_m, false, 0},
        ParseCase{"<hyper>h", true, EGG_VIRTUAL_HYPER_MASK, GDK_KEY_h, false, 0},
        ParseCase{"<SUPER>s", true, EGG_VIRTUAL_SUPER_MASK, GDK_KEY_s, false, 0},
        ParseCase{"<Mod1>a", true, kAlt, GDK_KEY_a, false, 0},
        ParseCase{"<mod2>a", true, EGG_VIRTUAL_MOD2_MASK, GDK_KEY_a, false, 0},
        ParseCase{"<Mod3>a", true, EGG_VIRTUAL_MOD3_MASK, GDK_KEY_a, false, 0},
        ParseCase{"<MOD4>a", true, EGG_VIRTUAL_MOD4_MASK, GDK_KEY_a, false, 0},
        ParseCase{"<Mod5>a", true, EGG_VIRTUAL_MOD5_MASK, GDK_KEY_a, false, 0},
        ParseCase{"<Mod6>a", true, 0, GDK_KEY_a, false, 0},  // unknown word
        ParseCase{"<Banana>a", true, 0, GDK_KEY_a, false, 0},
        ParseCase{"<Control><Banana", true, kCtrl, 0, false, 0},  // no closing bracket
        ParseCase{"<Ctrl", true, 0, 0, false, 0},
        ParseCase{"<Shift>A", true, kShift, GDK_KEY_A, false, 0},  // lower-cased by the caller
        ParseCase{"Delete", true, 0, GDK_KEY_Delete, false, 0},
        ParseCase{"NoSuchKey", true, 0, 0, false, 0},
        ParseCase{"0x5e", true, 0, 0, true, 0x5e},
        ParseCase{"0x5eab", true, 0, 0, true, 0x5e},  // only two digits count
        ParseCase{"<Shift>0x0A", true, kShift, 0, true, 0x0a},
        ParseCase{"0x00", true, 0, 0, true, 0},
        ParseCase{"0xzz", false, 0, 0, false, 0},
        ParseCase{"0xg1", false, 0, 0, false, 0},
        ParseCase{"0x5", true, 0, 0, false, 0},  // too short: an unknown name
        ParseCase{"0X5e", true, 0, 0, false, 0}));

TEST(ModifierMap, EveryEntryHasItsOwnBitAndTheVirtualModifiersOfItsKeys)
{
    // The index is the X modifier row: 0 Shift, 1 Lock, 2 Control, 3 to 7 Mod1 to Mod5. Row i
    // therefore stands for the real modifier bit 1 << i. Rows 1 and 2 stay empty to show that
    // their own bits do not depend on the keys in them.
    std::array<std::vector<uint32_t>, 8> rows;
    rows[0] = {GDK_KEY_Super_L};  // the Shift row is not examined
    rows[3] = {GDK_KEY_Alt_L, GDK_KEY_Meta_L};
    rows[4] = {GDK_KEY_Num_Lock};
    rows[5] = {GDK_KEY_Scroll_Lock, GDK_KEY_Hyper_R};
    rows[6] = {GDK_KEY_Super_L, GDK_KEY_Super_R};
    rows[7] = {GDK_KEY_Mode_switch};
    EggModmap map = tcc::accel::modmap_from_rows(rows);
    // Super_L was put in this row, yet the Super bit must not turn up here.
    EXPECT_EQ(map.mapping[0], EGG_VIRTUAL_SHIFT_MASK);
    EXPECT_EQ(map.mapping[1], EGG_VIRTUAL_LOCK_MASK);
    EXPECT_EQ(map.mapping[2], EGG_VIRTUAL_CONTROL_MASK);
    // Row 3 is Mod1, whose own bit is the Alt mask; Meta is added because Meta_L sits in the same
    // row.
    EXPECT_EQ(map.mapping[3], EGG_VIRTUAL_ALT_MASK | EGG_VIRTUAL_META_MASK);
    EXPECT_EQ(map.mapping[4], EGG_VIRTUAL_MOD2_MASK | EGG_VIRTUAL_NUM_LOCK_MASK);
    EXPECT_EQ(map.mapping[5],
              EGG_VIRTUAL_MOD3_MASK | EGG_VIRTUAL_SCROLL_LOCK_MASK | EGG_VIRTUAL_HYPER_MASK);
    EXPECT_EQ(map.mapping[6], EGG_VIRTUAL_MOD4_MASK | EGG_VIRTUAL_SUPER_MASK);
    EXPECT_EQ(map.mapping[7], EGG_VIRTUAL_MOD5_MASK | EGG_VIRTUAL_MODE_SWITCH_MASK);

    using tcc::accel::resolve_virtual;
    // Super sits in row 6, so it becomes 1 << 6 = 0x40, and Control in row 2 gives 0x04; together
    // 0x44.
    EXPECT_EQ(resolve_virtual(EGG_VIRTUAL_SUPER_MASK | EGG_VIRTUAL_CONTROL_MASK, map), 0x44u);
    // Meta was found beside Alt in row 3, hence 1 << 3 = 0x08.
    EXPECT_EQ(resolve_virtual(EGG_VIRTUAL_META_MASK, map), 0x08u);
    // Num Lock is in row 4 (0x10) and Lock is row 1 (0x02), which makes 0x12.
    EXPECT_EQ(resolve_virtual(EGG_VIRTUAL_NUM_LOCK_MASK | EGG_VIRTUAL_LOCK_MASK, map), 0x12u);
    // No row carries the release modifier, so nothing is left of it.
    EXPECT_EQ(resolve_virtual(EGG_VIRTUAL_RELEASE_MASK, map), 0u);
}

// The suffix has the form that parse() reads back as a keycode. The padding matters: 9 must become
// "0x09", since parse() takes a single digit such as "0x5" for a key name.
TEST(KeycodeSuffix, TwoLowerCaseDigits)
{
    EXPECT_EQ(tcc::accel::keycode_suffix(0x5e), "0x5e");
    EXPECT_EQ(tcc::accel::keycode_suffix(9), "0x09");
    EXPECT_EQ(tcc::accel::keycode_suffix(0xab), "0xab");
}

// One key value and whether is_typing_key has to accept it.
struct TypingCase {
    uint32_t keyval;
    bool typing;
};

class TypingKey : public testing::TestWithParam<TypingCase> {};

TEST_P(TypingKey, Range)
{
    // The value is streamed in hexadecimal so that a failure can be matched with the table below.
    EXPECT_EQ(tcc::accel::is_typing_key(GetParam().keyval), GetParam().typing)
        << std::hex << GetParam().keyval;
}

// The numeric cases probe the edges of the accepted ranges, often with the neighbour just outside:
// 0x41 and 0x5a are in, 0x5b is out; 0x5f2 is in, 0x5f3 is out. A change to a range should move
// both cases of its edge. The named keys after them are accepted one by one, while F5, Delete and
// Print must stay out.
INSTANTIATE_TEST_SUITE_P(
    Ranges, TypingKey,
    testing::Values(TypingCase{0x41, true}, TypingCase{0x5a, true}, TypingCase{0x5b, false},
                    TypingCase{0x60, false}, TypingCase{0x61, true}, TypingCase{0x7a, true},
                    TypingCase{0x2f, false}, TypingCase{0x30, true}, TypingCase{0x39, true},
                    TypingCase{0x4a0, false}, TypingCase{0x4a1, true}, TypingCase{0x4df, true},
                    TypingCase{0x5ac, true}, TypingCase{0x5f2, true}, TypingCase{0x5f3, false},
                    TypingCase{0x6a1, true}, TypingCase{0x6ff, true}, TypingCase{0x7a1, true},
                    TypingCase{0x7f9, true}, TypingCase{0x7fa, false}, TypingCase{0xcdf, true},
                    TypingCase{0xcfa, true}, TypingCase{0xda1, true}, TypingCase{0xdf9, true},
                    TypingCase{0xea1, true}, TypingCase{0xefa, true}, TypingCase{0xff31, true},
                    TypingCase{0xff3f, true}, TypingCase{0xff40, false},
                    TypingCase{GDK_KEY_Home, true}, TypingCase{GDK_KEY_Left, true},
                    TypingCase{GDK_KEY_Up, true}, TypingCase{GDK_KEY_Right, true},
                    TypingCase{GDK_KEY_Down, true}, TypingCase{GDK_KEY_Page_Up, true},
                    TypingCase{GDK_KEY_Page_Down, true}, TypingCase{GDK_KEY_End, true},
                    TypingCase{GDK_KEY_Tab, true}, TypingCase{GDK_KEY_KP_Enter, true},
                    TypingCase{GDK_KEY_Return, true}, TypingCase{GDK_KEY_space, true},
                    TypingCase{GDK_KEY_Mode_switch, true}, TypingCase{GDK_KEY_F5, false},
                    TypingCase{GDK_KEY_Delete, false}, TypingCase{GDK_KEY_Print, false}));

// Compares by index, so two swapped entries fail even though the set of keys is the same. The same
// thirteen keys are expected to count as typing keys in the cases above.
TEST(ForbiddenKeyvals, TableInItsOrder)
{
    const guint expected[] = {GDK_KEY_Home,   GDK_KEY_Left,      GDK_KEY_Up,
                              GDK_KEY_Right,  GDK_KEY_Down,      GDK_KEY_Page_Up,
                              GDK_KEY_Page_Down, GDK_KEY_End,    GDK_KEY_Tab,
                              GDK_KEY_KP_Enter, GDK_KEY_Return,  GDK_KEY_space,
                              GDK_KEY_Mode_switch};
    for (size_t i = 0; i < G_N_ELEMENTS(expected); i++)
        EXPECT_EQ(forbidden_keyvals[i], expected[i]) << i;
}

// A shortcut matches only with its own modifiers, but Lock is left out of the comparison, so
// Ctrl+V is still "Paste" with Caps Lock on. Adding Alt to Ctrl+C, or dropping Ctrl, gives a null
// pointer.
TEST(CommonShortcut, ExactModifiersOnly)
{
    using tcc::accel::common_application_shortcut;
    EXPECT_STREQ(common_application_shortcut(GDK_KEY_c, kCtrl), "Copy");
    EXPECT_STREQ(common_application_shortcut(GDK_KEY_v, kCtrl | EGG_VIRTUAL_LOCK_MASK), "Paste");
    // The key value stays the lower-case z although Shift is held; Shift is told by the modifier
    // alone.
    EXPECT_STREQ(common_application_shortcut(GDK_KEY_z, kCtrl | kShift), "Redo");
    EXPECT_STREQ(common_application_shortcut(GDK_KEY_Tab, kAlt), "Switch Windows");
    EXPECT_EQ(common_application_shortcut(GDK_KEY_c, kCtrl | kAlt), nullptr);
    EXPECT_EQ(common_application_shortcut(GDK_KEY_c, 0), nullptr);
    EXPECT_EQ(common_application_shortcut(GDK_KEY_t, kCtrl | kAlt), nullptr);
}

}  // namespace
