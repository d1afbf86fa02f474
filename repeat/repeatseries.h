#pragma once

#include "store/calendardate.h"
#include "store/planseries.h"
#include "repeat/repeatrule.h"
#include "repeat/workdaycalendar.h"
#include "store/timevalue.h"

#include <QString>
#include <QtGlobal>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

class GeneralDays;

// The occurrences of a rule from a first occurrence: the reminder's row (BeginDate, EndDate),
// which is always occurrence 0 and keeps its times exactly.
//
// Occurrence n >= 1 falls on the rule's n-th day D after the first one's day and runs from D at
// the first one's local begin time to D + s at its local end time, s being the days from the
// first one's begin date to its end date: local wall-clock time, so a daily 09:00 reminder stays
// at 09:00 across the clock changes, and a whole-day reminder (00:00:00 to 23:59:59) stays
// whole days. A begin or end time that a clock change skips or repeats is read as LocalToTime
// reads it (after the gap; the first of the two); an occurrence whose begin that moves past its
// end keeps the first one's length.
//
// The days of each kind, k being the interval:
//   Daily         every k-th day.
//   Workdays      every k-th workday of the workday calendar (Monday to Friday without one);
//                 the first day need not be a workday: occurrence 1 is the k-th workday after it.
//   Weekly        the weekdays of the rule in the first one's week and every k-th week after
//                 it, weeks starting on the rule's weekStart.
//   Monthly       the first one's day of the month every k months; a month without that day
//                 (the 31st in April, the 29th to 31st in February) has it on its last day.
//   Yearly        the first one's month and day every k years; 29 February is 28 February in a
//                 common year.
//   LunarMonthly  the first one's lunar day in every k-th lunar month, a leap month counting as
//                 a month of its own (初一 and 十五 are kept in a leap month too); a 30th is the
//                 29th in a 29-day month.
//   LunarYearly   the first one's lunar month and day every k lunar years. One made in a leap
//                 month (闰四月初八) falls in that leap month in the years that have it and in the
//                 ordinary month of that number (四月初八) in the others; one made in an ordinary
//                 month never falls in the leap month after it. A 30th is the 29th in a 29-day
//                 month.
//   General       as libical expands the rule (RFC 5545) from the first one's local date-time,
//                 the first one counting as occurrence 0 and COUNT including it.
// Lunar dates are the lunar layer's (almanac/lunardate.h), so a repetition falls where the
// calendar shows its lunar date.
//
// The end: OnDate leaves out every occurrence whose local begin (D at the begin time) lies
// after `until`; AfterCount keeps occurrences 0 .. count - 1. An end before the first
// occurrence leaves the first alone. Beyond the rule's end, occurrences stop where their times
// cannot be formed (an end after 3000-12-31), lunar ones after 2100-12-31 (the lunar layer's
// last day) and General ones after 2582 (libical's last year).
//
// Costs: for every kind but General the n-th occurrence and the occurrence count up to a day
// are worked out by arithmetic (O(log) in the lunar months or the workday calendar's changes),
// so each query costs what the occurrences it returns cost, whatever the first occurrence's
// age, the count or the interval. General series have libical expand a year at a time and keep
// each year once expanded: the first query that reaches a year costs libical's expansion of it
// (tens to hundreds of microseconds: libical steps through the days of a DAILY rule, the weeks
// of a WEEKLY one), later ones a look-up; making one costs reading the rule, whatever its COUNT
// or UNTIL. A COUNT is worked out only where a query needs it: a year whose days the count
// cannot have run out by (the days from the first occurrence to the year's end could not hold
// it: one occurrence a day at most, and at most what the rule's BY lists pick in each of its
// periods, one a month for BYDAY=2SU) is expanded alone; a query that reaches a year where
// it may have, and CountUpTo at any date, walk libical's expansion from the first occurrence to
// that year (about as long as expanding each year in between), once for the series and its
// copies: the count before each year walked is kept, and a later query goes on from where the
// walk stopped, never past the count's last occurrence. Last, and IsLast on the last
// occurrence, walk a counted rule to its end (at most libical's last year), look back from the
// last possible day year by year for others.
//
// A value: copies share the immutable parts. Local times are read when a query is answered, so
// after a change of the time zone a series made before still gives the times of the new zone;
// only the first occurrence's local times are taken when it is made.
class RepeatSeries
{
public:
    // A series of one occurrence at 0.
    RepeatSeries();
    // workdays answers Workdays rules (null: Monday to Friday); make the series again when it
    // changes. A rule that cannot apply to this first occurrence (RuleProblem) makes a series of
    // the first occurrence alone. A General series keeps libical's expansion of each year it is
    // asked about, shared by its copies behind a lock. DaysBetween and DayMask work out no times
    // and may be asked from any thread; the other queries convert local times, which
    // store/timevalue.h keeps to the user-interface thread.
    RepeatSeries(const RepeatRule &rule, TimeValue begin, TimeValue end,
                 std::shared_ptr<const WorkdayCalendar> workdays = {});

