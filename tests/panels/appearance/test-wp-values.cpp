// Placement and shading texts, colour texts, thumbnail sizes and tooltips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log-capture.h"
#include "panels/appearance/wp-values.h"

namespace {

// Checks how wallpaper settings turn into text and back, how a monitor's size becomes a thumbnail
// size, and how a picture's details become markup. The parameterised suites run one test body over
// a table of rows, while plain tests cover input that is out of range, missing or refused. The
// cases share no state: each builds its own input and compares the returned value, and the failing
// thumbnail case also reads the captured log.
struct TextCase {
    int value;
    const char* text;
};

class OptionText : public testing::TestWithParam<TextCase> {};

// Each row is checked in both directions, so number and text must stay a pair: 1 gives "zoom" and
// "zoom" gives 1 again.
TEST_P(OptionText, BothWays)
{
    const auto& c = GetParam();
    EXPECT_STREQ(wp_item_option_to_string(c.value), c.text);
    EXPECT_EQ(wp_item_string_to_option(c.text), c.value);
}

INSTANTIATE_TEST_SUITE_P(Placement, OptionText,
                         testing::Values(TextCase{0, "wallpaper"}, TextCase{1, "zoom"},
                                         TextCase{2, "centered"}, TextCase{3, "scaled"},
                                         TextCase{4, "stretched"}, TextCase{5, "spanned"}));

class ShadingText : public testing::TestWithParam<TextCase> {};

TEST_P(ShadingText, BothWays)
{
    const auto& c = GetParam();
    EXPECT_STREQ(wp_item_shading_to_string(c.value), c.text);
    EXPECT_EQ(wp_item_string_to_shading(c.text), c.value);
}

INSTANTIATE_TEST_SUITE_P(Shading, ShadingText,
                         testing::Values(TextCase{0, "solid"}, TextCase{1, "horizontal-gradient"},
                                         TextCase{2, "vertical-gradient"}));

// The result must be an empty string rather than null, because EXPECT_STREQ tells the two apart.
TEST(ValueTexts, OutOfRangeValuesGiveTheEmptyText)
{
    // 6 is the first number after "spanned" (5), as 3 is the first after "vertical-gradient" (2)
    // below, so both ends of each range are covered.
    for (int value : {-1, 6, 100})
        EXPECT_STREQ(wp_item_option_to_string(value), "") << value;
    for (int value : {-1, 3})
        EXPECT_STREQ(wp_item_shading_to_string(value), "") << value;
}

TEST(ValueTexts, UnknownTextsReadAsTheDefaults)
{
    // Matching is case-sensitive, so "Zoom" falls back to 3, "scaled", like any unknown text. An
    // out-of-range number therefore does not survive a round trip: 6 gives "" and "" gives 3.
    for (const char* text : {"tiled", "", "Zoom", "none"})
        EXPECT_EQ(wp_item_string_to_option(text), 3) << text;
    EXPECT_EQ(wp_item_string_to_option(nullptr), 3);
    for (const char* text : {"gradient", "", "SOLID"})
        EXPECT_EQ(wp_item_string_to_shading(text), 0) << text;
    EXPECT_EQ(wp_item_string_to_shading(nullptr), 0);
}

struct SizeCase {
    int monitor_width, monitor_height;
    int width, height;
};

class ThumbnailSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ThumbnailSize, LongerSideIs140)
{
    const auto& c = GetParam();
    // -1 is no expected result, so the function has to write both sides for the checks to pass.
    int width = -1, height = -1;
    EXPECT_TRUE(tcc::wp::compute_thumbnail_size(c.monitor_width, c.monitor_height, width, height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
}

// The longer side becomes 140 and the other is scaled with it and cut to whole pixels: 1080 * 140
// / 1920 = 78.75 gives 78, and 3840 x 1080 gives 39 from 39.375.
INSTANTIATE_TEST_SUITE_P(Monitors, ThumbnailSize,
                         testing::Values(SizeCase{1920, 1080, 140, 78},
                                         SizeCase{1080, 1920, 78, 140},
                                         SizeCase{1024, 1024, 140, 140},
                                         SizeCase{1280, 1024, 140, 112},
                                         SizeCase{3840, 1080, 140, 39}));

TEST(ThumbnailSizeFailure, ZeroWidthOrAspectLogsAndKeepsTheSizes)
{
    for (auto [w, h] : {std::pair{0, 1080}, std::pair{1920, 0}, std::pair{0, 0}}) {
        // The capture lives for one round, so each bad size must log exactly one warning, even
        // when both sides are 0.
        tcc::test::LogCapture log;
        int width = 140, height = 78;
        EXPECT_FALSE(tcc::wp::compute_thumbnail_size(w, h, width, height));
        EXPECT_EQ(width, 140);
        EXPECT_EQ(height, 78);
        EXPECT_EQ(log.warnings(), std::vector<std::string>{"aspect is 0"}) << w << "x" << h;
    }
}

struct ColourCase {
    const char* text;
    bool valid;
    tcc::wp::Colour16 colour;
};

class ColourText : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourText, Parses)
{
    const auto& c = GetParam();
    auto colour = tcc::wp::parse_colour_text(c.text);
    // Stops the test when a valid text is refused, before the empty optional would be
    // dereferenced.
    ASSERT_EQ(colour.has_value(), c.valid) << c.text;
    if (c.valid) {
        EXPECT_EQ(*colour, c.colour) << c.text;
    }
}

// Digits are split evenly into three channels, and a short channel is repeated until it fills 16
// bits: 58 becomes 5858, abc becomes abca. White space around the text is ignored, while a missing
// #, a non-hex digit or 5 or 13 digits is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ColourText,
    testing::Values(ColourCase{"#000000000000", true, {0, 0, 0}},
                    ColourCase{"#123456789abc", true, {0x1234, 0x5678, 0x9abc}},
                    ColourCase{" #FFFFffffFFFF\n", true, {0xffff, 0xffff, 0xffff}},
                    ColourCase{"#fff", true, {0xffff, 0xffff, 0xffff}},
                    ColourCase{"#5891BC", true, {0x5858, 0x9191, 0xbcbc}},
                    ColourCase{"#abcdef012", true, {0xabca, 0xdefd, 0x0120}},
                    ColourCase{"", false, {}}, ColourCase{"red", false, {}},
                    ColourCase{"#12345", false, {}}, ColourCase{"#gg0000", false, {}},
                    ColourCase{"#0000000000000", false, {}}, ColourCase{"123456", false, {}}));

