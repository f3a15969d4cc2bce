#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The font page's arithmetic: font setting texts ("Family Name 10"), the
// three font sets, the size choice and the smoothing styles.  Display-free.
namespace tcc::font {

// A font setting split at its last space.  A value whose last word is not a
// number is a family name alone (no size).
struct FontValue {
    std::string family;
    std::optional<double> size;
};
FontValue split_font(std::string_view value);

// "%s %d": the family, one space, the size.
std::string font_text(std::string_view family, int size);

// The size a default grows to with a scale, truncated (11 x 1.25 -> 13).
int scaled_size(double default_size, double scale);

// The five font settings in the order of a set's families.
enum FontSlot { kInterfaceFont, kDocumentFont, kMonospaceFont, kDesktopFont, kTitleFont, kSlots };

struct FontSet {
    const char* name;
    std::array<const char*, kSlots> families;
};
inline constexpr std::array<FontSet, 3> kFontSets = {{
    {"Ubuntu", {"Ubuntu", "Sans", "Ubuntu Mono", " ", "Ubuntu Bold"}},
    {"Mate", {"Ubuntu", "Ubuntu", "Ubuntu Mono", "Sans", "Ubuntu Bold"}},
    {"Tarvo", {"Ubuntu", "Ubuntu", "Ubuntu Mono", "Ubuntu", "Sans Bold"}},
}};

// The first set whose families all equal these (sizes do not matter).
const FontSet* recognise_set(const std::array<std::string, kSlots>& families);
const FontSet* find_set(std::string_view name);

// The text sizes and their scales.
enum class SizeChoice { None, Small, Middle, Large };
inline constexpr double kSmallScale = 1.0;
inline constexpr double kMiddleScale = 1.25;
inline constexpr double kLargeScale = 1.5;
double scale_of(SizeChoice choice);

// A default size without a size (or of 0) counts as 10.
inline constexpr double kFallbackSize = 10.0;
double default_or_fallback(std::optional<double> size);

// The size button for the current document font size against its default:
// ratio 1.0 small, up to 1.25 middle, above large, below 1.0 none.
SizeChoice choose_size(double current, double default_size);

// The smoothing styles: antialiasing and hinting values (org.mate.font-rendering
// enums) of monochrome, best contrast, best shapes and subpixel.
struct SmoothingPair {
    int antialiasing;
    int hinting;
};
inline constexpr std::array<SmoothingPair, 4> kSmoothingPairs = {{{0, 3}, {1, 3}, {1, 2}, {2, 3}}};
// The index of the pair with these values, or none.
std::optional<int> smoothing_index(int antialiasing, int hinting);

}  // namespace tcc::font
