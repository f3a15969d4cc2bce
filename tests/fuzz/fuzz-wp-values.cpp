// Placement, shading and colour texts of wallpaper lists and settings.
#include <string>

#include "panels/appearance/wp-values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // The number read from the text goes straight back into the reverse conversion; the result is
    // not compared, as the text may be anything.
    int option = wp_item_string_to_option(text.c_str());
    wp_item_option_to_string(option);
    int shading = wp_item_string_to_shading(text.c_str());
    wp_item_shading_to_string(shading);
    // Text that is no colour is skipped. A colour that was read must survive being written and
    // read again with an equal value.
    if (auto colour = tcc::wp::parse_colour_text(text)) {
        auto again = tcc::wp::parse_colour_text(tcc::wp::colour_text(*colour));
        if (!again || !(*again == *colour))
            __builtin_trap();
    }
    return 0;
}
