#pragma once

#include "calendar/dategrid.h"
#include "calendar/dayindex.h"
#include "store/planitem.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

// What the calendar shows of the reminder list for one displayed month on one day: the reminders
// of each cell of the month's grid (how many, and the first DayIndex::kListed of them) and today's
// reminders, each in the order of the list. It holds copies, so it stays valid whatever becomes
// of the list.
//
// The desk window keeps one and brings it up to date before it composes (Update); the drawing
// and the mouse rules read it as it stands, so that a click on a bottom line opens the reminder
// the line was drawn from. Update works out again only what its key changed: the cells for a new
// list or another month, today's reminders for a new list or another day.
class MonthReminders
{
public:
    // What a value is worked out for.
    struct Key
    {
        quint64 version = 0; // of the list (PlanList::Version)
        CalendarDate today;  // local date now
        quint16 year = 0;    // the displayed month
        quint16 month = 0;   // 1..12; 0 for none
        friend bool operator==(const Key &, const Key &) = default;
    };

    // The whole of what a value depends on: its key and the list it was worked out from, whose
    // address and size count beside its version (a list changed without a new version is seen
    // when it moved or changed its length).
    struct Identity
    {
        Key key;
        const void *plans = nullptr;
        std::size_t size = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };

    // No reminders anywhere, for no month.
    MonthReminders() = default;

    // Becomes the value of key over plans, the list of key.version, found through index, the
    // index of plans (PlanList::Index): its cost follows the reminders of the month and the
    // day, not the length of the list.
    void Update(const std::vector<PlanItem> &plans, const PlanIndex &index, const Key &key);
    // The same with an index of its own, made whenever the list is another.
    void Update(const std::vector<PlanItem> &plans, const Key &key);

    const Identity &GetIdentity() const { return m_identity; }
    const Key &GetKey() const { return m_identity.key; }
    // Whether the cells are those of the grid of (year, month).
    bool IsFor(quint16 year, int month) const
    {
        return m_identity.key.year == year && m_identity.key.month == month;
    }

    // The reminders of grid cell 0..41.
    int Count(int cell) const { return m_cells[cell].count; }
    // The first min(Count, DayIndex::kListed) of them, k from 0, in the order of the list.
    int ListedCount(int cell) const { return int(m_cells[cell].listed.size()); }
    const PlanItem &Listed(int cell, int k) const { return m_cells[cell].listed[k]; }

    // Today's reminders in the order of the list: what the bottom lines show.
    const std::vector<PlanItem> &Today() const { return m_today; }

private:
    struct Cell
    {
        int count = 0;
        std::vector<PlanItem> listed;
    };
    struct ListId
    {
        quint64 version = 0;
        const void *plans = nullptr;
        std::size_t size = 0;
        friend bool operator==(const ListId &, const ListId &) = default;
    };

    Identity m_identity;
    std::array<Cell, kGridCells> m_cells{};
    std::vector<PlanItem> m_today;
    // The list last seen, and the index of its own for the Update without one.
    std::optional<ListId> m_listSeen;
    std::optional<ListId> m_ownIndexOf;
    PlanIndex m_ownIndex;
};
