#pragma once

#include "store/planitem.h"
#include "store/plansnapshot.h"

#include <memory>
#include <vector>

// The reminders of a list that are due at a second (PlanIsDue), kept for the seconds after it
// until one at which they can change, so that a check each second reads the list only when a
// reminder begins or ends. Found through the list's index, so that even then the cost follows
// the reminders meeting that second, not the length of the list.
class DueSet
{
public:
    // The reminders of plans (never null) due at now, copies in the list's order. The set is
    // worked out again for another snapshot (another list, or another load of the same one),
    // for a now before the one it was worked out at (the clock was set back) and from the first
    // second at which it can change. The set holds plans weakly: it keeps no list alive.
    const std::vector<PlanItem> &At(const std::shared_ptr<const PlanSnapshot> &plans,
                                    TimeValue now);

private:
    std::weak_ptr<const PlanSnapshot> m_list;
    // The set holds for the seconds [m_from, m_until).
    TimeValue m_from = 0;
    TimeValue m_until = 0;
    std::vector<PlanItem> m_due;
};