    const RepeatRule &Rule() const { return m_rule; }
    // False for Once and for a rule that could not apply: the first occurrence is the only one.
    bool Repeats() const { return m_repeats; }
    // The local days from an occurrence's begin date to its end date (below 0 only for a row
    // that ends before it begins, which is never due).
    int SpanDays() const { return int(m_span); }
    // The local time of day, in seconds after midnight, of the first occurrence's begin as read
    // when the series was made: the wall-clock time every occurrence begins at.
    int BeginSecondsOfDay() const { return m_beginSeconds; }

    Occurrence First() const;
    // The last occurrence: where the rule's end puts it, or for a rule without an end where the
    // years of time values, the lunar layer or libical stop it (see above). Costs a walk of
    // libical's expansion for a General rule.
    Occurrence Last() const;

    // The occurrences that meet [from, to] (begin <= to and end >= from, both inclusive), in the
    // order they begin.
    std::vector<Occurrence> Meeting(TimeValue from, TimeValue to) const;
    // The days of the occurrences that begin on the local days first .. last, in order, without
    // working out their times: what a month grid marks (each occurrence covers its day and the
    // SpanDays after it).
    std::vector<CalendarDate> DaysBetween(CalendarDate first, CalendarDate last) const;
    // The same for the days first .. first + days - 1 (days 0..64) as bits, bit i for the day
    // first + i: a month grid's 42 cells without a vector. Daily, Weekly and Workdays series
    // answer by bit patterns in a few dozen operations, whatever the occurrences in the window
    // (a Workdays series reads the workday calendar's window once a thread for every series
    // asking for the same window, as a month grid asks them all); Monthly, Yearly and the lunar
    // ones by a step for each of the window's calendar or lunar months (at most 4), found
    // likewise once a thread for a window; General ones cost a step for each occurrence in the
    // window.
    quint64 DayMask(CalendarDate first, int days) const;
    // The first occurrence whose begin is at or after time.
    std::optional<Occurrence> NextAtOrAfter(TimeValue time) const;
    // The first second after now at which the occurrences meeting that second can differ from
    // those meeting now: the next begin after now, or one past the end of an occurrence meeting
    // now, whichever is earlier; kNever when there is none. A due check keyed on it reads a
    // series only when one of its occurrences begins or ends (PlanIndex::NextChangeAfter for a
    // list of one-offs).
    TimeValue NextChangeAfter(TimeValue now) const;
    static constexpr TimeValue kNever = std::numeric_limits<TimeValue>::max();
    // The occurrence on a day (its identity), if the series has one there.
    std::optional<Occurrence> On(CalendarDate date) const;
    // Whether an occurrence of this series is its last one (Last).
    bool IsLast(const Occurrence &occurrence) const;
    // The occurrences that begin at or before time, the first included: occurrence n (from 1)
    // of count for "第3次，共10次".
    qint64 CountUpTo(TimeValue time) const;

