#pragma once

#include "repeat/repeatrule.h"
#include "repeat/repeatseries.h"
#include "store/planseries.h"

#include <QString>

#include <memory>
#include <mutex>

// A repeating reminder's occurrences as a loaded list carries them (PlanSeries): its rule's
// series, and the rule in words (DescribeRepeat for the first occurrence's local date-time),
// worked out when first asked for, once, from any thread: a load of many reminders does not
// spend on the words of those nobody looks at. What stands above repeat/ (the editor) reaches
// the rule through RepeatOf.
class RepeatingPlan final : public PlanSeries
{
public:
    RepeatingPlan(RepeatSeries series, const LocalDateTime &first)
        : m_series(std::move(series)), m_first(first)
    {
    }

    const RepeatSeries &Series() const { return m_series; }

    std::vector<Occurrence> Meeting(TimeValue from, TimeValue to) const override
    {
        return m_series.Meeting(from, to);
    }
    quint64 DayMask(CalendarDate first, int days) const override
    {
        return m_series.DayMask(first, days);
    }
    int SpanDays() const override { return m_series.SpanDays(); }
    int BeginSecondsOfDay() const override { return m_series.BeginSecondsOfDay(); }
    std::optional<Occurrence> NextAtOrAfter(TimeValue time) const override
    {
        return m_series.NextAtOrAfter(time);
    }
    TimeValue NextChangeAfter(TimeValue now) const override
    {
        const TimeValue next = m_series.NextChangeAfter(now);
        return next == RepeatSeries::kNever ? kNever : next;
    }
    std::optional<Occurrence> On(CalendarDate date) const override { return m_series.On(date); }
    QString Words() const override;

private:
    RepeatSeries m_series;
    LocalDateTime m_first;
    mutable std::once_flag m_wordsMade;
    mutable QString m_words;
};

// The series of a reminder whose row is (begin, end) under rule, with its words
// (DescribeRepeat, when asked); workdays answers a Workdays rule. Null for a rule that does not repeat
// (Once, or one RuleProblem refuses for this first occurrence).
std::shared_ptr<const RepeatingPlan> MakeRepeatingPlan(const RepeatRule &rule, TimeValue begin,
                                                       TimeValue end,
                                                       std::shared_ptr<const WorkdayCalendar> workdays);
// The same for a caller that has the local date-time of begin (TimeToLocal(begin)) at hand.
std::shared_ptr<const RepeatingPlan> MakeRepeatingPlan(const RepeatRule &rule, TimeValue begin,
                                                       TimeValue end,
                                                       std::shared_ptr<const WorkdayCalendar> workdays,
                                                       const LocalDateTime &first);

// The repeat series behind a loaded list's series, for what needs the rule itself (the editor
// opening a reminder); null for null or a series of another kind.
inline const RepeatingPlan *RepeatOf(const PlanSeries *series)
{
    return dynamic_cast<const RepeatingPlan *>(series);
}
