#include "calendar/monthreminders.h"

#include "calendar/occurrenceindex.h"

void MonthReminders::Update(const std::shared_ptr<const PlanSnapshot> &plans, const Key &key)
{
    const bool newList = !SameSnapshot(m_identity.plans, plans);
    if (!newList && key == m_identity.key)
        return;
    const bool repeats = !plans->Repeating().empty();
    if (newList)
        m_beginTimes = repeats ? BeginTimesOfDay(*plans) : std::vector<int>();

    if (newList || !IsFor(key.year, key.month)) {
        DayIndex days;
        OccurrenceIndex occurrences;
        if (key.month >= 1 && key.month <= 12) {
            days.Build(*plans, key.year, key.month);
            if (repeats)
                occurrences.Build(*plans, key.year, key.month, m_beginTimes);
        }
        for (int cell = 0; cell < kGridCells; ++cell) {
            Cell &c = m_cells[cell];
            c.count = days.Count(cell) + occurrences.Count(cell);
            std::vector<int> oneOffs;
            for (int k = 0; k < days.ListedCount(cell); ++k)
                oneOffs.push_back(days.Listed(cell, k));
            std::vector<ListedOccurrence> listed;
            for (int k = 0; k < occurrences.ListedCount(cell); ++k)
                listed.push_back(occurrences.Listed(cell, k));
            c.listed = MergeDay(*plans, oneOffs, listed, DayIndex::kListed);
        }
    }
    if (newList || m_identity.key.today != key.today) {
        const std::vector<int> oneOffs = OneOffsOnDay(*plans, key.today);
        m_today = MergeDay(*plans, oneOffs,
                           repeats ? OccurrencesOnDay(*plans, key.today)
                                   : std::vector<ListedOccurrence>());
    }
    m_identity = {plans, key};
}
