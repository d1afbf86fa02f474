#pragma once

#include "almanac/holidaytable.h"
#include "bench/benchstore.h"
#include "repeat/repeatrule.h"
#include "repeat/ruletext.h"
#include "repeat/workdaycalendar.h"

#include <QRandomGenerator>

#include <memory>

// The workday calendar as the program makes it for its store: the shipped holiday table.
inline std::shared_ptr<const WorkdayCalendar> ShippedWorkdays()
{
    const HolidayTable holidays = LoadHolidayTable(QString(), nullptr);
    return std::make_shared<const WorkdayCalendar>(HolidayTableWorkdays(holidays));
}

// Fills the open store db with count repeating reminders, each rule kind the editor makes in
// turn and every generalEvery-th an imported rule (General, which libical expands), with the
// intervals and ends users pick (most never end, some after a number of times or on a day), so
// that many share a rule text as they do in a real store. The
// first occurrences spread over the year around now; each lasts under an hour at a time of day
// two to twenty-two hours from now's, so none is due while a bench runs (no popups).
inline void FillRepeatingBenchStore(Database &db, int count, TimeValue now, int generalEvery = 100)
{
    static const RepeatKind kKinds[] = {
        RepeatKind::Daily,   RepeatKind::Workdays, RepeatKind::Weekly,      RepeatKind::Monthly,
        RepeatKind::Yearly,  RepeatKind::LunarMonthly, RepeatKind::LunarYearly,
    };
    Database::Batch batch(db);
    QRandomGenerator rng(23);
    const LocalDateTime nowLocal = TimeToLocal(now);
    const int nowSecond = nowLocal.hour * 3600 + nowLocal.minute * 60;
    for (int i = 0; i < count; ++i) {
        LocalDateTime first = TimeToLocal(now - 365LL * 86400 + qint64(rng.bounded(2 * 365)) * 86400);
        const int second = (nowSecond + 2 * 3600 + int(rng.bounded(20 * 60)) * 60) % 86400;
        first.hour = second / 3600;
        first.minute = second / 60 % 60;
        first.second = 0;
        const TimeValue begin = LocalToTime(first).value_or(now);
        const TimeValue end = begin + qint64(rng.bounded(60)) * 60;

        RepeatRule rule;
        rule.kind = i % generalEvery == generalEvery - 1 ? RepeatKind::General : kKinds[i % 7];
        const int pick = int(rng.bounded(10));
        rule.interval = pick < 7 ? 1 : pick < 9 ? 2 : 3;
        if (rule.kind == RepeatKind::Weekly && pick % 2)
            rule.weekdays = WeekdayBit(1) | WeekdayBit(3) | WeekdayBit(5);
        if (rule.kind == RepeatKind::General)
            rule.general = pick % 2 ? QStringLiteral("FREQ=MONTHLY;BYDAY=2SU")
                                    : QStringLiteral("FREQ=YEARLY;BYMONTH=5;BYDAY=2SU");
        if (pick == 8)
            rule.EndAfter(10 + i % 3 * 10);
        else if (pick == 9)
            rule.EndOnDay(first.year + 2, 12, 31);
        const qint32 id = InsertPlan(db, QStringLiteral("重复提醒%1").arg(i),
                                     i % 3 ? QStringLiteral("备注内容") : QString(), FormatTime(begin),
                                     FormatTime(end), 1, 0);
        WritePlanRepeat(db, id, ToStored(rule, first));
    }
    batch.Commit();
}
