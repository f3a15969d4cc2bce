/*
 * These are calculations on plain values that share no state. asctime_text() and
 * split_clock_words() turn a time into words, and clock_time_word() and clock_calendar_words()
 * pick from those words, depending on whether the day has one digit. month_from_name(),
 * split_hms() and decimal_value() turn such strings back into numbers, the form local_seconds()
 * takes. Months count from 0 and days from 1 throughout.
 */
#include "time-fields.h"

#include <array>
#include <charconv>
#include <ctime>

namespace tcc::datetime {

bool is_leap_year(int year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int days_in_month(int year, int month)
{
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside the table gets 31, which keeps the index in bounds and still gives
    // clamp_day() a limit.
    if (month < 0 || month > 11)
        return 31;
    return month == 1 && is_leap_year(year) ? 29 : kDays[month];
}

int clamp_day(int year, int month, int day)
{
    int last = days_in_month(year, month);
    return day < 1 ? 1 : day > last ? last : day;
}

int step_wrapped(int value, bool up, int max)
{
    if (up)
        return value >= max ? 0 : value + 1;
    return value <= 0 ? max : value - 1;
}

YearMonth month_back(YearMonth at)
{
    if (at.month > 0)
        return {at.year_index, at.month - 1};
    // January at index 0 becomes December at index 0, so the result stays a valid combo position.
    return {at.year_index > 0 ? at.year_index - 1 : at.year_index, 11};
}

YearMonth month_forward(YearMonth at)
{
    if (at.month < 11)
        return {at.year_index, at.month + 1};
    return {at.year_index < kYearCount - 1 ? at.year_index + 1 : at.year_index, 0};
}

std::string asctime_text(long long seconds_since_epoch)
{
    std::time_t t = static_cast<std::time_t>(seconds_since_epoch);
    std::tm local{};
    char buffer[32] = "";
    if (!localtime_r(&t, &local) || !asctime_r(&local, buffer))
        return {};
    std::string text(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::vector<std::string> split_clock_words(std::string_view text)
{
    std::vector<std::string> words;
    // Five cuts at most, so the rest becomes the sixth word. "Wed Jun  3 21:49:08 1993" gives
    // "Wed", "Jun", "", "3", "21:49:08", "1993": the second space makes word 2 empty.
    while (words.size() < 5) {
        std::size_t space = text.find(' ');
        if (space == std::string_view::npos)
            break;
        words.emplace_back(text.substr(0, space));
        text.remove_prefix(space + 1);
    }
    words.emplace_back(text);
    return words;
}

namespace {

std::string word(const std::vector<std::string>& words, std::size_t i)
{
    return i < words.size() ? words[i] : std::string();
}

bool one_digit_day(const std::vector<std::string>& words)
{
    // A list of fewer than three words also ends up here, as word() returns an empty string past
    // the end.
    return word(words, 2).empty();
}

}  // namespace

std::string clock_time_word(const std::vector<std::string>& words)
{
    return word(words, one_digit_day(words) ? 4 : 3);
}

CalendarWords clock_calendar_words(const std::vector<std::string>& words)
{
    if (one_digit_day(words))
        return {word(words, 1), word(words, 3), word(words, 5)};
    return {word(words, 1), word(words, 2), word(words, 4)};
}

std::optional<int> month_from_name(std::string_view name)
{
    static constexpr std::array<std::string_view, 12> kNames = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (std::size_t i = 0; i < kNames.size(); i++)
        if (kNames[i] == name)
            return static_cast<int>(i);
    return std::nullopt;
}

int decimal_value(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return 0;
    text.remove_prefix(start);
    int value = 0;
    // from_chars() skips no blanks itself, hence the trimming above. It stops at the first
    // non-digit, so "12abc" gives 12; with no digits or on overflow the value stays 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

Hms split_hms(std::string_view text)
{
    Hms hms;
    int* fields[] = {&hms.hour, &hms.minute, &hms.second};
    for (int* field : fields) {
        std::size_t colon = text.find(':');
        *field = decimal_value(text.substr(0, colon));
        // The last piece has no colon after it. "21:49" stops here after the minute and leaves the
        // second at its default 0.
        if (colon == std::string_view::npos)
            break;
        text.remove_prefix(colon + 1);
    }
    return hms;
}

long long local_seconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value makes mktime() work out itself whether daylight saving time applies on that
    // date.
    local.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&local));
}

std::optional<int> date_format_position(std::string_view value)
{
    static constexpr std::array<std::string_view, 5> kValues = {"default", "ymdw/", "mdyw/",
                                                                "ymd0/", "mdy0/"};
    for (std::size_t i = 0; i < kValues.size(); i++)
        if (kValues[i] == value)
            return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace tcc::datetime