    // For Workdays rules: the first year, from the year of from (or of the first occurrence,
    // whichever is later), in which the series has an occurrence on or after from and for which
    // the workday calendar has no arrangement; nothing for other rules or when every year it
    // reaches has one. The editor tells the user that such a year is plain Monday to Friday
    // (ArrangementNote).
    std::optional<int> FirstYearWithoutArrangement(CalendarDate from) const;

private:
    // The days after the first, n >= 1, by arithmetic (not General).
    qint64 DayOf(qint64 n) const;
    // The rule's days after the first that lie before day, unbounded by the end.
    qint64 CountBefore(qint64 day) const;
    // For the kinds with one day a period (Monthly, Yearly and the lunar ones): the periods of
    // the interval from the first one's to the one holding day, rounded down.
    qint64 PeriodOf(qint64 day) const;
    // DayMask's bits of the occurrences after the first on the days lo .. hi of the window from
    // `from` (from <= lo, m_firstDay < lo <= hi <= m_lastDay, hi - from < 64), for the kinds
    // that have a pattern over the window; days is the window's length.
    quint64 DailyBits(qint64 from, qint64 lo, qint64 hi) const;
    quint64 WeeklyBits(qint64 from, qint64 lo, qint64 hi) const;
    quint64 PeriodBits(qint64 from, int days, qint64 lo, qint64 hi) const;
    quint64 GeneralBits(qint64 from, qint64 lo, qint64 hi) const;
    quint64 WorkdayBits(qint64 from, int days, qint64 lo, qint64 hi) const;
    // Calls take(n, day) for the occurrences n >= 1 with day >= from, in order, until it
    // returns false or the series ends; n is -1 for General series.
    template <typename Take>
    void ForEachAfterFirst(qint64 from, Take take) const;
    Occurrence Make(qint64 day) const;
    qint64 LocalDay(TimeValue time) const;
    void SetUp();
    void SetUpGeneral();

    // What DayMask reads of every series comes first, the fields of each kind it reads next,
    // then what Make reads: a month grid asks thousands of series in turn, and each line of
    // memory read is one more wait.
    RepeatKind m_kind = RepeatKind::Once; // m_rule.kind
    bool m_repeats = false;
    bool m_leap = false;
    int m_day = 0;
    int m_beginSeconds = 0; // BeginSecondsOfDay
    qint64 m_firstDay = 0;
    qint64 m_span = 0;
    qint64 m_interval = 1;
    // The last occurrence's number (not General) and the last day an occurrence may begin on.
    qint64 m_last = 0;
    qint64 m_lastDay = 0;

    // Monthly, Yearly: the first one's month count (year * 12 + month - 1) or year, its month
    // and day (m_day).
    qint64 m_period0 = 0;
    // LunarMonthly: the first one's position in LunarMonths(); LunarYearly: its lunar year,
    // month and leap flag (m_month, m_leap); both: the lunar day (m_day).
    qint64 m_lunarMonth0 = 0;
    int m_month = 0;
    int m_lunarYear0 = 0;
    // Weekly: the first one's week start, the rule's days as bits from it (bit i: the week
    // start + i), the last occurrence's day.
    qint64 m_weekOrigin = 0;
    qint64 m_weekLastDay = 0;
    quint32 m_weekBits = 0;
    // Workdays: the count of the first workday after the first one's day.
    qint64 m_workdayBase = 0;
    std::shared_ptr<const WorkdayCalendar> m_workdays;
    std::shared_ptr<const GeneralDays> m_general;

    TimeValue m_begin = 0;
    TimeValue m_end = 0;
    LocalDateTime m_beginLocal;
    LocalDateTime m_endLocal;

    // Weekly: the weekday offsets from the week start, the matching days before the first
    // one's next day.
    int m_offsetCount = 0;
    int m_offsets[7] = {};
    qint64 m_weekBase = 0;
    RepeatRule m_rule;
};

// Why a rule cannot repeat this first occurrence, in the user's words; empty when it can. What
// RepeatSeries refuses: an interval, a count, an end date, a weekday or a week start out of
// range, a lunar rule on a day outside the lunar layer (1901 .. 2100), a General rule libical
// cannot read or expand from it; besides, a General rule with no occurrence after the first
// (which the series takes as the first alone, without looking for it).
QString RuleProblem(const RepeatRule &rule, TimeValue begin, TimeValue end);

// RuleProblem and what the editor refuses besides: an end before the first occurrence, and a
// first occurrence as long as the shortest gap between two occurrences or longer (the
// occurrences would overlap). For a General rule the shortest gap is taken as one day.
QString RepeatProblem(const RepeatRule &rule, TimeValue begin, TimeValue end);
