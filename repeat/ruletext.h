#pragma once

#include "repeat/repeatrule.h"
#include "store/timevalue.h"

#include <QString>

#include <memory>
#include <optional>

// The stored form of a repeat rule: an iCalendar RRULE value (RFC 5545, with RFC 7529's RSCALE
// for the lunar kinds) in which every calendar program reads as much of the rule as the
// standard can say, and a column for what it cannot. Like an RRULE, the text goes with the first
// occurrence (the reminder's row, its DTSTART): the day of the month, the weekday and the lunar
// date come from there.
//
// The forms written, k being the interval (";INTERVAL=k" only when k > 1):
//   Daily         FREQ=DAILY
//   Workdays      FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR, with workdays = k: the holiday table's 休 and
//                 班 and the count in workdays are ours; a calendar program sees Monday to Friday
//   Weekly        FREQ=WEEKLY;BYDAY=MO,WE (BYDAY only for weekdays the rule names, Monday
//                 first; ";WKST=SU" and the like only for a week start other than Monday)
//   Monthly       FREQ=MONTHLY; from the 29th to the 31st
//                 FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1 (28 up to the day): the last
//                 of those days the month has, which plain RFC 5545 readers (libical, Google,
//                 Thunderbird, python-dateutil) expand as we do, where RSCALE=GREGORIAN;
//                 SKIP=BACKWARD is read by few and a bare BYMONTHDAY=31 would skip the month
//   Yearly        FREQ=YEARLY; on 29 February FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1
//   LunarMonthly  RSCALE=CHINESE;FREQ=MONTHLY, with ";SKIP=BACKWARD" on a 30th
//   LunarYearly   RSCALE=CHINESE;FREQ=YEARLY, with ";SKIP=BACKWARD" on a 30th or in a leap
//                 month (RFC 7529: the ordinary month when the year lacks the leap month)
//   General       the rule's own parts as libical writes them
// and the end, ";COUNT=n" or ";UNTIL=yyyymmddThhmmss" (local wall-clock time, floating, as the
// row's times are kept).
//
// Read back, those forms give the rule again. Other texts (an iCalendar import) are read as the
// kind they amount to (FREQ=WEEKLY;BYDAY=MO,WE;COUNT=4, RSCALE=GREGORIAN;SKIP=BACKWARD on the
// 31st, a UTC or date UNTIL turned into local time), else kept as General. Refused as
// Unsupported: FREQ=SECONDLY, MINUTELY and HOURLY, BYHOUR, BYMINUTE, BYSECOND, BYYEARDAY and
// BYWEEKNO (the time of day is the first occurrence's, one occurrence a day at most), an RSCALE
// other than CHINESE and GREGORIAN, and an RSCALE=CHINESE rule other than the lunar kinds. As
// Unreadable besides what libical refuses: what the RFCs forbid (a numbered BYDAY outside
// MONTHLY and YEARLY, BYMONTHDAY in a WEEKLY rule, a leap month without RSCALE=CHINESE, SKIP
// without RSCALE), positions no period holds (BYDAY=6MO in a month, BYSETPOS=32 in a month),
// and a General rule libical expands to no occurrence after the first. Finding that last one out
// can cost libical's walk to its last year (up to about a second for a DAILY rule); a rule that
// was read once and stored has a second occurrence, and reading it again costs the walk to it.

struct StoredRule
{
    QString rrule;
    // 0, or k for Workdays: every k-th workday by the holiday table.
    int workdays = 0;

    friend bool operator==(const StoredRule &, const StoredRule &) = default;
};

enum class RuleError
{
    None,
    Unreadable,  // not an RRULE value, or one libical refuses, or damaged
    Unsupported, // an RRULE we do not expand (see above)
    DoesNotFit,  // a rule that cannot repeat this first occurrence (RuleProblem)
};

struct RuleReading
{
    std::optional<RepeatRule> rule; // set exactly when error is None
    RuleError error = RuleError::None;
    QString message; // the reason in the user's words; empty for None
};

// The stored form of rule for a first occurrence beginning at first. Once has none (no row in
// the side table): an empty text.
StoredRule ToStored(const RepeatRule &rule, const LocalDateTime &first);

// The rule of a stored form for a first occurrence beginning at first. Trusts nothing of its
// input: any text, of any length, gives a rule or an error with its reason, never a crash (texts
// over 1024 characters are refused unread).
// An "RRULE:" before the value is allowed. An empty text is Unreadable: a row of the side table
// always holds a rule.
RuleReading ReadStored(const StoredRule &stored, const LocalDateTime &first);

// ReadStored in two steps, for reading one text with many first occurrences (a load of many
// reminders that share a few rules): Read does what the text alone decides (the checks of its
// parts, libical's reading, what it refuses whatever the first occurrence), once; For does the
// rest for each first occurrence. Read(stored).For(first) is ReadStored(stored, first). A value:
// copies share the reading, which is immutable, so For may be asked from any thread.
class ParsedRule
{
public:
    static ParsedRule Read(const StoredRule &stored);

    enum class FitCheck
    {
        Full,   // everything ReadStored refuses
        Stored, // what the text and the first occurrence's date decide, but not whether the rule
                // fits the first occurrence (RuleProblem), which is left to the series made of
                // it (RepeatSeries refuses what RuleProblem refuses, but for walking a General
                // rule to an occurrence after the first: a rule that was stored has one, and a
                // series without one is the first occurrence alone)
    };
    RuleReading For(const LocalDateTime &first, FitCheck check = FitCheck::Full) const;

private:
    struct Data;
    explicit ParsedRule(std::shared_ptr<const Data> data);
    std::shared_ptr<const Data> m_data;
};
