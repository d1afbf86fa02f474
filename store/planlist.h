#pragma once

#include "store/plansnapshot.h"
#include "store/planstore.h"

#include <QObject>

#include <functional>
#include <memory>

class Database;

// The loaded reminder list, the one copy of TPlan the program works from, as its latest
// snapshot: every readable row as LoadPlans reads it, latest BeginDate first, the index of
// their time spans, the rows left out and a version that grows with each reload.
//
// Reloading is the only way the list changes: each reload, a failed one included, publishes a
// new snapshot and tells the listeners through Changed, so that whatever shows the list follows
// without being asked. A reader takes the snapshot it works on and keeps it for as long as it
// needs; a reload meanwhile leaves that snapshot as it was. Whoever changes TPlan reloads the
// list afterwards (RefreshPlans).
class PlanList : public QObject
{
    Q_OBJECT

public:
    // An empty list of version 0 over the store on db, which must outlive it.
    explicit PlanList(Database &db, QObject *parent = nullptr);

    // The list as last published, never null: before the first reload the empty list of
    // version 0.
    std::shared_ptr<const PlanSnapshot> Snapshot() const { return m_snapshot; }
    // The store the list is read from, which the writers of the list change.
    Database &Db() const { return m_db; }

    // Reads the list afresh from TPlan and publishes it. When the query fails the list becomes
    // empty, is published all the same, and the DatabaseError goes on to the caller.
    void Reload();

signals:
    void Changed();

private:
    Database &m_db;
    std::shared_ptr<const PlanSnapshot> m_snapshot;
};

// A change of TPlan and its sequel: runs change on the list's store, then reloads the list, whose
// Changed signal brings every view of it up to date. A change that throws leaves the list as it
// was and its DatabaseError goes on; a reload that throws does so after the change was made.
void RefreshPlans(PlanList &plans, const std::function<void(Database &)> &change);
