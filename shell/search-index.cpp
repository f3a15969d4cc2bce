#include "search-index.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace tcc {

namespace {

// Scripts written without spaces between words: a query word in one of
// them is looked for anywhere in a text.
bool unspaced_script(gunichar c)
{
    switch (g_unichar_get_script(c)) {
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_THAI:
    case G_UNICODE_SCRIPT_LAO:
    case G_UNICODE_SCRIPT_KHMER:
    case G_UNICODE_SCRIPT_MYANMAR:
    case G_UNICODE_SCRIPT_TIBETAN:
        return true;
    default:
        return false;
    }
}

struct Word {
    std::string text;
    bool anywhere;  // unspaced script: a substring match
};

// The words of a folded text: runs of letters and digits.  `starts`
// receives their byte offsets when given.
std::vector<Word> split_words(const std::string& folded, std::vector<std::size_t>* starts)
{
    std::vector<Word> words;
    const char* begin = folded.c_str();
    const char* p = begin;
    const char* word = nullptr;
    bool anywhere = false;
    auto finish = [&](const char* end) {
        if (!word)
            return;
        words.push_back({std::string(word, std::size_t(end - word)), anywhere});
        if (starts)
            starts->push_back(std::size_t(word - begin));
        word = nullptr;
    };
    while (*p) {
        gunichar c = g_utf8_get_char(p);
        if (g_unichar_isalnum(c)) {
            if (!word) {
                word = p;
                anywhere = false;
            }
            anywhere = anywhere || unspaced_script(c);
        } else {
            finish(p);
        }
        p = g_utf8_next_char(p);
    }
    finish(p);
    return words;
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Query words that another query word implies are dropped: a word that
// starts a longer one (whatever the longer one starts, it starts too), an
// unspaced word inside a longer unspaced one.  What is left needs a word of
// its own in the text (or, for unspaced words, a start of its own).
std::vector<Word> reduce(std::vector<Word> words)
{
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        return std::tie(a.anywhere, a.text) < std::tie(b.anywhere, b.text);
    });
    words.erase(std::unique(words.begin(), words.end(),
                            [](const Word& a, const Word& b) { return a.anywhere == b.anywhere && a.text == b.text; }),
                words.end());
    std::vector<Word> kept;
    for (std::size_t i = 0; i < words.size(); i++) {
        const Word& w = words[i];
        bool implied = false;
        if (!w.anywhere) {
            // Sorted: the words that w starts follow it directly.
            implied = i + 1 < words.size() && !words[i + 1].anywhere && starts_with(words[i + 1].text, w.text);
        } else {
            for (std::size_t j = 0; j < words.size() && !implied; j++)
                implied = j != i && words[j].anywhere && words[j].text.size() > w.text.size() &&
                          words[j].text.find(w.text) != std::string::npos;
        }
        if (!implied)
            kept.push_back(w);
    }
    return kept;
}

}  // namespace

std::string fold_for_search(std::string_view text)
{
    g_autofree char* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
    g_autofree char* decomposed = g_utf8_normalize(valid, -1, G_NORMALIZE_ALL);
    if (!decomposed)
        return {};
    std::string bare;
    bare.reserve(std::strlen(decomposed));
    bool space = false;
    for (const char* p = decomposed; *p; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        if (g_unichar_ismark(c))
            continue;
        if (g_unichar_isspace(c)) {
            space = !bare.empty();
            continue;
        }
        if (space)
            bare.push_back(' ');
        space = false;
        char buffer[6];
        bare.append(buffer, std::size_t(g_unichar_to_utf8(c, buffer)));
    }
    g_autofree char* folded = g_utf8_casefold(bare.c_str(), gssize(bare.size()));
    return folded;
}

