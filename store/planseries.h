#pragma once

#include "store/calendardate.h"
#include "store/timevalue.h"

#include <QString>
#include <QtGlobal>

#include <limits>
#include <optional>
#include <vector>

// One occurrence of a repeating reminder.
struct Occurrence
{
    // The local day the rule puts the occurrence on: its identity within the series. A series
    // has at most one occurrence a day, and the day stays the same across reloads, across a
    // change of the time zone (which moves begin and end) and across edits that keep the day an
    // occurrence, so "stop this occurrence" and "snooze this occurrence" can be kept by it.
    CalendarDate date;
    TimeValue begin = 0; // inclusive
    TimeValue end = 0;   // inclusive

    friend bool operator==(const Occurrence &, const Occurrence &) = default;
};

// The occurrences of one repeating reminder as the readers of a loaded list see them: the
// calendar's month and lines, the due check, the query's search. Occurrence 0 is the reminder's
// own row (its BeginDate and EndDate). The rules behind it live above the store (repeat/), which
// implements this; a reader below them sees only the occurrences and the rule in words.
//
// Immutable once made and shared between snapshots; the queries are those of RepeatSeries and
// cost what it says they cost: what is asked for, never the rule's length.
class PlanSeries
{
public:
    virtual ~PlanSeries() = default;

    // The occurrences that meet [from, to] (begin <= to and end >= from, both inclusive), in the
    // order they begin.
    virtual std::vector<Occurrence> Meeting(TimeValue from, TimeValue to) const = 0;
    // Bit i set when an occurrence begins on the local day first + i (days 0..64): a month
    // grid's cells without a vector. An occurrence covers its day and the SpanDays after it.
    virtual quint64 DayMask(CalendarDate first, int days) const = 0;
    // The local days from an occurrence's begin date to its end date.
    virtual int SpanDays() const = 0;
    // The local time of day, in seconds after midnight (0..86399), at which the occurrences
    // begin: the first occurrence's, as read when the series was made.
    virtual int BeginSecondsOfDay() const = 0;
    // The first occurrence whose begin is at or after time.
    virtual std::optional<Occurrence> NextAtOrAfter(TimeValue time) const = 0;
    // The first second after now at which the occurrences meeting that second can differ from
    // those meeting now; kNever when there is none.
    virtual TimeValue NextChangeAfter(TimeValue now) const = 0;
    static constexpr TimeValue kNever = std::numeric_limits<TimeValue>::max();
    // The occurrence on a day, if the series has one there.
    virtual std::optional<Occurrence> On(CalendarDate date) const = 0;
    // The rule in words, as the editor shows it under its choice ("每周一、三，共10次").
    virtual QString Words() const = 0;
};
