#pragma once

#include "store/plansnapshot.h"

#include <QObject>

#include <memory>

class ReminderStore;

// The loaded reminder list, the one copy of TPlan the program works from, as its latest
// snapshot: every readable row as LoadPlans reads it, latest BeginDate first, the index of
// their time spans, the rows left out and a version that grows with each load.
//
// Only its store (ReminderStore) publishes a new snapshot, with each reload, a failed one
// included, and each publication tells the listeners through Changed, so that whatever shows
// the list follows without being asked. A reader takes the snapshot it works on and keeps it
// for as long as it needs; a reload meanwhile leaves that snapshot as it was.
class PlanList : public QObject
{
    Q_OBJECT

public:
    // The list as last published, never null: before the first load the empty list of
    // version 0.
    std::shared_ptr<const PlanSnapshot> Snapshot() const { return m_snapshot; }

signals:
    void Changed();

private:
    friend class ReminderStore;

    explicit PlanList(QObject *parent = nullptr);
    // Makes snapshot the list and emits Changed.
    void Publish(std::shared_ptr<const PlanSnapshot> snapshot);
    // Lets go of the list's own hold of its snapshot before a load, so that the load needs
    // room for one list, not two, where no reader holds the old one. Nothing reads the list
    // until the next Publish, which must follow; Changed is not emitted.
    void Release();

    std::shared_ptr<const PlanSnapshot> m_snapshot;
};
