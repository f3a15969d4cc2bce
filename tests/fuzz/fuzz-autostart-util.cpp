// Free file names for new entries and program lookup from commands.
#include <set>
#include <string>

#include "fuzz-input.h"
#include "panels/session-properties/autostart-util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto texts = tcc::fuzz::pieces(data, size, 3);
    std::set<std::string> taken;
    for (int i = 0; i < 3; i++) {
        // The callback answers from the names handed out so far, so rounds two and three wish for
        // the same name and have to get a new one.
        auto name = tcc::gsp::find_free_basename(
            texts[0], "/home/u/.config/autostart",
            [&](const std::string& base, const std::string&) { return taken.count(base) > 0; });
        if (!name)
            break;
        // A slash would make the result a path instead of a name within the folder.
        if (name->find('/') != std::string::npos || taken.count(*name))
            __builtin_trap();
        taken.insert(*name);
    }
    // Paths whose length divides by 3 count as found, which makes both answers of the callback
    // possible.
    tcc::gsp::find_program_file(texts[1], texts[2],
                                [&](const std::string& p) { return p.size() % 3 == 0; });
    return 0;
}
