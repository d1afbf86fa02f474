#include "alerts/duerule.h"

#include <algorithm>

bool PlanIsDue(const PlanItem &plan, TimeValue now)
{
    return plan.BeginDate <= now && now <= plan.EndDate && plan.IsValid != 0;
}

bool OccurrenceIsDue(const PlanItem &plan, const Occurrence &occurrence, TimeValue now)
{
    return occurrence.begin <= now && now <= occurrence.end && plan.IsValid != 0;
}

TimeValue AlertFrom(TimeValue begin, int warningMinutes)
{
    return warningMinutes > 0 ? begin - TimeValue(warningMinutes) * 60 : begin;
}

bool PlanIsDue(const PlanItem &plan, TimeValue now, int warningMinutes)
{
    return AlertFrom(plan.BeginDate, warningMinutes) <= now && now <= plan.EndDate
        && plan.BeginDate <= plan.EndDate && plan.IsValid != 0;
}

bool OccurrenceIsDue(const PlanItem &plan, const Occurrence &occurrence, TimeValue now,
                     int warningMinutes)
{
    return AlertFrom(occurrence.begin, warningMinutes) <= now && now <= occurrence.end
        && occurrence.begin <= occurrence.end && plan.IsValid != 0;
}

namespace {

std::optional<CalendarDate> DayOf(const std::optional<Occurrence> &occurrence)
{
    if (!occurrence)
        return std::nullopt;
    return occurrence->date;
}

bool SameRecord(const DueReminder &due, const OpenPopup &popup)
{
    // IsValid is left out: both sides are due, so both are active.
    const PlanItem &a = due.plan;
    const PlanItem &b = popup.plan;
    return a.Title == b.Title && a.ReminderText == b.ReminderText && a.BeginDate == b.BeginDate
        && a.EndDate == b.EndDate && a.IsWholeDay == b.IsWholeDay
        && due.occurrence == popup.occurrence;
}

} // namespace

bool SameKey(const DueReminder &a, const DueReminder &b)
{
    return a.plan.ID == b.plan.ID && DayOf(a.occurrence) == DayOf(b.occurrence);
}

DueCheck CheckDue(const std::vector<PlanItem> &plans, TimeValue now,
                  const std::vector<OpenPopup> &popups)
{
    std::vector<DueReminder> due;
    for (const PlanItem &plan : plans)
        if (PlanIsDue(plan, now))
            due.push_back({plan, std::nullopt});
    return CheckDueAmong(due, popups);
}

DueCheck CheckDueAmong(const std::vector<DueReminder> &due, const std::vector<OpenPopup> &popups)
{
    DueCheck check;
    // Parallel to due: whether a popup stands for it.
    std::vector<bool> withPopup(due.size(), false);
    check.popups.reserve(popups.size());
    for (const OpenPopup &popup : popups) {
        const DueReminder key{popup.plan, popup.occurrence};
        const auto found = std::find_if(due.begin(), due.end(), [&](const DueReminder &q) {
            return SameKey(q, key);
        });
        if (found == due.end()) {
            check.popups.push_back({PopupAction::Close, key});
            check.placeAgain = true;
            continue;
        }
        withPopup[std::size_t(found - due.begin())] = true;
        if (SameRecord(*found, popup)) {
            check.popups.push_back({PopupAction::Keep, key});
        } else {
            check.popups.push_back({PopupAction::Replace, *found});
            check.placeAgain = true;
        }
    }
    for (std::size_t i = 0; i < due.size(); ++i) {
        if (withPopup[i])
            continue;
        // A list holding one reminder twice (two loads' worth of a test list) opens it once.
        const auto earlier = std::find_if(due.begin(), due.begin() + std::ptrdiff_t(i),
                                          [&](const DueReminder &q) { return SameKey(q, due[i]); });
        if (earlier != due.begin() + std::ptrdiff_t(i))
            continue;
        check.opened.push_back(due[i]);
        check.placeAgain = true;
    }
    return check;
}
