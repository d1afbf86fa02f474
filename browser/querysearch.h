#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

// The searches of the query dialog over TPlan. Each is one statement with its values bound,
// never spliced into its text, so that no keyword can change what the statement does.

// A range of whole days, both ends included.
struct DayRange
{
    QDate first;
    QDate last;
};

// The bounds of a range as texts in the store's form "yyyy-mm-dd hh:mm:ss" (four-digit year,
// the rest two digits): the first day at 00:00:00 and the last day at 23:59:59. They are texts,
// not time values, so any date forms them, one before 1970 included. The store compares its
// date-times as texts, which orders them as time does.
QString RangeBeginBound(const QDate &first);
QString RangeEndBound(const QDate &last);

// True when the first day of the range lies after its last: the search is refused with
// kRangeRefused. The same day at both ends is a range of one day.
bool IsRangeRefused(const DayRange &range);
inline const QString kRangeRefused = QStringLiteral("搜索开始时间不能大于结束时间");

// A LIKE pattern, for "like ? escape '\'", that matches every text holding keyword as a
// substring: '%', '_' and '\' in keyword match themselves and nothing else. Letter case follows
// the engine's LIKE (ASCII letters match either case).
QString SubstringPattern(const QString &keyword);

struct QueryStatement
{
    QString text;
    QVariantList values;
};

// The reminders that overlap range (BeginDate not after the end bound and EndDate not before
// the begin bound), latest begin first. The dialog opens with this over the selected day.
QueryStatement RangeStatement(const DayRange &range);

// The search: every reminder when keyword is exactly the empty text and there is no range;
// those that overlap range when one is given; those whose Title or ReminderText holds keyword
// when it is not empty (blanks are a keyword like any other); both conditions when both are
// given. Always latest begin first.
QueryStatement SearchStatement(const QString &keyword, const std::optional<DayRange> &range);
