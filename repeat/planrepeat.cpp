#include "repeat/planrepeat.h"

#include "repeat/repeatwords.h"

std::shared_ptr<const RepeatingPlan> MakeRepeatingPlan(const RepeatRule &rule, TimeValue begin,
                                                       TimeValue end,
                                                       std::shared_ptr<const WorkdayCalendar> workdays)
{
    if (!rule.Repeats())
        return nullptr;
    RepeatSeries series(rule, begin, end, std::move(workdays));
    if (!series.Repeats())
        return nullptr;
    QString words = DescribeRepeat(rule, TimeToLocal(begin));
    return std::make_shared<const RepeatingPlan>(std::move(series), std::move(words));
}
