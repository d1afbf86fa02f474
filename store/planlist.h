#pragma once

#include "store/planindex.h"
#include "store/planstore.h"

#include <QObject>

#include <functional>
#include <vector>

class Database;

// The loaded reminder list, the one copy of TPlan the program works from: every readable row as
// LoadPlans reads it, latest BeginDate first, the index of its time spans, and a version that
// grows with each reload.
//
// Reloading is the only way the list changes, and each reload, a failed one included, tells the
// listeners through Changed, so that whatever shows the list follows without being asked.
// Whoever changes TPlan reloads the list afterwards (RefreshPlans).
class PlanList : public QObject
{
    Q_OBJECT

public:
    // An empty list of version 0 over the store on db, which must outlive it.
    explicit PlanList(Database &db, QObject *parent = nullptr);

    const std::vector<PlanItem> &Items() const { return m_items; }
    // The index of Items, made with each reload.
    const PlanIndex &Index() const { return m_index; }
    // 0 before the first reload, then one more with each reload.
    quint64 Version() const { return m_version; }
    // The rows that the last reload left out because a date-time of theirs cannot be read.
    const std::vector<UnreadablePlan> &Unreadable() const { return m_unreadable; }
    // The store the list is read from, which the writers of the list change.
    Database &Db() const { return m_db; }

    // Reads the list afresh from TPlan and emits Changed. When the query fails the list is left
    // empty, Changed is emitted all the same and the DatabaseError goes on to the caller.
    void Reload();

signals:
    void Changed();

private:
    Database &m_db;
    std::vector<PlanItem> m_items;
    PlanIndex m_index;
    std::vector<UnreadablePlan> m_unreadable;
    quint64 m_version = 0;
};

// A change of TPlan and its sequel: runs change on the list's store, then reloads the list, whose
// Changed signal brings every view of it up to date. A change that throws leaves the list as it
// was and its DatabaseError goes on; a reload that throws does so after the change was made.
void RefreshPlans(PlanList &plans, const std::function<void(Database &)> &change);
