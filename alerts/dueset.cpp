#include "alerts/dueset.h"

#include "alerts/duerule.h"

const std::vector<PlanItem> &DueSet::At(const std::vector<PlanItem> &plans,
                                        const PlanIndex &index, quint64 version, TimeValue now)
{
    const ListId list{version, plans.data(), plans.size()};
    if (m_list == list && m_from <= now && now < m_until)
        return m_due;
    m_due.clear();
    if (index.Size() != plans.size()) {
        // Not the index of this list: the list itself, and nothing kept.
        for (const PlanItem &plan : plans)
            if (PlanIsDue(plan, now))
                m_due.push_back(plan);
        m_list.reset();
        return m_due;
    }
    for (int i : index.Meeting(now, now))
        if (PlanIsDue(plans[std::size_t(i)], now))
            m_due.push_back(plans[std::size_t(i)]);
    m_list = list;
    m_from = now;
    m_until = index.NextChangeAfter(now);
    return m_due;
}
