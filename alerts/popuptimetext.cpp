#include "alerts/popuptimetext.h"

#include "alerts/occurrencewords.h"

namespace {

QString DayText(const LocalDateTime &day, bool withYear)
{
    const QString monthDay = QStringLiteral("%1月%2日").arg(day.month).arg(day.day);
    return withYear ? QStringLiteral("%1年").arg(day.year) + monthDay : monthDay;
}

QString ClockText(const LocalDateTime &time)
{
    return QStringLiteral("%1:%2")
        .arg(time.hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute, 2, 10, QLatin1Char('0'));
}

} // namespace

QString PopupTimeText(const DueReminder &due)
{
    if (due.occurrence)
        return OccurrenceSpan(*due.occurrence);
    const LocalDateTime begin = TimeToLocal(due.plan.BeginDate);
    const LocalDateTime end = TimeToLocal(due.plan.EndDate);
    const bool sameYear = begin.year == end.year;
    const bool sameDay = sameYear && begin.month == end.month && begin.day == end.day;
    const bool wholeDays = begin.hour == 0 && begin.minute == 0 && begin.second == 0
        && end.hour == 23 && end.minute == 59 && end.second == 59;
    const QString to = QStringLiteral(" 至 ");

    QString text = DayText(begin, true);
    if (wholeDays) {
        if (!sameDay)
            text += to + DayText(end, !sameYear);
        return text + QStringLiteral(" 全天");
    }
    text += QLatin1Char(' ') + ClockText(begin) + to;
    if (!sameDay)
        text += DayText(end, !sameYear) + QLatin1Char(' ');
    return text + ClockText(end);
}
