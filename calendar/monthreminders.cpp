#include "calendar/monthreminders.h"

void MonthReminders::Update(const std::shared_ptr<const PlanSnapshot> &plans, const Key &key)
{
    const bool newList = !SameSnapshot(m_identity.plans, plans);
    if (!newList && key == m_identity.key)
        return;
    const std::vector<PlanItem> &items = plans->Items();
    const PlanIndex &index = plans->Index();

    if (newList || !IsFor(key.year, key.month)) {
        DayIndex days;
        if (key.month >= 1 && key.month <= 12)
            days.Build(items, index, key.year, key.month);
        for (int cell = 0; cell < kGridCells; ++cell) {
            Cell &c = m_cells[cell];
            c.count = days.Count(cell);
            c.listed.clear();
            for (int k = 0; k < days.ListedCount(cell); ++k)
                c.listed.push_back(items[days.Listed(cell, k)]);
        }
    }
    if (newList || m_identity.key.today != key.today) {
        m_today.clear();
        for (int i : PlansOnDay(index, key.today))
            m_today.push_back(items[i]);
    }
    m_identity = {plans, key};
}
