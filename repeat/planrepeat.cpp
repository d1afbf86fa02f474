#include "repeat/planrepeat.h"

#include "repeat/repeatwords.h"

std::shared_ptr<const RepeatingPlan> MakeRepeatingPlan(const RepeatRule &rule, TimeValue begin,
                                                       TimeValue end,
                                                       std::shared_ptr<const WorkdayCalendar> workdays)
{
    if (!rule.Repeats())
        return nullptr;
    return MakeRepeatingPlan(rule, begin, end, std::move(workdays), TimeToLocal(begin));
}

std::shared_ptr<const RepeatingPlan> MakeRepeatingPlan(const RepeatRule &rule, TimeValue begin,
                                                       TimeValue end,
                                                       std::shared_ptr<const WorkdayCalendar> workdays,
                                                       const LocalDateTime &first)
{
    if (!rule.Repeats())
        return nullptr;
    RepeatSeries series(rule, begin, end, std::move(workdays));
    if (!series.Repeats())
        return nullptr;
    return std::make_shared<const RepeatingPlan>(std::move(series), first);
}

QString RepeatingPlan::Words() const
{
    std::call_once(m_wordsMade, [this] { m_words = DescribeRepeat(m_series.Rule(), m_first); });
    return m_words;
}
