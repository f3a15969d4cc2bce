// Day clamping, the wraps of the step and month buttons, and the clock's
// text form: display-free.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "panels/datetime/time-fields.h"

namespace {

using namespace tcc::datetime;

// Months count from 0, so {2020, 1, 31, 29} asks for 31 February 2020 and expects 29.
struct DayCase {
    int year, month, day, clamped;
};

class DayClamp : public testing::TestWithParam<DayCase> {};

TEST_P(DayClamp, ToTheLengthOfTheMonth)
{
    const DayCase& c = GetParam();
    EXPECT_EQ(clamp_day(c.year, c.month, c.day), c.clamped);
}

// Century years are leap only when divisible by 400, so February has 29 days in 2000 but 28 in
// 1900 and 2100. The last case covers the lower bound: day 0 is raised to 1.
INSTANTIATE_TEST_SUITE_P(
    Days, DayClamp,
    testing::Values(DayCase{2020, 1, 31, 29}, DayCase{2021, 1, 31, 28}, DayCase{2000, 1, 30, 29},
                    DayCase{1900, 1, 29, 28}, DayCase{2100, 1, 31, 28}, DayCase{2024, 1, 29, 29},
                    DayCase{2021, 3, 31, 30}, DayCase{2021, 10, 31, 30}, DayCase{2021, 0, 31, 31},
                    DayCase{2021, 11, 31, 31}, DayCase{2021, 5, 15, 15}, DayCase{2021, 5, 0, 1}));

TEST(DayClamp, MonthLengths)
{
    // Lengths for a common year; in the leap year 2024 only index 1, February, differs.
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m < 12; m++) {
        EXPECT_EQ(days_in_month(2023, m), lengths[m]) << m;
        EXPECT_EQ(days_in_month(2024, m), m == 1 ? 29 : lengths[m]) << m;
    }
    EXPECT_TRUE(is_leap_year(2000));
    EXPECT_FALSE(is_leap_year(1900));
    EXPECT_TRUE(is_leap_year(2020));
    EXPECT_FALSE(is_leap_year(2021));
}

// Values run from 0 to max inclusive, so max is 23 for a range of 24 and 59 for a range of 60.
struct StepCase {
    int value;
    bool up;
    int max;
    int result;
};

class StepWrap : public testing::TestWithParam<StepCase> {};

TEST_P(StepWrap, WrapsAtBothEnds)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(step_wrapped(c.value, c.up, c.max), c.result);
}

// Stepping up from max gives 0 and stepping down from 0 gives max. The last case reaches 0 from 1
// without wrapping.
INSTANTIATE_TEST_SUITE_P(Steps, StepWrap,
                         testing::Values(StepCase{23, true, 23, 0}, StepCase{0, false, 23, 23},
                                         StepCase{12, true, 23, 13}, StepCase{12, false, 23, 11},
                                         StepCase{59, true, 59, 0}, StepCase{0, false, 59, 59},
                                         StepCase{30, true, 59, 31}, StepCase{1, false, 59, 0}));

// The year is an offset from 1970 and the month counts from 0, so {50, 11} is December 2020.
struct MonthCase {
    YearMonth at;
    bool forward;
    YearMonth result;
};

class MonthButtons : public testing::TestWithParam<MonthCase> {};

TEST_P(MonthButtons, WrapTheMonthAndStopAtTheYearRange)
{
    const MonthCase& c = GetParam();
    EXPECT_EQ(c.forward ? month_forward(c.at) : month_back(c.at), c.result);
}

// Passing December or January normally carries into the neighbouring year. At the ends of the
// range, offsets 0 and 99, the month still wraps but the year stays, so {99, 11} forward gives
// {99, 0} and not {100, 0}.
INSTANTIATE_TEST_SUITE_P(
    Months, MonthButtons,
    testing::Values(MonthCase{{0, 0}, false, {0, 11}},      // January 1970 -> December 1970
                    MonthCase{{99, 11}, true, {99, 0}},     // December 2069 -> January 2069
                    MonthCase{{50, 0}, false, {49, 11}},    // January 2020 -> December 2019
                    MonthCase{{50, 11}, true, {51, 0}},     // December 2020 -> January 2021
                    MonthCase{{50, 5}, false, {50, 4}}, MonthCase{{50, 5}, true, {50, 6}},
                    MonthCase{{0, 11}, true, {1, 0}}, MonthCase{{99, 0}, false, {98, 11}}));