TEST(ColourTextWriting, ThirteenCharacters)
{
    EXPECT_EQ(tcc::wp::colour_text({}), "#000000000000");
    // Each channel takes four lower-case digits with its leading zeros, so 0x00ff is written 00ff.
    EXPECT_EQ(tcc::wp::colour_text({0x1234, 0xabcd, 0x00ff}), "#1234abcd00ff");
}

TEST(SizeText, PixelWordsByNumber)
{
    EXPECT_EQ(tcc::wp::size_text(1920, 1080), "1920 pixels * 1080 pixels");
    EXPECT_EQ(tcc::wp::size_text(1, 2), "1 pixel * 2 pixels");
    EXPECT_EQ(tcc::wp::size_text(0, 1080), "");
    EXPECT_EQ(tcc::wp::size_text(1920, -1), "");
}

TEST(Description, KindAndSize)
{
    tcc::wp::DescriptionParts parts{"Sea & Sky", "/data/pics/sea.png", "(none)", "PNG image",
                                    "1920 pixels * 1080 pixels"};
    // The name is escaped for markup, the path is cut to its folder, and the artist "(none)" reads
    // as unknown.
    EXPECT_EQ(tcc::wp::description_markup(parts),
              "<b>Sea &amp; Sky</b>\nPNG image, 1920 pixels * 1080 pixels\n"
              "File Path: /data/pics\nArtist: unknown");
    // A missing size alone is enough for "Image missing", although the kind is still set; below, a
    // missing kind has the same effect although a size is given.
    parts.artist = "Ann <Lee>";
    parts.size.reset();
    EXPECT_EQ(tcc::wp::description_markup(parts),
              "<b>Sea &amp; Sky</b>\nImage missing\nFile Path: /data/pics\nArtist: Ann &lt;Lee&gt;");
    parts.artist = "";
    parts.kind.reset();
    parts.size = "multiple sizes";
    EXPECT_EQ(tcc::wp::description_markup(parts),
              "<b>Sea &amp; Sky</b>\nImage missing\nFile Path: /data/pics\nArtist: unknown");
}

TEST(Description, NoPictureIsTheName)
{
    tcc::wp::DescriptionParts parts{"No Desktop Background", "(none)", "", std::nullopt,
                                    std::nullopt};
    // With "(none)" as the path, the bare name comes back, without bold tags or further lines.
    EXPECT_EQ(tcc::wp::description_markup(parts), "No Desktop Background");
}

}  // namespace
