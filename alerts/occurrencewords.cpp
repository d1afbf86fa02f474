#include "alerts/occurrencewords.h"

#include "store/timevalue.h"

namespace {

bool IsWholeDays(const LocalDateTime &begin, const LocalDateTime &end)
{
    return begin.hour == 0 && begin.minute == 0 && begin.second == 0 && end.hour == 23
        && end.minute == 59 && end.second == 59;
}

bool SameDay(const LocalDateTime &a, const LocalDateTime &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

QString MonthDay(const LocalDateTime &local)
{
    return QStringLiteral("%1月%2日").arg(local.month).arg(local.day);
}

QString YearMonthDay(const LocalDateTime &local)
{
    return QStringLiteral("%1年").arg(local.year) + MonthDay(local);
}

QString TimeOfDay(const LocalDateTime &local)
{
    return QStringLiteral("%1:%2")
        .arg(local.hour, 2, 10, QLatin1Char('0'))
        .arg(local.minute, 2, 10, QLatin1Char('0'));
}

} // namespace

QString OccurrenceWhen(const Occurrence &occurrence)
{
    const LocalDateTime begin = TimeToLocal(occurrence.begin);
    const LocalDateTime end = TimeToLocal(occurrence.end);
    return MonthDay(begin) + u' '
        + (IsWholeDays(begin, end) ? QStringLiteral("全天") : TimeOfDay(begin));
}

QString SpanText(TimeValue beginTime, TimeValue endTime)
{
    const LocalDateTime begin = TimeToLocal(beginTime);
    const LocalDateTime end = TimeToLocal(endTime);
    const QString endDay = end.year != begin.year ? YearMonthDay(end) : MonthDay(end);
    QString span = YearMonthDay(begin);
    if (IsWholeDays(begin, end)) {
        if (!SameDay(begin, end))
            span += QStringLiteral(" 至 ") + endDay;
        return span + QStringLiteral(" 全天");
    }
    span += u' ' + TimeOfDay(begin) + QStringLiteral(" 至 ");
    if (!SameDay(begin, end))
        span += endDay + u' ';
    return span + TimeOfDay(end);
}

QString OccurrenceSpan(const Occurrence &occurrence)
{
    return QStringLiteral("本次提醒：") + SpanText(occurrence.begin, occurrence.end);
}
