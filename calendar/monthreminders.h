#pragma once

#include "calendar/dategrid.h"
#include "calendar/dayindex.h"
#include "calendar/shownreminder.h"
#include "store/planitem.h"
#include "store/plansnapshot.h"

#include <QtGlobal>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// What the calendar shows of the reminder list for one displayed month on one day: the reminders
// of each cell of the month's grid (how many, and the first DayIndex::kListed of them) and today's
// reminders. A one-off is shown on the days it meets (DayIndex), a repeating reminder on the days
// each of its occurrences meets (OccurrenceIndex), once per occurrence and with that occurrence's
// times; a day's reminders are latest begin first, the one-offs among them in the order of the
// list (occurrenceindex.h). It holds copies, so it stays valid whatever becomes of the list.
//
// The desk window keeps one and brings it up to date before it composes (Update); the drawing
// and the mouse rules read it as it stands, so that a click on a bottom line opens the reminder
// the line was drawn from. Update works out again only what its key changed: the cells for a new
// list or another month, today's reminders for a new list or another day.
class MonthReminders
{
public:
    // What a value is worked out for, beside the list.
    struct Key
    {
        CalendarDate today; // local date now
        quint16 year = 0;   // the displayed month
        quint16 month = 0;  // 1..12; 0 for none
        friend bool operator==(const Key &, const Key &) = default;
    };

    // The whole of what a value depends on: its key and the snapshot of the list it was worked
    // out from, held weakly (SameSnapshot): an identity keeps no list alive, and is never that
    // of a later snapshot.
    struct Identity
    {
        std::weak_ptr<const PlanSnapshot> plans;
        Key key;
        friend bool operator==(const Identity &a, const Identity &b)
        {
            return a.key == b.key && SameSnapshot(a.plans, b.plans);
        }
    };

    // No reminders anywhere, for no month.
    MonthReminders() = default;

    // Becomes the value of key over plans (never null). The one-offs are found through the
    // snapshot's index, so their cost follows the reminders of the month and the day, not the
    // length of the list; each repeating reminder is asked once for the month's days and once
    // for today's (a DayMask each), and only the occurrences the cells list and today's are
    // worked out in full.
    void Update(const std::shared_ptr<const PlanSnapshot> &plans, const Key &key);

    const Identity &GetIdentity() const { return m_identity; }
    const Key &GetKey() const { return m_identity.key; }
    // Whether the cells are those of the grid of (year, month).
    bool IsFor(quint16 year, int month) const
    {
        return m_identity.key.year == year && m_identity.key.month == month;
    }

    // The reminders of grid cell 0..41.
    int Count(int cell) const { return m_cells[cell].count; }
    // The first min(Count, DayIndex::kListed) of them, k from 0, in the order above.
    int ListedCount(int cell) const { return int(m_cells[cell].listed.size()); }
    const ShownReminder &Listed(int cell, int k) const { return m_cells[cell].listed[k]; }

    // Today's reminders in the order above: what the bottom lines show.
    const std::vector<ShownReminder> &Today() const { return m_today; }

private:
    struct Cell
    {
        int count = 0;
        std::vector<ShownReminder> listed;
    };

    Identity m_identity;
    std::array<Cell, kGridCells> m_cells{};
    std::vector<ShownReminder> m_today;
    // ShowOrder of the snapshot of m_identity, kept while only the month or day changes.
    std::vector<std::uint32_t> m_order;
};
