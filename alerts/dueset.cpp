#include "alerts/dueset.h"

#include <algorithm>

const std::vector<DueReminder> &DueSet::At(const std::shared_ptr<const PlanSnapshot> &plans,
                                           TimeValue now)
{
    if (SameSnapshot(m_list, plans) && m_from <= now) {
        if (now < m_until)
            return m_due;
    } else {
        Start(*plans, now);
        m_list = plans;
        m_from = now;
        Compose(*plans);
        return m_due;
    }

    m_from = now;
    if (now >= m_oneOffsUntil)
        ReadOneOffs(*plans, now);
    while (!m_changes.empty() && m_changes.front().at <= now) {
        std::pop_heap(m_changes.begin(), m_changes.end(), Later);
        const Change change = m_changes.back();
        m_changes.pop_back();
        if (change.at == now) {
            FollowSeries(*plans, change.position, now);
        } else {
            // The change was passed unseen (the machine slept, the clock was set forward): read
            // afresh, so that what began and ended meanwhile stays unseen.
            std::erase_if(m_met, [&](const Met &met) { return met.position == change.position; });
            ReadSeries(*plans, change.position, now);
        }
    }
    Compose(*plans);
    return m_due;
}

void DueSet::Start(const PlanSnapshot &plans, TimeValue now)
{
    m_met.clear();
    m_changes.clear();
    m_upcoming.assign(plans.Items().size(), std::nullopt);
    ReadOneOffs(plans, now);
    const auto read = [&](std::size_t position) {
        // IsValid 0 on the row stops the whole series, for as long as this list holds.
        if (plans.Items()[position].IsValid != 0)
            ReadSeries(plans, position, now);
    };
    for (const std::size_t position : plans.Repeating())
        read(position);
    for (const std::size_t position : plans.Warned()) {
        if (!plans.SeriesAt(position))
            read(position);
    }
}

void DueSet::ReadOneOffs(const PlanSnapshot &plans, TimeValue now)
{
    m_oneOffs.clear();
    const std::vector<PlanItem> &items = plans.Items();
    for (const int i : plans.Index().Meeting(now, now)) {
        const auto position = std::size_t(i);
        // The index holds a repeating reminder's first occurrence as its row: the series
        // answers for it. A warned one-off is due before its span, which the index does not
        // know: it is kept as a series of one.
        if (!plans.SeriesAt(position) && plans.WarningAt(position) == 0
            && PlanIsDue(items[position], now))
            m_oneOffs.push_back(position);
    }
    // Never now or before it, whatever an index answers: a second asked about again reads it.
    m_oneOffsUntil = std::max(plans.Index().NextChangeAfter(now), now + 1);
}

namespace {

// A warned one-off as the only occurrence of its series.
Occurrence OnlyOccurrence(const PlanItem &plan)
{
    const LocalDateTime begin = TimeToLocal(plan.BeginDate);
    return {CalendarDate{quint16(begin.year), quint16(begin.month), quint16(begin.day)},
            plan.BeginDate, plan.EndDate};
}

// How long before its begin the reminder at position is due.
TimeValue LeadOf(const PlanSnapshot &plans, std::size_t position)
{
    return plans.Items()[position].BeginDate - AlertFrom(plans.Items()[position].BeginDate,
                                                         plans.WarningAt(position));
}

} // namespace

void DueSet::ReadSeries(const PlanSnapshot &plans, std::size_t position, TimeValue now)
{
    const TimeValue lead = LeadOf(plans, position);
    const PlanSeries *series = plans.SeriesAt(position);
    if (!series) {
        const Occurrence only = OnlyOccurrence(plans.Items()[position]);
        Meet(plans, position, only, now);
        Schedule(plans, position,
                 AlertFrom(only.begin, plans.WarningAt(position)) > now
                     ? std::optional<Occurrence>(only)
                     : std::nullopt,
                 now);
        return;
    }
    // An occurrence is due from lead before its begin: those meeting [now, now + lead].
    for (const Occurrence &occurrence : series->Meeting(now, now + lead))
        Meet(plans, position, occurrence, now);
    Schedule(plans, position, series->NextAtOrAfter(now + lead + 1), now);
}

