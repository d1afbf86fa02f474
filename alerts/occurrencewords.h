#pragma once

#include "store/planseries.h"

#include <QString>

// How a popup names the occurrence of a repeating reminder it shows, in local time. An
// occurrence from 00:00:00 of a day to 23:59:59 of one (how whole-day reminders are stored) is
// named by its days and "全天", any other by its begin's day and time of day.

// The short form beside the answers: "12月25日 09:00", "12月25日 全天".
QString OccurrenceWhen(const Occurrence &occurrence);

// The whole span, for its tooltip: "本次提醒：2026年12月25日 09:00 至 10:00",
// "本次提醒：2026年12月31日 22:00 至 2027年1月1日 01:00", "本次提醒：2026年12月25日 全天",
// "本次提醒：2026年12月25日 至 12月27日 全天". The end's year is named when it differs from
// the begin's, its day when it is another day.
QString OccurrenceSpan(const Occurrence &occurrence);
// The same words for any begin and end, without the lead: "2026年12月25日 09:00 至 10:00". An end
// before the begin (a row another program wrote) is shown as it is.
QString SpanText(TimeValue begin, TimeValue end);
