#include "calendar/monthreminders.h"

#include "calendar/occurrenceindex.h"

#include <optional>

void MonthReminders::Update(const std::shared_ptr<const PlanSnapshot> &plans, const Key &key)
{
    const bool newList = !SameSnapshot(m_identity.plans, plans);
    if (!newList && key == m_identity.key)
        return;
    // Thousands of occurrences' times may be worked out below, with nothing in between that
    // could change the zone.
    const ZoneRulesHeld zoneRules;
    const bool repeats = !plans->Repeating().empty();
    if (newList)
        m_order = repeats ? ShowOrder(*plans) : std::vector<std::uint32_t>();

    const bool newToday = newList || m_identity.key.today != key.today;
    // Today's occurrences come with the cells' when the cells are worked out too and today is
    // one of them.
    std::optional<std::vector<ListedOccurrence>> todays;
    if (newList || !IsFor(key.year, key.month)) {
        DayIndex days;
        OccurrenceIndex occurrences;
        if (key.month >= 1 && key.month <= 12) {
            days.Build(*plans, key.year, key.month);
            if (repeats) {
                int todayCell = -1;
                for (int cell = 0; newToday && cell < kGridCells && todayCell < 0; ++cell) {
                    if (CellDate(key.year, key.month, cell) == key.today)
                        todayCell = cell;
                }
                std::vector<ListedOccurrence> found;
                occurrences.Build(*plans, key.year, key.month, m_order, todayCell, found);
                if (todayCell >= 0 && LocalDayBounds(key.today))
                    todays = std::move(found);
            }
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
    if (newToday) {
        const std::vector<int> oneOffs = OneOffsOnDay(*plans, key.today);
        if (!todays && repeats)
            todays = OccurrencesOnDay(*plans, key.today);
        else if (!todays)
            todays.emplace();
        m_today = MergeDay(*plans, oneOffs, *todays);
    }
    m_identity = {plans, key};
}
