#pragma once

#include "store/planindex.h"
#include "store/planitem.h"

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

// The reminders of a list that are due at a second (PlanIsDue), kept for the seconds after it
// until one at which they can change, so that a check each second reads the list only when a
// reminder begins or ends. Found through the list's index, so that even then the cost follows
// the reminders meeting that second, not the length of the list.
class DueSet
{
public:
    // The reminders of plans due at now, copies in the list's order. index is the index of
    // plans (PlanList::Index) and version the list's version; the set is worked out again for
    // another list (version, address or length), for a now before the one it was worked out at
    // (the clock was set back) and from the first second at which it can change. An index of
    // another length than plans is not used: the whole list is read instead.
    const std::vector<PlanItem> &At(const std::vector<PlanItem> &plans, const PlanIndex &index,
                                    quint64 version, TimeValue now);

private:
    struct ListId
    {
        quint64 version = 0;
        const void *plans = nullptr;
        std::size_t size = 0;
        friend bool operator==(const ListId &, const ListId &) = default;
    };

    std::optional<ListId> m_list;
    // The set holds for the seconds [m_from, m_until).
    TimeValue m_from = 0;
    TimeValue m_until = 0;
    std::vector<PlanItem> m_due;
};
