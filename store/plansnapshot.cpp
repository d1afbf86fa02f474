#include "store/plansnapshot.h"

PlanSnapshot::PlanSnapshot(std::vector<PlanItem> items, std::vector<UnreadablePlan> unreadable,
                           quint64 version)
    : m_items(std::move(items)), m_index(m_items), m_unreadable(std::move(unreadable)),
      m_version(version)
{
}
