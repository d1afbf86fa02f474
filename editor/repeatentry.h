#pragma once

#include "repeat/repeatrule.h"
#include "repeat/workdaycalendar.h"
#include "store/timevalue.h"

#include <QString>

// The editor's rules for the repeat of a reminder that need no window: what the save refuses
// and the note shown under the rule's words.

// The interval's unit after "每 N": "天" "个工作日" "周" "个月" "年"; empty for Once and General,
// which have no interval of the editor's.
QString IntervalUnit(RepeatKind kind);

enum class RepeatFault {
    None,
    NoWeekday, // a weekly repeat with no weekday ticked (NoWeekdayTicked)
    Interval,  // an interval out of 1..kMaxRepeatInterval
    Count,     // a count out of 1..kMaxRepeatCount
    EndDate,   // an end before the first occurrence, or one that is no date
    Other,     // the rest of RepeatProblem: a lunar day outside the lunar layer, overlapping
               // occurrences, an imported rule that cannot be expanded
};

struct RepeatCheck
{
    RepeatFault fault = RepeatFault::None;
    QString message; // what the user is told; empty for None
};

// The checks of a save for a reminder from begin to end under rule, after the entry's own
// (CheckEntry): what RepeatProblem refuses, with the fault telling which control the user has
// to change. Once passes. A weekly rule of weekdays 0 falls on the begin date's weekday.
RepeatCheck CheckRepeat(const RepeatRule &rule, TimeValue begin, TimeValue end);
// The refusal of a weekly repeat whose weekdays the user cleared, every one.
RepeatCheck NoWeekdayTicked();

// What the editor says under the words of a Workdays rule whose occurrences reach a year the
// workday calendar has no arrangement for (ArrangementNote of the first such year, counted
// from the first occurrence); empty for every other rule and for one that stays within the
// years the calendar knows.
QString WorkdaysNote(const RepeatRule &rule, TimeValue begin, TimeValue end,
                     const std::shared_ptr<const WorkdayCalendar> &workdays);
