#include "calendar/dategrid.h"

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
