#include "store/planlist.h"

namespace {

const std::shared_ptr<const PlanSnapshot> &EmptyList()
{
    static const auto empty = std::make_shared<const PlanSnapshot>();
    return empty;
}

} // namespace

PlanList::PlanList(QObject *parent) : QObject(parent), m_snapshot(EmptyList()) {}

void PlanList::Publish(std::shared_ptr<const PlanSnapshot> snapshot)
{
    m_snapshot = std::move(snapshot);
    emit Changed();
}

void PlanList::Release()
{
    m_snapshot = EmptyList();
}
