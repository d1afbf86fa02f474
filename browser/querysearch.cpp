#include "browser/querysearch.h"

#include "store/timevalue.h"

#include <algorithm>
#include <iterator>

namespace {

QString DayBound(const QDate &day, const char *time)
{
    return QString::asprintf("%04d-%02d-%02d %s", day.year(), day.month(), day.day(), time);
}

} // namespace

QString RangeBeginBound(const QDate &first)
{
    return DayBound(first, "00:00:00");
}

QString RangeEndBound(const QDate &last)
{
    return DayBound(last, "23:59:59");
}

bool IsRangeRefused(const DayRange &range)
{
    return range.first > range.last;
}

QString SubstringPattern(const QString &keyword)
{
    QString pattern;
    pattern.reserve(keyword.size() * 2 + 2);
    pattern.append(u'%');
    for (const QChar c : keyword) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern.append(u'\\');
        pattern.append(c);
    }
    pattern.append(u'%');
    return pattern;
}

QueryStatement RangeStatement(const DayRange &range)
{
    return {QStringLiteral("select * from TPlan where BeginDate <=? and EndDate>=?  order by "
                           "BeginDate desc"),
            {RangeEndBound(range.last), RangeBeginBound(range.first)}};
}

QueryStatement RepeatingMatchStatement(const QString &keyword)
{
    const QString pattern = SubstringPattern(keyword);
    return {QStringLiteral("select * from TPlan where ID in (select PlanID from TRepeat) and "
                           "(Title like ? escape '\\' or ReminderText like ? escape '\\') "
                           "order by BeginDate desc"),
            {pattern, pattern}};
}

QueryStatement SearchStatement(const QString &keyword, const std::optional<DayRange> &range)
{
    if (keyword.isEmpty()) {
        if (range)
            return RangeStatement(*range);
        return {QStringLiteral("select * from TPlan order by BeginDate desc"), {}};
    }
    const QString pattern = SubstringPattern(keyword);
    if (range)
        return {QStringLiteral("select * from TPlan where BeginDate <=? and EndDate>=? and  "
                               "(Title like ? escape '\\' or  ReminderText like ? escape '\\')  "
                               "order by BeginDate desc"),
                {RangeEndBound(range->last), RangeBeginBound(range->first), pattern, pattern}};
    return {QStringLiteral("select * from TPlan where Title like ? escape '\\' or ReminderText "
                           "like ? escape '\\' order by BeginDate desc"),
            {pattern, pattern}};
}

FoundPlan FoundRow(qint32 id, const QString &title, const QString &text, const QString &begin,
                   const QString &end, const QString &isValid, const QString &isWholeDay)
{
    return {id, title, text, begin, end, isValid, isWholeDay, begin, end, false, {}};
}

namespace {

// A range's bounds as time values, worked out once for all the series asked about it.
struct RangeTimes
{
    explicit RangeTimes(const DayRange &range)
        : from(LocalToTime({range.first.year(), range.first.month(), range.first.day(), 0, 0, 0})),
          to(LocalToTime({range.last.year(), range.last.month(), range.last.day(), 23, 59, 59}))
    {
    }

    std::optional<TimeValue> from, to;
};

std::optional<Occurrence> FirstMeetingTimes(const PlanSeries &series, const RangeTimes &range)
{
    if (!range.from || !range.to)
        return std::nullopt;
    // The first one to meet the range began before it and still runs at its start, or is the
    // first to begin inside it: asking for the occurrences of the whole range would cost one
    // a day for a daily reminder.
    const std::vector<Occurrence> running = series.Meeting(*range.from, *range.from);
    if (!running.empty())
        return running.front();
    const std::optional<Occurrence> next = series.NextAtOrAfter(*range.from);
    if (next && next->begin <= *range.to && next->end >= *range.from)
        return next;
    return std::nullopt;
}

std::optional<FoundPlan> ShownAt(FoundPlan plan, const PlanSeries &series, const RangeTimes *range)
{
    plan.repeats = true;
    plan.words = series.Words();
    if (!range)
        return plan;
    const std::optional<Occurrence> shown = FirstMeetingTimes(series, *range);
    if (!shown)
        return std::nullopt;
    plan.shownBegin = FormatTime(shown->begin);
    plan.shownEnd = FormatTime(shown->end);
    return plan;
}

} // namespace

