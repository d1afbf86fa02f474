#include "store/plansnapshot.h"

#include <algorithm>

PlanSnapshot::PlanSnapshot(std::vector<PlanItem> items, std::vector<UnreadablePlan> unreadable,
                           quint64 version)
    : m_items(std::move(items)), m_index(m_items), m_unreadable(std::move(unreadable)),
      m_version(version)
{
}

PlanSnapshot::PlanSnapshot(std::vector<PlanItem> items, std::vector<UnreadablePlan> unreadable,
                           quint64 version, PlanRepeats repeats)
    : m_items(std::move(items)), m_index(m_items), m_unreadable(std::move(unreadable)),
      m_version(version), m_repeats(std::move(repeats))
{
    Q_ASSERT(m_repeats.series.empty() || m_repeats.series.size() == m_items.size());
    if (!m_repeats.series.empty() && m_repeats.series.size() != m_items.size())
        m_repeats.series.clear();
    for (std::size_t i = 0; i < m_repeats.series.size(); ++i) {
        if (m_repeats.series[i])
            m_repeating.push_back(i);
    }
    std::sort(m_repeats.stopped.begin(), m_repeats.stopped.end());
}

PlanSnapshot::PlanSnapshot(std::vector<PlanItem> items, std::vector<UnreadablePlan> unreadable,
                           quint64 version, PlanRepeats repeats, std::vector<int> warnings)
    : PlanSnapshot(std::move(items), std::move(unreadable), version, std::move(repeats))
{
    Q_ASSERT(warnings.empty() || warnings.size() == m_items.size());
    if (warnings.size() != m_items.size())
        return;
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        warnings[i] = std::clamp(warnings[i], 0, kMaxWarningMinutes);
        if (warnings[i] > 0)
            m_warned.push_back(i);
    }
    if (!m_warned.empty())
        m_warnings = std::move(warnings);
}

bool PlanSnapshot::IsStopped(qint32 id, CalendarDate date) const
{
    return std::binary_search(m_repeats.stopped.begin(), m_repeats.stopped.end(),
                              StoppedOccurrence{id, date});
}

std::vector<CalendarDate> PlanSnapshot::StoppedDays(qint32 id) const
{
    const auto first = std::lower_bound(m_repeats.stopped.begin(), m_repeats.stopped.end(),
                                        StoppedOccurrence{id, CalendarDate{0, 0, 0}});
    std::vector<CalendarDate> days;
    for (auto at = first; at != m_repeats.stopped.end() && at->id == id; ++at)
        days.push_back(at->date);
    return days;
}
