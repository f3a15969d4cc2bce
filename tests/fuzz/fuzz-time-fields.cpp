// The clock's words, entry texts and the date-format value.
#include <string>

#include "fuzz-input.h"
#include "panels/datetime/time-fields.h"

using namespace tcc::datetime;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words = split_clock_words(text);
    // Six words is the most the split may return; the calls below take the list as it is.
    if (words.size() > 6)
        __builtin_trap();
    clock_time_word(words);
    CalendarWords c = clock_calendar_words(words);
    month_from_name(c.month);
    int day = decimal_value(c.day);
    int year = decimal_value(c.year);
    Hms hms = split_hms(text);
    std::optional<int> month = month_from_name(text);
    // Months count from 0, so December is 11.
    if (month && (*month < 0 || *month > 11))
        __builtin_trap();
    // A text that names no month is taken as month 0, January. Just the upper bound of the day is
    // checked here.
    int clamped = clamp_day(year, month.value_or(0), day);
    if (clamped > 31)
        __builtin_trap();
    // Both values of the flag are run, with 23 as the top for hours and 59 for minutes.
    step_wrapped(hms.hour, true, 23);
    step_wrapped(hms.minute, false, 59);
    date_format_position(text);
    return 0;
}
