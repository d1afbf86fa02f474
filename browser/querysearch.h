#pragma once

#include "store/planseries.h"
#include "store/plansnapshot.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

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

// The repeating reminders (those with a rule in TRepeat) whose Title or ReminderText holds
// keyword, which is not empty, over the whole table, latest begin first: what a keyword search
// with a range asks the series of (QuerySeries::InRange).
QueryStatement RepeatingMatchStatement(const QString &keyword);

// The search: every reminder when keyword is exactly the empty text and there is no range;
// those that overlap range when one is given; those whose Title or ReminderText holds keyword
// when it is not empty (blanks are a keyword like any other); both conditions when both are
// given. Always latest begin first.
QueryStatement SearchStatement(const QString &keyword, const std::optional<DayRange> &range);

// ---- repeating reminders -------------------------------------------------------------------
//
// The statements read TPlan, which holds a repeating reminder's first occurrence only. What the
// list shows of a repeating reminder comes from the loaded list's series: without a range it
// is one row, its own; with a range it is one row when an occurrence meets the range (by the
// rule of RangeStatement over the occurrence's begin and end), showing the first occurrence
// that does. One-offs are listed as the statement gives them.

// A reminder as a search lists it.
struct FoundPlan
{
    qint32 id = 0;
    // Its row's texts as the store gives them (NULL as the empty text).
    QString title, text, begin, end, isValid, isWholeDay;
    // The begin and end the list shows: the row's own, but for a repeating reminder found by a
    // range its first occurrence there ("yyyy-mm-dd hh:mm:ss").
    QString shownBegin, shownEnd;
    bool repeats = false;
    QString words; // the rule in words (PlanSeries::Words); empty for a one-off

    friend bool operator==(const FoundPlan &, const FoundPlan &) = default;
};

// A one-off's FoundPlan: the row's texts, shown as they are.
FoundPlan FoundRow(qint32 id, const QString &title, const QString &text, const QString &begin,
                   const QString &end, const QString &isValid, const QString &isWholeDay);

// The first occurrence of series that meets range: begin not after the last day's 23:59:59 and
// end not before the first day's 00:00:00, local time. Nothing when none does. Two queries of
// the series, whatever the length of the range or the age of the series.
std::optional<Occurrence> FirstMeeting(const PlanSeries &series, const DayRange &range);

// plan as the list shows it under series (null: a one-off, returned as it is): with the rule's
// words, and with a range shown at its first occurrence there; nothing when the range is given
// and no occurrence meets it.
std::optional<FoundPlan> ShownUnder(FoundPlan plan, const PlanSeries *series,
                                    const std::optional<DayRange> &range);

// The repeating reminders of a loaded list, found by their IDs: what the searches ask of it.
// It holds the snapshot, so the series stay as long as it does.
class QuerySeries
{
public:
    // A list without repeating reminders.
    QuerySeries() = default;
    explicit QuerySeries(std::shared_ptr<const PlanSnapshot> snapshot);

    bool IsEmpty() const { return m_positions.isEmpty(); }
    // The series of the reminder with this ID; null for a one-off or an ID not in the list.
    const PlanSeries *Find(qint32 id) const;
    // Every repeating reminder of the list with an occurrence in range, shown there, in the
    // list's order (latest BeginDate first). The row's texts are the loaded values in the
    // stored form. What the search without a keyword lists of them.
    std::vector<FoundPlan> InRange(const DayRange &range) const;
    // The repeating reminders among rows with an occurrence in range, shown there, in the
    // order of rows: what a keyword search lists of them, rows being the keyword's matches
    // over the whole table.
    std::vector<FoundPlan> InRange(const std::vector<FoundPlan> &rows, const DayRange &range) const;

private:
    std::shared_ptr<const PlanSnapshot> m_snapshot;
    QHash<qint32, std::size_t> m_positions; // ID -> position in the snapshot's items
};

// The list of a search. found: the statement's rows in its order (SearchStatement for the same
// keyword and range). Without a range, each of them, the repeating ones with their words.
// With a range, found's one-offs in their order and repeating (the repeating reminders the
// search finds, shown at their first occurrence in the range: QuerySeries::InRange) in place of
// found's repeating rows, merged by the begin shown, latest first; of equal begins the one-offs
// come first, then repeating in its order.
std::vector<FoundPlan> ListFound(std::vector<FoundPlan> found, std::vector<FoundPlan> repeating,
                                 const QuerySeries &series, const std::optional<DayRange> &range);
