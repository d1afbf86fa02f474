#pragma once

#include "calendar/dategrid.h"
#include "calendar/dayindex.h"
#include "calendar/shownreminder.h"
#include "store/plansnapshot.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

// The occurrences of a list's repeating reminders (PlanSnapshot::SeriesAt) on the days of a
// month grid and on one day, and how the calendar puts them among the one-offs.
//
// An occurrence belongs to every local day from its begin date to its end date, as a one-off
// does (DayIndex): the day its series puts it on (PlanSeries::DayMask) and the SpanDays after
// it; a series whose occurrences end on a day before they begin has none. Every occurrence
// counts, whatever its reminder's IsValid and whether the user stopped it, as every one-off
// counts whatever its IsValid. Days before 1970 have none, as they have no one-offs.
//
// Order: a day's reminders are shown latest begin first, as the list keeps its one-offs. The
// occurrences of a day are ordered by their begin, latest first, then by their reminder's place
// in the list; they go among the one-offs, which keep the list's order, before the first one-off
// that begins earlier (at the same second, before the one-offs that stand after their
// reminder).

// An occurrence and the position of its reminder in the list's items.
struct ListedOccurrence
{
    std::size_t position = 0;
    Occurrence occurrence;
    friend bool operator==(const ListedOccurrence &, const ListedOccurrence &) = default;
};

// The repeating reminders of plans as indices into plans.Repeating(), latest local time of day
// their occurrences begin at first (PlanSeries::BeginSecondsOfDay), then in the list's order,
// so a month's cells order their occurrences of one day by it without working out their times.
// No time conversion: a question to each series and a counting sort, linear in their number.
std::vector<std::uint32_t> ShowOrder(const PlanSnapshot &plans);

// The occurrences of plans that belong to date, in the order above: one DayMask over the days
// from date - SpanDays to date per repeating reminder, and the times of those found.
std::vector<ListedOccurrence> OccurrencesOnDay(const PlanSnapshot &plans, CalendarDate date);

// The one-offs of plans that belong to date (PlansOnDay through the index, the repeating
// reminders' own rows left out): positions in the list's order.
std::vector<int> OneOffsOnDay(const PlanSnapshot &plans, CalendarDate date);

// A day's one-offs (positions into plans.Items(), in the list's order) and occurrences (in the
// order above) as the calendar shows them, merged as above; at most limit of them.
std::vector<ShownReminder> MergeDay(const PlanSnapshot &plans, std::span<const int> oneOffs,
                                    std::span<const ListedOccurrence> occurrences,
                                    std::size_t limit = std::numeric_limits<std::size_t>::max());

// The occurrences of plans over the 42 days of a month grid: how many belong to each cell and
// the first kListed of them in the order above.
class OccurrenceIndex
{
public:
    static constexpr int kListed = DayIndex::kListed;

    // No grid: every count is 0.
    OccurrenceIndex() = default;

    // Indexes the grid of (year, month) over the repeating reminders of plans, order being
    // ShowOrder(plans). Costs one DayMask per repeating reminder (one more for each 64 days its
    // occurrences last beyond 22) and the times of the listed occurrences alone
    // (PlanSeries::On): never the length of a rule. The occurrences within their begin day are
    // counted by their days' bits and offered to the cells in order, so that a cell takes no
    // more once its places hold occurrences of its own day; a longer one costs a step for each
    // cell it covers. The cells choose their first occurrences by the local day and time of day
    // they begin, which orders them as their begins do but for a time of day a clock change
    // skips or repeats.
    void Build(const PlanSnapshot &plans, quint16 year, int month,
               std::span<const std::uint32_t> order);
    // The same, and every occurrence of cell dayCell (0..41) into day, as OccurrencesOnDay
    // finds them for its date: today's occurrences without a pass of their own when today is in
    // the grid. day stays empty for a cell before 1970.
    void Build(const PlanSnapshot &plans, quint16 year, int month,
               std::span<const std::uint32_t> order, int dayCell,
               std::vector<ListedOccurrence> &day);

    int Count(int cell) const { return m_count[cell]; }
    int ListedCount(int cell) const { return int(m_listed[cell].size()); }
    const ListedOccurrence &Listed(int cell, int k) const { return m_listed[cell][k]; }

private:
    std::array<int, kGridCells> m_count{};
    std::array<std::vector<ListedOccurrence>, kGridCells> m_listed{};
};
