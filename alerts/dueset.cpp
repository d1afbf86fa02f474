#include "alerts/dueset.h"

#include "alerts/duerule.h"

const std::vector<PlanItem> &DueSet::At(const std::shared_ptr<const PlanSnapshot> &plans,
                                        TimeValue now)
{
    if (SameSnapshot(m_list, plans) && m_from <= now && now < m_until)
        return m_due;
    m_due.clear();
    const std::vector<PlanItem> &items = plans->Items();
    for (int i : plans->Index().Meeting(now, now))
        if (PlanIsDue(items[std::size_t(i)], now))
            m_due.push_back(items[std::size_t(i)]);
    m_list = plans;
    m_from = now;
    m_until = plans->Index().NextChangeAfter(now);
    return m_due;
}
