#pragma once

#include <glib.h>

#include <optional>
#include <string>
#include <string_view>

// Placement and shading values of a wallpaper and their text forms in the
// wallpaper list files; colour texts; thumbnail sizes; the tooltip text.
// Display-free: used by the wallpaper items and the list files.

G_BEGIN_DECLS

// 0 "wallpaper" ... 5 "spanned"; any other value gives "".
const char* wp_item_option_to_string(int type);
// An unknown or missing text gives 3 ("scaled").
int wp_item_string_to_option(const char* option);
// 0 "solid", 1 "horizontal-gradient", 2 "vertical-gradient"; else "".
const char* wp_item_shading_to_string(int type);
// An unknown or missing text gives 0 ("solid").
int wp_item_string_to_shading(const char* shade_type);

G_END_DECLS

namespace tcc::wp {

inline constexpr int kDefaultOption = 3;
inline constexpr int kDefaultShading = 0;

// The placements and shadings the background renderer knows (0 to 5, 0 to
// 2).  Settings schemas may have more, such as a "none" placement: those
// never reach a renderer.
inline constexpr int kPlacements = 6;
inline constexpr int kShadings = 3;
constexpr bool known_placement(int value)
{
    return value >= 0 && value < kPlacements;
}
constexpr bool known_shading(int value)
{
    return value >= 0 && value < kShadings;
}
inline constexpr const char* kNoneFilename = "(none)";

// A colour with 16 bits per channel, as the list files store it.
struct Colour16 {
    guint16 red = 0, green = 0, blue = 0;
    bool operator==(const Colour16&) const = default;
};

// "#" with 3, 6, 9 or 12 hexadecimal digits (1 to 4 per channel); nothing
// for any other text.  White space around the text is ignored.
std::optional<Colour16> parse_colour_text(std::string_view text);

// "#rrrrggggbbbb": 13 characters.
std::string colour_text(Colour16 colour);

// The grid's thumbnail size for a monitor: 140 pixels on the longer side,
// the other side in the monitor's proportion (truncated).  A monitor of
// width 0 or an aspect of 0 logs "aspect is 0", leaves width and height as
// they are and returns false.
inline constexpr int kThumbnailSide = 140;
bool compute_thumbnail_size(int monitor_width, int monitor_height, int& width, int& height);

// "%d %s * %d %s" with the translated pixel words; empty when either side
// is below 1.
std::string size_text(int width, int height);

// What the tooltip of a wallpaper says.
struct DescriptionParts {
    std::string name;
    std::string filename;  // file-system encoding, or "(none)"
    std::string artist;    // "(none)" or empty: unknown
    std::optional<std::string> kind;
    std::optional<std::string> size;
};

// Pango markup (arguments escaped).
std::string description_markup(const DescriptionParts& parts);

}  // namespace tcc::wp
