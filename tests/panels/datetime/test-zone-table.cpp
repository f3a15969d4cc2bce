// The zone-table reader and the rules that find a group: display-free.
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "panels/datetime/zone-table.h"

namespace {

using namespace tcc::datetime;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The size comes from the string and not from a terminator, so a NUL byte inside the text reaches
// the reader, as the EmbeddedNul case needs. The rewind puts the stream back at the first byte;
// without it the reader would start at the end and see no lines.
File memory_file(const std::string& text)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    // fclose is the deleter, and a tmpfile vanishes when closed, so no test has a path to remove.
    return File(f, &std::fclose);
}

// Result of one read: the returned table together with what the two callbacks collected on the
// way.
struct Read {
    ZoneTable table;
    std::vector<std::string> completion;
    // One-based line number and reason, in the order reported; a bad second line gives {2,
    // reason}.
    std::vector<std::pair<unsigned, LineProblem>> skipped;
};

// Runs the reader over a text as if it were a file. Both callbacks write into r by reference while
// read_zone_table runs, so the three members describe the same pass.
Read read_text(const std::string& text)
{
    Read r;
    File f = memory_file(text);
    r.table = read_zone_table(
        f.get(), [&](const ZoneRecord& rec) { append_completion_texts(rec, r.completion); },
        [&](unsigned line, LineProblem p) { r.skipped.emplace_back(line, p); });
    return r;
}

// Each line holds ids parted by spaces, a tab, then the label: offset, space, names parted by
// full-width commas. Tests below refer to these records by index (0 UTC, 1 New York, 2 Buenos
// Aires, 3 Shanghai, 4 Hong Kong, 5 Taipei), so a new line belongs at the end. Records 3 to 5
// share an offset, and 3 and 4 both contain "中国", which makes the order of matching visible.
const char kSample[] =
    "Etc/UTC UTC\tUTC+00:00 协调世界时\n"
    "America/New_York America/Detroit America/Kentucky/Louisville\tUTC-05:00 美国，纽约，底特律\n"
    "America/Argentina/Buenos_Aires\tUTC-03:00 阿根廷，布宜诺斯艾利斯\n"
    "Asia/Shanghai Asia/Chongqing Asia/Harbin\tUTC+08:00 中国，上海\n"
    "Asia/Hong_Kong\tUTC+08:00 中国香港特别行政区，香港\n"
    "Asia/Taipei\tUTC+08:00 台湾\n";

// The finders return pointers into the table, so a test that compares addresses keeps this result
// in a local variable for as long as it uses them.
ZoneTable sample()
{
    return read_text(kSample).table;
}

// ---- reading ------------------------------------------------------------------

TEST(ZoneTableRead, RecordsInFileOrderWithEveryId)
{
    Read r = read_text(kSample);
    ASSERT_EQ(r.table.size(), 6u);
    EXPECT_TRUE(r.skipped.empty());
    EXPECT_EQ(r.table[1].zones, (std::vector<std::string>{"America/New_York", "America/Detroit",
                                                          "America/Kentucky/Louisville"}));
    EXPECT_EQ(r.table[1].label, "UTC-05:00 美国，纽约，底特律");
    EXPECT_EQ(r.table[5].zones, std::vector<std::string>{"Asia/Taipei"});
}

// An id gives what follows its first slash, so "America/Argentina/Buenos_Aires" becomes
// "Argentina/Buenos_Aires", and "UTC", having no slash, gives nothing. The label loses its offset
// and is split at the full-width comma. Ids come before names, line by line.
TEST(ZoneTableRead, CompletionTextsPerLine)
{
    Read r = read_text(
        "America/New_York America/Argentina/Buenos_Aires UTC\tUTC-05:00 美国，纽约\n"
        "Asia/Taipei\tUTC+08:00 台湾\n");
    EXPECT_EQ(r.completion, (std::vector<std::string>{"New_York", "Argentina/Buenos_Aires",
                                                      "美国", "纽约", "Taipei", "台湾"}));
}

