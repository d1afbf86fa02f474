#include "calendar/monthreminders.h"

void MonthReminders::Update(const std::vector<PlanItem> &plans, const Key &key)
{
    const ListId list{key.version, plans.data(), plans.size()};
    if (m_ownIndexOf != list) {
        m_ownIndex = PlanIndex(plans);
        m_ownIndexOf = list;
    }
    Update(plans, m_ownIndex, key);
}

void MonthReminders::Update(const std::vector<PlanItem> &plans, const PlanIndex &index,
                            const Key &key)
{
    if (index.Size() != plans.size()) {
        // Not the index of this list: one that is.
        Update(plans, key);
        return;
    }
    // The value made by the default constructor is that of an empty list for no month.
    const Identity identity{key, plans.data(), plans.size()};
    if (identity == m_identity)
        return;
    const ListId list{key.version, plans.data(), plans.size()};
    const bool newList = m_listSeen != list;
    m_listSeen = list;

    if (newList || !IsFor(key.year, key.month)) {
        DayIndex days;
        if (key.month >= 1 && key.month <= 12)
            days.Build(plans, index, key.year, key.month);
        for (int cell = 0; cell < kGridCells; ++cell) {
            Cell &c = m_cells[cell];
            c.count = days.Count(cell);
            c.listed.clear();
            for (int k = 0; k < days.ListedCount(cell); ++k)
                c.listed.push_back(plans[days.Listed(cell, k)]);
        }
    }
    if (newList || m_identity.key.today != key.today) {
        m_today.clear();
        for (int i : PlansOnDay(index, key.today))
            m_today.push_back(plans[i]);
    }
    m_identity = identity;
}
