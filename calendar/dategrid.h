#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Calendar dates and the 42-cell month grid of the calendar: plain Gregorian dates without time
// or time zone. Weekdays are numbered 0 = Sunday .. 6 = Saturday; the week starts on Sunday.

struct CalendarDate
{
    quint16 year = 1970;
    quint16 month = 1; // 1..12
    quint16 day = 1;   // 1..31

    friend bool operator==(const CalendarDate &, const CalendarDate &) = default;
};

// Entry m - 1: the days of a common year before month m, modulo 7.
inline constexpr int MonthOffsets[12] = {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5};

inline constexpr int kGridCells = 42; // 6 rows of 7 columns, Sunday first

bool IsLeapYear(quint16 year);
// 28..31; 0 for a month outside 1..12.
int DaysInMonth(int month, quint16 year);
// 0 = Sunday .. 6 = Saturday; month must be 1..12.
int DayOfWeek(quint16 year, int month, int day);
// The date daysBack days before the first of the month; 0 gives the first itself. Refuses
// counts of 29 or more (the result could leave the previous month) and gives nothing; a window
// that passes such a count shows kDaysBackRefused as a plain message at that moment.
std::optional<CalendarDate> DateBeforeFirst(quint16 year, int month, int daysBack);
inline const QString kDaysBackRefused = QStringLiteral(" 最大差距天数不能超过28天,将产生错误！");
// The date days (0 or more) after date, carried across month and year ends.
CalendarDate AddDays(CalendarDate date, int days);
// The cells before the first of the month, 0..7: the first's weekday, except that a 28-day
// February starting on a Sunday gets a whole week of January above it (7).
int LeadingDays(quint16 year, int month);
// The date of cell 0.
CalendarDate GridStart(quint16 year, int month);
// The date of cell index (0..41).
CalendarDate CellDate(quint16 year, int month, int index);
