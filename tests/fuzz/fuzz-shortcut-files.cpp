// Shortcut definition files: the markup of one file, and the visibility
// rule of every entry read from it.
#include <glib.h>

#include "panels/keyboard/keybinding-defs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KeyList list;
    g_autoptr(GError) error = nullptr;
    if (!tcc::keys::parse_key_list(reinterpret_cast<const char*>(data), gssize(size), &list,
                                   &error)) {
        if (!error)
            __builtin_trap();
        return 0;
    }
    // A comparison against a key reads the settings: only the rule without one.
    for (const KeyListEntry& entry : list.entries)
        if (entry.comparison == Comparison::COMPARISON_NONE && !should_show_key(&entry))
            __builtin_trap();
    return 0;
}
