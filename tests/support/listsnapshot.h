#pragma once

#include "store/plansnapshot.h"

#include <memory>
#include <vector>

// A loaded list as a reader receives it: plans as they are (the loaded order is latest
// BeginDate first), indexed, with no unreadable rows.
inline std::shared_ptr<const PlanSnapshot> MakeSnapshot(std::vector<PlanItem> plans,
                                                        quint64 version = 1)
{
    return std::make_shared<const PlanSnapshot>(std::move(plans), std::vector<UnreadablePlan>(),
                                                version);
}

// The same with the repeating reminders' series (parallel to plans, null for a one-off) and the
// stopped occurrences.
inline std::shared_ptr<const PlanSnapshot> MakeSnapshot(std::vector<PlanItem> plans,
                                                        PlanRepeats repeats, quint64 version = 1)
{
    return std::make_shared<const PlanSnapshot>(std::move(plans), std::vector<UnreadablePlan>(),
                                                version, std::move(repeats));
}
