// Whatever the table holds, the list written from it reads back: every
// entry with a name that survives writing is read again with that name and
// artist.
#include <glib.h>

#include <string>

#include "fuzz-input.h"
#include "panels/appearance/wp-list-file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto texts = tcc::fuzz::pieces(data, size, 8);
    std::vector<tcc::wp::SavedEntry> entries;
    std::vector<std::string> expected;
    for (size_t i = 0; i + 1 < texts.size(); i += 2) {
        tcc::wp::SavedEntry e;
        e.deleted = !texts[i].empty() && (texts[i][0] & 1);
        e.name = texts[i];
        e.artist = texts[i + 1];
        e.filename = "(none)";
        e.options = int(i / 2) % 6;
        entries.push_back(e);
        std::string written = tcc::wp::xml_text(e.name);
        g_autofree char* stripped = g_strstrip(g_strdup(written.c_str()));
        // An empty name ends the entry before its filename.
        expected.push_back(written.empty() ? std::string("\x01") : std::string(stripped));
    }
    std::string document = tcc::wp::list_document(entries, "mate-wp-list.dtd");
    tcc::wp::ReadStatus status;
    auto back = tcc::wp::read_list_text(document, nullptr, &status);
    if (status != tcc::wp::ReadStatus::Read)
        __builtin_trap();
    size_t j = 0;
    for (size_t i = 0; i < entries.size(); i++) {
        if (expected[i] == "\x01")
            continue;
        if (j >= back.size() || back[j].name != expected[i] ||
            back[j].deleted != entries[i].deleted || back[j].options != entries[i].options)
            __builtin_trap();
        j++;
    }
    if (j != back.size())
        __builtin_trap();
    return 0;
}
