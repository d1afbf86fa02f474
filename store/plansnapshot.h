#pragma once

#include "store/planindex.h"
#include "store/planitem.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

// A row of TPlan that a load left out because a date-time of it cannot be read (a table written
// by another program, without the checks of ours).
struct UnreadablePlan
{
    QString id;    // the row's ID as stored
    QString title; // the row's Title
    // Names the row, each unreadable column and its text, e.g.
    // 提醒记录 8（会议）：结束时间“2027-02-30 10:00:00”不是有效的日期时间
    // The texts of the row in it are put on one line and shortened (ListedText).
    QString description;

    friend bool operator==(const UnreadablePlan &, const UnreadablePlan &) = default;
};

// One load of the reminder list, published whole: the reminders (latest BeginDate first, as
// LoadPlans reads them), the index of their time spans, the rows the load left out and the
// list's version. It never changes once made, so readers share it by std::shared_ptr<const
// PlanSnapshot>, and one who holds it keeps a list, an index and a version that belong together
// for as long as it likes, across any number of later loads.
//
// Two snapshots are the same list exactly when they are the same object (SameSnapshot); two
// loads of an unchanged table are two snapshots, and equal versions of different lists (a test's
// lists, two stores) tell nothing.
class PlanSnapshot
{
public:
    // The empty list of version 0: what the program shows before its first load.
    PlanSnapshot() = default;
    // Indexes items (PlanIndex: O(n) in the loaded order, O(n log n) otherwise).
    PlanSnapshot(std::vector<PlanItem> items, std::vector<UnreadablePlan> unreadable,
                 quint64 version);
    PlanSnapshot(const PlanSnapshot &) = delete;
    PlanSnapshot &operator=(const PlanSnapshot &) = delete;

    const std::vector<PlanItem> &Items() const { return m_items; }
    // The index of Items.
    const PlanIndex &Index() const { return m_index; }
    // The rows of TPlan that the load left out.
    const std::vector<UnreadablePlan> &Unreadable() const { return m_unreadable; }
    // 0 for the list before the first load; each load of a store's list one more.
    quint64 Version() const { return m_version; }

private:
    const std::vector<PlanItem> m_items{};
    const PlanIndex m_index{};
    const std::vector<UnreadablePlan> m_unreadable{};
    const quint64 m_version = 0;
};

// Whether a and b hold one and the same snapshot. A weak hold tells so without keeping the
// snapshot alive, and a hold of a snapshot that is gone is never taken for a later one (its
// control block outlives it while held). Two empty holds are the same; an empty one is no
// snapshot's.
inline bool SameSnapshot(const std::weak_ptr<const PlanSnapshot> &a,
                         const std::weak_ptr<const PlanSnapshot> &b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}
