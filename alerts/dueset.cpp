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
        const std::size_t position = m_changes.back().position;
        m_changes.pop_back();
        std::erase_if(m_met, [position](const Met &met) { return met.position == position; });
        ReadSeries(*plans, position, now);
    }
    Compose(*plans);
    return m_due;
}

void DueSet::Start(const PlanSnapshot &plans, TimeValue now)
{
    m_met.clear();
    m_changes.clear();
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
    const PlanItem &plan = plans.Items()[position];
    for (const Occurrence &occurrence : series.Meeting(now, now)) {
        if (OccurrenceIsDue(plan, occurrence, now) && !plans.IsStopped(plan.ID, occurrence.date))
            m_met.push_back({position, occurrence});
    }
    const TimeValue next = series.NextChangeAfter(now);
    if (next == PlanSeries::kNever)
        return;
    m_changes.push_back({std::max(next, now + 1), position});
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
