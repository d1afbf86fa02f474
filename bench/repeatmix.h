#pragma once

// The repeating reminders the benches mix among one-offs: each kind of rule the editor makes, as
// it stores them, and an imported rule, read from the stored form as a load reads them; and the
// snapshot a load would publish of such a list.

#include "almanac/holidaytable.h"
#include "repeat/planrepeat.h"
#include "repeat/ruletext.h"
#include "repeat/workdaycalendar.h"
#include "store/plansnapshot.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace RepeatMix {

struct Kind
{
    const char *rrule;
    int workdays;
    LocalDateTime first; // a first occurrence the rule fits; benches move its year and hour
};

inline constexpr Kind kKinds[] = {
    {"FREQ=DAILY", 0, {2025, 3, 1, 9, 0, 0}},
    {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", 1, {2025, 3, 3, 9, 0, 0}},
    {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,FR", 0, {2025, 3, 3, 19, 0, 0}},
    {"FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1", 0, {2025, 1, 31, 10, 0, 0}},
    {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28,29;BYSETPOS=-1", 0, {2024, 2, 29, 8, 0, 0}},
    {"RSCALE=CHINESE;FREQ=MONTHLY", 0, {2025, 1, 29, 8, 0, 0}},
    {"RSCALE=CHINESE;FREQ=YEARLY;SKIP=BACKWARD", 0, {2020, 5, 30, 8, 0, 0}},
    {"FREQ=MONTHLY;BYDAY=-1FR", 0, {2025, 1, 31, 18, 0, 0}},
};

// The workdays of the shipped holiday table, made once.
inline std::shared_ptr<const WorkdayCalendar> Workdays()
{
    static const HolidayTable table = LoadHolidayTable(QString(), nullptr);
    static const auto calendar =
        std::make_shared<const WorkdayCalendar>(HolidayTableWorkdays(table));
    return calendar;
}

// The series of kind's rule for a row from begin to end whose first occurrence is first; a
// bench whose rule does not repeat measures nothing, so it stops there.
inline std::shared_ptr<const PlanSeries> Series(const Kind &kind, const LocalDateTime &first,
                                                TimeValue begin, TimeValue end)
{
    const RuleReading reading =
        ReadStored(StoredRule{QString::fromLatin1(kind.rrule), kind.workdays}, first);
    auto series = reading.rule ? MakeRepeatingPlan(*reading.rule, begin, end, Workdays()) : nullptr;
    if (!series)
        std::abort();
    return series;
}

// The rows with their series (null for a one-off) as a load publishes them: latest begin first,
// equal begins in the order given; without series at all when none repeats.
inline std::shared_ptr<const PlanSnapshot>
Snapshot(std::vector<std::pair<PlanItem, std::shared_ptr<const PlanSeries>>> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.first.BeginDate > b.first.BeginDate;
    });
    const bool repeats = std::any_of(rows.begin(), rows.end(),
                                     [](const auto &row) { return row.second != nullptr; });
    std::vector<PlanItem> items;
    PlanRepeats series;
    for (auto &[item, itsSeries] : rows) {
        items.push_back(std::move(item));
        if (repeats)
            series.series.push_back(std::move(itsSeries));
    }
    return std::make_shared<const PlanSnapshot>(std::move(items), std::vector<UnreadablePlan>(),
                                                1, std::move(series));
}

} // namespace RepeatMix
