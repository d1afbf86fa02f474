#pragma once

#include "store/timevalue.h"

#include <QString>
#include <QStringList>

#include <optional>

// The rules of the reminder editor that need no window: the text limits, the range of
// date-times a reminder can hold, the checks of a save and the texts of a query row.

// Limits in characters of the user interface's strings (UTF-16 code units), counted as the
// text is stored.
inline constexpr int kTitleLimit = 20;
inline constexpr int kContentLimit = 200;

// Line breaks. The content edit shows every line break of a content as one '\n', whether it
// was stored as CR LF, a lone CR or a lone LF; stored contents and the exchange files keep them
// as CR LF.
//
// The content to store for a text shown in the edit: each '\n' becomes CR LF, nothing else
// changes.
QString StoredContent(const QString &shown);
// How long shown is once stored: a line break counts two, every other UTF-16 unit one.
qsizetype StoredLength(QStringView shown);

// The two characters that typing into the title or the content drops: '"' and '|'.
bool IsRefusedTypedChar(QChar c);
bool HasRefusedTypedChar(const QString &text);
QString WithoutRefusedTypedChars(QString text);

// How much of one edit a text limit lets stand. The edit is taken as a single replacement:
// the characters between the common head and tail of before and after were inserted.
struct LimitedEdit
{
    qsizetype start = 0;    // where the inserted characters begin in after
    qsizetype inserted = 0; // how many were inserted
    qsizetype kept = 0;     // how many of them, from the front, the limit lets stand
};

// The inserted characters are cut so that the text ends at most limit long, its length counted
// as stored (StoredLength: a line break takes two). A text that was already longer (a stored
// reminder) may shrink but gains nothing. A cut never splits a surrogate pair, and a line break
// that does not fit whole is cut with what follows it.
LimitedEdit LimitEdit(const QString &before, const QString &after, int limit);

// Reminders hold local date-times whose time values lie from 1970-01-01 00:00:00 UTC to the
// last second of the year 3000.
//
// The first local date whose 00:00:00 lies at or after 1970-01-01 00:00:00 UTC in the current
// time zone: 1970-01-01 at or west of Greenwich, 1970-01-02 east of it. Every time of day on it
// and after it, up to the year's range end, forms a time value.
LocalDateTime EarliestEntryDay();
// 3000-12-31, the last date of the range.
LocalDateTime LatestEntryDay();

// The date the editor opens on for a day the calendar selected: the day itself when it lies
// from EarliestEntryDay() to LatestEntryDay(), otherwise the nearer end of that range (the
// calendar can show days back to December 1899). The time fields of the result are 0.
LocalDateTime EntryDayFor(int year, int month, int day);

// The time value of a local date-time within the range above; nothing outside it or for fields
// that form no date-time.
std::optional<TimeValue> EntryTime(const LocalDateTime &local);

enum class EntryFault {
    None,
    TitleTooLong,
    ContentTooLong,
    EmptyTitle,
    BeginOutOfRange,
    EndOutOfRange,
    EndBeforeBegin,
};

struct EntryCheck
{
    EntryFault fault = EntryFault::None;
    QString message;  // what the user is told; empty when fault is None
    TimeValue begin = 0; // set when fault is None
    TimeValue end = 0;
};

// The checks of a save, the first fault found winning: a title over kTitleLimit, a content over
// kContentLimit, an empty title (a title of blanks passes), a begin or an end outside the range,
// an end before the begin (equal is accepted).
EntryCheck CheckEntry(const QString &title, const QString &content, const LocalDateTime &begin,
                      const LocalDateTime &end);

// Columns 1 to 6 of the query dialog's row for a saved reminder (see QueryRowSink).
QStringList QueryRowTexts(const QString &title, const QString &content, TimeValue begin,
                          TimeValue end, bool wholeDay, bool stopped);
