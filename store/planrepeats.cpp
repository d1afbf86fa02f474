#include "store/planrepeats.h"

#include "platform/database.h"
#include "platform/listedtext.h"
#include "repeat/planrepeat.h"
#include "repeat/repeatseries.h"
#include "repeat/ruletext.h"

#include <QHash>

namespace {

// "yyyy-MM-dd" as a real day, or nothing.
std::optional<CalendarDate> ReadDay(const QString &text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    bool y = false, m = false, d = false;
    const int year = text.left(4).toInt(&y);
    const int month = text.mid(5, 2).toInt(&m);
    const int day = text.mid(8, 2).toInt(&d);
    if (!y || !m || !d || year < 1 || month < 1 || month > 12 || day < 1
        || day > DaysInMonth(month, quint16(year)))
        return std::nullopt;
    return CalendarDate{quint16(year), quint16(month), quint16(day)};
}

UnreadablePlan UnusableRule(const PlanItem &plan, const QString &rule, const QString &why)
{
    UnreadablePlan left{QString::number(plan.ID), plan.Title, {}};
    left.description = QStringLiteral("提醒记录 %1（%2）的重复规则“%3”：%4")
                           .arg(left.id, ListedText(plan.Title), ListedText(rule), why);
    return left;
}

} // namespace

PlanRepeats LoadRepeats(Database &db, const std::vector<PlanItem> &plans,
                        const std::function<std::shared_ptr<const WorkdayCalendar>()> &workdays)
{
    std::optional<std::shared_ptr<const WorkdayCalendar>> calendar;
    QHash<qint32, StoredRule> rules;
    db.QueryEach(QStringLiteral("select PlanID, Rule, Workdays from TRepeat"), {},
                 [&](const DbRow &row) {
                     rules.insert(row.Text(0).toInt(), StoredRule{row.Text(1), row.Text(2).toInt()});
                 });
    PlanRepeats repeats;
    if (rules.isEmpty())
        return repeats;

    repeats.series.resize(plans.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PlanItem &plan = plans[i];
        const auto found = rules.constFind(plan.ID);
        if (found == rules.cend())
            continue;
        const LocalDateTime first = TimeToLocal(plan.BeginDate);
        const RuleReading reading = ReadStored(*found, first);
        if (!reading.rule) {
            repeats.unreadableRules.push_back(UnusableRule(plan, found->rrule, reading.message));
            continue;
        }
        std::shared_ptr<const WorkdayCalendar> days;
        if (reading.rule->kind == RepeatKind::Workdays) {
            if (!calendar)
                calendar = workdays ? workdays() : nullptr;
            days = *calendar;
        }
        repeats.series[i] = MakeRepeatingPlan(*reading.rule, plan.BeginDate, plan.EndDate, days);
        if (!repeats.series[i]) {
            const QString why = RuleProblem(*reading.rule, plan.BeginDate, plan.EndDate);
            repeats.unreadableRules.push_back(UnusableRule(
                plan, found->rrule, why.isEmpty() ? QStringLiteral("这条规则不重复。") : why));
        }
    }

    db.QueryEach(QStringLiteral("select PlanID, OccurrenceDate from TStoppedOccurrence "
                                "where PlanID in (select ID from TPlan)"),
                 {}, [&](const DbRow &row) {
                     if (const std::optional<CalendarDate> day = ReadDay(row.Text(1)))
                         repeats.stopped.push_back(StoppedOccurrence{row.Text(0).toInt(), *day});
                 });
    return repeats;
}