// Guards against a fixed number of ids per record: ids seven to nine must be stored and also be
// found by both the exact lookup and the typed search.
TEST(ZoneTableRead, SeventhAndLaterIdsAreKept)
{
    std::string zones;
    // Builds "Region/City1 Region/City2 ... Region/City9"; the space goes in front from the second
    // id on, so the line neither starts nor ends with one.
    for (int i = 1; i <= 9; i++)
        zones += (i > 1 ? " " : "") + std::string("Region/City") + std::to_string(i);
    Read r = read_text(zones + "\tUTC+01:00 城\n");
    ASSERT_EQ(r.table.size(), 1u);
    ASSERT_EQ(r.table[0].zones.size(), 9u);
    EXPECT_EQ(r.table[0].zones[6], "Region/City7");
    EXPECT_EQ(record_with_zone(r.table, "Region/City7"), &r.table[0]);
    EXPECT_EQ(record_with_zone(r.table, "Region/City9"), &r.table[0]);
    EXPECT_EQ(record_for_search(r.table, "city8"), &r.table[0]);
    // Nine city texts from the ids plus the single name "城" from the label.
    EXPECT_EQ(r.completion.size(), 9u + 1u);
}

// One faulty line and the reason the reader has to report for it.
struct BadLine {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // A std::string because one case carries a NUL byte, at which a C string would end.
    std::string line;          // without line end
    LineProblem problem;
};

class ZoneTableBadLine : public testing::TestWithParam<BadLine> {};

// A bad line between two good ones is skipped and reading goes on.
TEST_P(ZoneTableBadLine, IsSkippedAndReadingGoesOn)
{
    const BadLine& bad = GetParam();
    // The bad line is always the second of three. Finding Europe/Paris as record 1 shows that the
    // reader resumed exactly at the next line start, also after an overlong line.
    Read r = read_text("Asia/Taipei\tUTC+08:00 台湾\n" + bad.line + "\nEurope/Paris\tUTC+01:00 法国，巴黎\n");
    ASSERT_EQ(r.table.size(), 2u);
    EXPECT_EQ(r.table[1].zones.front(), "Europe/Paris");
    // An empty line is dropped without a report, so the callback must not have run, although the
    // table still has just the two good records.
    if (bad.problem == LineProblem::Empty) {
        EXPECT_TRUE(r.skipped.empty());
    } else {
        ASSERT_EQ(r.skipped.size(), 1u);
        EXPECT_EQ(r.skipped[0].first, 2u);
        EXPECT_EQ(r.skipped[0].second, bad.problem) << line_problem_text(r.skipped[0].second);
    }
}

// OnlyTab lacks both ids and label and is reported as NoZone, so the missing id takes precedence.
// The length 23 in EmbeddedNul counts 10 bytes of id, the tab, 9 of offset, a space, the NUL and
// the x. OneByteOverTheLimit has 4 bytes before its filler, so the line is kZoneLineLimit bytes
// long and its line end makes it one too many.
INSTANTIATE_TEST_SUITE_P(
    Lines, ZoneTableBadLine,
    testing::Values(
        BadLine{"Empty", "", LineProblem::Empty},
        BadLine{"NoTab", "Asia/Tokyo UTC+09:00 日本", LineProblem::NoTab},
        BadLine{"OnlyTab", "\t", LineProblem::NoZone},
        BadLine{"NoZone", "  \tUTC+09:00 日本", LineProblem::NoZone},
        BadLine{"NoLabel", "Asia/Tokyo\t", LineProblem::NoLabel},
        BadLine{"InvalidUtf8", "Asia/Tokyo\tUTC+09:00 \xe6\x97\xff", LineProblem::InvalidUtf8},
        BadLine{"Latin1", "Europe/Z\xfcrich\tUTC+01:00 Z\xfcrich", LineProblem::InvalidUtf8},
        BadLine{"EmbeddedNul", std::string("Asia/Tokyo\tUTC+09:00 \0x", 23), LineProblem::InvalidUtf8},
        BadLine{"OverLong", "Asia/Tokyo\tUTC+09:00 " + std::string(5000, 'x'), LineProblem::TooLong},
        BadLine{"OneByteOverTheLimit", "A/B\t" + std::string(kZoneLineLimit - 4, 'x'),
                LineProblem::TooLong}),
    [](const testing::TestParamInfo<BadLine>& info) { return info.param.name; });

