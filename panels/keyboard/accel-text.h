#pragma once

// Display-free pieces of keyboard accelerators: the stored text form
// ("<Control><Alt>t", "<Shift>0x5e"), virtual modifier sets and their
// mapping onto the eight X modifiers, keys that must not be bound without
// a modifier, and the shortcuts that every application relies on.
#include <glib.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" {

// Virtual modifier set.  The low eight bits are the X modifiers; Super,
// Hyper, Meta and Release have the toolkit's own bit values.
typedef enum {
    EGG_VIRTUAL_SHIFT_MASK = 1 << 0,
    EGG_VIRTUAL_LOCK_MASK = 1 << 1,
    EGG_VIRTUAL_CONTROL_MASK = 1 << 2,
    EGG_VIRTUAL_ALT_MASK = 1 << 3,  // Mod1
    EGG_VIRTUAL_MOD2_MASK = 1 << 4,
    EGG_VIRTUAL_MOD3_MASK = 1 << 5,
    EGG_VIRTUAL_MOD4_MASK = 1 << 6,
    EGG_VIRTUAL_MOD5_MASK = 1 << 7,
    EGG_VIRTUAL_MODE_SWITCH_MASK = 1 << 23,
    EGG_VIRTUAL_NUM_LOCK_MASK = 1 << 24,
    EGG_VIRTUAL_SCROLL_LOCK_MASK = 1 << 25,
    EGG_VIRTUAL_SUPER_MASK = 1 << 26,
    EGG_VIRTUAL_HYPER_MASK = 1 << 27,
    EGG_VIRTUAL_META_MASK = 1 << 28,
    EGG_VIRTUAL_RELEASE_MASK = 1 << 30,
    EGG_VIRTUAL_MODIFIER_MASK = 0x5f8000ff,
} EggVirtualModifierType;

// Modifier map of a keymap: entry i (Shift, Lock, Control, Mod1 .. Mod5)
// holds 1 << i plus the virtual modifiers whose keys X put on that modifier.
typedef struct {
    EggVirtualModifierType mapping[8];
} EggModmap;

// Navigation and white-space keys that may not be bound alone.
extern const guint forbidden_keyvals[13];

}  // extern "C"

namespace tcc::accel {

// Looks a key name up in the toolkit's key-name table; 0 when unknown.
using KeyvalLookup = uint32_t (*)(const char* name);

struct Parsed {
    bool ok = false;
    uint32_t modifiers = 0;  // virtual modifier set
    uint32_t keyval = 0;     // as the table gave it (not lower-cased)
    // The key part was a "0x" number: the keycode it names.
    bool has_keycode = false;
    uint32_t keycode = 0;
};

// Splits accelerator text into modifier tokens and a key.  Modifier tokens
// match in any case; unknown "<...>" words are skipped; a key name missing
// from the table leaves the key 0 (still ok), a "0x" form reads exactly two
// hexadecimal digits (not ok when they are not).
Parsed parse(std::string_view text, KeyvalLookup lookup);

// X modifiers (bits 0..7) that carry any of the virtual modifiers.
uint32_t resolve_virtual(uint32_t virtual_mods, const EggModmap& map);

// Builds a modifier map from the key values each X modifier's keys produce
// (rows 0..7; only rows Mod1 to Mod5 are examined).
EggModmap modmap_from_rows(const std::array<std::vector<uint32_t>, 8>& keyvals_per_row);

// The "0x%02x" suffix of a keycode-only accelerator.
std::string keycode_suffix(uint32_t keycode);

// Keys that type text (letters, digits, script ranges, and the table
// forbidden_keyvals): they may not be bound without a modifier.
bool is_typing_key(uint32_t keyval);

// The application action ("Copy", "Paste", ...) that programs bind to this
// combination (lower-case key value, virtual modifiers without Lock), or
// nullptr.
const char* common_application_shortcut(uint32_t keyval, uint32_t modifiers);

}  // namespace tcc::accel
