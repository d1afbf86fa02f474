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