// Counterpart of OneByteOverTheLimit: 4 bytes of id and tab, kZoneLineLimit - 5 of label and 1 for
// the line end add up to the limit exactly. Together they pin the boundary from both sides.
TEST(ZoneTableRead, LongestLineAtTheLimitIsRead)
{
    // kZoneLineLimit bytes with the line end.
    std::string line = "A/B\t" + std::string(kZoneLineLimit - 5, 'x');
    Read r = read_text(line + "\n");
    ASSERT_EQ(r.table.size(), 1u);
    EXPECT_EQ(r.table[0].label.size(), kZoneLineLimit - 5);
}

// Two spaces in a row must not produce an empty id between them, and the carriage return of a CRLF
// line end must not stay at the end of the label.
TEST(ZoneTableRead, LineEndsAndDoubleSpaces)
{
    Read r = read_text("Asia/Tokyo  Asia/Osaka\tUTC+09:00 日本\r\nEurope/Paris\tUTC+01:00 法国");
    ASSERT_EQ(r.table.size(), 2u);
    EXPECT_EQ(r.table[0].zones, (std::vector<std::string>{"Asia/Tokyo", "Asia/Osaka"}));
    EXPECT_EQ(r.table[0].label, "UTC+09:00 日本");
    EXPECT_EQ(r.table[1].label, "UTC+01:00 法国");  // last line without line end
}

TEST(ZoneTableRead, MissingFileIsNoTable)
{
    // The result is an empty optional, which a caller can tell from a table that was read but has
    // no records.
    EXPECT_FALSE(read_zone_table_file("/nonexistent/zone_utc").has_value());
}

