#include "repeat/generaldays.h"

#include "store/calendardate.h"

#include <algorithm>

GeneralDays::GeneralDays(std::unique_ptr<IcalRule> rule, const LocalDateTime &first,
                         qint64 firstDay, qint64 lastDay)
    : m_rule(std::move(rule)), m_first(first), m_firstDay(firstDay), m_lastDay(lastDay),
      m_lastYear(YearOf(lastDay))
{
}

int GeneralDays::YearOf(qint64 day)
{
    return DateOfDayNumber(int(day)).year;
}

const std::vector<qint64> *GeneralDays::Year(int year) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (year > m_lastYear || (m_endYear && year > *m_endYear))
        return nullptr;
    auto it = m_years.find(year);
    if (it == m_years.end()) {
        Fill(year);
        it = m_years.find(year);
        if (it == m_years.end())
            return nullptr;
    }
    return &it->second;
}

void GeneralDays::Fill(int year) const
{
    const qint64 yearFirst = DayNumber(CalendarDate{quint16(year), 1, 1});
    const qint64 yearLast =
        std::min<qint64>(DayNumber(CalendarDate{quint16(year), 12, 31}), m_lastDay);
    IcalDays days(m_rule->Get(), m_first);
    if (yearFirst > m_firstDay + 1)
        days.SkipTo(yearFirst);
    std::vector<qint64> found;
    std::optional<qint64> beyond;
    while (const std::optional<qint64> day = days.Next()) {
        if (*day <= m_firstDay || *day < yearFirst)
            continue;
        if (*day > yearLast) {
            beyond = *day;
            break;
        }
        found.push_back(*day);
    }
    m_years.emplace(year, std::move(found));
    if (!beyond) {
        m_endYear = year; // libical has nothing after this year
        return;
    }
    // The years the next day skips hold nothing.
    for (int empty = year + 1; empty < YearOf(*beyond) && empty <= m_lastYear; ++empty)
        m_years.emplace(empty, std::vector<qint64>());
}
