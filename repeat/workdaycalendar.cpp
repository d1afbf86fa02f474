#include "repeat/workdaycalendar.h"

#include "store/calendardate.h"

#include <algorithm>

namespace {

// 1900-01-01, a Monday: the origin of the counts.
constexpr qint64 kOrigin = DayNumber(CalendarDate{1900, 1, 1});
static_assert((kOrigin % 7 + 7 + 4) % 7 == 1, "the origin must be a Monday");

qint64 FloorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// 0 = Sunday .. 6 = Saturday; 1970-01-01 was a Thursday.
int WeekdayOf(qint64 day)
{
    return int(((day + 4) % 7 + 7) % 7);
}

// Monday to Friday before day, counted from kOrigin.
qint64 PlainBefore(qint64 day)
{
    const qint64 t = day - kOrigin;
    const qint64 weeks = FloorDiv(t, 7);
    return 5 * weeks + std::min<qint64>(t - 7 * weeks, 5); // rest in [0, 6]
}

// The Monday-to-Friday day whose PlainBefore is index.
qint64 PlainAt(qint64 index)
{
    const qint64 weeks = FloorDiv(index, 5);
    return kOrigin + 7 * weeks + (index - 5 * weeks); // rest in [0, 4]
}

} // namespace

QList<int> HolidayTableWorkdays::Years() const
{
    QList<int> years = m_table.Years();
    for (int year = kFirstStatutoryYear; year <= kLastStatutoryYear; ++year)
        if (m_table.Arrangement(year) == YearArrangement::LawOnly)
            years.append(year);
    std::sort(years.begin(), years.end());
    return years;
}

std::optional<WorkdayMark> HolidayTableWorkdays::Mark(CalendarDate date) const
{
    const std::optional<HolidayDay> day = m_table.Find(date);
    if (!day)
        return std::nullopt;
    return WorkdayMark{day->kind, day->source == HolidaySource::Notice};
}

WorkdayCalendar::WorkdayCalendar(const WorkdaySource &source)
{
    QList<int> years = source.Years();
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());
    for (const int year : years) {
        if (year < 1 || year > 9999)
            continue;
        bool marked = false;
        bool announced = false;
        const qint64 first = DayNumber(CalendarDate{quint16(year), 1, 1});
        const qint64 last = DayNumber(CalendarDate{quint16(year), 12, 31});
        for (qint64 day = first; day <= last; ++day) {
            const std::optional<WorkdayMark> mark = source.Mark(DateOfDayNumber(int(day)));
            if (!mark)
                continue;
            marked = true;
            announced = announced || mark->announced;
            const bool weekend = WeekdayOf(day) == 0 || WeekdayOf(day) == 6;
            if (mark->kind == HolidayKind::Off && !weekend)
                m_changes.push_back({day, -1});
            else if (mark->kind == HolidayKind::Workday && weekend)
                m_changes.push_back({day, +1});
        }
        if (announced)
            m_announced.push_back(year);
        else if (marked)
            m_statutory.push_back(year);
    }
    std::sort(m_changes.begin(), m_changes.end(),
              [](const Change &a, const Change &b) { return a.day < b.day; });
    std::sort(m_announced.begin(), m_announced.end());
    std::sort(m_statutory.begin(), m_statutory.end());
    m_before.reserve(m_changes.size() + 1);
    for (const Change &c : m_changes)
        m_before.push_back(m_before.back() + c.delta);
}

qint64 WorkdayCalendar::DayNumberOf(CalendarDate date)
{
    return DayNumber(date);
}

bool WorkdayCalendar::HasArrangement(int year) const
{
    return std::binary_search(m_announced.begin(), m_announced.end(), year);
}

bool WorkdayCalendar::HasStatutoryDaysOnly(int year) const
{
    return std::binary_search(m_statutory.begin(), m_statutory.end(), year);
}

bool WorkdayCalendar::IsWorkdayNumber(qint64 day) const
{
    const auto it = std::lower_bound(m_changes.begin(), m_changes.end(), day,
                                     [](const Change &c, qint64 d) { return c.day < d; });
    if (it != m_changes.end() && it->day == day)
        return it->delta > 0;
    const int weekday = WeekdayOf(day);
    return weekday >= 1 && weekday <= 5;
}

qint64 WorkdayCalendar::WorkdaysBefore(qint64 day) const
{
    const auto it = std::lower_bound(m_changes.begin(), m_changes.end(), day,
                                     [](const Change &c, qint64 d) { return c.day < d; });
    return PlainBefore(day) + m_before[std::size_t(it - m_changes.begin())];
}

qint64 WorkdayCalendar::WorkdayAt(qint64 index) const
{
    // The changes move a count by at most their number, so the day lies between the plain
    // days of index -+ that number; the first day x whose next day counts past index is it.
    const qint64 spread = qint64(m_changes.size()) + 1;
    qint64 lo = PlainAt(index - spread) - 7;
    qint64 hi = PlainAt(index + spread) + 7;
    while (lo < hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (WorkdaysBefore(mid + 1) > index)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

qint64 WorkdayCalendar::WorkdayAfter(qint64 day, qint64 k) const
{
    // A few steps ahead: day by day (a workday comes at least every few days); further, by
    // the count.
    if (k > 8)
        return WorkdayAt(WorkdaysBefore(day + 1) + k - 1);
    auto next = std::upper_bound(m_changes.begin(), m_changes.end(), day,
                                 [](qint64 d, const Change &c) { return d < c.day; });
    while (k > 0) {
        ++day;
        bool workday;
        if (next != m_changes.end() && next->day == day) {
            workday = next->delta > 0;
            ++next;
        } else {
            const int weekday = WeekdayOf(day);
            workday = weekday >= 1 && weekday <= 5;
        }
        if (workday)
            --k;
    }
    return day;
}
