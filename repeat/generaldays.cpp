#include "repeat/generaldays.h"

#include "store/calendardate.h"

#include <algorithm>

GeneralDays::GeneralDays(std::unique_ptr<IcalRule> rule, const LocalDateTime &first,
                         qint64 firstDay, qint64 lastDay, qint64 countAfter)
    : m_rule(std::move(rule)), m_first(first), m_firstDay(firstDay),
      m_firstYear(YearOf(firstDay)), m_lastYearBound(YearOf(lastDay)), m_lastDay(lastDay),
      m_lastYear(YearOf(lastDay))
{
    // A count the days up to lastDay cannot exhaust bounds nothing.
    if (countAfter >= 0 && countAfter < lastDay - firstDay)
        m_countAfter = countAfter;
    m_walkedYear = m_firstYear - 1;
}

int GeneralDays::YearOf(qint64 day)
{
    return DateOfDayNumber(int(day)).year;
}

const std::vector<qint64> *GeneralDays::Year(int year) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return YearLocked(year);
}

const std::vector<qint64> *GeneralDays::YearLocked(int year) const
{
    if (year > m_lastYear || (m_endYear && year > *m_endYear))
        return nullptr;
    auto it = m_years.find(year);
    if (it != m_years.end())
        return &it->second;
    // A year that could hold a day past the count is filled once the walk knows where the
    // count runs out.
    const qint64 yearLast =
        std::min<qint64>(DayNumber(CalendarDate{quint16(year), 12, 31}), m_lastDay);
    if (m_countAfter >= 0 && !m_walkEnded && yearLast - m_firstDay > m_countAfter) {
        WalkThrough(year);
        if (year > m_lastYear)
            return nullptr;
    }
    Fill(year);
    it = m_years.find(year);
    return it == m_years.end() ? nullptr : &it->second;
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
        m_endYear = year; // libical has nothing after this year (or the count ends in it)
        return;
    }
    // The years the next day skips hold nothing.
    for (int empty = year + 1; empty < YearOf(*beyond) && empty <= m_lastYear; ++empty)
        m_years.emplace(empty, std::vector<qint64>());
}

void GeneralDays::WalkThrough(int year) const
{
    if (m_walkEnded)
        return;
    if (!m_walk) {
        m_walk = std::make_unique<IcalDays>(m_rule->Get(), m_first);
        m_before.assign(1, 0);
    }
    while (!m_walkEnded && m_walkedYear < year) {
        std::optional<qint64> day = m_walkPending;
        m_walkPending.reset();
        if (!day)
            day = m_walk->Next();
        if (!day || *day > m_lastDay) {
            m_walkEnded = true;
            break;
        }
        if (*day <= m_firstDay)
            continue;
        const int dayYear = YearOf(*day);
        if (dayYear > year) {
            m_walkPending = day;
            m_walkedYear = year;
            break;
        }
        while (m_firstYear + int(m_before.size()) <= dayYear)
            m_before.push_back(m_walkCount);
        ++m_walkCount;
        m_walkLastDay = *day;
        if (m_countAfter >= 0 && m_walkCount == m_countAfter) {
            // The count's last day: nothing after it, and the iterator is done with.
            m_lastDay = *day;
            m_lastYear = dayYear;
            m_walkEnded = true;
        }
    }
    if (m_walkEnded)
        m_walk.reset();
    else
        while (m_firstYear + int(m_before.size()) <= year + 1)
            m_before.push_back(m_walkCount);
}

qint64 GeneralDays::BeforeYear(int year) const
{
    if (year <= m_firstYear)
        return 0;
    WalkThrough(year - 1);
    const std::size_t i = std::size_t(year - m_firstYear);
    return i < m_before.size() ? m_before[i] : m_walkCount; // past the walk's end: every day
}

qint64 GeneralDays::CountBefore(qint64 day) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (day <= m_firstDay + 1)
        return 0;
    const int year = YearOf(day);
    qint64 count = BeforeYear(year);
    if (const std::vector<qint64> *days = YearLocked(year))
        count += std::lower_bound(days->begin(), days->end(), day) - days->begin();
    return count;
}

std::optional<qint64> GeneralDays::LastDay() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_countAfter >= 0) {
        WalkThrough(m_lastYear);
        return m_walkCount > 0 ? std::optional<qint64>(m_walkLastDay) : std::nullopt;
    }
    // Back from the last day a day may have, year by year.
    for (int year = m_lastYear; year >= m_firstYear; --year) {
        const std::vector<qint64> *days = YearLocked(year);
        if (days && !days->empty())
            return days->back();
    }
    return std::nullopt;
}
