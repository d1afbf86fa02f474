#pragma once

#include "store/timevalue.h"

#include <QString>
#include <QtGlobal>

// How a reminder repeats. A rule says how the occurrences after the first follow from the first
// one, the way an iCalendar RRULE follows from its DTSTART: the day of the month, the month, the
// weekday and the lunar date of the repetitions are those of the first occurrence, which is the
// reminder's own row and always an occurrence, whether or not it fits the rule. The rule itself
// holds only what the editor asks for: the kind, the interval, the weekdays of a weekly rule and
// the end.
//
// Every rule keeps local wall-clock time: the occurrences begin at the first one's local time of
// day and end at its local end time, whatever clock changes lie between (RepeatSeries).

enum class RepeatKind : quint8
{
    Once,         // 不重复: the reminder alerts once
    Daily,        // 每天: every interval days
    Workdays,     // 每个工作日: every interval-th workday, the holiday table's 休 and 班 applied
    Weekly,       // 每周: the weekdays of `weekdays` in every interval-th week
    Monthly,      // 每月: the first one's day of the month, every interval months
    Yearly,       // 每年: the first one's solar date, every interval years
    LunarMonthly, // 农历每月: the first one's lunar day, every interval lunar months
    LunarYearly,  // 农历每年: the first one's lunar month and day, every interval lunar years
    General,      // a rule read from elsewhere (an iCalendar import) that is none of the above
};

enum class RepeatEnd : quint8
{
    Never,
    OnDate,    // no occurrence begins after `until`
    AfterCount // `count` occurrences in all
};

// 1..kMaxRepeatInterval: what an iCalendar reader takes as INTERVAL.
inline constexpr int kMaxRepeatInterval = 32767;
// 1..kMaxRepeatCount occurrences, the first included.
inline constexpr qint64 kMaxRepeatCount = 2147483647;

// Weekday bits of RepeatRule::weekdays.
constexpr quint8 WeekdayBit(int weekday) // 0 = Sunday .. 6 = Saturday
{
    return quint8(1u << weekday);
}
inline constexpr quint8 kMondayToFriday = 0x3e;

struct RepeatRule
{
    RepeatKind kind = RepeatKind::Once;
    int interval = 1; // 1..kMaxRepeatInterval
    // Weekly: WeekdayBit of each weekday it falls on; 0 = the first occurrence's weekday.
    quint8 weekdays = 0;
    // Weekly: the weekday (0 = Sunday .. 6 = Saturday) a week starts on, which decides which
    // weeks an interval above 1 skips when the weekdays straddle the start. Monday, as in China
    // and in iCalendar, unless a rule read from elsewhere says otherwise (WKST).
    int weekStart = 1;
    RepeatEnd end = RepeatEnd::Never;
    // OnDate: the latest local date and time at which an occurrence may begin, inclusive. The
    // editor's "到 2027年5月1日" is that day at 23:59:59 (EndOnDay).
    LocalDateTime until;
    qint64 count = 0; // AfterCount: 1..kMaxRepeatCount
    // General: the rule as libical writes it back, without its COUNT and UNTIL (those are in
    // end, until and count), e.g. "FREQ=MONTHLY;BYDAY=2SU".
    QString general;

    friend bool operator==(const RepeatRule &, const RepeatRule &) = default;

    bool Repeats() const { return kind != RepeatKind::Once; }
    // Sets the end to the last second of a local day.
    void EndOnDay(int year, int month, int day)
    {
        end = RepeatEnd::OnDate;
        until = LocalDateTime{year, month, day, 23, 59, 59};
    }
    void EndAfter(qint64 occurrences)
    {
        end = RepeatEnd::AfterCount;
        count = occurrences;
    }
};

// The editor's name of a kind: "不重复" "每天" "每个工作日" "每周" "每月" "每年" "农历每月"
// "农历每年"; "导入的规则" for General.
QString RepeatKindName(RepeatKind kind);
