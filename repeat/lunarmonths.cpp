#include "repeat/lunarmonths.h"

#include "store/calendardate.h"

#include <algorithm>
#include <optional>

namespace {

std::vector<LunarMonth> BuildMonths()
{
    std::vector<LunarMonth> months;
    const qint64 last = DayNumber(kLastLunarDay);
    // The first covered day lies inside a month; step from that month's first day by the
    // lengths the lunar layer gives.
    const std::optional<LunarDate> opening = ToLunar(kFirstLunarDay);
    if (!opening)
        return months;
    qint64 start = DayNumber(kFirstLunarDay) - (opening->day - 1);
    LunarDate month = *opening;
    while (start <= last) {
        const int days = LunarMonthDays(month.year, month.month, month.leap);
        if (days == 0)
            break;
        months.push_back({start, days, month.year, month.month, month.leap});
        start += days;
        if (start > last)
            break;
        const std::optional<LunarDate> next = ToLunar(DateOfDayNumber(int(start)));
        if (!next || next->day != 1)
            break;
        month = *next;
    }
    months.shrink_to_fit();
    return months;
}

} // namespace

const std::vector<LunarMonth> &LunarMonths()
{
    static const std::vector<LunarMonth> months = BuildMonths();
    return months;
}

qint64 LunarMonthAt(qint64 day)
{
    const std::vector<LunarMonth> &months = LunarMonths();
    const auto it = std::upper_bound(months.begin(), months.end(), day,
                                     [](qint64 d, const LunarMonth &m) { return d < m.start; });
    return qint64(it - months.begin()) - 1;
}
