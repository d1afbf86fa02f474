#include "store/calendardate.h"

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