std::optional<Occurrence> FirstMeeting(const PlanSeries &series, const DayRange &range)
{
    return FirstMeetingTimes(series, RangeTimes(range));
}

std::optional<FoundPlan> ShownUnder(FoundPlan plan, const PlanSeries *series,
                                    const std::optional<DayRange> &range)
{
    if (!series)
        return plan;
    if (!range)
        return ShownAt(std::move(plan), *series, nullptr);
    const RangeTimes times(*range);
    return ShownAt(std::move(plan), *series, &times);
}

QuerySeries::QuerySeries(std::shared_ptr<const PlanSnapshot> snapshot)
    : m_snapshot(std::move(snapshot))
{
    if (!m_snapshot)
        return;
    const std::vector<PlanItem> &items = m_snapshot->Items();
    m_positions.reserve(qsizetype(m_snapshot->Repeating().size()));
    for (const std::size_t position : m_snapshot->Repeating())
        m_positions.insert(items[position].ID, position);
}

const PlanSeries *QuerySeries::Find(qint32 id) const
{
    const auto found = m_positions.constFind(id);
    return found == m_positions.cend() ? nullptr : m_snapshot->SeriesAt(*found);
}

std::vector<FoundPlan> QuerySeries::InRange(const DayRange &range) const
{
    std::vector<FoundPlan> shown;
    if (!m_snapshot)
        return shown;
    const RangeTimes times(range);
    const std::vector<PlanItem> &items = m_snapshot->Items();
    for (const std::size_t position : m_snapshot->Repeating()) {
        const PlanSeries *series = m_snapshot->SeriesAt(position);
        const std::optional<Occurrence> first = FirstMeetingTimes(*series, times);
        if (!first)
            continue;
        const PlanItem &item = items[position];
        FoundPlan plan =
            FoundRow(item.ID, item.Title, item.ReminderText, FormatTime(item.BeginDate),
                     FormatTime(item.EndDate), QString::number(item.IsValid),
                     QString::number(item.IsWholeDay));
        plan.shownBegin = FormatTime(first->begin);
        plan.shownEnd = FormatTime(first->end);
        plan.repeats = true;
        plan.words = series->Words();
        shown.push_back(std::move(plan));
    }
    return shown;
}

std::vector<FoundPlan> QuerySeries::InRange(const std::vector<FoundPlan> &rows,
                                            const DayRange &range) const
{
    const RangeTimes times(range);
    std::vector<FoundPlan> shown;
    for (const FoundPlan &row : rows) {
        if (const PlanSeries *series = Find(row.id)) {
            if (std::optional<FoundPlan> plan = ShownAt(row, *series, &times))
                shown.push_back(std::move(*plan));
        }
    }
    return shown;
}

std::vector<FoundPlan> ListFound(std::vector<FoundPlan> found, std::vector<FoundPlan> repeating,
                                 const QuerySeries &series, const std::optional<DayRange> &range)
{
    if (!range) {
        for (FoundPlan &plan : found) {
            if (const PlanSeries *of = series.Find(plan.id))
                plan = *ShownUnder(std::move(plan), of, std::nullopt);
        }
        return found;
    }
    std::stable_sort(repeating.begin(), repeating.end(),
                     [](const FoundPlan &a, const FoundPlan &b) { return a.shownBegin > b.shownBegin; });
    // The one-offs keep the statement's order whatever it is; each repeating row goes before
    // the first one-off that begins before it.
    std::vector<FoundPlan> listed;
    listed.reserve(found.size() + repeating.size());
    auto next = repeating.begin();
    for (FoundPlan &plan : found) {
        if (series.Find(plan.id))
            continue;
        for (; next != repeating.end() && next->shownBegin > plan.shownBegin; ++next)
            listed.push_back(std::move(*next));
        listed.push_back(std::move(plan));
    }
    std::move(next, repeating.end(), std::back_inserter(listed));
    return listed;
}
