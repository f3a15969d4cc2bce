#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shell/message-catalogue.h"
#include "shell/page-table.h"
#include "shell/search-index.h"

namespace {

using Strings = std::vector<std::string>;

struct FoldCase {
    const char* text;
    const char* folded;
};

class FoldTest : public testing::TestWithParam<FoldCase> {};

TEST_P(FoldTest, Folds)
{
    EXPECT_EQ(tcc::fold_for_search(GetParam().text), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(Texts, FoldTest, testing::Values(
    FoldCase{"Repeat Delay", "repeat delay"},
    FoldCase{"  Éñe \t Ǆ  ", "ene dz"},
    FoldCase{"Straße", "strasse"},
    FoldCase{"ＡＢＣ１", "abc1"},       // full-width forms
    FoldCase{"时区", "时区"},
    FoldCase{"", ""},
    FoldCase{"\xff\xfe" "abc", "\xef\xbf\xbd\xef\xbf\xbd" "abc"}));  // not UTF-8

struct MnemonicCase {
    const char* text;
    const char* stripped;
};

class MnemonicTest : public testing::TestWithParam<MnemonicCase> {};

TEST_P(MnemonicTest, Strips)
{
    EXPECT_EQ(tcc::strip_mnemonic(GetParam().text), GetParam().stripped);
}

INSTANTIATE_TEST_SUITE_P(Labels, MnemonicTest, testing::Values(
    MnemonicCase{"_Delay:", "Delay:"},
    MnemonicCase{"Au_tomatic proxy", "Automatic proxy"},
    MnemonicCase{"名称(_N)：", "名称："},
    MnemonicCase{"snake__case", "snake_case"},
    MnemonicCase{"end_", "end"},
    MnemonicCase{"(_)", "()"},
    MnemonicCase{"plain", "plain"}));

// The index the query cases run on; each entry: label, labels, tooltips,
// keywords.
struct EntryText {
    const char* label;
    Strings labels, tooltips, keywords;
};

const std::vector<EntryText> kEntries = {
    /* 0 */ {"Repeat delay", {"Repeat delay", "Delay:", "延迟："}, {}, {}},
    /* 1 */ {"Repeat speed", {"Repeat speed", "重复速度"}, {}, {}},
    /* 2 */ {"Key presses repeat when key is held down", {"Key presses repeat when key is held down"}, {}, {}},
    /* 3 */ {"Time zone", {"Time zone", "时区"}, {"Where this computer is"}, {}},
    /* 4 */ {"Left-handed", {"Left-handed", "左手"}, {"Swap the buttons"}, {}},
    /* 5 */ {"Time and Dates", {"Time and Dates", "日期和时间"}, {}, {"clock", "NTP", "时间"}},
    /* 6 */ {"Café crème", {"Café crème"}, {}, {}},
    /* 7 */ {"Manual proxy configuration", {"Manual proxy configuration"}, {"Set the proxy by hand"}, {}},
    /* 8 */ {"Proxy", {"Proxy"}, {}, {}},
    /* 9 */ {"Sound", {"Sound", "声音"}, {}, {"mixer", "volume", "音量"}},
    /* 10 */ {"Delay", {"Delay"}, {}, {}},
    /* 11 */ {"Delay", {"Delay"}, {}, {}},  // a tie with 10: the order of adding
    /* 12 */ {"Play", {"Play"}, {"Repeat the test sound"}, {}},
};

tcc::SearchIndex make_index()
{
    tcc::SearchIndex index;
    for (const EntryText& e : kEntries)
        index.add(e.label, e.labels, e.tooltips, e.keywords);
    return index;
}

struct QueryCase {
    std::string query;
    std::vector<std::size_t> expected;  // in rank order
};

class QueryTest : public testing::TestWithParam<QueryCase> {};

TEST_P(QueryTest, MatchesInRankOrder)
{
    static const tcc::SearchIndex index = make_index();
    std::vector<std::size_t> got;
    for (const tcc::SearchMatch& m : index.query(GetParam().query))
        got.push_back(m.entry);
    EXPECT_EQ(got, GetParam().expected) << "query \"" << GetParam().query << "\"";
}

INSTANTIATE_TEST_SUITE_P(Queries, QueryTest, testing::Values(
    // Labels first, shorter labels first, the label's start before its
    // middle; tooltips after every label.
    QueryCase{"repeat", {0, 1, 2, 12}},
    QueryCase{"REPEAT", {0, 1, 2, 12}},
    QueryCase{"  Repeat\t", {0, 1, 2, 12}},
    // Word prefixes, in any order; every word has to match one text.
    QueryCase{"rep del", {0}},
    QueryCase{"del rep", {0}},
    QueryCase{"rep rep repeat", {0, 1, 2, 12}},
    QueryCase{"peat", {}},
    QueryCase{"held repeat key", {2}},
    QueryCase{"left", {4}},
    QueryCase{"left-handed", {4}},
    QueryCase{"handed", {4}},
    // Accents and case.
    QueryCase{"cafe creme", {6}},
    QueryCase{"CRÈME", {6}},
    QueryCase{"crème", {6}},
    // Chinese: anywhere in the text.
    QueryCase{"时区", {3}},
    QueryCase{"区", {3}},
    QueryCase{"时", {3, 5}},  // the date page by its label "日期和时间", before its keyword
    QueryCase{"音量", {9}},
    QueryCase{"延迟", {0}},
    // Keywords after labels and tooltips.
    QueryCase{"ntp", {5}},
    QueryCase{"volume", {9}},
    // Ties: same field, same start, same length keep the order of adding;
    // the two "Delay" entries come before the longer label ("Delay:" is one
    // of its texts).
    QueryCase{"delay", {10, 11, 0}},
    QueryCase{"proxy", {8, 7}},
    // Tooltips only.
    QueryCase{"swap", {4}},
    // No match, no words.
    QueryCase{"mouse", {}},
    QueryCase{"", {}},
    QueryCase{"  ,.;  ", {}},
    QueryCase{"repeat zzz", {}}));

TEST(SearchIndex, VeryLongQueriesMatchNothingOrWhatTheirWordsMatch)
{
    const tcc::SearchIndex index = make_index();
    // Longer than any text: nothing, at once.
    EXPECT_TRUE(index.query(std::string(100000, 'a')).empty());
    EXPECT_TRUE(index.query(std::string(20000, '\xe6')).empty());  // not UTF-8
    std::string many;
    for (int i = 0; i < 20000; i++)
        many += "w" + std::to_string(i) + " ";
    EXPECT_TRUE(index.query(many).empty());
    std::string chinese;
    for (int i = 0; i < 5000; i++)
        chinese += "时区 ";
    EXPECT_EQ(index.query(chinese).size(), 1u);
    // The same word many times is one word.
    std::string repeated;
    for (int i = 0; i < 20000; i++)
        repeated += "repeat ";
    EXPECT_EQ(index.query(repeated).size(), 4u);
}

TEST(SearchIndex, FieldOfTheMatch)
{
    const tcc::SearchIndex index = make_index();
    auto matches = index.query("repeat");
    ASSERT_EQ(matches.size(), 4u);
    EXPECT_EQ(matches[0].field, tcc::SearchField::Label);
    EXPECT_EQ(matches[3].field, tcc::SearchField::Tooltip);
    EXPECT_EQ(index.query("clock").at(0).field, tcc::SearchField::Keyword);
}

struct KeywordCase {
    const char* table;
    std::map<std::string, Strings> expected;
};

class KeywordTest : public testing::TestWithParam<KeywordCase> {};

TEST_P(KeywordTest, Parses)
{
    EXPECT_EQ(tcc::parse_search_keywords(GetParam().table), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tables, KeywordTest, testing::Values(
    KeywordCase{"data_time: clock, NTP, 时间\n", {{"data_time", {"clock", "NTP", "时间"}}}},
    KeywordCase{"# comment\n\n  data_sound :mixer,,volume ,音量，声音 \n",
                {{"data_sound", {"mixer", "volume", "音量", "声音"}}}},
    KeywordCase{"no colon here\n: orphan\n", {}},
    KeywordCase{"data_key: a\ndata_key: b", {{"data_key", {"a", "b"}}}},
    KeywordCase{"", {}}));

// The shipped table names pages that exist and the search can offer.
TEST(SearchKeywords, ShippedTableNamesPageEntries)
{
    const char* path = g_getenv("TARVO_SEARCH_KEYWORDS");
    ASSERT_NE(path, nullptr);
    g_autofree char* text = nullptr;
    ASSERT_TRUE(g_file_get_contents(path, &text, nullptr, nullptr)) << path;
    auto table = tcc::parse_search_keywords(text);
    EXPECT_GE(table.size(), 10u);
    for (const auto& [page, words] : table) {
        const tcc::PageInfo* info = tcc::find_page_entry(page);
        ASSERT_NE(info, nullptr) << page;
        EXPECT_NE(info->kind, tcc::PageKind::Printer) << page;
        EXPECT_FALSE(words.empty()) << page;
    }
    EXPECT_EQ(table["data_time"].front(), "clock");
}

// A catalogue in the gettext file format, from (original, translation)
// pairs; `swap` writes it in the other byte order.
std::string make_catalogue(const std::vector<std::pair<std::string, std::string>>& entries, bool swap = false)
{
    auto put = [&](std::string& out, std::uint32_t v) {
        if (swap)
            v = GUINT32_SWAP_LE_BE(v);
        out.append(reinterpret_cast<const char*>(&v), 4);
    };
    std::uint32_t n = std::uint32_t(entries.size());
    std::uint32_t originals = 28, translations = originals + 8 * n, strings = translations + 8 * n;
    std::string head, otab, ttab, data;
    for (const auto& [o, t] : entries) {
        put(otab, std::uint32_t(o.size()));
        put(otab, strings + std::uint32_t(data.size()));
        data += o;
        data.push_back('\0');
    }
    for (const auto& [o, t] : entries) {
        put(ttab, std::uint32_t(t.size()));
        put(ttab, strings + std::uint32_t(data.size()));
        data += t;
        data.push_back('\0');
    }
    for (std::uint32_t v : {0x950412deu, 0u, n, originals, translations, 0u, 0u})
        put(head, v);
    return head + otab + ttab + data;
}

TEST(MessageCatalogue, LeadsFromTranslationsToOriginals)
{
    using namespace std::string_literals;
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"},
        {"keyboard\004_Delay:", "延迟(_D)："},
        {"Time zone", "时区"},
        {"%d item\0%d items"s, "%d 项"},
        {"Port:", " 端口： "},
        {"proxy\004Port:", "端口："},
        {"Ports", "端口："},
    };
    for (bool swap : {false, true}) {
        auto table = tcc::reverse_catalogue(make_catalogue(entries, swap));
        EXPECT_EQ(table["延迟："], Strings{"Delay:"});
        EXPECT_EQ(table["时区"], Strings{"Time zone"});
        EXPECT_EQ(table["%d 项"], (Strings{"%d item", "%d items"}));
        EXPECT_EQ(table["端口："], (Strings{"Port:", "Ports"}));
        EXPECT_EQ(table.count(""), 0u);
        EXPECT_EQ(table.count("Content-Type: text/plain; charset=UTF-8"), 0u);
    }
}

TEST(MessageCatalogue, BrokenBytesGiveWhatTheyHold)
{
    EXPECT_TRUE(tcc::reverse_catalogue("").empty());
    EXPECT_TRUE(tcc::reverse_catalogue("not a catalogue at all").empty());
    std::string good = make_catalogue({{"Time zone", "时区"}, {"Sound", "声音"}});
    // Cut inside the strings: the entries before the cut stay.
    std::string cut = good.substr(0, good.size() - 4);
    auto table = tcc::reverse_catalogue(cut);
    EXPECT_EQ(table.count("声音"), 0u);
    EXPECT_TRUE(tcc::reverse_catalogue(good.substr(0, 20)).empty());
    // An entry count far beyond the bytes.
    std::string huge = good;
    huge[8] = '\xff';
    huge[9] = '\xff';
    huge[10] = '\xff';
    huge[11] = '\x7f';
    EXPECT_EQ(tcc::reverse_catalogue(huge)["时区"], Strings{"Time zone"});
}

}  // namespace
