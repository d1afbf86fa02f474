#include "repeat/generaldays.h"

#include "store/calendardate.h"

#include <algorithm>

namespace {

// The values of one of libical's BY lists.
template <std::size_t N>
int Entries(const short (&list)[N])
{
    int n = 0;
    while (n < int(N) && list[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

// The most occurrences libical gives in one period of the rule's FREQ (a day, a week, a month,
// a year), each BY list read as the most days it can pick there; 0 for a rule read otherwise.
int MostInPeriod(const icalrecurrencetype &r)
{
    if (Entries(r.by_second) || Entries(r.by_minute) || Entries(r.by_hour)
        || Entries(r.by_year_day) || Entries(r.by_week_no))
        return 0;
    const int setPos = Entries(r.by_set_pos);
    const int monthDays = Entries(r.by_month_day);
    const int months = Entries(r.by_month);
    const int days = Entries(r.by_day);
    int numbered = 0;
    for (int i = 0; i < days; ++i)
        numbered += icalrecurrencetype_day_position(r.by_day[i]) != 0 ? 1 : 0;
    const int plain = days - numbered;
    int most = 0;
    switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
        most = 1;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        most = days ? std::min(days, 7) : 1;
        break;
    case ICAL_MONTHLY_RECURRENCE:
        most = monthDays ? monthDays : days ? numbered + 5 * plain : 1;
        break;
    case ICAL_YEARLY_RECURRENCE: {
        const int inMonths = months ? months : 12;
        if (monthDays)
            most = inMonths * monthDays;
        else if (days)
            most = months ? inMonths * (numbered + 5 * plain) : numbered + 53 * plain;
        else
            most = months ? months : 1;
        break;
    }
    default:
        return 0;
    }
    return setPos ? std::min(most, setPos) : most;
}

qint64 MonthCount(qint64 day)
{
    const CalendarDate date = DateOfDayNumber(int(day));
    return qint64(date.year) * 12 + date.month - 1;
}

} // namespace

GeneralDays::GeneralDays(std::unique_ptr<IcalRule> rule, const LocalDateTime &first,
                         qint64 firstDay, qint64 lastDay, qint64 countAfter)
    : m_rule(std::move(rule)), m_first(first), m_firstDay(firstDay),
      m_firstYear(YearOf(firstDay)), m_lastYearBound(YearOf(lastDay)), m_lastDay(lastDay),
      m_lastYear(YearOf(lastDay))
{
    const icalrecurrencetype &r = m_rule->Get();
    m_mostInPeriod = MostInPeriod(r);
    m_interval = std::max<qint64>(1, r.interval);
    switch (r.freq) {
    case ICAL_WEEKLY_RECURRENCE: {
        // The first day of the first one's week (1970-01-01 was a Thursday; SU = 1 in libical).
        const int weekday = int(((firstDay + 4) % 7 + 7) % 7);
        const int weekStart = std::clamp(int(r.week_start) - 1, 0, 6);
        m_period0 = firstDay - (weekday - weekStart + 7) % 7;
        break;
    }
    case ICAL_MONTHLY_RECURRENCE:
        m_period0 = MonthCount(firstDay);
        break;
    case ICAL_YEARLY_RECURRENCE:
        m_period0 = m_firstYear;
        break;
    default:
        m_period0 = firstDay;
        break;
    }
    // A count the days up to lastDay cannot exhaust bounds nothing.
    if (countAfter >= 0 && countAfter < MostUpTo(lastDay))
        m_countAfter = countAfter;
    m_walkedYear = m_firstYear - 1;
}

qint64 GeneralDays::MostUpTo(qint64 day) const
{
    qint64 most = day - m_firstDay; // one a day at most
    if (m_mostInPeriod == 0 || most <= 0)
        return most;
    qint64 periods = 0; // the rule's periods from the first one's to day's, less one
    switch (m_rule->Get().freq) {
    case ICAL_DAILY_RECURRENCE:
        periods = (day - m_period0) / m_interval;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        periods = (day - m_period0) / 7 / m_interval;
        break;
    case ICAL_MONTHLY_RECURRENCE:
        periods = (MonthCount(day) - m_period0) / m_interval;
        break;
    case ICAL_YEARLY_RECURRENCE:
        periods = (YearOf(day) - m_period0) / m_interval;
        break;
    default:
        return most;
    }
    // One period more than there are, for a day a SKIP moves into the next.
    return std::min(most, m_mostInPeriod * (periods + 2));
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
    if (m_countAfter >= 0 && !m_walkEnded && MostUpTo(yearLast) > m_countAfter) {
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