std::string strip_mnemonic(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); i++) {
        // "(_N)" after a text in a script without such letters.
        if (text[i] == '(' && i + 3 < text.size() && text[i + 1] == '_' && text[i + 3] == ')' &&
            g_ascii_isalnum(text[i + 2])) {
            i += 3;
            continue;
        }
        if (text[i] == '_') {
            if (i + 1 < text.size() && text[i + 1] == '_') {
                out.push_back('_');
                i++;
            }
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

SearchIndex::Text SearchIndex::make_text(std::string_view text)
{
    Text t;
    t.folded = fold_for_search(text);
    split_words(t.folded, &t.word_starts);
    return t;
}

std::size_t SearchIndex::add(std::string_view label, const std::vector<std::string>& labels,
                             const std::vector<std::string>& tooltips, const std::vector<std::string>& keywords)
{
    Entry entry;
    g_autofree char* valid = g_utf8_make_valid(label.data(), gssize(label.size()));
    entry.label_length = std::size_t(g_utf8_strlen(valid, -1));
    const std::vector<std::string>* sources[] = {&labels, &tooltips, &keywords};
    for (int f = 0; f < 3; f++)
        for (const std::string& source : *sources[f]) {
            Text t = make_text(source);
            if (t.word_starts.empty())
                continue;
            // One copy of a text per field (the English and the translated
            // text are often the same).
            auto same = [&](const Text& other) { return other.folded == t.folded; };
            if (std::any_of(entry.fields[f].begin(), entry.fields[f].end(), same))
                continue;
            longest_text_ = std::max(longest_text_, t.folded.size());
            most_words_ = std::max(most_words_, t.word_starts.size());
            entry.fields[f].push_back(std::move(t));
        }
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
}

std::vector<SearchMatch> SearchIndex::query(std::string_view text) const
{
    std::vector<SearchMatch> matches;
    std::vector<Word> words = reduce(split_words(fold_for_search(text), nullptr));
    if (words.empty())
        return matches;
    // A query that no text can hold matches nothing: each kept word needs a
    // word of its own (an unspaced one a start of its own) in one text.
    std::size_t prefix_words = 0, anywhere_words = 0;
    for (const Word& w : words) {
        if (w.text.size() > longest_text_)
            return matches;
        (w.anywhere ? anywhere_words : prefix_words)++;
    }
    if (prefix_words > most_words_ || anywhere_words > longest_text_)
        return matches;

    // Whether every word is in the text; `at_start` when one of them
    // begins it.
    auto matches_text = [&](const Text& t, bool* at_start) {
        bool start = false;
        for (const Word& w : words) {
            bool found = false;
            if (w.anywhere) {
                std::size_t at = t.folded.find(w.text);
                found = at != std::string::npos;
                start = start || at == 0;
            } else {
                for (std::size_t s : t.word_starts)
                    if (std::string_view(t.folded).substr(s).starts_with(w.text)) {
                        found = true;
                        start = start || s == 0;
                        break;
                    }
            }
            if (!found)
                return false;
        }
        *at_start = start;
        return true;
    };

    struct Ranked {
        int field;
        int elsewhere;
        std::size_t label_length;
        std::size_t entry;
    };
    std::vector<Ranked> ranked;
    for (std::size_t i = 0; i < entries_.size(); i++) {
        const Entry& e = entries_[i];
        for (int f = 0; f < 3; f++) {
            bool any = false, at_start = false;
            for (const Text& t : e.fields[f]) {
                bool start = false;
                if (matches_text(t, &start)) {
                    any = true;
                    at_start = at_start || start;
                }
            }
            if (any) {
                ranked.push_back({f, at_start ? 0 : 1, e.label_length, i});
                break;
            }
        }
    }
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        return std::tie(a.field, a.elsewhere, a.label_length, a.entry) <
               std::tie(b.field, b.elsewhere, b.label_length, b.entry);
    });
    matches.reserve(ranked.size());
    for (const Ranked& r : ranked)
        matches.push_back({r.entry, SearchField(r.field)});
    return matches;
}

std::map<std::string, std::vector<std::string>> parse_search_keywords(std::string_view table)
{
    std::map<std::string, std::vector<std::string>> pages;
    g_autofree char* copy = g_strndup(table.data(), table.size());
    g_auto(GStrv) lines = g_strsplit(copy, "\n", -1);
    for (char** line = lines; *line; line++) {
        char* text = g_strstrip(*line);
        if (!*text || *text == '#')
            continue;
        char* colon = std::strchr(text, ':');
        if (!colon)
            continue;
        *colon = '\0';
        std::string page = g_strstrip(text);
        if (page.empty())
            continue;
        std::vector<std::string>& words = pages[page];
        // Words are separated by commas, the full-width one too.
        g_autofree char* rest = g_strdup(colon + 1);
        g_auto(GStrv) parts = g_strsplit_set(rest, ",", -1);
        for (char** part = parts; *part; part++) {
            g_auto(GStrv) wide = g_strsplit(*part, "，", -1);
            for (char** w = wide; *w; w++) {
                char* word = g_strstrip(*w);
                if (*word)
                    words.emplace_back(word);
            }
        }
    }
    return pages;
}

}  // namespace tcc
