#include "store/planlist.h"

#include "platform/database.h"

PlanList::PlanList(Database &db, QObject *parent) : QObject(parent), m_db(db) {}

void PlanList::Reload()
{
    ++m_version;
    m_unreadable.clear();
    try {
        m_unreadable = LoadPlans(m_db, m_items);
    } catch (...) {
        // LoadPlans has emptied the list: its views must show that too.
        m_items.clear();
        m_index = PlanIndex();
        emit Changed();
        throw;
    }
    m_index = PlanIndex(m_items);
    try {
        // The list holds what the program needs of the rows; the engine's page cache of them
        // would only serve the next reload. Only memory is at stake if this fails.
        m_db.Execute(QStringLiteral("PRAGMA shrink_memory"));
    } catch (const DatabaseError &) {
    }
    emit Changed();
}

void RefreshPlans(PlanList &plans, const std::function<void(Database &)> &change)
{
    change(plans.Db());
    plans.Reload();
}
