#include "calendar/dategrid.h"

bool IsLeapYear(quint16 year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int month, quint16 year)
{
    switch (month) {
    case 2:
        return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    default:
        return 0;
    }
}

int DayOfWeek(quint16 year, int month, int day)
{
    // Days since Monday, 1 January of year 1 (proleptic Gregorian), modulo 7.
    const int p = year - 1;
    int s = day + MonthOffsets[month - 1] + p % 7 + p / 4 - p / 100 + p / 400;
    if (IsLeapYear(year) && month > 2)
        ++s;
    return s % 7;
}

std::optional<CalendarDate> DateBeforeFirst(quint16 year, int month, int daysBack)
{
    if (daysBack >= 29)
        return std::nullopt;
    if (1 - daysBack > 0)
        return CalendarDate{year, quint16(month), quint16(1 - daysBack)};
    // No month is shorter than 28 days, so the result stays inside the previous month.
    const quint16 prevYear = month == 1 ? quint16(year - 1) : year;
    const int prevMonth = month == 1 ? 12 : month - 1;
    return CalendarDate{prevYear, quint16(prevMonth),
                        quint16(DaysInMonth(prevMonth, prevYear) + 1 - daysBack)};
}

CalendarDate AddDays(CalendarDate date, int days)
{
    int y = date.year, m = date.month, d = date.day, n = days;
    for (;;) {
        const int e = DaysInMonth(m, quint16(y));
        if (d + n <= e)
            return CalendarDate{quint16(y), quint16(m), quint16(d + n)};
        n = d + n - e;
        d = 0;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
}

int LeadingDays(quint16 year, int month)
{
    const int w = DayOfWeek(year, month, 1);
    // A 28-day February starting on a Sunday would fill exactly four rows; it gets a week of
    // January above it instead.
    if (w == 0 && month == 2 && !IsLeapYear(year))
        return 7;
    return w;
}

CalendarDate GridStart(quint16 year, int month)
{
    // LeadingDays is at most 7, so DateBeforeFirst never refuses here.
    return *DateBeforeFirst(year, month, LeadingDays(year, month));
}

CalendarDate CellDate(quint16 year, int month, int index)
{
    return AddDays(GridStart(year, month), index);
}
