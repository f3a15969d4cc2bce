/*
 * Converts wallpaper values to and from the texts that the lists store or the page shows. The
 * placement and shading names sit in two tables whose positions are the numeric values, so both
 * directions of a conversion use the same table. The colour, size and markup helpers stand alone
 * and keep no state; input they cannot use gives a default, an empty result or false.
 */
#include "wp-values.h"

#include <glib/gi18n.h>

#include <array>
#include <cmath>

namespace {

// The position of a name is its value, so a new name belongs at the end: inserting one earlier
// would shift what the later numbers mean, kDefaultOption included.
constexpr std::array<const char*, 6> kOptions = {
    "wallpaper", "zoom", "centered", "scaled", "stretched", "spanned",
};

constexpr std::array<const char*, 3> kShadings = {
    "solid", "horizontal-gradient", "vertical-gradient",
};

template <std::size_t N>
int index_of(const std::array<const char*, N>& table, const char* text, int fallback)
{
    if (!text)
        return fallback;
    // Whole names are compared, with case, so "Zoom" gives the fallback and not 1.
    for (std::size_t i = 0; i < N; i++)
        if (g_strcmp0(table[i], text) == 0)
            return int(i);
    return fallback;
}

int hex_value(char c)
{
    return g_ascii_xdigit_value(c);
}

}  // namespace

extern "C" const char* wp_item_option_to_string(int type)
{
    return type >= 0 && type < int(kOptions.size()) ? kOptions[type] : "";
}

extern "C" int wp_item_string_to_option(const char* option)
{
    return index_of(kOptions, option, tcc::wp::kDefaultOption);
}

extern "C" const char* wp_item_shading_to_string(int type)
{
    return type >= 0 && type < int(kShadings.size()) ? kShadings[type] : "";
}

extern "C" int wp_item_string_to_shading(const char* shade_type)
{
    return index_of(kShadings, shade_type, tcc::wp::kDefaultShading);
}

namespace tcc::wp {

std::optional<Colour16> parse_colour_text(std::string_view text)
{
    while (!text.empty() && g_ascii_isspace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && g_ascii_isspace(text.back()))
        text.remove_suffix(1);
    if (text.size() < 4 || text.front() != '#')
        return std::nullopt;
    text.remove_prefix(1);
    // "#12345" leaves 5 digits and is refused; 3, 6, 9 and 12 pass, so digits is 1 to 4 below.
    if (text.size() % 3 != 0 || text.size() > 12)
        return std::nullopt;
    const std::size_t digits = text.size() / 3;
    guint16 channels[3];
    for (int c = 0; c < 3; c++) {
        unsigned value = 0;
        for (std::size_t i = 0; i < digits; i++) {
            int v = hex_value(text[c * digits + i]);
            if (v < 0)
                return std::nullopt;
            value = value * 16 + unsigned(v);
        }
        // Widen to 16 bits by repeating the digits: #fff is white.
        switch (digits) {
        // The factors copy the digits into the free places: f * 0x1111 is ffff, 1a * 0x101 is
        // 1a1a, and abc becomes abc0 | a, which is abca. The highest value of each width thus
        // reaches ffff.
        case 1: channels[c] = guint16(value * 0x1111); break;
        case 2: channels[c] = guint16(value * 0x101); break;
        case 3: channels[c] = guint16((value << 4) | (value >> 8)); break;
        default: channels[c] = guint16(value); break;
        }
    }
    return Colour16{channels[0], channels[1], channels[2]};
}

std::string colour_text(Colour16 colour)
{
    g_autofree char* text = g_strdup_printf("#%04x%04x%04x", colour.red, colour.green, colour.blue);
    return text;
}

bool compute_thumbnail_size(int monitor_width, int monitor_height, int& width, int& height)
{
    double aspect = monitor_width > 0 ? double(monitor_height) / double(monitor_width) : 0.0;
    // The negated comparison refuses a negative height as well as an aspect of 0.
    if (!(aspect > 0.0) || !std::isfinite(aspect)) {
        g_warning("aspect is 0");
        return false;
    }
    // 1920 x 1080 has the aspect 0.5625 and gives 140 x 78, from 78.75; 1080 x 1920 takes this
    // branch and gives 78 x 140.
    if (aspect > 1.0) {
        height = kThumbnailSide;
        width = int(kThumbnailSide / aspect);
    } else {
        width = kThumbnailSide;
        height = int(kThumbnailSide * aspect);
    }
    return true;
}

std::string size_text(int width, int height)
{
    if (width < 1 || height < 1)
        return {};
    g_autofree char* text = g_strdup_printf("%d %s * %d %s", width,
                                            width == 1 ? _("pixel") : _("pixels"), height,
                                            height == 1 ? _("pixel") : _("pixels"));
    return text;
}

std::string description_markup(const DescriptionParts& parts)
{
    if (parts.filename == kNoneFilename) {
        g_autofree char* escaped = g_markup_escape_text(parts.name.c_str(), -1);
        return escaped;
    }
    g_autofree char* dir = g_path_get_dirname(parts.filename.c_str());
    g_autofree char* dir_utf8 = g_filename_display_name(dir);
    const char* artist =
        !parts.artist.empty() && parts.artist != kNoneFilename ? parts.artist.c_str() : "unknown";
    g_autofree char* markup = nullptr;
    // Both parts must be known for the full text; with only one of them the image is described as
    // missing. The arguments are escaped but the format is not, so its bold tags still work.
    if (parts.kind && parts.size)
        markup = g_markup_printf_escaped(_("<b>%s</b>\n%s, %s\nFile Path: %s\nArtist: %s"),
                                         parts.name.c_str(), parts.kind->c_str(),
                                         parts.size->c_str(), dir_utf8, artist);
    else
        markup = g_markup_printf_escaped(_("<b>%s</b>\n%s\nFile Path: %s\nArtist: %s"),
                                         parts.name.c_str(), "Image missing", dir_utf8, artist);
    return markup;
}

}  // namespace tcc::wp
