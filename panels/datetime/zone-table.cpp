#include "zone-table.h"

#include "shell/safe-file.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tcc::datetime {

namespace {

constexpr std::string_view kPlaceSeparator = "\xef\xbc\x8c";  // U+FF0C "，"

// Calls fn(bytes, length) for each line of the file, line end included.
template <typename Fn>
void for_each_raw_line(std::FILE* file, Fn&& fn)
{
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    // getline() reuses and may move the buffer, so fn must copy whatever it wants to keep. A
    // negative length means end of file or a read error; both end the loop.
    while ((length = getline(&buffer, &capacity, file)) >= 0)
        fn(buffer, static_cast<std::size_t>(length));
    std::free(buffer);
}

std::string_view strip_line_end(std::string_view line)
{
    // The order matters: "\r" is last only once "\n" is gone. At most one of each is removed.
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// Empty pieces are passed on too: "a  b" split at one space gives "a", "" and "b", and an empty
// text gives one empty piece. The separator must not be empty, or the loop would never advance.
template <typename Fn>
void for_each_piece(std::string_view text, std::string_view separator, Fn&& fn)
{
    for (;;) {
        std::size_t at = text.find(separator);
        fn(text.substr(0, at));
        if (at == std::string_view::npos)
            return;
        text.remove_prefix(at + separator.size());
    }
}

char ascii_lower(char c)
{
    // Plain ASCII arithmetic keeps the result independent of the locale and leaves the bytes of
    // multi-byte UTF-8 characters alone.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal() takes no end for b and would read past it.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// The place names of a display text: after its first space, split at "，".
template <typename Fn>
void for_each_place(std::string_view label, Fn&& fn)
{
    std::size_t space = label.find(' ');
    if (space == std::string_view::npos)
        return;
    for_each_piece(label.substr(space + 1), kPlaceSeparator, [&](std::string_view place) {
        if (!place.empty())
            fn(place);
    });
}

}  // namespace

const char* line_problem_text(LineProblem problem)
{
    switch (problem) {
    case LineProblem::None: return "no problem";
    case LineProblem::Empty: return "empty line";
    case LineProblem::TooLong: return "line too long";
    case LineProblem::InvalidUtf8: return "not UTF-8";
    case LineProblem::NoTab: return "no TAB";
    case LineProblem::NoZone: return "no zone id";
    case LineProblem::NoLabel: return "no display text";
    }
    // Reached only by a value that is none of the enumerators. With no default case, the compiler
    // can warn when a new one is left out above.
    return "unknown problem";
}

// The checks run in a fixed order and the first failure gives the reason, so a line with several
// problems reports only one.
std::optional<ZoneRecord> parse_zone_line(std::string_view line, LineProblem* problem)
{
    LineProblem dummy;
    LineProblem& why = problem ? *problem : dummy;
    why = LineProblem::None;
    if (line.empty()) {
        why = LineProblem::Empty;
        return std::nullopt;
    }
    // With a length given, GLib also rejects NUL bytes, so zones and labels can later be used as C
    // strings without being cut short.
    if (!g_utf8_validate(line.data(), static_cast<gssize>(line.size()), nullptr)) {
        why = LineProblem::InvalidUtf8;
        return std::nullopt;
    }
    // Only the first TAB separates the columns; any later one stays in the label.
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
        why = LineProblem::NoTab;
        return std::nullopt;
    }
    ZoneRecord record;
    for_each_piece(line.substr(0, tab), " ", [&](std::string_view zone) {
        if (!zone.empty())
            record.zones.emplace_back(zone);
    });
    if (record.zones.empty()) {
        why = LineProblem::NoZone;
        return std::nullopt;
    }
    record.label = line.substr(tab + 1);
    if (record.label.empty()) {
        why = LineProblem::NoLabel;
        return std::nullopt;
    }
    return record;
}

void append_completion_texts(const ZoneRecord& record, std::vector<std::string>& out)
{
    for (const std::string& zone : record.zones) {
        std::size_t slash = zone.find('/');
        // "Asia/Shanghai" gives "Shanghai" and "America/Argentina/Salta" gives "Argentina/Salta".
        // An id that ends in its only slash gives nothing, so no empty row appears.
        if (slash != std::string::npos && slash + 1 < zone.size())
            out.emplace_back(zone.substr(slash + 1));
    }
    for_each_place(record.label, [&](std::string_view place) { out.emplace_back(place); });
}

ZoneTable read_zone_table(std::FILE* file, const RecordSink& added, const SkipSink& skipped)
{
    ZoneTable table;
    unsigned number = 0;
    for_each_raw_line(file, [&](const char* bytes, std::size_t length) {
        // Skipped and empty lines count as well, so the reported number is the line's place in the
        // file.
        number++;
        LineProblem problem = LineProblem::None;
        std::optional<ZoneRecord> record;
        // The length still includes the line end here. A longer line is dropped whole and never
        // parsed.
        if (length > kZoneLineLimit)
            problem = LineProblem::TooLong;
        else
            record = parse_zone_line(strip_line_end({bytes, length}), &problem);
        if (!record) {
            if (problem != LineProblem::Empty && skipped)
                skipped(number, problem);
            return;
        }
        table.push_back(std::move(*record));
        // The reference is good only during the call, since a later push_back() may move the
        // records.
        if (added)
            added(table.back());
    });
    return table;
}

std::optional<ZoneTable> read_zone_table_file(const std::string& path, const RecordSink& added,
                                              const SkipSink& skipped)
{
    // Only a regular file is read: opening a FIFO would wait for a writer,
    // and a device could be read for ever.
    int fd = tcc::open_regular_file(path, nullptr);
    if (fd < 0)
        return std::nullopt;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fdopen(fd, "r"), &std::fclose);
    if (!file) {
        close(fd);
        return std::nullopt;
    }
    return read_zone_table(file.get(), added, skipped);
}

