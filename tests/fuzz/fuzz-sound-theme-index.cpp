// Sound theme index files: reading one in two languages, and the theme list
// built from it as a system theme, as the user's and as the custom theme,
// which must show it exactly when it is a named theme that is not hidden.
#include <string>
#include <string_view>

#include "panels/sound/sound-theme-logic.h"

using namespace tcc::sound;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto index = parse_theme_index(text, "zh_CN");
    parse_theme_index(text, "C");
    bool shown = index && !index->hidden && index->name;
    ThemeFolder plain{"calm", index};
    ThemeFolder custom{kCustomTheme, index};
    auto rows = theme_rows({{plain}, {plain, custom}}, "默认");
    if (rows.size() != (shown ? 2u : 0u))
        __builtin_trap();
    for (const ThemeRow& row : rows) {
        if (row.id == kCustomTheme ? row.parent != index->inherits : !row.parent.empty())
            __builtin_trap();
        if (*index->name != "Default" && row.display != *index->name)
            __builtin_trap();
    }
    std::vector<std::string> ids;
    for (const ThemeRow& row : rows)
        ids.push_back(row.id);
    theme_row_for(ids, "calm");
    return 0;
}
