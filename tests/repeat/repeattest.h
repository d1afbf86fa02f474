#pragma once

#include "repeat/repeatseries.h"
#include "store/timevalue.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>
#include <vector>

// Helpers of the repeat rule suites.

inline CalendarDate Day(int y, int m, int d)
{
    return CalendarDate{quint16(y), quint16(m), quint16(d)};
}

inline QDate ToQDate(CalendarDate d)
{
    return QDate(d.year, d.month, d.day);
}

// The time of a local date-time in the zone in force; the suites only pass times that exist.
inline TimeValue At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    const std::optional<TimeValue> t = LocalToTime(LocalDateTime{y, mo, d, h, mi, s});
    if (!t)
        qFatal("no time for %04d-%02d-%02d", y, mo, d);
    return *t;
}

// "2026-03-08 09:00:00 .. 2026-03-08 09:30:00", readable when a comparison fails.
inline QString Describe(const Occurrence &o)
{
    return ToQDate(o.date).toString(Qt::ISODate) + u' ' + FormatTime(o.begin)
        + QStringLiteral(" .. ") + FormatTime(o.end);
}

inline QStringList Describe(const std::vector<Occurrence> &occurrences)
{
    QStringList lines;
    for (const Occurrence &o : occurrences)
        lines.append(Describe(o));
    return lines;
}

inline QStringList Dates(const std::vector<Occurrence> &occurrences)
{
    QStringList dates;
    for (const Occurrence &o : occurrences)
        dates.append(ToQDate(o.date).toString(Qt::ISODate));
    return dates;
}

inline QStringList Dates(const std::vector<CalendarDate> &days)
{
    QStringList dates;
    for (const CalendarDate &d : days)
        dates.append(ToQDate(d).toString(Qt::ISODate));
    return dates;
}
