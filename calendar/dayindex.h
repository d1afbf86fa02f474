#pragma once

#include "calendar/dategrid.h"
#include "store/planindex.h"
#include "store/planitem.h"
#include "store/plansnapshot.h"

#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

// Which reminders belong to a day, and an index of them over the 42 days of a month grid.
//
// A reminder belongs to day d when BeginDate <= d at 23:59:59 and EndDate >= d at 00:00:00,
// both bounds local date-times and both comparisons inclusive. Every reminder counts, whatever
// its IsValid and IsWholeDay. A reminder whose end lies before its begin therefore belongs to a
// day only when both fall on that day. Days before 1970 have no reminders: their bounds are
// not formed (the calendar reaches back to 1899, the reminder times do not).

// The first and last second of a local day.
struct DayBounds
{
    TimeValue start = 0; // d at 00:00:00
    TimeValue end = 0;   // d at 23:59:59
};

// Nothing for a day before 1970 or one the time values cannot express.
std::optional<DayBounds> LocalDayBounds(CalendarDate date);

inline bool PlanOnDay(const PlanItem &plan, const DayBounds &day)
{
    return plan.BeginDate <= day.end && plan.EndDate >= day.start;
}

// The reminders of date: indices into plans, in the order of plans. The second form finds them
// through index, the index of plans, without reading the rest of the list.
std::vector<int> PlansOnDay(const std::vector<PlanItem> &plans, CalendarDate date);
std::vector<int> PlansOnDay(const PlanIndex &index, CalendarDate date);

// The reminders of each cell of one month grid, built in one pass over the plans, so that a
// composition reads a cell's count and its first reminders without scanning the whole list per
// cell. It holds indices into the plans it was built from: rebuild it whenever that list or the
// displayed month changes (MonthReminders does, keyed on the list's version and the month).
class DayIndex
{
public:
    // How many reminders of a cell are kept in order; the rest are only counted.
    static constexpr int kListed = 3;

    // An empty index (no grid): every count is 0.
    DayIndex() = default;

    // Indexes the 42 cells of the grid of (year, month) over plans. O(cells + plans): each
    // reminder covers one contiguous run of cells, found by two binary searches over the day
    // bounds, and the counts are added up over those runs at the end.
    void Build(const std::vector<PlanItem> &plans, quint16 year, int month);
    // The same over the reminders that index, the index of plans, finds meeting the grid's
    // days: its cost follows the cells and those reminders, not the length of the list.
    void Build(const std::vector<PlanItem> &plans, const PlanIndex &index, quint16 year,
               int month);
    // The same over the one-offs of a loaded list: its repeating reminders' rows are left out
    // (their occurrences are OccurrenceIndex's), and the indices are into plans.Items().
    void Build(const PlanSnapshot &plans, quint16 year, int month);

    quint16 Year() const { return m_year; }
    int Month() const { return m_month; }

    // The reminders of cell 0..41.
    int Count(int cell) const { return m_count[cell]; }
    // Indices into the plans of the first min(Count, kListed) reminders of the cell, in the
    // order of the plans.
    int ListedCount(int cell) const { return m_count[cell] < kListed ? m_count[cell] : kListed; }
    int Listed(int cell, int k) const { return m_listed[cell][k]; }

private:
    // The day bounds of the grid's cells that have them: a run [first, first + n).
    struct GridBounds
    {
        int first = -1;
        int n = 0;
        std::array<TimeValue, kGridCells> starts{};
        std::array<TimeValue, kGridCells> ends{};
    };
    // Empties the index and sets it to (year, month); returns the grid's day bounds.
    GridBounds StartGrid(quint16 year, int month);
    // Adds plans[positionOf(k)] for k from 0 to count - 1, positions growing.
    template <typename PositionOf>
    void Add(const std::vector<PlanItem> &plans, const GridBounds &grid, std::size_t count,
             PositionOf positionOf);

    quint16 m_year = 0;
    int m_month = 0;
    std::array<int, kGridCells> m_count{};
    std::array<std::array<int, kListed>, kGridCells> m_listed{};
};
