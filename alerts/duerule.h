#pragma once

#include "store/planitem.h"
#include "store/planseries.h"
#include "store/timevalue.h"

#include <optional>
#include <vector>

// A reminder is due at the second now when BeginDate <= now <= EndDate (both ends inclusive)
// and IsValid is not 0. IsWholeDay plays no part: a whole-day reminder is stored from 00:00:00
// of its first day to 23:59:59 of its last and is due for exactly that span. A reminder whose
// BeginDate lies after its EndDate is never due.
bool PlanIsDue(const PlanItem &plan, TimeValue now);

// An occurrence of a repeating reminder is due as a one-off is, over its own begin and end
// (both inclusive; never when its begin lies after its end), while the reminder's row has
// IsValid not 0: IsValid 0 stops every occurrence. An occurrence the user stopped (不再提醒 on
// its popup) is not due either; the loaded list knows those (PlanSnapshot::IsStopped), the
// caller asks it.
bool OccurrenceIsDue(const PlanItem &plan, const Occurrence &occurrence, TimeValue now);

// A reminder with an advance warning (提前提醒) of warningMinutes is due from that many minutes
// before its begin until its end: begin - 60 * warningMinutes <= now <= end, IsValid not 0, and
// never when its begin lies after its end; each occurrence of a repeating one likewise, over its
// own begin and end. The minutes count back whole from the begin, across midnight and across
// days, as the user chose them (a 1-day warning of a reminder at 09:00 alerts at 09:00 the day
// before; a whole-day reminder's counts from its 00:00:00), in seconds of time (a daylight-
// saving change in between is not made up for). A warning of 0 (or less) is none: the rules
// above. Only when a popup opens moves: what it shows, stops and snoozes is the reminder's own.
TimeValue AlertFrom(TimeValue begin, int warningMinutes);
bool PlanIsDue(const PlanItem &plan, TimeValue now, int warningMinutes);
bool OccurrenceIsDue(const PlanItem &plan, const Occurrence &occurrence, TimeValue now,
                     int warningMinutes);

// What is due at a second, and what a popup stands for: a one-off reminder, or one occurrence
// of a repeating reminder. A popup is known by its key, the reminder's ID and for an
// occurrence its day (Occurrence::date): a one-off has one popup, a repeating reminder one for
// each occurrence due.
struct DueReminder
{
    // The reminder's row as loaded (for an occurrence, the series' first one).
    PlanItem plan;
    // The occurrence due; nothing for a one-off.
    std::optional<Occurrence> occurrence = std::nullopt;

    TimeValue Begin() const { return occurrence ? occurrence->begin : plan.BeginDate; }
    TimeValue End() const { return occurrence ? occurrence->end : plan.EndDate; }

    friend bool operator==(const DueReminder &, const DueReminder &) = default;
};

// Whether a and b are due for the same popup: the same ID, and the same occurrence day or both
// one-offs.
bool SameKey(const DueReminder &a, const DueReminder &b);

// An open popup as the check sees it: its copy of the reminder and m_bShow (1 shown, 0 snoozed),
// and the occurrence it shows (nothing for a one-off).
struct OpenPopup
{
    PlanItem plan;
    int bShow = 1;
    std::optional<Occurrence> occurrence = std::nullopt;
};

enum class PopupAction {
    Keep,    // the reminder is due and its record unchanged
    Replace, // the reminder is due but was edited: the popup takes PopupVerdict::due
    Close,   // the reminder is no longer due (ended, stopped, deleted, moved away)
};

struct PopupVerdict
{
    PopupAction action = PopupAction::Keep;
    DueReminder due; // the new record for Replace; the popup's own record otherwise
};

struct DueCheck
{
    std::vector<PopupVerdict> popups; // one per open popup, in the popups' order
    std::vector<DueReminder> opened;  // due reminders without a popup, in the due list's order
    bool placeAgain = false;          // true exactly when a popup is replaced, closed or opened
};

// The check of one tick over a list of one-offs. plans is the loaded list (latest BeginDate
// first), popups the open popups in their list order. A popup is matched to the due reminder
// with its key (SameKey); it is kept when Title, ReminderText, BeginDate, EndDate and
// IsWholeDay are all equal (texts compared exactly) and, for an occurrence, its begin and end,
// replaced otherwise, and closed when no due reminder has its key. Snoozed popups are treated
// like shown ones: the check neither opens a second popup for a snoozed reminder (or occurrence)
// nor keeps a snoozed popup whose reminder has stopped being due.
DueCheck CheckDue(const std::vector<PlanItem> &plans, TimeValue now,
                  const std::vector<OpenPopup> &popups);
// The same check over due, what is due at now in the list's order (DueSet).
DueCheck CheckDueAmong(const std::vector<DueReminder> &due, const std::vector<OpenPopup> &popups);
