/*
 * Decides whether the machine runs the community edition by scanning a key=value file until one
 * line's value matches. is_community() folds the three possible answers (yes, no, file cannot be
 * opened) into an int for C callers.
 */
#include "lsb-release.h"

#include <gio/gio.h>

namespace tcc::syscheck {

namespace {

bool is_space(char c)
{
    return g_ascii_isspace(c);
}

// Returns a view into the caller's text, so nothing is copied and the result lives only as long as
// that text. Text of nothing but white space ends as an empty view.
std::string_view strip(std::string_view text)
{
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool lsb_line_is_community(std::string_view line)
{
    auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    // The key is not looked at: "A=community" and "B = community " both match, while
    // "A=communityX" does not.
    return strip(line.substr(equals + 1)) == "community";
}

std::optional<bool> lsb_release_is_community(const char* path)
{
    g_autoptr(GFile) file = g_file_new_for_path(path);
    g_autoptr(GFileInputStream) input = g_file_read(file, nullptr, nullptr);
    if (!input)
        return std::nullopt;
    g_autoptr(GDataInputStream) lines = g_data_input_stream_new(G_INPUT_STREAM(input));
    // Lines end at "\n"; a "\r" before it is white space and stripped.
    g_data_input_stream_set_newline_type(lines, G_DATA_STREAM_NEWLINE_TYPE_LF);
    for (;;) {
        gsize length = 0;
        g_autoptr(GError) error = nullptr;
        g_autofree char* line = g_data_input_stream_read_line(lines, &length, nullptr, &error);
        if (!line)
            return false;
        if (lsb_line_is_community(std::string_view(line, length)))
            return true;
    }
}

}  // namespace tcc::syscheck

int is_community(void)
{
    auto community = tcc::syscheck::lsb_release_is_community(tcc::syscheck::kLsbReleasePath);
    if (!community) {
        g_warning("the lsb-release does not exist");
        return 0;
    }
    return *community ? 1 : 0;
}
