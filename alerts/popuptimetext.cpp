#include "alerts/popuptimetext.h"

namespace {

QString DayText(const LocalDateTime &day, bool withYear)
{
    const QString monthDay = QStringLiteral("%1月%2日").arg(day.month).arg(day.day);
    return withYear ? QStringLiteral("%1年").arg(day.year) + monthDay : monthDay;
}

QString ClockText(const LocalDateTime &time, bool withSeconds)
{
    QString text = QStringLiteral("%1:%2").arg(time.hour, 2, 10, QLatin1Char('0'))
                       .arg(time.minute, 2, 10, QLatin1Char('0'));
    if (withSeconds)
        text += QStringLiteral(":%1").arg(time.second, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace

QString PopupTimeText(const PlanItem &plan)
{
    const LocalDateTime begin = TimeToLocal(plan.BeginDate);
    const LocalDateTime end = TimeToLocal(plan.EndDate);
    const bool sameYear = begin.year == end.year;
    const bool sameDay = sameYear && begin.month == end.month && begin.day == end.day;
    const QString to = QStringLiteral(" 至 ");

    if (plan.IsWholeDay != 0) {
        QString text = DayText(begin, true);
        if (!sameDay)
            text += to + DayText(end, !sameYear);
        return text + QStringLiteral(" 全天");
    }
    const bool seconds = begin.second != 0 || end.second != 0;
    QString text = DayText(begin, true) + QLatin1Char(' ') + ClockText(begin, seconds) + to;
    if (!sameDay)
        text += DayText(end, !sameYear) + QLatin1Char(' ');
    return text + ClockText(end, seconds);
}
