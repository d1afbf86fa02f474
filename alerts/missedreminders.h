#pragma once

#include "store/calendardate.h"
#include "store/planitem.h"
#include "store/plansnapshot.h"
#include "store/timevalue.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// The reminders the program could not show because it was not running, or the computer slept,
// for the whole of their time: told once afterwards in the window of missed reminders.

// One missed reminder: a one-off, or one occurrence of a repeating reminder.
struct MissedReminder
{
    // The reminder as loaded; for an occurrence its BeginDate and EndDate are the occurrence's.
    PlanItem plan;
    // The occurrence's day, for an occurrence of a repeating reminder; nothing for a one-off.
    std::optional<CalendarDate> occurrence;

    friend bool operator==(const MissedReminder &, const MissedReminder &) = default;
};

// The missed reminders of one or more absences, the earliest first.
struct MissedList
{
    // At most the limit asked for, in the order of their begin (then end, ID and day).
    std::vector<MissedReminder> listed;
    // How many more were missed beyond those listed.
    std::size_t more = 0;

    bool IsEmpty() const { return listed.empty() && more == 0; }
    friend bool operator==(const MissedList &, const MissedList &) = default;
};

// How many missed reminders are listed at most; an absence of years lists the earliest of
// them and counts the rest.
inline constexpr std::size_t kMissedListLimit = 50;

// The reminders of plans missed while the program was away from the second lastAwake, at which
// it last ran, to the second now, at which it runs again: those whose whole time lies inside the
// absence, lastAwake < BeginDate <= EndDate < now, that are active (IsValid not 0); for a
// repeating reminder each such occurrence that was not stopped (PlanSnapshot::IsStopped).
// - A reminder that began at or before lastAwake was due while the program ran and was shown
//   then: it is not missed, even when it ended during the absence.
// - A reminder still meeting now (EndDate >= now) is due now and alerts as usual: not missed.
// - A reminder whose BeginDate lies after its EndDate is never due, so never missed.
// Nothing when now <= lastAwake + 1 (no absence, or a clock set back). The cost follows the
// reminders and occurrences meeting the absence, not the length of the list: one-offs are found
// through the index, a series is asked only for its occurrences meeting the absence (at most
// one a day), and only the first limit of them are kept.
MissedList MissedReminders(const PlanSnapshot &plans, TimeValue lastAwake, TimeValue now,
                           std::size_t limit = kMissedListLimit);

// Adds the missed reminders of a later absence to those of earlier ones not yet answered: the
// earliest limit listed, the rest counted. A reminder listed in both is kept once (an absence
// told twice); the counts of the ones beyond the limit simply add up.
void AddMissed(MissedList &into, const MissedList &later, std::size_t limit = kMissedListLimit);

// The time of a missed reminder as the window lists it, in local time: the date and begin–end
// on one day ("2026-12-24 09:00–10:00"), both dates when it ends on another day
// ("2026-12-24 22:00 – 2026-12-25 01:00"); a whole-day reminder by its days
// ("2026-12-24 全天", "2026-12-24 – 2026-12-26 全天"). Seconds only where a time has them.
QString MissedTimeText(const PlanItem &plan);

// The line after the listed reminders when more were missed: "…另有N条".
QString MissedMoreText(std::size_t more);
