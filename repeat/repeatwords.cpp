#include "repeat/repeatwords.h"

#include "store/calendardate.h"
#include "almanac/lunardate.h"

#include <QStringList>

#include <optional>

namespace {

const char16_t *const kWeekdayNames[7] = {u"周日", u"周一", u"周二", u"周三",
                                          u"周四", u"周五", u"周六"};

CalendarDate DateOf(const LocalDateTime &l)
{
    return CalendarDate{quint16(l.year), quint16(l.month), quint16(l.day)};
}

std::optional<LunarDate> LunarOf(const LocalDateTime &first)
{
    return ToLunar(DateOf(first));
}

QString Weekdays(quint8 weekdays)
{
    QStringList names;
    for (int i = 1; i <= 7; ++i) // Monday first
        if (weekdays & WeekdayBit(i % 7))
            names.append(QString::fromUtf16(kWeekdayNames[i % 7]));
    return names.join(u'、');
}

// "每月" for 1, "每3个月的" for 3: a period with its number, and 的 after a number.
QString Every(int k, const QString &one, const QString &many)
{
    return k == 1 ? one : QStringLiteral("每%1%2的").arg(k).arg(many);
}

QString Ending(const RepeatRule &rule, const LocalDateTime &first)
{
    switch (rule.end) {
    case RepeatEnd::Never:
        break;
    case RepeatEnd::AfterCount:
        return QStringLiteral("，共%1次").arg(rule.count);
    case RepeatEnd::OnDate: {
        const LocalDateTime &u = rule.until;
        if (u.year < 1 || u.month < 1 || u.month > 12 || u.day < 1 || u.day > 31)
            return {};
        const auto seconds = [](const LocalDateTime &l) {
            return l.hour * 3600 + l.minute * 60 + l.second;
        };
        CalendarDate last = DateOf(u);
        if (seconds(first) > seconds(u))
            last = DateOfDayNumber(DayNumber(last) - 1);
        return QStringLiteral("，到%1年%2月%3日").arg(last.year).arg(last.month).arg(last.day);
    }
    }
    return {};
}

} // namespace

QString MovedDayNote(const RepeatRule &rule, const LocalDateTime &first)
{
    switch (rule.kind) {
    case RepeatKind::Monthly:
        if (first.day >= 29)
            return QStringLiteral("没有%1日的月份为该月最后一天").arg(first.day);
        break;
    case RepeatKind::Yearly:
        if (first.month == 2 && first.day == 29)
            return QStringLiteral("平年为2月28日");
        break;
    case RepeatKind::LunarMonthly:
        if (const std::optional<LunarDate> lunar = LunarOf(first); lunar && lunar->day == 30)
            return QStringLiteral("小月为廿九");
        break;
    case RepeatKind::LunarYearly: {
        const std::optional<LunarDate> lunar = LunarOf(first);
        if (!lunar)
            break;
        QStringList notes;
        if (lunar->leap)
            notes.append(QStringLiteral("没有%1的年份为%2%3")
                             .arg(LunarMonthName(lunar->month, true),
                                  LunarMonthName(lunar->month, false), LunarDayName(lunar->day)));
        if (lunar->day == 30)
            notes.append(QStringLiteral("小月为廿九"));
        return notes.join(u'；');
    }
    default:
        break;
    }
    return {};
}

bool MovesDay(const RepeatRule &rule, const LocalDateTime &first)
{
    return !MovedDayNote(rule, first).isEmpty();
}

QString DescribeRepeat(const RepeatRule &rule, const LocalDateTime &first)
{
    const int k = rule.interval;
    QString words;
    switch (rule.kind) {
    case RepeatKind::Once:
        return QStringLiteral("不重复");
    case RepeatKind::Daily:
        words = k == 1 ? QStringLiteral("每天") : QStringLiteral("每%1天").arg(k);
        break;
    case RepeatKind::Workdays:
        words = (k == 1 ? QStringLiteral("每个工作日") : QStringLiteral("每%1个工作日").arg(k))
            + QStringLiteral("，按法定节假日调休");
        break;
    case RepeatKind::Weekly: {
        const CalendarDate date = DateOf(first);
        const quint8 days = rule.weekdays != 0
            ? rule.weekdays
            : WeekdayBit(DayOfWeek(date.year, date.month, date.day));
        words = (k == 1 ? QStringLiteral("每周的") : QStringLiteral("每%1周的").arg(k)) + Weekdays(days);
        break;
    }
    case RepeatKind::Monthly:
        words = Every(k, QStringLiteral("每月"), QStringLiteral("个月"))
            + QStringLiteral("%1日").arg(first.day);
        break;
    case RepeatKind::Yearly:
        words = Every(k, QStringLiteral("每年"), QStringLiteral("年"))
            + QStringLiteral("%1月%2日").arg(first.month).arg(first.day);
        break;
    case RepeatKind::LunarMonthly: {
        const std::optional<LunarDate> lunar = LunarOf(first);
        words = Every(k, QStringLiteral("农历每月"), QStringLiteral("个月"));
        if (k != 1)
            words = QStringLiteral("农历") + words;
        if (lunar)
            words += LunarDayName(lunar->day);
        break;
    }
    case RepeatKind::LunarYearly: {
        const std::optional<LunarDate> lunar = LunarOf(first);
        words = Every(k, QStringLiteral("每年"), QStringLiteral("年")) + QStringLiteral("农历");
        if (lunar)
            words += LunarMonthName(lunar->month, lunar->leap) + LunarDayName(lunar->day);
        break;
    }
    case RepeatKind::General:
        words = QStringLiteral("按导入的规则重复");
        break;
    }
    const QString note = MovedDayNote(rule, first);
    if (!note.isEmpty())
        words += QStringLiteral("（") + note + QStringLiteral("）");
    return words + Ending(rule, first);
}

QString ArrangementNote(const WorkdayCalendar &calendar, int year)
{
    if (calendar.HasStatutoryDaysOnly(year))
        return QStringLiteral("%1年的调休安排尚未公布，这样的年份只跳过法定节假日，周末不调休上班。")
            .arg(year);
    return QStringLiteral("%1年的放假安排不在节假日表中，这样的年份按周一至周五提醒。").arg(year);
}
