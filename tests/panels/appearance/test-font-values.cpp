// The font page's arithmetic: splitting font values, the size choice, the
// scaled sizes and the smoothing styles.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "panels/appearance/font-values.h"

namespace {

using namespace tcc::font;

// An empty size means that no size was found; the family is then the whole value, unchanged.
struct SplitCase {
    const char* name;
    const char* value;
    const char* family;
    std::optional<double> size;
};

class SplitFont : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitFont, FamilyAndSize)
{
    const auto& c = GetParam();
    auto split = split_font(c.value);
    EXPECT_EQ(split.family, c.family);
    EXPECT_EQ(split.size, c.size);
}

// The cut falls at the last space and takes just that one space: "  12" leaves a family of one
// space. With no number after the last space, nothing is cut, so "Sans " keeps its trailing space
// and "Ubuntu Mono" stays whole.
INSTANTIATE_TEST_SUITE_P(
    Values, SplitFont,
    testing::Values(SplitCase{"one_digit", "Sans 9", "Sans", 9.0},
                    SplitCase{"two_digits", "Ubuntu 11", "Ubuntu", 11.0},
                    SplitCase{"three_digits", "Sans Bold 120", "Sans Bold", 120.0},
                    SplitCase{"fractional", "Sans 10.5", "Sans", 10.5},
                    SplitCase{"family_with_spaces", "Noto Sans CJK SC 9", "Noto Sans CJK SC", 9.0},
                    SplitCase{"family_only", "Sans", "Sans", std::nullopt},
                    SplitCase{"family_only_with_spaces", "Ubuntu Mono", "Ubuntu Mono",
                              std::nullopt},
                    SplitCase{"one_space_family", "  12", " ", 12.0},
                    SplitCase{"trailing_space", "Sans ", "Sans ", std::nullopt},
                    SplitCase{"empty", "", "", std::nullopt}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

struct RatioCase {
    const char* name;
    double current;
    double default_size;
    SizeChoice choice;
};

class ChooseSize : public testing::TestWithParam<RatioCase> {};

TEST_P(ChooseSize, FromTheDocumentFontRatio)
{
    const auto& c = GetParam();
    EXPECT_EQ(choose_size(c.current, c.default_size), c.choice);
}

// The choice depends on current divided by default, not on the sizes themselves: 13.125 / 10.5 is
// 1.25 and gives Middle just as 12.5 / 10 does. A default of 0 is replaced by 10 before dividing,
// so 12 over 0 counts as 1.2. A ratio below 1, such as 0.9, matches no choice.
INSTANTIATE_TEST_SUITE_P(
    Ratios, ChooseSize,
    testing::Values(RatioCase{"same", 10, 10, SizeChoice::Small},
                    RatioCase{"ratio_1_2", 12, 10, SizeChoice::Middle},
                    RatioCase{"ratio_1_25", 12.5, 10, SizeChoice::Middle},
                    RatioCase{"ratio_1_5", 15, 10, SizeChoice::Large},
                    RatioCase{"ratio_0_9", 9, 10, SizeChoice::None},
                    RatioCase{"default_zero_counts_as_ten", 12, 0, SizeChoice::Middle},
                    RatioCase{"fractional_default", 13.125, 10.5, SizeChoice::Middle}),
    [](const testing::TestParamInfo<RatioCase>& info) { return std::string(info.param.name); });

TEST(ScaledSize, Truncates)
{
    EXPECT_EQ(scaled_size(11, kMiddleScale), 13);
    EXPECT_EQ(scaled_size(10, kMiddleScale), 12);
    EXPECT_EQ(scaled_size(10, kLargeScale), 15);
    EXPECT_EQ(scaled_size(10, kSmallScale), 10);
    // A fractional default keeps its fraction until the end.
    EXPECT_EQ(scaled_size(10.5, kMiddleScale), 13);
    // Since 10 scales to 15, the factor is at least 1.5 and 10.5 gives at least 15.75. Rounding to
    // nearest would return 16, so 15 proves the truncation.
    EXPECT_EQ(scaled_size(10.5, kLargeScale), 15);
    EXPECT_EQ(font_text("Ubuntu", scaled_size(11, kMiddleScale)), "Ubuntu 13");
}

TEST(DefaultSize, MissingOrZeroCountsAsTen)
{
    EXPECT_EQ(default_or_fallback(std::nullopt), 10.0);
    EXPECT_EQ(default_or_fallback(0.0), 10.0);
    EXPECT_EQ(default_or_fallback(11.0), 11.0);
}

// The five families are compared by position, and sizes play no part. The first and third lists
// differ only in their last two places, yet name different sets. The lone " " in the second list
// is the kind of family that split_font returns for "  12".
TEST(FontSets, RecognisedByFamiliesOnly)
{
    EXPECT_STREQ(recognise_set({"Ubuntu", "Ubuntu", "Ubuntu Mono", "Ubuntu", "Sans Bold"})->name,
                 "Tarvo");
    EXPECT_STREQ(recognise_set({"Ubuntu", "Sans", "Ubuntu Mono", " ", "Ubuntu Bold"})->name,
                 "Ubuntu");
    EXPECT_STREQ(recognise_set({"Ubuntu", "Ubuntu", "Ubuntu Mono", "Sans", "Ubuntu Bold"})->name,
                 "Mate");
    // No match gives a null pointer, so callers must test the result before reading its name.
    EXPECT_EQ(recognise_set({"Sans", "Sans", "Monospace", "Sans", "Sans Bold"}), nullptr);
    EXPECT_STREQ(find_set("Mate")->name, "Mate");
    EXPECT_EQ(find_set("Other"), nullptr);
}

// An empty index means that the pair fits none of the offered styles; this differs from index 0,
// which is a real style.
struct PairCase {
    int antialiasing, hinting;
    std::optional<int> index;
};

class Smoothing : public testing::TestWithParam<PairCase> {};

TEST_P(Smoothing, MarksItsPair)
{
    const auto& c = GetParam();
    EXPECT_EQ(smoothing_index(c.antialiasing, c.hinting), c.index);
}

// Both numbers must match: 1 with 3 and 1 with 2 are separate styles, while 0 with 2 marks none
// although 0 and 2 each occur in a valid pair.
INSTANTIATE_TEST_SUITE_P(Pairs, Smoothing,
                         testing::Values(PairCase{0, 3, 0}, PairCase{1, 3, 1}, PairCase{1, 2, 2},
                                         PairCase{2, 3, 3}, PairCase{0, 2, std::nullopt},
                                         PairCase{2, 1, std::nullopt}));

}  // namespace
