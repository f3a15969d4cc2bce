/*
 * Turns stored accelerator text into modifiers and a key, maps virtual modifiers onto the eight X
 * modifier bits, and holds the tables that tell typing keys and common application shortcuts
 * apart. Nothing here needs a display: parse receives its key-name lookup as a function pointer,
 * and modmap_from_rows receives key values that the caller has already read. The map it builds is
 * the one resolve_virtual scans. The functions share only constant tables, so the one order to
 * keep is building a map before resolving against it.
 */
#include "accel-text.h"

#include <glib/gi18n-lib.h>

#include <cstdio>

extern "C" const guint forbidden_keyvals[13] = {
    0xff50,  // Home
    0xff51,  // Left
    0xff52,  // Up
    0xff53,  // Right
    0xff54,  // Down
    0xff55,  // Page_Up
    0xff56,  // Page_Down
    0xff57,  // End
    0xff09,  // Tab
    0xff8d,  // KP_Enter
    0xff0d,  // Return
    0x0020,  // space
    0xff7e,  // Mode_switch
};

namespace tcc::accel {

namespace {

struct Token {
    std::string_view text;
    uint32_t mods;
};

// Indexed by the digit minus '1': "<mod1>" picks entry 0, the Alt bit, and "<mod4>" picks entry 3,
// which is 1 << 6.
constexpr uint32_t mod_vals[] = {
    EGG_VIRTUAL_ALT_MASK, EGG_VIRTUAL_MOD2_MASK, EGG_VIRTUAL_MOD3_MASK,
    EGG_VIRTUAL_MOD4_MASK, EGG_VIRTUAL_MOD5_MASK,
};

// Spellings must be lower case, because token_at lowers only the input side. Each one includes its
// closing '>', so none is a prefix of another and their order does not affect the result.
constexpr Token tokens[] = {
    {"<release>", EGG_VIRTUAL_RELEASE_MASK},
    {"<primary>", EGG_VIRTUAL_CONTROL_MASK},
    {"<control>", EGG_VIRTUAL_CONTROL_MASK},
    {"<ctrl>", EGG_VIRTUAL_CONTROL_MASK},
    {"<ctl>", EGG_VIRTUAL_CONTROL_MASK},
    {"<shift>", EGG_VIRTUAL_SHIFT_MASK},
    {"<shft>", EGG_VIRTUAL_SHIFT_MASK},
    {"<meta>", EGG_VIRTUAL_META_MASK},
    {"<alt>", EGG_VIRTUAL_ALT_MASK},
    {"<hyper>", EGG_VIRTUAL_HYPER_MASK},
    {"<super>", EGG_VIRTUAL_SUPER_MASK},
};

// Letters without regard to case; '<', '>' and digits literally.
bool token_at(std::string_view rest, std::string_view token)
{
    // Keeps the loop below from reading past the end of the view.
    if (rest.size() < token.size())
        return false;
    for (size_t i = 0; i < token.size(); i++) {
        if (g_ascii_tolower(rest[i]) != token[i])
            return false;
    }
    return true;
}

int hex_digit(char c)
{
    return g_ascii_xdigit_value(c);
}

}  // namespace

Parsed parse(std::string_view text, KeyvalLookup lookup)
{
    Parsed result;
    std::string_view rest = text;
    // "<Control><Alt>t" takes two passes, collects 0x4 and 0x8, and leaves "t" with modifiers 0xc.
    // Every pass shortens rest or leaves the loop, so it ends.
    while (!rest.empty() && rest.front() == '<') {
        bool matched = false;
        for (const Token& token : tokens) {
            if (token_at(rest, token.text)) {
                result.modifiers |= token.mods;
                rest.remove_prefix(token.text.size());
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        // "<mod1>" .. "<mod5>"
        if (token_at(rest, "<mod") && rest.size() >= 6 && rest[4] >= '1' && rest[4] <= '5' &&
            rest[5] == '>') {
            result.modifiers |= mod_vals[rest[4] - '1'];
            rest.remove_prefix(6);
            continue;
        }
        // An unknown word is dropped as a whole, so "<foo>t" reads as "t". Without a closing '>'
        // the remainder is discarded and the result is still ok with key 0.
        size_t close = rest.find('>');
        if (close == std::string_view::npos) {
            rest = {};
            break;
        }
        rest.remove_prefix(close + 1);
    }
    // Set before the key is examined: modifiers alone, or empty text, count as a successful parse
    // with key 0.
    result.ok = true;
    if (rest.empty())
        return result;

    // A string_view need not end in a NUL, but the lookup takes a C string.
    std::string name(rest);
    result.keyval = lookup ? lookup(name.c_str()) : 0;
    if (result.keyval != 0)
        return result;
    // Tried only after the name lookup fails. "0x5e" gives 5 * 16 + 14 = 94; characters after the
    // fourth are ignored, and a shorter "0x5" stays ok without a keycode.
    if (rest.size() >= 4 && rest[0] == '0' && rest[1] == 'x') {
        int high = hex_digit(rest[2]);
        int low = hex_digit(rest[3]);
        if (high < 0 || low < 0) {
            result.ok = false;
            return result;
        }
        result.has_keycode = true;
        result.keycode = uint32_t(high * 16 + low);
    }
    return result;
}

uint32_t resolve_virtual(uint32_t virtual_mods, const EggModmap& map)
{
    uint32_t concrete = 0;
    for (int i = 0; i < 8; i++) {
        // One virtual modifier may select several X modifiers. One that no row carries adds
        // nothing, so Super with no Super key mapped disappears from the result.
        if (map.mapping[i] & virtual_mods)
            concrete |= 1u << i;
    }
    return concrete;
}

EggModmap modmap_from_rows(const std::array<std::vector<uint32_t>, 8>& keyvals_per_row)
{
    EggModmap map{};
    // Rows 0 to 2 are Shift, Lock and Control; they get just their own bit from the loop at the
    // end.
    for (int row = 3; row < 8; row++) {
        uint32_t mask = 0;
        for (uint32_t keyval : keyvals_per_row[size_t(row)]) {
            switch (keyval) {
            case 0xff7f: mask |= EGG_VIRTUAL_NUM_LOCK_MASK; break;     // Num_Lock
            case 0xff14: mask |= EGG_VIRTUAL_SCROLL_LOCK_MASK; break;  // Scroll_Lock
            case 0xffe7:                                               // Meta_L
            case 0xffe8: mask |= EGG_VIRTUAL_META_MASK; break;         // Meta_R
            case 0xffed:                                               // Hyper_L
            case 0xffee: mask |= EGG_VIRTUAL_HYPER_MASK; break;        // Hyper_R
            case 0xffeb:                                               // Super_L
            case 0xffec: mask |= EGG_VIRTUAL_SUPER_MASK; break;        // Super_R
            case 0xff7e: mask |= EGG_VIRTUAL_MODE_SWITCH_MASK; break;  // Mode_switch
            default: break;
            }
        }
        map.mapping[row] = EggVirtualModifierType(map.mapping[row] | mask);
    }
    // Gives each X modifier its own bit, so that a concrete modifier such as Control (1 << 2)
    // resolves to itself whatever keys are mapped.
    for (int i = 0; i < 8; i++)
        map.mapping[i] = EggVirtualModifierType(map.mapping[i] | (1u << i));
    return map;
}

std::string keycode_suffix(uint32_t keycode)
{
    // The longest result is "0x" plus eight digits and the NUL, 11 bytes. Keycode 9 becomes
    // "0x09": the padding supplies the two digits that parse insists on.
    char text[16];
    snprintf(text, sizeof text, "0x%02x", keycode);
    return text;
}

bool is_typing_key(uint32_t keyval)
{
    struct Range {
        uint32_t first, last;
    };
    static constexpr Range ranges[] = {
        {0x41, 0x5a},     {0x61, 0x7a},     {0x30, 0x39},     // letters, digits
        {0x4a1, 0x4df},                                       // kana
        {0x5ac, 0x5f2},                                       // Arabic
        {0x6a1, 0x6ff},                                       // Cyrillic
        {0x7a1, 0x7f9},                                       // Greek
        {0xcdf, 0xcfa},                                       // Hebrew
        {0xda1, 0xdf9},                                       // Thai
        {0xea1, 0xefa},   {0xff31, 0xff3f},                   // Korean
    };
    // Both ends of a range belong to it, so 0x41 and 0x5a both match.
    for (const Range& r : ranges) {
        if (keyval >= r.first && keyval <= r.last)
            return true;
    }
    for (guint forbidden : forbidden_keyvals) {
        if (keyval == forbidden)
            return true;
    }
    return false;
}

const char* common_application_shortcut(uint32_t keyval, uint32_t modifiers)
{
    struct Common {
        uint32_t keyval;
        uint32_t modifiers;
        const char* action;
    };
    constexpr uint32_t ctrl = EGG_VIRTUAL_CONTROL_MASK;
    constexpr uint32_t shift = EGG_VIRTUAL_SHIFT_MASK;
    // N_ marks the text for translation but returns it unchanged, so callers get static,
    // untranslated strings that they must not free.
    static const Common table[] = {
        {'c', ctrl, N_("Copy")},
        {'v', ctrl, N_("Paste")},
        {'x', ctrl, N_("Cut")},
        {'z', ctrl, N_("Undo")},
        {'z', ctrl | shift, N_("Redo")},
        {'y', ctrl, N_("Redo")},
        {'a', ctrl, N_("Select All")},
        {'f', ctrl, N_("Find")},
        {'s', ctrl, N_("Save")},
        {'o', ctrl, N_("Open")},
        {'n', ctrl, N_("New")},
        {'p', ctrl, N_("Print")},
        {'w', ctrl, N_("Close")},
        {'q', ctrl, N_("Quit")},
        {0xff09, EGG_VIRTUAL_ALT_MASK, N_("Switch Windows")},  // Alt+Tab
    };
    // Caps Lock must not hide a match. The remaining modifiers have to be equal: Control+Shift+z
    // finds "Redo", Control+Shift+c finds nothing.
    modifiers &= ~uint32_t(EGG_VIRTUAL_LOCK_MASK);
    for (const Common& c : table) {
        if (c.keyval == keyval && c.modifiers == modifiers)
            return c.action;
    }
    return nullptr;
}

}  // namespace tcc::accel
