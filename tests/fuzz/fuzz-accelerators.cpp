// Accelerator texts as stored in the settings ("<Control><Alt>t",
// "<Shift>0x5e"), with a small key-name table of its own.
#include <cstring>
#include <string>

#include "panels/keyboard/accel-text.h"

namespace {

// A return of 0 stands for a name the table lacks, so no key in the table may have keyval 0.
// Matching is exact and case-sensitive: "Tab" gives 0xff09, "tab" gives 0.
uint32_t lookup(const char* name)
{
    static const struct {
        const char* name;
        uint32_t keyval;
    } kKeys[] = {{"a", 0x61}, {"t", 0x74}, {"F1", 0xffbe}, {"Tab", 0xff09}, {"space", 0x20},
                 {"Delete", 0xffff}, {"Print", 0xff61}, {"XF86AudioMute", 0x1008ff12}};
    for (const auto& k : kKeys)
        if (std::strcmp(k.name, name) == 0)
            return k.keyval;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    tcc::accel::Parsed parsed = tcc::accel::parse(text, lookup);
    if (!parsed.ok)
        return 0;
    if (parsed.has_keycode)
        tcc::accel::keycode_suffix(parsed.keycode);
    EggModmap map = {};
    // Slot i maps to bit i alone, from 0x01 for slot 0 to 0x80 for slot 7, so the map itself holds
    // nothing above 0xff.
    for (int i = 0; i < 8; i++)
        map.mapping[i] = EggVirtualModifierType(1u << i);
    // With that map, a bit above 0xff in the result can only be one that was left unresolved.
    if (tcc::accel::resolve_virtual(parsed.modifiers, map) & ~0xffu)
        __builtin_trap();
    tcc::accel::is_typing_key(parsed.keyval);
    tcc::accel::common_application_shortcut(parsed.keyval, parsed.modifiers);
    return 0;
}
