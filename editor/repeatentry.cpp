#include "editor/repeatentry.h"

#include "repeat/repeatseries.h"
#include "repeat/repeatwords.h"

#include <QDate>

#include <tuple>

namespace {

bool Before(const LocalDateTime &a, const LocalDateTime &b)
{
    const auto key = [](const LocalDateTime &l) {
        return std::tuple(l.year, l.month, l.day, l.hour, l.minute, l.second);
    };
    return key(a) < key(b);
}

} // namespace

RepeatCheck NoWeekdayTicked()
{
    return {RepeatFault::NoWeekday, QStringLiteral("每周重复时请至少勾选一天。")};
}

QString IntervalUnit(RepeatKind kind)
{
    switch (kind) {
    case RepeatKind::Daily:
        return QStringLiteral("天");
    case RepeatKind::Workdays:
        return QStringLiteral("个工作日");
    case RepeatKind::Weekly:
        return QStringLiteral("周");
    case RepeatKind::Monthly:
    case RepeatKind::LunarMonthly:
        return QStringLiteral("个月");
    case RepeatKind::Yearly:
    case RepeatKind::LunarYearly:
        return QStringLiteral("年");
    case RepeatKind::Once:
    case RepeatKind::General:
        break;
    }
    return {};
}

RepeatCheck CheckRepeat(const RepeatRule &rule, TimeValue begin, TimeValue end)
{
    if (!rule.Repeats())
        return {};
    const QString problem = RepeatProblem(rule, begin, end);
    if (problem.isEmpty())
        return {};
    RepeatFault fault = RepeatFault::Other;
    if (rule.kind != RepeatKind::General
        && (rule.interval < 1 || rule.interval > kMaxRepeatInterval))
        fault = RepeatFault::Interval;
    else if (rule.end == RepeatEnd::AfterCount
             && (rule.count < 1 || rule.count > kMaxRepeatCount))
        fault = RepeatFault::Count;
    else if (rule.end == RepeatEnd::OnDate
             && (!QDate(rule.until.year, rule.until.month, rule.until.day).isValid()
                 || Before(rule.until, TimeToLocal(begin))))
        fault = RepeatFault::EndDate;
    return {fault, problem};
}

QString WorkdaysNote(const RepeatRule &rule, TimeValue begin, TimeValue end,
                     const std::shared_ptr<const WorkdayCalendar> &workdays)
{
    if (rule.kind != RepeatKind::Workdays || !RuleProblem(rule, begin, end).isEmpty())
        return {};
    const RepeatSeries series(rule, begin, end, workdays);
    const LocalDateTime first = TimeToLocal(begin);
    const std::optional<int> year = series.FirstYearWithoutArrangement(
        CalendarDate{quint16(first.year), quint16(first.month), quint16(first.day)});
    if (!year)
        return {};
    return ArrangementNote(workdays ? *workdays : WorkdayCalendar(), *year);
}
