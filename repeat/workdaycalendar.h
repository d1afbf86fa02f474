#pragma once

#include "store/calendardate.h"
#include "almanac/holidaytable.h"

#include <QList>
#include <QtGlobal>

#include <optional>
#include <vector>

// The workdays of 每个工作日: Monday to Friday, less the days a holiday source marks 休 and plus
// the Saturdays and Sundays it marks 班. A 休 on a weekend and a 班 on a weekday change nothing.
// A year the source marks nothing is plain Monday to Friday.

// What a source says of one day.
struct WorkdayMark
{
    HolidayKind kind = HolidayKind::Off;
    // True when the day comes from the State Council's arrangement of its year; false for a
    // holiday known only from the law (the statutory days of a year without a notice). Such a
    // 休 is still a day off; only an announced year has its make-up workdays.
    bool announced = true;

    friend bool operator==(const WorkdayMark &, const WorkdayMark &) = default;
};

// Where the marks come from: the holiday table, or any other source of the same shape.
class WorkdaySource
{
public:
    virtual ~WorkdaySource() = default;
    // The years holding any mark, ascending.
    virtual QList<int> Years() const = 0;
    // The mark of a day; nothing for a day without one.
    virtual std::optional<WorkdayMark> Mark(CalendarDate date) const = 0;
};

// The holiday table as a source: the years of a notice, whose days are announced, and the years
// the table knows by the law alone (YearArrangement::LawOnly), whose statutory days are not. It
// refers to the table, which must outlive it.
class HolidayTableWorkdays final : public WorkdaySource
{
public:
    explicit HolidayTableWorkdays(const HolidayTable &table) : m_table(table) {}
    QList<int> Years() const override;
    std::optional<WorkdayMark> Mark(CalendarDate date) const override;

private:
    const HolidayTable &m_table;
};

// The workdays of a source, read from it once and then answered by arithmetic: counting the
// workdays between two days, or finding the n-th, costs O(log m) for the m days the source
// changes (a few dozen a year), whatever the distance. Immutable once made; share it.
class WorkdayCalendar
{
public:
    // Monday to Friday everywhere.
    WorkdayCalendar() = default;
    // Reads every day of every year the source names (366 look-ups a year).
    explicit WorkdayCalendar(const WorkdaySource &source);

    bool IsWorkday(CalendarDate date) const { return IsWorkdayNumber(DayNumberOf(date)); }
    // Whether the year's arrangement is known: the source marks an announced day in it.
    bool HasArrangement(int year) const;
    // Whether the source marks days of the year but none of them announced: the statutory
    // holidays only.
    bool HasStatutoryDaysOnly(int year) const;

    // Day numbers as DayNumber counts them (1970-01-01 = 0).
    bool IsWorkdayNumber(qint64 day) const;
    // The workdays before day, counted from an origin of the calendar's own: differences of two
    // counts are the workdays between two days, [a, b) = Before(b) - Before(a).
    qint64 WorkdaysBefore(qint64 day) const;
    // The workday whose count is index: WorkdaysBefore(result) == index and IsWorkdayNumber.
    qint64 WorkdayAt(qint64 index) const;
    // The k-th workday after day (k >= 1).
    qint64 WorkdayAfter(qint64 day, qint64 k) const;

private:
    static qint64 DayNumberOf(CalendarDate date);

    struct Change
    {
        qint64 day = 0;
        int delta = 0; // +1 a weekend workday, -1 a weekday off
    };
    std::vector<Change> m_changes; // ascending by day
    std::vector<qint64> m_before{0}; // m_before[i]: sum of the deltas of m_changes[0, i)
    std::vector<int> m_announced;  // ascending
    std::vector<int> m_statutory;  // ascending: years with marks, none announced
};