void DueSet::FollowSeries(const PlanSnapshot &plans, std::size_t position, TimeValue now)
{
    // Until now the series met what m_met holds of it and its next alert was m_upcoming's: now
    // an occurrence of it ends, or that one's warning (or begin) comes.
    std::erase_if(m_met, [&](const Met &met) {
        return met.position == position && met.occurrence.end < now;
    });
    const int warning = plans.WarningAt(position);
    std::optional<Occurrence> next = m_upcoming[position];
    if (next && AlertFrom(next->begin, warning) == now) {
        Meet(plans, position, *next, now);
        const PlanSeries *series = plans.SeriesAt(position);
        next = series ? series->NextAtOrAfter(now + LeadOf(plans, position) + 1) : std::nullopt;
    }
    Schedule(plans, position, next, now);
}

void DueSet::Meet(const PlanSnapshot &plans, std::size_t position, const Occurrence &occurrence,
                  TimeValue now)
{
    const PlanItem &plan = plans.Items()[position];
    const bool repeats = plans.SeriesAt(position) != nullptr;
    if (OccurrenceIsDue(plan, occurrence, now, plans.WarningAt(position))
        && !(repeats && plans.IsStopped(plan.ID, occurrence.date)))
        m_met.push_back({position, occurrence});
}

void DueSet::Schedule(const PlanSnapshot &plans, std::size_t position,
                      const std::optional<Occurrence> &nextBegin, TimeValue now)
{
    // What the series' NextChangeAfter tells, of the occurrences that are due, with their
    // alerts moved ahead by the warning: the next alert, or one past the end of a due one,
    // whichever is earlier. The end of an occurrence not due (stopped) changes nothing.
    m_upcoming[position] = nextBegin;
    TimeValue at = nextBegin ? AlertFrom(nextBegin->begin, plans.WarningAt(position))
                             : PlanSeries::kNever;
    for (const Met &met : m_met) {
        if (met.position == position)
            at = std::min(at, met.occurrence.end + 1);
    }
    if (at == PlanSeries::kNever)
        return;
    // Never now or before it, whatever a series answers: a second asked about again reads it.
    m_changes.push_back({std::max(at, now + 1), position});
    std::push_heap(m_changes.begin(), m_changes.end(), Later);
}

void DueSet::Compose(const PlanSnapshot &plans)
{
    m_until = m_oneOffsUntil;
    if (!m_changes.empty())
        m_until = std::min(m_until, m_changes.front().at);

    const std::vector<PlanItem> &items = plans.Items();
    // The one-offs in the list's order, the warned ones among them; the occurrences latest
    // begin first, those beginning together in the list's order.
    std::vector<std::size_t> oneOffs = m_oneOffs;
    std::vector<const Met *> occurrences;
    occurrences.reserve(m_met.size());
    for (const Met &met : m_met) {
        if (plans.SeriesAt(met.position))
            occurrences.push_back(&met);
        else
            oneOffs.push_back(met.position);
    }
    if (oneOffs.size() > m_oneOffs.size())
        std::sort(oneOffs.begin(), oneOffs.end());
    std::sort(occurrences.begin(), occurrences.end(), [](const Met *a, const Met *b) {
        if (a->occurrence.begin != b->occurrence.begin)
            return a->occurrence.begin > b->occurrence.begin;
        return a->position < b->position;
    });
    m_due.clear();
    m_due.reserve(oneOffs.size() + occurrences.size());
    auto met = occurrences.begin();
    for (const std::size_t position : oneOffs) {
        const PlanItem &plan = items[position];
        for (; met != occurrences.end() && (*met)->occurrence.begin > plan.BeginDate; ++met)
            m_due.push_back({items[(*met)->position], (*met)->occurrence});
        m_due.push_back({plan, std::nullopt});
    }
    for (; met != occurrences.end(); ++met)
        m_due.push_back({items[(*met)->position], (*met)->occurrence});
}
