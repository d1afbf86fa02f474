#include "store/planlist.h"

#include "platform/database.h"

PlanList::PlanList(Database &db, QObject *parent)
    : QObject(parent), m_db(db), m_snapshot(std::make_shared<const PlanSnapshot>())
{
}

void PlanList::Reload()
{
    const quint64 version = m_snapshot->Version() + 1;
    // The list's own hold of the old snapshot goes first, so that a reload needs room for one
    // list, not two, where no reader holds the old one. Nothing reads the list meanwhile.
    m_snapshot = std::make_shared<const PlanSnapshot>();
    std::vector<PlanItem> items;
    std::vector<UnreadablePlan> unreadable;
    try {
        unreadable = LoadPlans(m_db, items);
    } catch (...) {
        // LoadPlans has emptied the list: its views must show that too.
        m_snapshot = std::make_shared<const PlanSnapshot>(std::vector<PlanItem>(),
                                                          std::vector<UnreadablePlan>(), version);
        emit Changed();
        throw;
    }
    auto snapshot =
        std::make_shared<const PlanSnapshot>(std::move(items), std::move(unreadable), version);
    try {
        // The list holds what the program needs of the rows; the engine's page cache of them
        // would only serve the next reload. Only memory is at stake if this fails.
        m_db.Execute(QStringLiteral("PRAGMA shrink_memory"));
    } catch (const DatabaseError &) {
    }
    m_snapshot = std::move(snapshot);
    emit Changed();
}

void RefreshPlans(PlanList &plans, const std::function<void(Database &)> &change)
{
    change(plans.Db());
    plans.Reload();
}