// A FIFO or a folder at the table's path gives no table, at once: opening a
// FIFO for reading would otherwise wait for a writer that never comes.
TEST(ZoneTableRead, SpecialFilesAreNoTable)
{
    g_autofree char* dir = g_dir_make_tmp("zone-table-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    std::string fifo = std::string(dir) + "/zone_utc";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(read_zone_table_file(fifo).has_value());
    EXPECT_FALSE(read_zone_table_file(dir).has_value());
    // A character device that delivers zero bytes without end: a reader that accepted it would
    // never meet an end of file.
    EXPECT_FALSE(read_zone_table_file("/dev/zero").has_value());
    // The FIFO goes first, since rmdir removes only an empty folder.
    unlink(fifo.c_str());
    rmdir(dir);
}

// Each sample line ends in a newline and is a valid record, so the line count equals the number of
// records here.
TEST(ZoneTableRead, CountLinesIsTheFloor)
{
    File f = memory_file(kSample);
    EXPECT_EQ(count_table_lines(f.get()), 6u);
}

// ---- which table, how it is shown ---------------------------------------------------

struct Languages {
    // Locale names in order of preference, in the form g_get_language_names gives them.
    std::vector<std::string> names;
    bool traditional;
};

class TableChoice : public testing::TestWithParam<Languages> {};

// The choice rests on a plain "zh_TW" or "zh_HK" anywhere in the list, even behind English.
// "zh_TW.UTF-8" alone does not count, nor does "zh_tw", and an empty list gives the other table.
TEST_P(TableChoice, TraditionalOnlyForHongKongAndTaiwan)
{
    EXPECT_EQ(wants_traditional_table(GetParam().names), GetParam().traditional);
}

INSTANTIATE_TEST_SUITE_P(
    Names, TableChoice,
    testing::Values(Languages{{"zh_TW.UTF-8", "zh_TW", "zh.UTF-8", "zh", "C"}, true},
                    Languages{{"zh_HK.UTF-8", "zh_HK", "zh", "C"}, true},
                    Languages{{"en_US.UTF-8", "en_US", "en", "zh_TW", "C"}, true},
                    Languages{{"zh_CN.UTF-8", "zh_CN", "zh", "C"}, false},
                    Languages{{"zh_TW.UTF-8", "zh.UTF-8", "zh", "C"}, false},
                    Languages{{"zh_tw", "C"}, false},
                    Languages{{"C"}, false},
                    Languages{{}, false}));

// The two tables lie side by side in the same folder and differ only by the suffix "_tc".
TEST(TableChoice, Paths)
{
    EXPECT_EQ(zone_table_path("/usr/share/zoneinfo", false), "/usr/share/zoneinfo/zone_utc");
    EXPECT_EQ(zone_table_path("/usr/share/zoneinfo", true), "/usr/share/zoneinfo/zone_utc_tc");
}

// A value of LANG, which may be null when unset, and whether rows then show labels in place of
// ids.
struct LangCase {
    const char* lang;
    bool labels;
};

class DisplayRule : public testing::TestWithParam<LangCase> {};

// Checks the choice of text and its way back together: a row shows either the label or the first
// id, and zone_for_row_text needs the same labels flag to turn that text into the id again.
TEST_P(DisplayRule, LabelsOnlyForChineseUtf8)
{
    ZoneTable table = sample();
    bool labels = lang_shows_labels(GetParam().lang);
    EXPECT_EQ(labels, GetParam().labels);
    const ZoneRecord& shanghai = table[3];
    EXPECT_EQ(display_text(shanghai, labels), labels ? "UTC+08:00 中国，上海" : "Asia/Shanghai");
    // Either way the row's text gives the group's first id.
    EXPECT_EQ(zone_for_row_text(table, display_text(shanghai, labels), labels), "Asia/Shanghai");
}

// The codeset must be spelled "UTF-8": "zh_CN.utf8" and a bare "zh_CN" show ids. Chinese for
// another region, as in "zh_SG.UTF-8", shows ids too, and so do the empty and the null value.
INSTANTIATE_TEST_SUITE_P(Langs, DisplayRule,
                         testing::Values(LangCase{"zh_CN.UTF-8", true}, LangCase{"zh_HK.UTF-8", true},
                                         LangCase{"zh_TW.UTF-8", true}, LangCase{"zh_CN.utf8", false},
                                         LangCase{"zh_CN", false}, LangCase{"zh_SG.UTF-8", false},
                                         LangCase{"en_US.UTF-8", false}, LangCase{"C.UTF-8", false},
                                         LangCase{"", false}, LangCase{nullptr, false}));

TEST(DisplayRule, UnknownLabelGivesNoZone)
{
    // The offset is one that three sample rows have, but a label has to match as a whole, so there
    // is no falling back to the offset.
    EXPECT_FALSE(zone_for_row_text(sample(), "UTC+08:00 火星", true).has_value());
}

// ---- finding groups -------------------------------------------------------------------

TEST(ZoneMatch, SystemZoneByAnyIdExactly)
{
    // Addresses are compared, so the lookup has to return the element of t itself. Only a complete
    // id in its exact case counts: neither "asia/shanghai" nor the prefix "Asia/Shang" finds a
    // record, and an empty id finds none.
    ZoneTable t = sample();
    EXPECT_EQ(record_with_zone(t, "Asia/Shanghai"), &t[3]);
    EXPECT_EQ(record_with_zone(t, "Asia/Chongqing"), &t[3]);   // second id of its group
    EXPECT_EQ(record_with_zone(t, "America/Kentucky/Louisville"), &t[1]);
    EXPECT_EQ(record_with_zone(t, "asia/shanghai"), nullptr);
    EXPECT_EQ(record_with_zone(t, "Asia/Shang"), nullptr);
    EXPECT_EQ(record_with_zone(t, "Europe/Paris"), nullptr);
    EXPECT_EQ(record_with_zone(t, ""), nullptr);
}

struct CompletionCase {
    const char* row;
    const char* key;  // as GtkEntryCompletion hands it over: case-folded
    bool matches;
};

class CompletionFilter : public testing::TestWithParam<CompletionCase> {};

// A prefix test, not a substring test: "shang" matches Shanghai, "hai" does not. The keys arrive
// in lower case, so the row is the side that has to be folded.
TEST_P(CompletionFilter, RowLowerCasedBeginsWithKey)
{
    EXPECT_EQ(completion_matches(GetParam().row, GetParam().key), GetParam().matches);
}

// An empty key matches a row that has text, but a null row matches nothing, not even the empty
// key. The underscore is an ordinary character, so "new y" misses New_York.
INSTANTIATE_TEST_SUITE_P(
    Rows, CompletionFilter,
    testing::Values(CompletionCase{"Shanghai", "shang", true}, CompletionCase{"Shanghai", "shanghai", true},
                    CompletionCase{"Shanghai", "", true}, CompletionCase{"Shanghai", "hai", false},
                    CompletionCase{"Shanghai", "shanghai2", false},
                    CompletionCase{"New_York", "new_y", true}, CompletionCase{"New_York", "new y", false},
                    CompletionCase{"Argentina/Buenos_Aires", "argentina/b", true},
                    CompletionCase{"上海", "上", true}, CompletionCase{"上海", "海", false},
                    CompletionCase{nullptr, "", false}, CompletionCase{nullptr, "a", false}));

// The chosen completion text is looked for inside labels and ids, and the first record in table
// order wins. That works because completion texts are cut out of exactly these strings.
TEST(ZoneMatch, CompletionChoiceByLabelOrIdSubstring)
{
    ZoneTable t = sample();
    EXPECT_EQ(record_for_completion(t, "Shanghai"), &t[3]);
    EXPECT_EQ(record_for_completion(t, "Argentina/Buenos_Aires"), &t[2]);
    EXPECT_EQ(record_for_completion(t, "纽约"), &t[1]);
    // "香港" stands in the label of the Hong Kong group only.
    EXPECT_EQ(record_for_completion(t, "香港"), &t[4]);
    // Labels and ids are both tested for one record before the next.
    EXPECT_EQ(record_for_completion(t, "中国"), &t[3]);
    // Each sample label contains "UTC", so the result shows that the first record is taken.
    EXPECT_EQ(record_for_completion(t, "UTC"), &t[0]);
    EXPECT_EQ(record_for_completion(t, "Atlantis"), nullptr);
    // The empty text is a substring of any string and would otherwise select record 0.
    EXPECT_EQ(record_for_completion(t, ""), nullptr);
}

struct SearchCase {
    const char* typed;
    int record;  // index in the sample, -1 for none
};

class EnterSearch : public testing::TestWithParam<SearchCase> {};

// Search for what was typed and confirmed with Enter. It is stricter than the completion lookup:
// whole names or whole id pieces are compared, and case is ignored for ids.
TEST_P(EnterSearch, FindsFirstMatchingGroup)
{
    ZoneTable t = sample();
    const ZoneRecord* found = record_for_search(t, GetParam().typed);
    // The message reads found->zones only when the expectation fails, and found is then not null.
    if (GetParam().record < 0)
        EXPECT_EQ(found, nullptr) << found->zones.front();
    else
        EXPECT_EQ(found, &t[GetParam().record]);
}

// "utc" finds record 0 through the second piece of "Etc/UTC". "louisville" is a third piece and
// finds nothing, while "kentucky" finds the same record. "中国" fits records 3 and 4 and gives the
// earlier. The trailing space in "香港 " is not trimmed, and the offset is not a searchable name.
INSTANTIATE_TEST_SUITE_P(
    Typed, EnterSearch,
    testing::Values(SearchCase{"shanghai", 3}, SearchCase{"SHANGHAI", 3}, SearchCase{"ShangHai", 3},
                    SearchCase{"chongqing", 3}, SearchCase{"上海", 3}, SearchCase{"中国", 3},
                    SearchCase{"纽约", 1}, SearchCase{"美国", 1}, SearchCase{"台湾", 5},
                    SearchCase{"detroit", 1},
                    // The second piece of an id only: Argentina, not Buenos_Aires.
                    SearchCase{"argentina", 2}, SearchCase{"buenos_aires", -1},
                    SearchCase{"kentucky", 1}, SearchCase{"louisville", -1},
                    // Place names exactly, ids whole pieces only.
                    SearchCase{"上", -1}, SearchCase{"shang", -1}, SearchCase{"香港 ", -1},
                    SearchCase{"UTC+08:00", -1}, SearchCase{"utc", 0},
                    SearchCase{"协调世界时", 0}, SearchCase{"", -1}, SearchCase{"Atlantis", -1}));

TEST(ZoneMatch, SearchOnlyLooksAtTheSecondLabelPiece)
{
    // "UTC+01:00 法国，巴黎 extra": the names are the second piece only.
    ZoneTable t = read_text("Europe/Paris\tUTC+01:00 法国，巴黎 里昂\n"
                            "Europe/Rome\tUTC+01:00 意大利\n").table;
    // Spaces split this label into "UTC+01:00", "法国，巴黎" and "里昂". The middle piece is then split
    // at the full-width comma, so 巴黎 is found and 里昂 is not.
    EXPECT_EQ(record_for_search(t, "巴黎"), &t[0]);
    EXPECT_EQ(record_for_search(t, "里昂"), nullptr);
    EXPECT_EQ(record_for_search(t, "意大利"), &t[1]);
    EXPECT_EQ(record_for_search(t, "paris"), &t[0]);
}

}  // namespace
