#pragma once

#include "repeat/repeatrule.h"
#include "repeat/ruletext.h"
#include "store/timevalue.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// What `quandel add` makes of its words: the dates and times people type, the repeat rule in
// the editor's words, English words or an RRULE text, and the reminder, checked as the editor
// checks a save. Pure: "today" is a parameter.

// A day typed as "YYYY-MM-DD" (month and day of one or two digits; "/" also between them).
// Nothing for any other text or a day the calendar lacks (2025-02-30).
std::optional<QDate> ParseDay(const QString &text);

// A day with or without its time of day: "YYYY-MM-DD", "YYYY-MM-DD HH:MM" or
// "YYYY-MM-DD HH:MM:SS", a "T" allowed in place of the blank. Nothing for any other text or a
// day or time that does not exist (25:00).
struct TypedMoment
{
    QDate day;
    std::optional<QTime> time;
};
std::optional<TypedMoment> ParseMoment(const QString &text);

// The rule names `--repeat` takes besides an RRULE text: the editor's (不重复 每天 每个工作日 每周
// 每月 每年 农历每月 农历每年) and English words (once, daily, workdays, weekly, monthly, yearly,
// lunar-monthly, lunar-yearly), letter case aside. Nothing for any other word; General has no
// name.
std::optional<RepeatKind> RepeatKindOfName(const QString &name);
// Whether the text is an RRULE value rather than a name: it holds "FREQ=" (any letter case).
bool IsRruleText(const QString &text);

// A content as the editor shows it: every line break (CR LF, a lone CR or LF) one "\n".
QString ShownContent(const QString &stored);

// The words of `quandel add` after the title, as given (nothing for an option not given).
struct AddOptions
{
    QString title;
    std::optional<QString> content;
    std::optional<QString> begin, end;     // TypedMoment texts
    bool wholeDay = false;
    std::optional<QString> wholeDayDate;  // the day of --whole-day DATE
    std::optional<QString> repeat;        // a name or an RRULE text
    std::optional<QString> every, until, count, weekdays;
    std::optional<QString> warn;          // minutes
};

// The reminder to insert, checked.
struct AddEntry
{
    QString title;
    QString content; // as stored: each line break CR LF
    TimeValue begin = 0, end = 0;
    bool wholeDay = false;
    RepeatRule rule;                 // Once for none
    std::optional<StoredRule> stored; // the rule's stored form; nothing for Once
    int warningMinutes = 0;          // 0: none
};

struct AddReading
{
    enum class Outcome {
        Ok,
        Usage,   // words that do not say a reminder: a bad date text, an unknown rule name,
                 // an option that does not go with the others
        Refused, // a reminder the editor refuses, with its own message
    };
    Outcome outcome = Outcome::Ok;
    QString message; // Usage: in the user's language; Refused: the editor's words
    AddEntry entry;  // Ok
};

// The reminder the words say, the editor's defaults filling what they leave out, as the add
// dialog opens on today: begin at 08:00:00 and end at 17:00:00 of the begin's day (the end at
// the begin itself when that is later, a begin given after 17:00), 00:00:00 and 23:59:59 for a
// whole-day reminder (on its DATE, else on the days given, else today). A begin or end given
// without a time of day takes these times; a whole-day reminder takes them whatever time is
// given. Then the editor's checks, the first fault winning: the entry's (CheckEntry: the title
// required and at most 20 characters, the content at most 200, the dates in range, the end not
// before the begin), the repeat's (CheckRepeat, NoWeekdayTicked), the warning's
// (CheckWarningMinutes; "0" is none).
//
// The repeat: a name with --every N (the interval), --until DATE (no occurrence begins after
// that day) or --count N (occurrences in all, the first included), and for weekly --weekdays
// mo,tu,we,th,fr,sa,su (the begin's weekday without it); or an RRULE text, read as the store
// reads one (ReadStored) for the first occurrence, which takes none of those options.
AddReading ReadAdd(const AddOptions &options, const QDate &today, bool chinese);