std::size_t count_table_lines(std::FILE* file)
{
    std::size_t lines = 0;
    for_each_raw_line(file, [&](const char*, std::size_t) { lines++; });
    return lines;
}

bool wants_traditional_table(const std::vector<std::string>& language_names)
{
    return std::any_of(language_names.begin(), language_names.end(), [](const std::string& n) {
        return n == "zh_HK" || n == "zh_TW";
    });
}

std::string zone_table_path(std::string_view dir, bool traditional)
{
    std::string path(dir);
    path += traditional ? "/zone_utc_tc" : "/zone_utc";
    return path;
}

bool lang_shows_labels(const char* lang)
{
    if (!lang)
        return false;
    std::string_view value(lang);
    // The comparison is exact, so spellings such as "zh_CN.utf8" or plain "zh_CN" show zone ids.
    return value == "zh_CN.UTF-8" || value == "zh_HK.UTF-8" || value == "zh_TW.UTF-8";
}

const std::string& display_text(const ZoneRecord& record, bool labels)
{
    // front() needs a record with at least one zone. The reference points into the record and
    // lives no longer than it does.
    return labels ? record.label : record.zones.front();
}

const ZoneRecord* record_with_zone(const ZoneTable& table, std::string_view zone)
{
    for (const ZoneRecord& record : table)
        if (std::find(record.zones.begin(), record.zones.end(), zone) != record.zones.end())
            return &record;
    return nullptr;
}

std::optional<std::string> zone_for_row_text(const ZoneTable& table, std::string_view text,
                                             bool labels)
{
    if (!labels)
        return std::string(text);
    for (const ZoneRecord& record : table)
        if (record.label == text)
            return record.zones.front();
    return std::nullopt;
}

// Only the row is lowered, so the key must come in lower case: "sh" matches "Shanghai" but "Sh"
// does not. An empty key matches every row that has a text.
bool completion_matches(const char* row, std::string_view key)
{
    if (!row)
        return false;
    std::string_view text(row);
    if (text.size() < key.size())
        return false;
    for (std::size_t i = 0; i < key.size(); i++)
        if (ascii_lower(text[i]) != key[i])
            return false;
    return true;
}

// A substring is enough, so a short text can match an earlier record than the one its row came
// from. Within a record the label is tried before the ids.
const ZoneRecord* record_for_completion(const ZoneTable& table, std::string_view text)
{
    if (text.empty())
        return nullptr;
    for (const ZoneRecord& record : table) {
        if (record.label.find(text) != std::string::npos)
            return &record;
        for (const std::string& zone : record.zones)
            if (zone.find(text) != std::string::npos)
                return &record;
    }
    return nullptr;
}

const ZoneRecord* record_for_search(const ZoneTable& table, std::string_view typed)
{
    if (typed.empty())
        return nullptr;
    for (const ZoneRecord& record : table) {
        // The label's second space-separated piece holds the place names.
        std::vector<std::string_view> pieces;
        for_each_piece(record.label, " ", [&](std::string_view p) { pieces.push_back(p); });
        // Only the second piece is searched, so place names after a further space are not found
        // here, although for_each_place() would list them.
        if (pieces.size() >= 2) {
            bool found = false;
            for_each_piece(pieces[1], kPlaceSeparator,
                           [&](std::string_view place) { found = found || place == typed; });
            if (found)
                return &record;
        }
        for (const std::string& zone : record.zones) {
            std::vector<std::string_view> parts;
            for_each_piece(zone, "/", [&](std::string_view p) { parts.push_back(p); });
            // The second piece alone counts: for "America/Argentina/Salta" typing "argentina"
            // matches and "salta" does not.
            if (parts.size() >= 2 && equal_ignoring_ascii_case(parts[1], typed))
                return &record;
        }
    }
    return nullptr;
}

}  // namespace tcc::datetime
