#pragma once

#include "alerts/duerule.h"

#include <QString>

// The time of what a popup is due for as one line of text, local time, for where the popup is
// shown beside its title and text (a desktop notification). For an occurrence of a repeating
// reminder it is the popup's own words for the occurrence (OccurrenceSpan: "本次提醒：2026年12月
// 25日 09:00 至 10:00"); for a one-off the reminder's begin and end by the same rules, without
// the lead:
//   "2024年3月15日 10:00 至 11:30"          begin and end on one day
//   "2024年3月15日 22:00 至 3月16日 06:00"   on two days of one year
//   "2024年12月31日 22:00 至 2025年1月1日 06:00"
//   "2024年3月15日 全天", "2024年3月15日 至 3月17日 全天"   from 00:00:00 to 23:59:59 (how
//                                                           whole-day reminders are stored)
// Times of day to the minute. An end before the begin (a row another program wrote) is shown
// as it is.
QString PopupTimeText(const DueReminder &due);
