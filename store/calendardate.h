#pragma once

#include <QtGlobal>

#include <compare>

// Calendar dates: plain Gregorian dates without time or time zone, and the arithmetic on them.
// Weekdays are numbered 0 = Sunday .. 6 = Saturday.

struct CalendarDate
{
    quint16 year = 1970;
    quint16 month = 1; // 1..12
    quint16 day = 1;   // 1..31

    friend auto operator<=>(const CalendarDate &, const CalendarDate &) = default;
};

// Entry m - 1: the days of a common year before month m, modulo 7.
inline constexpr int MonthOffsets[12] = {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5};

bool IsLeapYear(quint16 year);
// 28..31; 0 for a month outside 1..12.
int DaysInMonth(int month, quint16 year);
// 0 = Sunday .. 6 = Saturday; month must be 1..12.
int DayOfWeek(quint16 year, int month, int day);
// The date days (0 or more) after date, carried across month and year ends.
CalendarDate AddDays(CalendarDate date, int days);

// Days counted from 1970-01-01 (day 0) in the proleptic Gregorian calendar, for date arithmetic
// over centuries. The algorithm is the well-known days-from-civil conversion by eras of 400 years
// (146097 days each); valid for every CalendarDate.

constexpr int DayNumber(CalendarDate date)
{
    const int y = int(date.year) - (date.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;                                                   // [0, 399]
    const int mp = (int(date.month) + 9) % 12;                                       // March = 0
    const int doy = (153 * mp + 2) / 5 + int(date.day) - 1;                          // [0, 365]
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                           // [0, 146096]
    return era * 146097 + doe - 719468;
}

// The inverse of DayNumber for days of the years 1..65535.
constexpr CalendarDate DateOfDayNumber(int dayNumber)
{
    const int z = dayNumber + 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;                                                // [0, 146096]
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;           // [0, 399]
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                         // [0, 365]
    const int mp = (5 * doy + 2) / 153;                                              // [0, 11]
    const int day = doy - (153 * mp + 2) / 5 + 1;                                    // [1, 31]
    const int month = mp < 10 ? mp + 3 : mp - 9;                                     // [1, 12]
    const int year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return CalendarDate{quint16(year), quint16(month), quint16(day)};
}
