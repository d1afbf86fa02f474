#include "alerts/missedreminders.h"

#include <algorithm>
#include <tuple>

namespace {

auto OrderKey(const MissedReminder &missed)
{
    return std::make_tuple(missed.plan.BeginDate, missed.plan.EndDate, missed.plan.ID,
                           missed.occurrence);
}

bool Earlier(const MissedReminder &a, const MissedReminder &b)
{
    return OrderKey(a) < OrderKey(b);
}

// The earliest limit of the reminders offered to it, and the count of the others. A reminder
// is copied only when it is kept: a long absence offers millions of occurrences.
class EarliestMissed
{
public:
    explicit EarliestMissed(std::size_t limit) : m_limit(limit) {}

    void Offer(const PlanItem &plan, TimeValue begin, TimeValue end,
               std::optional<CalendarDate> occurrence)
    {
        const bool full = m_heap.size() >= m_limit;
        if (full) {
            ++m_more;
            // The heap's front is the latest kept.
            if (m_limit == 0
                || !(std::make_tuple(begin, end, plan.ID, occurrence) < OrderKey(m_heap.front())))
                return;
            std::pop_heap(m_heap.begin(), m_heap.end(), Earlier);
            m_heap.pop_back();
        }
        MissedReminder missed{plan, occurrence};
        missed.plan.BeginDate = begin;
        missed.plan.EndDate = end;
        m_heap.push_back(std::move(missed));
        std::push_heap(m_heap.begin(), m_heap.end(), Earlier);
    }

    MissedList Take()
    {
        std::sort_heap(m_heap.begin(), m_heap.end(), Earlier);
        return MissedList{std::move(m_heap), m_more};
    }

private:
    std::size_t m_limit;
    std::vector<MissedReminder> m_heap; // a max-heap by Earlier
    std::size_t m_more = 0;
};

QString DateText(const LocalDateTime &local)
{
    return QStringLiteral("%1-%2-%3")
        .arg(local.year, 4, 10, QLatin1Char('0'))
        .arg(local.month, 2, 10, QLatin1Char('0'))
        .arg(local.day, 2, 10, QLatin1Char('0'));
}

QString ClockText(const LocalDateTime &local, bool seconds)
{
    QString text = QStringLiteral("%1:%2")
                       .arg(local.hour, 2, 10, QLatin1Char('0'))
                       .arg(local.minute, 2, 10, QLatin1Char('0'));
    if (seconds)
        text += QStringLiteral(":%1").arg(local.second, 2, 10, QLatin1Char('0'));
    return text;
}

bool SameDay(const LocalDateTime &a, const LocalDateTime &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

} // namespace

MissedList MissedReminders(const PlanSnapshot &plans, TimeValue lastAwake, TimeValue now,
                           std::size_t limit)
{
    if (now <= lastAwake + 1)
        return {};
    // The whole time within [first, last].
    const TimeValue first = lastAwake + 1;
    const TimeValue last = now - 1;
    const auto inside = [&](TimeValue begin, TimeValue end) {
        return first <= begin && begin <= end && end <= last;
    };

    EarliestMissed earliest(limit);
    const std::vector<PlanItem> &items = plans.Items();
    for (const int i : plans.Index().Meeting(first, last)) {
        const std::size_t position = std::size_t(i);
        const PlanItem &plan = items[position];
        // A repeating reminder's own row is its first occurrence, which its series gives.
        if (plans.SeriesAt(position) || plan.IsValid == 0)
            continue;
        if (inside(plan.BeginDate, plan.EndDate))
            earliest.Offer(plan, plan.BeginDate, plan.EndDate, std::nullopt);
    }
    for (const std::size_t position : plans.Repeating()) {
        const PlanItem &plan = items[position];
        if (plan.IsValid == 0)
            continue;
        for (const Occurrence &occurrence : plans.SeriesAt(position)->Meeting(first, last)) {
            if (!inside(occurrence.begin, occurrence.end)
                || plans.IsStopped(plan.ID, occurrence.date))
                continue;
            earliest.Offer(plan, occurrence.begin, occurrence.end, occurrence.date);
        }
    }
    return earliest.Take();
}

void AddMissed(MissedList &into, const MissedList &later, std::size_t limit)
{
    std::vector<MissedReminder> all = std::move(into.listed);
    all.insert(all.end(), later.listed.begin(), later.listed.end());
    std::sort(all.begin(), all.end(), Earlier);
    all.erase(std::unique(all.begin(), all.end(),
                          [](const MissedReminder &a, const MissedReminder &b) {
                              return OrderKey(a) == OrderKey(b);
                          }),
              all.end());
    std::size_t more = into.more + later.more;
    if (all.size() > limit) {
        more += all.size() - limit;
        all.resize(limit);
    }
    into.listed = std::move(all);
    into.more = more;
}

QString MissedTimeText(const PlanItem &plan)
{
    const LocalDateTime begin = TimeToLocal(plan.BeginDate);
    const LocalDateTime end = TimeToLocal(plan.EndDate);
    if (plan.IsWholeDay != 0) {
        if (SameDay(begin, end))
            return DateText(begin) + QStringLiteral(" 全天");
        return DateText(begin) + QStringLiteral(" – ") + DateText(end) + QStringLiteral(" 全天");
    }
    const bool seconds = begin.second != 0 || end.second != 0;
    if (SameDay(begin, end))
        return DateText(begin) + QLatin1Char(' ') + ClockText(begin, seconds) + QChar(u'–')
            + ClockText(end, seconds);
    return DateText(begin) + QLatin1Char(' ') + ClockText(begin, seconds) + QStringLiteral(" – ")
        + DateText(end) + QLatin1Char(' ') + ClockText(end, seconds);
}

QString MissedMoreText(std::size_t more)
{
    return QStringLiteral("…另有%1条").arg(more);
}
