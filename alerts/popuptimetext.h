#pragma once

#include "store/planitem.h"

#include <QString>

// The time of a popup's reminder as one line of text, local time, for where the popup's
// reminder is shown beside its title and text (a desktop notification):
//   "2024年3月15日 10:00 至 11:30"          begin and end on one day
//   "2024年3月15日 22:00 至 3月16日 06:00"   on two days of one year
//   "2024年12月31日 22:00 至 2025年1月1日 06:00"
//   "2024年3月15日 全天", "2024年3月15日 至 3月17日 全天"   whole-day reminders
// Minutes only, unless begin or end falls on a second other than :00; then both show seconds.
// An end before the begin (a row another program wrote) is shown as it is.
QString PopupTimeText(const PlanItem &plan);
