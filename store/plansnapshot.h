#pragma once

#include "store/planindex.h"
#include "store/planitem.h"
#include "store/planseries.h"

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

// The longest advance warning a reminder can have: 30 days, in minutes. The editor offers no
// more; a longer one another program wrote counts as this long (a series asked for a warning of
// years would meet its occurrences by the thousand).
inline constexpr int kMaxWarningMinutes = 43200;

// An occurrence of a repeating reminder that the user stopped (不再提醒 on its popup): the
// reminder's ID and the occurrence's day.
struct StoppedOccurrence
{
    qint32 id = 0;
    CalendarDate date;

    friend auto operator<=>(const StoppedOccurrence &, const StoppedOccurrence &) = default;
};

// What a load read of the repeating reminders, beside their rows.
struct PlanRepeats
{
    // Parallel to the items: the series of the reminder at that position, null for one that
    // does not repeat. Empty when none repeats.
    std::vector<std::shared_ptr<const PlanSeries>> series;
    // The stopped occurrences, in any order.
    std::vector<StoppedOccurrence> stopped;
    // The reminders whose rule cannot be read: each stays in the list as a one-off (its series
    // null) and is named here as an unreadable row is, for the user to be told once.
    std::vector<UnreadablePlan> unreadableRules;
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
    // The same with the repeating reminders' series (repeats.series empty, or as long as items).
    PlanSnapshot(std::vector<PlanItem> items, std::vector<UnreadablePlan> unreadable,
                 quint64 version, PlanRepeats repeats);
    // The same with the reminders' advance warnings: minutes parallel to items (0 for none, as
    // is a value below 0; one above kMaxWarningMinutes counts as that), or empty when none has
    // one.
    PlanSnapshot(std::vector<PlanItem> items, std::vector<UnreadablePlan> unreadable,
                 quint64 version, PlanRepeats repeats, std::vector<int> warnings);
    PlanSnapshot(const PlanSnapshot &) = delete;
    PlanSnapshot &operator=(const PlanSnapshot &) = delete;

    const std::vector<PlanItem> &Items() const { return m_items; }
    // The index of Items: the reminders' own rows, the repeating ones' first occurrences
    // included (a reader of occurrences skips a position whose SeriesAt is not null and asks the
    // series instead).
    const PlanIndex &Index() const { return m_index; }

    // The series of the reminder at a position of Items; null when it does not repeat.
    const PlanSeries *SeriesAt(std::size_t position) const
    {
        return position < m_repeats.series.size() ? m_repeats.series[position].get() : nullptr;
    }
    // The positions in Items of the repeating reminders, in the order of Items.
    const std::vector<std::size_t> &Repeating() const { return m_repeating; }
    // The advance warning (提前提醒) of the reminder at a position of Items, in minutes before
    // its begin (each occurrence's, for a repeating one); 0 for none.
    int WarningAt(std::size_t position) const
    {
        return position < m_warnings.size() ? m_warnings[position] : 0;
    }
    // The positions in Items of the reminders with a warning, in the order of Items.
    const std::vector<std::size_t> &Warned() const { return m_warned; }
    // Whether the user stopped the occurrence of reminder id on date.
    bool IsStopped(qint32 id, CalendarDate date) const;
    // The days of reminder id's stopped occurrences, earliest first.
    std::vector<CalendarDate> StoppedDays(qint32 id) const;
    // The reminders whose rule the load could not read (kept as one-offs).
    const std::vector<UnreadablePlan> &UnreadableRules() const { return m_repeats.unreadableRules; }
    // The rows of TPlan that the load left out.
    const std::vector<UnreadablePlan> &Unreadable() const { return m_unreadable; }
    // 0 for the list before the first load; each load of a store's list one more.
    quint64 Version() const { return m_version; }

private:
    const std::vector<PlanItem> m_items{};
    const PlanIndex m_index{};
    const std::vector<UnreadablePlan> m_unreadable{};
    const quint64 m_version = 0;
    // stopped sorted.
    PlanRepeats m_repeats{};
    std::vector<std::size_t> m_repeating{};
    std::vector<int> m_warnings{}; // empty, or parallel to m_items with none below 0
    std::vector<std::size_t> m_warned{};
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
