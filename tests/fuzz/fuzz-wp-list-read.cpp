// Wallpaper lists as the page reads them: any document, with the user's
// languages set so that xml:lang names are looked at.
#include <string_view>

#include "panels/appearance/wp-list-file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const languages[] = {"de_DE", "de", "C", nullptr};
    tcc::wp::ReadStatus status;
    auto entries = tcc::wp::read_list_text(
        std::string_view(reinterpret_cast<const char*>(data), size), languages, &status);
    for (const auto& e : entries)
        if (e.filename.empty())
            __builtin_trap();
    return 0;
}
