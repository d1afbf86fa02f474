#include "store/planrepeats.h"

#include "platform/database.h"
#include "platform/listedtext.h"
#include "repeat/planrepeat.h"
#include "repeat/repeatseries.h"
#include "repeat/ruletext.h"

#include <QHash>
#include <QStringTokenizer>

#include <algorithm>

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

// The rule of each reminder ID: a table by ID where the IDs are as dense as the store's own
// (AUTOINCREMENT from 1), else a hash.
class RuleIndex
{
public:
    RuleIndex(const std::vector<std::pair<qint32, int>> &rows, std::size_t plans)
    {
        qint32 most = 0;
        bool dense = true;
        for (const auto &[id, rule] : rows) {
            dense = dense && id >= 0;
            most = std::max(most, id);
        }
        dense = dense && std::size_t(most) <= 4 * (plans + rows.size()) + 1024;
        if (dense) {
            m_table.assign(std::size_t(most) + 1, -1);
            for (const auto &[id, rule] : rows)
                m_table[std::size_t(id)] = rule;
        } else {
            m_hash.reserve(qsizetype(rows.size()));
            for (const auto &[id, rule] : rows)
                m_hash.insert(id, rule);
        }
    }

    // The index of the rule of reminder id, -1 for none.
    int Of(qint32 id) const
    {
        if (!m_table.empty())
            return id >= 0 && std::size_t(id) < m_table.size() ? m_table[std::size_t(id)] : -1;
        return m_hash.value(id, -1);
    }

private:
    std::vector<int> m_table;
    QHash<qint32, int> m_hash;
};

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
    // The rule rows by their stored form: many reminders share one, and each is read once.
    // (Grouped by the engine, a row a rule, the IDs in one text: far cheaper than a row a
    // reminder.)
    std::vector<StoredRule> stored;
    std::vector<std::pair<qint32, int>> rows; // reminder ID, index of its rule in stored
    db.QueryEach(QStringLiteral("select Rule, Workdays, group_concat(PlanID) from TRepeat "
                                "group by Rule, Workdays"),
                 {}, [&](const DbRow &row) {
                     const int index = int(stored.size());
                     stored.push_back(StoredRule{row.Text(0), row.Text(1).toInt()});
                     const QString ids = row.Text(2);
                     for (const QStringView id : QStringTokenizer(ids, u','))
                         rows.emplace_back(id.toInt(), index);
                 });
    PlanRepeats repeats;
    if (stored.empty())
        return repeats;
    const RuleIndex ruleOf(rows, plans.size());
    std::vector<ParsedRule> parsed;
    parsed.reserve(stored.size());
    for (const StoredRule &rule : stored)
        parsed.push_back(ParsedRule::Read(rule));

    std::optional<std::shared_ptr<const WorkdayCalendar>> calendar;
    repeats.series.resize(plans.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const PlanItem &plan = plans[i];
        const int found = ruleOf.Of(plan.ID);
        if (found < 0)
            continue;
        const QString &text = stored[std::size_t(found)].rrule;
        const LocalDateTime first = TimeToLocal(plan.BeginDate);
        const RuleReading reading =
            parsed[std::size_t(found)].For(first, ParsedRule::FitCheck::Stored);
        if (!reading.rule) {
            repeats.unreadableRules.push_back(UnusableRule(plan, text, reading.message));
            continue;
        }
        std::shared_ptr<const WorkdayCalendar> days;
        if (reading.rule->kind == RepeatKind::Workdays) {
            if (!calendar)
                calendar = workdays ? workdays() : nullptr;
            days = *calendar;
        }
        repeats.series[i] =
            MakeRepeatingPlan(*reading.rule, plan.BeginDate, plan.EndDate, std::move(days), first);
        if (!repeats.series[i]) {
            const QString why = RuleProblem(*reading.rule, plan.BeginDate, plan.EndDate);
            repeats.unreadableRules.push_back(UnusableRule(
                plan, text, why.isEmpty() ? QStringLiteral("这条规则不重复。") : why));
        }
    }

    db.QueryEach(QStringLiteral("select s.PlanID, s.OccurrenceDate from TStoppedOccurrence s "
                                "join TPlan p on p.ID = s.PlanID"),
                 {}, [&](const DbRow &row) {
                     if (const std::optional<CalendarDate> day = ReadDay(row.Text(1)))
                         repeats.stopped.push_back(StoppedOccurrence{row.Text(0).toInt(), *day});
                 });
    return repeats;
}

bool HasWorkdayRules(Database &db)
{
    return !db.Query(QStringLiteral("select 1 from TRepeat where Workdays <> 0 limit 1")).empty();
}
