/*
 * Turns font setting texts into a family and a size and back, and matches families, sizes and
 * smoothing values against the tables in font-values.h. A size that split_font could not find goes
 * through default_or_fallback before it is scaled or compared. The functions keep no state. A
 * FontSet pointer they return points into the static table, so it must not be freed, and it is
 * null when nothing matches.
 */
#include "font-values.h"

#include <glib.h>

#include <cmath>

namespace tcc::font {

FontValue split_font(std::string_view value)
{
    auto space = value.rfind(' ');
    if (space == std::string_view::npos)
        return {std::string(value), std::nullopt};
    std::string last(value.substr(space + 1));
    char* end = nullptr;
    double size = last.empty() ? 0.0 : g_ascii_strtod(last.c_str(), &end);
    // "Ubuntu 10" splits into "Ubuntu" and 10. In "Ubuntu Mono" the last word does not parse to
    // its end, so the whole text stays the family.
    if (last.empty() || !end || *end != '\0' || !std::isfinite(size) || size <= 0.0)
        return {std::string(value), std::nullopt};
    return {std::string(value.substr(0, space)), size};
}

std::string font_text(std::string_view family, int size)
{
    return std::string(family) + " " + std::to_string(size);
}

int scaled_size(double default_size, double scale)
{
    return int(default_size * scale);
}

const FontSet* recognise_set(const std::array<std::string, kSlots>& families)
{
    for (const auto& set : kFontSets) {
        bool same = true;
        for (int i = 0; i < kSlots && same; i++)
            same = families[i] == set.families[i];
        if (same)
            return &set;
    }
    return nullptr;
}

const FontSet* find_set(std::string_view name)
{
    for (const auto& set : kFontSets)
        if (name == set.name)
            return &set;
    return nullptr;
}

// None takes the default branch and so scales by 1.0, like Small.
double scale_of(SizeChoice choice)
{
    switch (choice) {
    case SizeChoice::Middle:
        return kMiddleScale;
    case SizeChoice::Large:
        return kLargeScale;
    default:
        return kSmallScale;
    }
}

double default_or_fallback(std::optional<double> size)
{
    return size && *size > 0.0 ? *size : kFallbackSize;
}

// Sizes truncated by scaled_size still fall in their class: with a default of 11, middle gives 13
// (ratio about 1.18) and large gives 16 (about 1.45).
SizeChoice choose_size(double current, double default_size)
{
    // As floats, so that 12.5 / 10 is exactly the middle scale.
    float ratio = float(current) / float(default_size > 0.0 ? default_size : kFallbackSize);
    if (ratio == 1.0f)
        return SizeChoice::Small;
    if (ratio > 1.0f && ratio <= float(kMiddleScale))
        return SizeChoice::Middle;
    if (ratio > 1.0f)
        return SizeChoice::Large;
    return SizeChoice::None;
}

std::optional<int> smoothing_index(int antialiasing, int hinting)
{
    for (std::size_t i = 0; i < kSmoothingPairs.size(); i++)
        if (kSmoothingPairs[i].antialiasing == antialiasing && kSmoothingPairs[i].hinting == hinting)
            return int(i);
    return std::nullopt;
}

}  // namespace tcc::font
