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
    for (const std::size_t position : plans.Repeating()) {
        // IsValid 0 on the row stops the whole series, for as long as this list holds.
        if (plans.Items()[position].IsValid != 0)
            ReadSeries(plans, position, now);
    }
}

void DueSet::ReadOneOffs(const PlanSnapshot &plans, TimeValue now)
{
    m_oneOffs.clear();
    const std::vector<PlanItem> &items = plans.Items();
    for (const int i : plans.Index().Meeting(now, now)) {
        const auto position = std::size_t(i);
        // The index holds a repeating reminder's first occurrence as its row: the series
        // answers for it.
        if (!plans.SeriesAt(position) && PlanIsDue(items[position], now))
            m_oneOffs.push_back(position);
    }
    // Never now or before it, whatever an index answers: a second asked about again reads it.
    m_oneOffsUntil = std::max(plans.Index().NextChangeAfter(now), now + 1);
}

void DueSet::ReadSeries(const PlanSnapshot &plans, std::size_t position, TimeValue now)
{
    const PlanSeries &series = *plans.SeriesAt(position);
    for (const Occurrence &occurrence : series.Meeting(now, now))
        Meet(plans, position, occurrence, now);
    Schedule(position, series.NextAtOrAfter(now + 1), now);
}

void DueSet::FollowSeries(const PlanSnapshot &plans, std::size_t position, TimeValue now)
{
    // Until now the series met what m_met holds of it and its next begin was m_upcoming's: now
    // an occurrence of it ends, or that one begins.
    std::erase_if(m_met, [&](const Met &met) {
        return met.position == position && met.occurrence.end < now;
    });
    std::optional<Occurrence> next = m_upcoming[position];
    if (next && next->begin == now) {
        Meet(plans, position, *next, now);
        next = plans.SeriesAt(position)->NextAtOrAfter(now + 1);
    }
    Schedule(position, next, now);
}

void DueSet::Meet(const PlanSnapshot &plans, std::size_t position, const Occurrence &occurrence,
                  TimeValue now)
{
    const PlanItem &plan = plans.Items()[position];
    if (OccurrenceIsDue(plan, occurrence, now) && !plans.IsStopped(plan.ID, occurrence.date))
        m_met.push_back({position, occurrence});
}

void DueSet::Schedule(std::size_t position, const std::optional<Occurrence> &nextBegin,
                      TimeValue now)
{
    // What the series' NextChangeAfter tells, of the occurrences that are due: the next begin,
    // or one past the end of a due one, whichever is earlier. The end of an occurrence not due
    // (stopped) changes nothing.
    m_upcoming[position] = nextBegin;
    TimeValue at = nextBegin ? nextBegin->begin : PlanSeries::kNever;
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
    // Latest begin first; occurrences beginning together keep the list's order.
    std::sort(m_met.begin(), m_met.end(), [](const Met &a, const Met &b) {
        if (a.occurrence.begin != b.occurrence.begin)
            return a.occurrence.begin > b.occurrence.begin;
        return a.position < b.position;
    });
    m_due.clear();
    m_due.reserve(m_oneOffs.size() + m_met.size());
    auto met = m_met.begin();
    for (const std::size_t position : m_oneOffs) {
        const PlanItem &plan = items[position];
        for (; met != m_met.end() && met->occurrence.begin > plan.BeginDate; ++met)
            m_due.push_back({items[met->position], met->occurrence});
        m_due.push_back({plan, std::nullopt});
    }
    for (; met != m_met.end(); ++met)
        m_due.push_back({items[met->position], met->occurrence});
}
