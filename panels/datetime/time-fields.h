#pragma once

// Date and time arithmetic of the date and time page: the clock's text
// form, the calendar's day clamping, the wraps of the step buttons and the
// month buttons.  No GTK here.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tcc::datetime {

inline constexpr int kFirstYear = 1970;  // index 0 of the year combo
inline constexpr int kYearCount = 100;   // 1970 ... 2069

bool is_leap_year(int year);
// Days of a month (0-11) of a year.
int days_in_month(int year, int month);
// The day, at most the last day of that month (and at least 1).
int clamp_day(int year, int month, int day);

// One step of a time field from 0 to `max`, wrapping at both ends.
int step_wrapped(int value, bool up, int max);

// A position of the year and month combos.
struct YearMonth {
    int year_index;  // 0 .. kYearCount - 1
    int month;       // 0 .. 11
    bool operator==(const YearMonth&) const = default;
};
// Month back / forward; at the ends of the year range only the month wraps.
YearMonth month_back(YearMonth at);
YearMonth month_forward(YearMonth at);

// The local time in the C library's fixed asctime form ("Wed Jun 30
// 21:49:08 1993", a one-digit day right-aligned in two places), without
// its line end.
std::string asctime_text(long long seconds_since_epoch);

// The text split at single spaces into at most 6 words (the sixth keeps
// the rest), as the clock keeps it.
std::vector<std::string> split_clock_words(std::string_view text);

// The words' time ("hh:mm:ss"), and month name, day and year; a one-digit
// day (empty word 2) moves each of them one word on.  Empty when missing.
std::string clock_time_word(const std::vector<std::string>& words);
struct CalendarWords {
    std::string month, day, year;
};
CalendarWords clock_calendar_words(const std::vector<std::string>& words);

// "Jan" ... "Dec" to 0-11.
std::optional<int> month_from_name(std::string_view name);

// "hh:mm:ss" to its three numbers (missing pieces are 0).
struct Hms {
    int hour = 0, minute = 0, second = 0;
    bool operator==(const Hms&) const = default;
};
Hms split_hms(std::string_view text);

// A decimal number as the page reads its entries and words (0 when none).
int decimal_value(std::string_view text);

// Seconds since the epoch of a local date and time (month 0-11) in the
// process's time zone.
long long local_seconds(int year, int month, int day, int hour, int minute, int second);

// The position (0-4) of a value of custom-date-format among "default",
// "ymdw/", "mdyw/", "ymd0/", "mdy0/"; nullopt for any other value.
std::optional<int> date_format_position(std::string_view value);

}  // namespace tcc::datetime