struct ClockCase {
    const char* text;
    const char* time;
    CalendarWords calendar;
};

class ClockWords : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockWords, TimeAndDateWords)
{
    const ClockCase& c = GetParam();
    auto words = split_clock_words(c.text);
    EXPECT_LE(words.size(), 6u);
    EXPECT_EQ(clock_time_word(words), c.time);
    CalendarWords w = clock_calendar_words(words);
    EXPECT_EQ(w.month, c.calendar.month);
    EXPECT_EQ(w.day, c.calendar.day);
    EXPECT_EQ(w.year, c.calendar.year);
}

// A one-digit day is padded with a second space in this form. The run of spaces has to count as
// one separator, or the day word would come out empty and the time and year would move along by
// one.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClockWords,
    testing::Values(ClockCase{"Fri Dec 18 12:37:17 2026", "12:37:17", {"Dec", "18", "2026"}},
                    ClockCase{"Wed Jan  1 00:00:00 2020", "00:00:00", {"Jan", "1", "2020"}},
                    ClockCase{"Sat Feb 29 23:59:59 2020", "23:59:59", {"Feb", "29", "2020"}},
                    ClockCase{"", "", {"", "", ""}}));

TEST(ClockWords, AtMostSixWordsTheLastKeepsTheRest)
{
    auto words = split_clock_words("a b c d e f g h");
    ASSERT_EQ(words.size(), 6u);
    // Five words are split off, a to e, and the sixth takes the remaining text with its spaces.
    EXPECT_EQ(words[5], "f g h");
}

TEST(ClockWords, AsctimeFormOfTheLocalTime)
{
    // TZ belongs to the whole process, and tzset makes the C library read it again, so each change
    // of the variable is followed by that call.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(asctime_text(0), "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(asctime_text(1582977599), "Sat Feb 29 11:59:59 2020");
    // The inverse of the conversion above, with month 1 meaning February.
    EXPECT_EQ(local_seconds(2020, 1, 29, 11, 59, 59), 1582977599);
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    // Shanghai is eight hours ahead of UTC, so second 0 reads as 08:00 and 08:00 local time
    // converts back to 0.
    EXPECT_EQ(asctime_text(0), "Thu Jan  1 08:00:00 1970");
    EXPECT_EQ(local_seconds(1970, 0, 1, 8, 0, 0), 0);
    // Drops the override so that later tests in this process don't run in Shanghai time.
    unsetenv("TZ");
    tzset();
}

TEST(ClockWords, MonthNamesAndNumbers)
{
    EXPECT_EQ(month_from_name("Jan"), 0);
    EXPECT_EQ(month_from_name("Dec"), 11);
    // Only the exact three-letter form matches; other case or the full name gives no value.
    EXPECT_FALSE(month_from_name("jan").has_value());
    EXPECT_FALSE(month_from_name("January").has_value());
    EXPECT_EQ(split_hms("07:05:09"), (Hms{7, 5, 9}));
    // A missing seconds part counts as 0.
    EXPECT_EQ(split_hms("23:59"), (Hms{23, 59, 0}));
    EXPECT_EQ(split_hms(""), (Hms{0, 0, 0}));
    // Leading zeros don't switch to octal, where 08 would stop at the 8 and give 0. Text without a
    // number also gives 0, so callers can't tell it from a real zero.
    EXPECT_EQ(decimal_value("08"), 8);
    EXPECT_EQ(decimal_value(" 9"), 9);
    EXPECT_EQ(decimal_value("x"), 0);
}

TEST(DateFormat, Positions)
{
    EXPECT_EQ(date_format_position("default"), 0);
    EXPECT_EQ(date_format_position("ymdw/"), 1);
    EXPECT_EQ(date_format_position("mdyw/"), 2);
    EXPECT_EQ(date_format_position("ymd0/"), 3);
    EXPECT_EQ(date_format_position("mdy0/"), 4);
    // An unknown format gives no value instead of 0, which is the position of "default".
    EXPECT_FALSE(date_format_position("dmy").has_value());
}

}  // namespace
