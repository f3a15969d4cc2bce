#include "message-catalogue.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "search-index.h"

namespace tcc {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

struct Reader {
    std::string_view bytes;
    bool swapped = false;

    bool word(std::size_t offset, std::uint32_t* value) const
    {
        if (offset > bytes.size() || bytes.size() - offset < 4)
            return false;
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + offset, 4);
        *value = swapped ? GUINT32_SWAP_LE_BE(v) : v;
        return true;
    }

    // The string of table entry i: length and offset in the table.
    bool string(std::size_t table, std::uint32_t i, std::string_view* out) const
    {
        std::uint32_t length, offset;
        std::size_t at = table + std::size_t(i) * 8;
        if (!word(at, &length) || !word(at + 4, &offset))
            return false;
        if (offset > bytes.size() || bytes.size() - offset < length)
            return false;
        *out = bytes.substr(offset, length);
        return true;
    }
};

std::vector<std::string_view> split_nul(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\0', start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::string clean(std::string_view text)
{
    std::string stripped = strip_mnemonic(text);
    g_autofree char* copy = g_strdup(stripped.c_str());
    return g_strstrip(copy);
}

}  // namespace

std::map<std::string, std::vector<std::string>> reverse_catalogue(std::string_view bytes)
{
    std::map<std::string, std::vector<std::string>> table;
    Reader r{bytes};
    std::uint32_t magic, count, originals, translations;
    if (!r.word(0, &magic))
        return table;
    if (magic == kMagicSwapped)
        r.swapped = true;
    else if (magic != kMagic)
        return table;
    if (!r.word(8, &count) || !r.word(12, &originals) || !r.word(16, &translations))
        return table;
    for (std::uint32_t i = 0; i < count; i++) {
        std::string_view original, translation;
        if (!r.string(originals, i, &original) || !r.string(translations, i, &translation))
            break;
        // "context\004text"
        if (std::size_t eot = original.find('\004'); eot != std::string_view::npos)
            original.remove_prefix(eot + 1);
        if (original.empty())
            continue;
        std::vector<std::string> sources;
        for (std::string_view form : split_nul(original))
            if (std::string s = clean(form); !s.empty())
                sources.push_back(std::move(s));
        for (std::string_view form : split_nul(translation)) {
            std::string key = clean(form);
            if (key.empty())
                continue;
            std::vector<std::string>& known = table[key];
            for (const std::string& s : sources)
                if (std::find(known.begin(), known.end(), s) == known.end())
                    known.push_back(s);
        }
    }
    return table;
}

}  // namespace tcc
