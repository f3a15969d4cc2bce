// Zone tables: reading a whole table, then every lookup the page makes with
// texts taken from the table itself.
#include <cstdio>
#include <string>

#include "panels/datetime/zone-table.h"

using namespace tcc::datetime;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stream is opened for reading and does not write to the buffer, which is why the const
    // may be cast away.
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!file)
        return 0;
    std::vector<std::string> texts;
    // The first callback gathers completion texts record by record, to serve as queries below; the
    // second turns each reported problem into its text.
    ZoneTable table = read_zone_table(
        file, [&](const ZoneRecord& r) { append_completion_texts(r, texts); },
        [](unsigned, LineProblem p) { line_problem_text(p); });
    std::fclose(file);
    for (const std::string& text : texts) {
        record_for_completion(table, text);
        record_for_search(table, text);
        completion_matches(text.c_str(), text);
    }
    for (const ZoneRecord& r : table) {
        // Taking front() relies on the reader never returning a record without a zone.
        if (record_with_zone(table, r.zones.front()) == nullptr)
            __builtin_trap();
        // The flag that built the row text is passed to the lookup as well, so both forms are
        // searched in their own style.
        zone_for_row_text(table, display_text(r, true), true);
        zone_for_row_text(table, display_text(r, false), false);
    }
    return 0;
}
