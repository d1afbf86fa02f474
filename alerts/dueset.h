#pragma once

#include "alerts/duerule.h"
#include "store/plansnapshot.h"

#include <memory>
#include <optional>
#include <vector>

// What of a list is due at a second: its one-offs due (PlanIsDue) and the occurrences of its
// repeating reminders due (OccurrenceIsDue, less those the user stopped). Kept for the seconds
// after it until one at which it can change, so that a check each second reads the list only
// when a reminder or an occurrence begins or ends:
// - the one-offs are found through the list's index (skipping its hits that repeat) and kept
//   until the index's next change (PlanIndex::NextChangeAfter);
// - each repeating reminder is asked for its occurrences meeting the second and its next begin
//   when the list is new; its next change is what PlanSeries::NextChangeAfter tells of its
//   occurrences due (the next begin, or one past the end of one due), and the reminders are
//   kept in the order of their next changes, so a second at which one changes reads that one
//   alone: at an end nothing of the series, at a begin its next begin after that one.
// Working it out for a new list costs two questions to every repeating reminder of it; a second
// without a change costs a comparison; a change costs what the reminders changing then cost,
// whatever the length of the list. A change passed unseen (a second the set was not asked
// about: the machine slept, the clock was set forward) has the series read afresh.
//
// A reminder with an advance warning is due from its warning on (PlanIsDue and OccurrenceIsDue
// with its minutes), which the index does not know: a warned one-off is kept as a series of
// its one occurrence, and a warned series is asked for the occurrences whose warning has come
// and for its next one's, its changes at the alerts so moved ahead and at the ends.
//
// Only what meets the second asked about is due: an occurrence that began and ended between two
// seconds asked about (the machine slept, the clock was set forward past it) is never due.
class DueSet
{
public:
    // What of plans (never null) is due at now, copies in the list's order: latest begin first,
    // as the loaded list orders its rows, an occurrence standing where a row with its begin would
    // stand (the one-offs keep the list's order among themselves). Worked out again for another
    // snapshot (another list, or another load of the same one) and for a now before the last one
    // it was asked about (the clock was set back). The set holds plans weakly: it keeps no list
    // alive.
    const std::vector<DueReminder> &At(const std::shared_ptr<const PlanSnapshot> &plans,
                                       TimeValue now);

private:
    // A due occurrence of the repeating reminder at position in the list (of a warned one-off:
    // its row's span).
    struct Met
    {
        std::size_t position = 0;
        Occurrence occurrence;
    };
    // When the repeating reminder at position is to be asked again.
    struct Change
    {
        TimeValue at = 0;
        std::size_t position = 0;
    };
    // The heap's order: the earliest change at the front.
    static bool Later(const Change &a, const Change &b) { return a.at > b.at; }

    void Start(const PlanSnapshot &plans, TimeValue now);
    void ReadOneOffs(const PlanSnapshot &plans, TimeValue now);
    // The occurrences of the reminder at position due at now into m_met (it has none there);
    // its next change into the heap. A one-off there (warned) is its own only occurrence.
    void ReadSeries(const PlanSnapshot &plans, std::size_t position, TimeValue now);
    // The same at the reminder's next change, from what it met until then and its next begin:
    // its occurrences ended now leave, the one beginning now joins.
    void FollowSeries(const PlanSnapshot &plans, std::size_t position, TimeValue now);
    // occurrence into m_met when it is due at now and not stopped.
    void Meet(const PlanSnapshot &plans, std::size_t position, const Occurrence &occurrence,
              TimeValue now);
    // The reminder's next change after now, from its next begin and the ends of its
    // occurrences in m_met, into the heap; none when it has none.
    void Schedule(const PlanSnapshot &plans, std::size_t position,
                  const std::optional<Occurrence> &nextBegin, TimeValue now);
    void Compose(const PlanSnapshot &plans);

    std::weak_ptr<const PlanSnapshot> m_list;
    // The last second read: a second before it starts afresh.
    TimeValue m_from = 0;
    // The one-offs read hold for the seconds before m_oneOffsUntil.
    TimeValue m_oneOffsUntil = 0;
    // The earliest of m_oneOffsUntil and the next change of a series: until then nothing changes.
    TimeValue m_until = 0;
    std::vector<std::size_t> m_oneOffs; // positions of the due one-offs, in the list's order
    std::vector<Met> m_met;             // the due occurrences, in no order
    std::vector<Change> m_changes;      // a heap, the earliest change at its front
    // By position: the next occurrence to begin of each repeating reminder in the heap.
    std::vector<std::optional<Occurrence>> m_upcoming;
    std::vector<DueReminder> m_due;
};
