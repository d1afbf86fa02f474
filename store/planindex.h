#pragma once

#include "store/planitem.h"

#include <cstddef>
#include <limits>
#include <vector>

// The time spans of a reminder list, ordered by BeginDate, for finding the reminders that meet a
// stretch of time without reading the whole list: a month's grid, a day, the second of a due
// check. It holds positions into the list it was built from and nothing of the list itself, so
// it must be built again whenever that list changes (a PlanSnapshot holds the index of its list).
//
// A reminder meets [from, to] when BeginDate <= to and EndDate >= from; one whose end lies
// before its begin meets only a stretch that holds both.
class PlanIndex
{
public:
    // The index of an empty list.
    PlanIndex() = default;
    // O(n) for a list in the loaded order (latest BeginDate first), O(n log n) otherwise.
    explicit PlanIndex(const std::vector<PlanItem> &plans);

    // The length of the list it was built from.
    std::size_t Size() const { return m_positions.size(); }

    // The positions in the list of the reminders that meet [from, to], in the list's order.
    // Costs O((k + 1) log n) steps for k reminders found, each step a look at up to kBlock
    // neighbours in the BeginDate order.
    std::vector<int> Meeting(TimeValue from, TimeValue to) const;

    // The first second after now at which the reminders meeting that second can differ from
    // those meeting now: the next BeginDate after now, or one past the EndDate of a reminder
    // meeting now, whichever is earlier; kNever when there is none.
    TimeValue NextChangeAfter(TimeValue now) const;
    static constexpr TimeValue kNever = std::numeric_limits<TimeValue>::max();

private:
    static constexpr std::size_t kBlock = 64;

    // Calls found(i) for each entry i (of the BeginDate order) that meets [from, to].
    template <typename Found>
    void ForEachMeeting(TimeValue from, TimeValue to, Found found) const;

    // By BeginDate.
    std::vector<TimeValue> m_begins;
    std::vector<TimeValue> m_ends;
    std::vector<int> m_positions;
    // A tree of the latest EndDate over runs of kBlock entries: leaf b (at m_leaves + b) for
    // entries [b * kBlock, (b + 1) * kBlock), each inner node the latest of its two children,
    // node 1 the root.
    std::size_t m_leaves = 0;
    std::vector<TimeValue> m_latestEnd;
};
