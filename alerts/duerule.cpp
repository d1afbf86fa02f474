#include "alerts/duerule.h"

#include <QSet>

#include <algorithm>

bool PlanIsDue(const PlanItem &plan, TimeValue now)
{
    return plan.BeginDate <= now && now <= plan.EndDate && plan.IsValid != 0;
}

namespace {

bool SameRecord(const PlanItem &a, const PlanItem &b)
{
    // IsValid is left out: both sides are due, so both are active.
    return a.Title == b.Title && a.ReminderText == b.ReminderText && a.BeginDate == b.BeginDate
        && a.EndDate == b.EndDate && a.IsWholeDay == b.IsWholeDay;
}

} // namespace

DueCheck CheckDue(const std::vector<PlanItem> &plans, TimeValue now,
                  const std::vector<OpenPopup> &popups)
{
    std::vector<PlanItem> due;
    std::copy_if(plans.begin(), plans.end(), std::back_inserter(due),
                 [now](const PlanItem &plan) { return PlanIsDue(plan, now); });
    return CheckDueAmong(due, popups);
}

DueCheck CheckDueAmong(const std::vector<PlanItem> &due, const std::vector<OpenPopup> &popups)
{
    DueCheck check;
    QSet<qint32> withPopup;
    check.popups.reserve(popups.size());
    for (const OpenPopup &popup : popups) {
        const auto found = std::find_if(due.begin(), due.end(), [&](const PlanItem &q) {
            return q.ID == popup.plan.ID;
        });
        if (found == due.end()) {
            check.popups.push_back({PopupAction::Close, popup.plan});
            check.placeAgain = true;
            continue;
        }
        withPopup.insert(popup.plan.ID);
        if (SameRecord(*found, popup.plan)) {
            check.popups.push_back({PopupAction::Keep, popup.plan});
        } else {
            check.popups.push_back({PopupAction::Replace, *found});
            check.placeAgain = true;
        }
    }
    for (const PlanItem &q : due) {
        if (withPopup.contains(q.ID))
            continue;
        withPopup.insert(q.ID);
        check.opened.push_back(q);
        check.placeAgain = true;
    }
    return check;
}
