#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The home page's search over the controls of the pages: plain text
// matching, without widgets.  Each entry is one control (or one page) with
// the texts it can be found by, in three fields ranked label, tooltip,
// keyword.  The shell keeps what an entry leads to by its index.
namespace tcc {

// The form texts are compared in: compatibility forms decomposed, accents
// and other combining marks removed, case folded, runs of white space
// made one space, trimmed.  "Éñe  Ǆ" gives "ene dz".
std::string fold_for_search(std::string_view text);

// The text of a label with its mnemonic marks taken out: "_Delay:" gives
// "Delay:", "名称(_N)：" gives "名称：", "__" stays one underscore.
std::string strip_mnemonic(std::string_view text);

enum class SearchField { Label = 0, Tooltip = 1, Keyword = 2 };

struct SearchMatch {
    std::size_t entry;  // index in the order of add()
    SearchField field;  // the best field that matched
};

class SearchIndex {
public:
    // Adds an entry and returns its index.  `label` is the text the entry is
    // shown with (its length ranks it); each text of a field is searched.
    std::size_t add(std::string_view label, const std::vector<std::string>& labels,
                    const std::vector<std::string>& tooltips, const std::vector<std::string>& keywords);

    std::size_t size() const { return entries_.size(); }

    // Every entry that the query matches, best first: by the field that
    // matched (label, tooltip, keyword), then by whether the match starts
    // the text, then by the length of the entry's label, then in the order
    // they were added.  A query matches a text when each of its words
    // starts a word of the text; a word in a script written without spaces
    // (Chinese, Japanese, Thai, ...) may stand anywhere in the text.  A
    // query without words matches nothing.
    std::vector<SearchMatch> query(std::string_view text) const;

private:
    struct Text {
        std::string folded;
        std::vector<std::size_t> word_starts;  // byte offsets in folded
    };
    struct Entry {
        std::size_t label_length;  // in characters
        std::vector<Text> fields[3];
    };
    static Text make_text(std::string_view text);
    std::vector<Entry> entries_;
    std::size_t longest_text_ = 0;  // bytes, folded
    std::size_t most_words_ = 0;    // words in one text
};

// The extra search words of the pages, from a table of lines
// "PAGE-ENTRY: word, word, ..." ("data_time: clock, NTP, 时间").  Blank
// lines and lines starting with "#" are skipped, as are lines without a
// colon; the words are trimmed, empty ones left out.  A page named twice
// has the words of both lines.
std::map<std::string, std::vector<std::string>> parse_search_keywords(std::string_view table);

}  // namespace tcc
