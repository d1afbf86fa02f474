#pragma once

#include "store/planitem.h"
#include "store/timevalue.h"

#include <vector>

// A reminder is due at the second now when BeginDate <= now <= EndDate (both ends inclusive)
// and IsValid is not 0. IsWholeDay plays no part: a whole-day reminder is stored from 00:00:00
// of its first day to 23:59:59 of its last and is due for exactly that span. A reminder whose
// BeginDate lies after its EndDate is never due.
bool PlanIsDue(const PlanItem &plan, TimeValue now);

// An open popup as the check sees it: its copy of the reminder and m_bShow (1 shown, 0 snoozed).
struct OpenPopup
{
    PlanItem plan;
    int bShow = 1;
};

enum class PopupAction {
    Keep,    // the reminder is due and its record unchanged
    Replace, // the reminder is due but was edited: the popup takes PopupVerdict::plan
    Close,   // the reminder is no longer due (ended, stopped, deleted, moved away)
};

struct PopupVerdict
{
    PopupAction action = PopupAction::Keep;
    PlanItem plan; // the new record for Replace; the popup's own record otherwise
};

struct DueCheck
{
    std::vector<PopupVerdict> popups; // one per open popup, in the popups' order
    std::vector<PlanItem> opened;     // due reminders without a popup, in the plans' order
    bool placeAgain = false;          // true exactly when a popup is replaced, closed or opened
};

// The check of one tick. plans is the loaded list (latest BeginDate first), popups the open
// popups in their list order. A popup is matched to the due reminder with its ID; it is kept
// when Title, ReminderText, BeginDate, EndDate and IsWholeDay are all equal (texts compared
// exactly), replaced otherwise, and closed when no due reminder has its ID. Snoozed popups are
// treated like shown ones: the check neither opens a second popup for a snoozed reminder nor
// keeps a snoozed popup whose reminder has stopped being due.
DueCheck CheckDue(const std::vector<PlanItem> &plans, TimeValue now,
                  const std::vector<OpenPopup> &popups);
// The same check over due, the reminders of the list due at now in the list's order (DueSet).
DueCheck CheckDueAmong(const std::vector<PlanItem> &due, const std::vector<OpenPopup> &popups);
