#pragma once

// The time-zone tables (zone_utc, zone_utc_tc) and the rules that find a
// zone group from a system zone, a combo row, a completion row or a typed
// name.  No GTK here: the page's combo and completion are filled from it.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tcc::datetime {

// One line of a table: a group of zone ids and its display text.
struct ZoneRecord {
    std::vector<std::string> zones;  // every id of the zone column, in order
    std::string label;               // the display text as it stands
};

using ZoneTable = std::vector<ZoneRecord>;

// A line, its line end included, may hold at most this many bytes.
inline constexpr std::size_t kZoneLineLimit = 4096;

enum class LineProblem {
    None,
    Empty,        // nothing on the line
    TooLong,      // more than kZoneLineLimit bytes
    InvalidUtf8,
    NoTab,        // no TAB between zone column and display text
    NoZone,       // empty zone column
    NoLabel,      // empty display text
};

const char* line_problem_text(LineProblem problem);

// One line without its line end.  Empty pieces of the zone column (double
// spaces) are dropped.
std::optional<ZoneRecord> parse_zone_line(std::string_view line, LineProblem* problem = nullptr);

// The completion texts of a record, in the order of the store: the part
// after the first "/" of each id (ids without "/" give none), then each
// place name of the display text (after its first space, split at "，").
void append_completion_texts(const ZoneRecord& record, std::vector<std::string>& out);

// Called with each record as soon as it has joined the table.
using RecordSink = std::function<void(const ZoneRecord&)>;
// Called with the line number (from 1) and the reason of each skipped line.
using SkipSink = std::function<void(unsigned line, LineProblem problem)>;

// Reads a whole table from an open file.  Lines that do not follow the
// format are skipped (reported to `skipped`, empty lines are not); reading
// goes on after them.
ZoneTable read_zone_table(std::FILE* file, const RecordSink& added = {},
                          const SkipSink& skipped = {});

// Opens and reads a table file; nullopt when it cannot be opened.
std::optional<ZoneTable> read_zone_table_file(const std::string& path,
                                              const RecordSink& added = {},
                                              const SkipSink& skipped = {});

// The lines of a file, read as read_zone_table() reads them, without
// parsing: the floor that the benchmark compares against.
std::size_t count_table_lines(std::FILE* file);

// The table to read: the traditional one when one of the preferred
// language names is exactly "zh_HK" or "zh_TW".
bool wants_traditional_table(const std::vector<std::string>& language_names);
std::string zone_table_path(std::string_view dir, bool traditional);

// The display rule: LANG exactly "zh_CN.UTF-8", "zh_HK.UTF-8" or
// "zh_TW.UTF-8" shows records by their label, any other (or none) by their
// first zone id.
bool lang_shows_labels(const char* lang);
const std::string& display_text(const ZoneRecord& record, bool labels);

// The first record one of whose ids is exactly `zone`.
const ZoneRecord* record_with_zone(const ZoneTable& table, std::string_view zone);

// The zone to send for the text of a combo row: with labels the first id of
// the first record with that label, else the text itself.
std::optional<std::string> zone_for_row_text(const ZoneTable& table, std::string_view text,
                                             bool labels);

// Completion filter: the row, lower-cased (ASCII), begins with the key.
bool completion_matches(const char* row, std::string_view key);

// The record of a chosen completion row: the first whose label or one of
// whose ids contains the text.
const ZoneRecord* record_for_completion(const ZoneTable& table, std::string_view text);

// The record of a name typed and entered: the first with a place name
// equal to it (exact), or with an id whose second "/" piece equals it
// ignoring ASCII case.  nullptr for an empty text or no match.
const ZoneRecord* record_for_search(const ZoneTable& table, std::string_view typed);

}  // namespace tcc::datetime
