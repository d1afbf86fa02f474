#include "repeat/repeatseries.h"

#include "store/calendardate.h"
#include "almanac/lunardate.h"
#include "repeat/generaldays.h"
#include "repeat/icalrule.h"
#include "repeat/lunarmonths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <tuple>

namespace {

constexpr qint64 kDay = 86400;
constexpr qint64 kFirstTimeDay = DayNumber(CalendarDate{quint16(kFirstYear), 1, 1});
constexpr qint64 kLastTimeDay = DayNumber(CalendarDate{quint16(kLastYear), 12, 31});
constexpr qint64 kLastLunarDayNumber = DayNumber(kLastLunarDay);
// libical expands no further than this year.
constexpr qint64 kLastIcalDay = DayNumber(CalendarDate{2582, 12, 31});
// A day after every day a series can reach: what the arithmetic gives for an occurrence past
// the lunar table or the year 9999.
constexpr qint64 kFarDay = std::numeric_limits<qint64>::max() / 4;
// Times are read as local days only between these, a little beyond the years times are formed
// for, so that a caller's "forever" (PlanIndex::kNever) reads as a day after all of them.
constexpr TimeValue kEarliestTime = (kFirstTimeDay - 2) * kDay;
constexpr TimeValue kLatestTime = (kLastTimeDay + 2) * kDay;

qint64 FloorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

qint64 CeilDiv(qint64 a, qint64 b)
{
    return -FloorDiv(-a, b);
}

// 0 = Sunday .. 6 = Saturday; 1970-01-01 was a Thursday.
int WeekdayOf(qint64 day)
{
    return int(((day + 4) % 7 + 7) % 7);
}

CalendarDate DateOf(qint64 day)
{
    return DateOfDayNumber(int(day));
}

qint64 DayOfLocal(const LocalDateTime &l)
{
    return DayNumber(CalendarDate{quint16(l.year), quint16(l.month), quint16(l.day)});
}

int SecondsOfDay(const LocalDateTime &l)
{
    return l.hour * 3600 + l.minute * 60 + l.second;
}

bool IsValidLocal(const LocalDateTime &l)
{
    return l.year >= 1 && l.year <= 9999 && l.month >= 1 && l.month <= 12 && l.day >= 1
        && l.day <= DaysInMonth(l.month, quint16(l.year)) && l.hour >= 0 && l.hour <= 23
        && l.minute >= 0 && l.minute <= 59 && l.second >= 0 && l.second <= 59;
}

const WorkdayCalendar &PlainWorkdays()
{
    static const WorkdayCalendar plain;
    return plain;
}

// Bits 0, p, 2p ... of a 64-day window: every p-th day, p 1..63.
constexpr std::array<quint64, 64> kEveryNth = [] {
    std::array<quint64, 64> bits{};
    for (int p = 1; p < 64; ++p)
        for (int i = 0; i < 64; i += p)
            bits[std::size_t(p)] |= quint64(1) << i;
    return bits;
}();

// Bits lo .. hi of a window, 0 <= lo <= hi <= 63.
constexpr quint64 WindowBits(qint64 lo, qint64 hi)
{
    return (~quint64(0) << lo) & (~quint64(0) >> (63 - hi));
}

// The lowest count of the set bits of bits (all of them when it has no more).
quint64 LowestBits(quint64 bits, qint64 count)
{
    if (std::popcount(bits) <= count)
        return bits;
    quint64 kept = 0;
    for (; count > 0; --count) {
        const quint64 lowest = bits & (~bits + 1);
        kept |= lowest;
        bits ^= lowest;
    }
    return kept;
}

// The workdays of a window of a workday calendar. A month grid asks every 每个工作日 series for
// the same window of the same calendar, so each thread keeps the last window it worked out:
// the calendar is immutable, and its identity is held weakly, which keeps it from being taken
// for a later calendar made where it was.
struct WorkdayWindow
{
    std::weak_ptr<const WorkdayCalendar> owner; // empty for Monday to Friday (no calendar)
    const WorkdayCalendar *calendar = nullptr;
    qint64 from = 0;
    int days = -1;
    quint64 bits = 0;  // bit i: the day from + i is a workday
    qint64 before = 0; // WorkdaysBefore(from)
};

const WorkdayWindow &WindowOf(const std::shared_ptr<const WorkdayCalendar> &workdays,
                              qint64 from, int days)
{
    thread_local WorkdayWindow window;
    const bool sameCalendar = window.calendar == workdays.get()
        && !window.owner.owner_before(workdays) && !workdays.owner_before(window.owner);
    if (sameCalendar && window.from == from && window.days == days)
        return window;
    const WorkdayCalendar &calendar = workdays ? *workdays : PlainWorkdays();
    window.owner = workdays;
    window.calendar = workdays.get();
    window.from = from;
    window.days = days;
    window.bits = 0;
    for (qint64 day = calendar.WorkdayAfter(from - 1, 1); day < from + days;
         day = calendar.WorkdayAfter(day, 1))
        window.bits |= quint64(1) << (day - from);
    window.before = calendar.WorkdaysBefore(from);
    return window;
}

// The calendar months and the lunar months that meet a window of days, for the kinds with one
// day a period. A month grid asks every series for the same window, so each thread keeps the
// last window of each kind it worked out: the months are the calendars' own, the same for every
// series. A window of at most 64 days meets at most 4 months of either kind (three whole ones
// hold 87 days or more).
struct MonthOfWindow
{
    qint64 start = 0; // the DayNumber of its first day
    int days = 0;
    qint64 period = 0; // calendar: year * 12 + month - 1; lunar: the position in LunarMonths()
    int year = 0;
    int month = 0;
    bool leap = false;        // lunar: a leap month
    bool leapFollows = false; // lunar: an ordinary month its year's leap month repeats
};

struct MonthsOfWindow
{
    qint64 from = 0;
    int days = -1;
    int count = 0;
    std::array<MonthOfWindow, 4> months{};
};

// The window a thread keeps, given the months of (from, days) by fill unless it holds them.
template <typename Fill>
const MonthsOfWindow &KeptWindow(MonthsOfWindow &window, qint64 from, int days, Fill fill)
{
    if (window.from != from || window.days != days) {
        window.from = from;
        window.days = days;
        window.count = 0;
        fill(window);
    }
    return window;
}

const MonthsOfWindow &CalendarMonthsOf(qint64 from, int days)
{
    thread_local MonthsOfWindow kept;
    return KeptWindow(kept, from, days, [&](MonthsOfWindow &window) {
        for (qint64 day = from; day < from + days && window.count < int(window.months.size());) {
            const CalendarDate date = DateOf(day);
            const int length = DaysInMonth(date.month, date.year);
            const qint64 start = day - (date.day - 1);
            window.months[std::size_t(window.count++)] = {
                start, length, qint64(date.year) * 12 + (date.month - 1), date.year, date.month,
                false, false};
            day = start + length;
        }
    });
}

const MonthsOfWindow &LunarMonthsOf(qint64 from, int days)
{
    thread_local MonthsOfWindow kept;
    return KeptWindow(kept, from, days, [&](MonthsOfWindow &window) {
        const std::vector<LunarMonth> &months = LunarMonths();
        for (qint64 j = std::max<qint64>(0, LunarMonthAt(from));
             j < qint64(months.size()) && months[std::size_t(j)].start < from + days
             && window.count < int(window.months.size());
             ++j) {
            const LunarMonth &m = months[std::size_t(j)];
            if (m.start + m.days <= from)
                continue;
            window.months[std::size_t(window.count++)] = {
                m.start, m.days, j, m.year, m.month, m.leap, !m.leap && LeapMonth(m.year) == m.month};
        }
    });
}

bool IsLunar(RepeatKind kind)
{
    return kind == RepeatKind::LunarMonthly || kind == RepeatKind::LunarYearly;
}

// The problems a series refuses, for a first occurrence beginning at first. probe: whether a
// General rule is expanded to see that libical takes it and gives a second occurrence (a
// series need not: it finds no days in a rule libical will not expand).
QString ProblemOf(const RepeatRule &rule, const LocalDateTime &first, bool probe)
{
    if (rule.kind == RepeatKind::Once)
        return {};
    if (rule.interval < 1 || rule.interval > kMaxRepeatInterval)
        return QStringLiteral("重复间隔应为1到%1。").arg(kMaxRepeatInterval);
    if (rule.end == RepeatEnd::AfterCount && (rule.count < 1 || rule.count > kMaxRepeatCount))
        return QStringLiteral("重复次数应为1到%1次。").arg(kMaxRepeatCount);
    if (rule.end == RepeatEnd::OnDate && !IsValidLocal(rule.until))
        return QStringLiteral("重复的结束日期无效。");
    if (rule.kind == RepeatKind::Weekly
        && (rule.weekdays > 0x7f || rule.weekStart < 0 || rule.weekStart > 6))
        return QStringLiteral("每周重复的星期无效。");
    if (IsLunar(rule.kind)
        && !ToLunar(CalendarDate{quint16(first.year), quint16(first.month), quint16(first.day)}))
        return QStringLiteral("农历重复只能用于%1年至%2年的日期。")
            .arg(kFirstLunarDay.year)
            .arg(kLastLunarDay.year);
    if (rule.kind == RepeatKind::General) {
        const std::unique_ptr<IcalRule> general = IcalRule::Read(rule.general.toLatin1());
        if (!general)
            return QStringLiteral("导入的重复规则无法展开。");
        if (!probe)
            return {};
        IcalDays days(general->Get(), first);
        if (!days.IsValid())
            return QStringLiteral("导入的重复规则无法展开。");
        // A rule libical expands to nothing after the first one repeats nothing. Finding that
        // out can walk to libical's last year.
        const qint64 firstDay = DayOfLocal(first);
        std::optional<qint64> next;
        while ((next = days.Next()) && *next <= firstDay) {
        }
        if (!next)
            return QStringLiteral("按导入的规则不会再有下一次提醒。");
    }
    return {};
}

} // namespace

RepeatSeries::RepeatSeries() : RepeatSeries(RepeatRule(), 0, 0) {}

RepeatSeries::RepeatSeries(const RepeatRule &rule, TimeValue begin, TimeValue end,
                           std::shared_ptr<const WorkdayCalendar> workdays)
    : m_kind(rule.kind), m_workdays(std::move(workdays)), m_begin(begin), m_end(end), m_rule(rule)
{
    SetUp();
}

void RepeatSeries::SetUp()
{
    m_beginLocal = TimeToLocal(m_begin);
    m_endLocal = TimeToLocal(m_end);
    m_beginSeconds = SecondsOfDay(m_beginLocal);
    m_firstDay = DayOfLocal(m_beginLocal);
    m_span = DayOfLocal(m_endLocal) - m_firstDay;
    m_last = 0;
    m_lastDay = m_firstDay;
    m_repeats = m_kind != RepeatKind::Once && ProblemOf(m_rule, m_beginLocal, false).isEmpty();
    if (!m_repeats)
        return;
    m_interval = m_rule.interval;

    // The last day an occurrence may begin on: its end must still be a time value, a lunar one
    // a day of the lunar layer, and the end date not passed.
    m_lastDay = kLastTimeDay - std::max<qint64>(m_span, 0);
    if (IsLunar(m_kind))
        m_lastDay = std::min(m_lastDay, kLastLunarDayNumber);
    if (m_kind == RepeatKind::General)
        m_lastDay = std::min(m_lastDay, kLastIcalDay);
    if (m_rule.end == RepeatEnd::OnDate) {
        const bool laterInDay = SecondsOfDay(m_beginLocal) > SecondsOfDay(m_rule.until);
        m_lastDay = std::min(m_lastDay, DayOfLocal(m_rule.until) - (laterInDay ? 1 : 0));
    }

    const CalendarDate firstDate = DateOf(m_firstDay);
    switch (m_kind) {
    case RepeatKind::Once:
    case RepeatKind::Daily:
        break;
    case RepeatKind::Workdays: {
        const WorkdayCalendar &calendar = m_workdays ? *m_workdays : PlainWorkdays();
        m_workdayBase = calendar.WorkdaysBefore(m_firstDay + 1);
        break;
    }
    case RepeatKind::Weekly: {
        const int weekday = WeekdayOf(m_firstDay);
        const quint8 days = m_rule.weekdays != 0 ? m_rule.weekdays : WeekdayBit(weekday);
        m_weekOrigin = m_firstDay - (weekday - m_rule.weekStart + 7) % 7;
        m_offsetCount = 0;
        for (int i = 0; i < 7; ++i)
            if (days & WeekdayBit((m_rule.weekStart + i) % 7))
                m_offsets[m_offsetCount++] = i;
        m_weekBits = 0;
        for (int i = 0; i < m_offsetCount; ++i)
            m_weekBits |= quint32(1) << m_offsets[i];
        m_weekBase = 0;
        // The matching days before the first one's next day, in the first one's week.
        const int into = int(m_firstDay - m_weekOrigin); // [0, 6]
        for (int i = 0; i < m_offsetCount; ++i)
            if (m_offsets[i] <= into)
                ++m_weekBase;
        break;
    }
    case RepeatKind::Monthly:
        m_period0 = qint64(firstDate.year) * 12 + (firstDate.month - 1);
        m_day = firstDate.day;
        break;
    case RepeatKind::Yearly:
        m_period0 = firstDate.year;
        m_month = firstDate.month;
        m_day = firstDate.day;
        break;
    case RepeatKind::LunarMonthly: {
        const LunarDate lunar = *ToLunar(firstDate);
        m_lunarMonth0 = LunarMonthAt(m_firstDay);
        m_day = lunar.day;
        break;
    }
    case RepeatKind::LunarYearly: {
        const LunarDate lunar = *ToLunar(firstDate);
        m_lunarYear0 = lunar.year;
        m_month = lunar.month;
        m_leap = lunar.leap;
        m_day = lunar.day;
        break;
    }
    case RepeatKind::General:
        SetUpGeneral();
        return;
    }

    m_last = CountBefore(m_lastDay + 1);
    if (m_rule.end == RepeatEnd::AfterCount)
        m_last = std::min(m_last, m_rule.count - 1);
    if (m_kind == RepeatKind::Weekly && m_last >= 1)
        m_weekLastDay = DayOf(m_last);
}

void RepeatSeries::SetUpGeneral()
{
    std::unique_ptr<IcalRule> rule = IcalRule::Read(m_rule.general.toLatin1());
    if (!rule) {
        m_repeats = false;
        return;
    }
    // The count is left to the days, which find where it runs out when a query reaches that far.
    if (m_rule.end == RepeatEnd::AfterCount && m_rule.count <= 1)
        m_lastDay = m_firstDay;
    const qint64 countAfter = m_rule.end == RepeatEnd::AfterCount ? m_rule.count - 1 : -1;
    m_general = std::make_shared<const GeneralDays>(std::move(rule), m_beginLocal, m_firstDay,
                                                    m_lastDay, countAfter);
}

qint64 RepeatSeries::DayOf(qint64 n) const
{
    const qint64 k = m_interval;
    switch (m_kind) {
    case RepeatKind::Daily:
        return m_firstDay + n * k;
    case RepeatKind::Workdays: {
        const WorkdayCalendar &calendar = m_workdays ? *m_workdays : PlainWorkdays();
        return calendar.WorkdayAt(m_workdayBase + n * k - 1);
    }
    case RepeatKind::Weekly: {
        const qint64 m = m_weekBase + n - 1; // the matching day's number from the first week
        const qint64 week = m / m_offsetCount;
        return m_weekOrigin + 7 * k * week + m_offsets[m % m_offsetCount];
    }
    case RepeatKind::Monthly: {
        const qint64 p = m_period0 + n * k;
        const qint64 year = p / 12;
        if (year > 9999)
            return kFarDay;
        const int month = int(p % 12) + 1;
        const int day = std::min(m_day, DaysInMonth(month, quint16(year)));
        return DayNumber(CalendarDate{quint16(year), quint16(month), quint16(day)});
    }
    case RepeatKind::Yearly: {
        const qint64 year = m_period0 + n * k;
        if (year > 9999)
            return kFarDay;
        const int day = std::min(m_day, DaysInMonth(m_month, quint16(year)));
        return DayNumber(CalendarDate{quint16(year), quint16(m_month), quint16(day)});
    }
    case RepeatKind::LunarMonthly: {
        const std::vector<LunarMonth> &months = LunarMonths();
        const qint64 j = m_lunarMonth0 + n * k;
        if (j >= qint64(months.size()))
            return kFarDay;
        const LunarMonth &month = months[std::size_t(j)];
        return month.start + std::min(m_day, month.days) - 1;
    }
    case RepeatKind::LunarYearly: {
        const qint64 year = m_lunarYear0 + n * k;
        if (year > kLastLunarYear)
            return kFarDay;
        const bool leap = m_leap && LeapMonth(int(year)) == m_month;
        const int days = LunarMonthDays(int(year), m_month, leap);
        const std::optional<CalendarDate> date =
            FromLunar(LunarDate{int(year), m_month, std::min(m_day, days), leap});
        return date ? DayNumber(*date) : kFarDay;
    }
    case RepeatKind::Once:
    case RepeatKind::General:
        break;
    }
    return kFarDay;
}

qint64 RepeatSeries::CountBefore(qint64 day) const
{
    if (day <= m_firstDay + 1)
        return 0;
    const qint64 k = m_interval;
    // For the kinds with one candidate day a period: the periods from the first one's to day's,
    // less the last when its day is not before day.
    const auto byPeriods = [&](qint64 periods) {
        if (periods < 1)
            return qint64(0);
        return DayOf(periods) >= day ? periods - 1 : periods;
    };
    switch (m_kind) {
    case RepeatKind::Daily:
        return FloorDiv(day - m_firstDay - 1, k);
    case RepeatKind::Workdays: {
        const WorkdayCalendar &calendar = m_workdays ? *m_workdays : PlainWorkdays();
        return std::max<qint64>(0, FloorDiv(calendar.WorkdaysBefore(day) - m_workdayBase, k));
    }
    case RepeatKind::Weekly: {
        // The matching days in [week origin, day): whole active weeks, then the part of day's
        // week if it is active.
        const qint64 t = day - m_weekOrigin;
        const qint64 week = t / 7;
        const int into = int(t % 7);
        qint64 matching = CeilDiv(week, k) * m_offsetCount;
        if (week % k == 0)
            for (int i = 0; i < m_offsetCount && m_offsets[i] < into; ++i)
                ++matching;
        return std::max<qint64>(0, matching - m_weekBase);
    }
    case RepeatKind::Monthly:
    case RepeatKind::Yearly:
    case RepeatKind::LunarMonthly:
    case RepeatKind::LunarYearly:
        return byPeriods(PeriodOf(day));
    case RepeatKind::Once:
    case RepeatKind::General:
        break;
    }
    return 0;
}

qint64 RepeatSeries::PeriodOf(qint64 day) const
{
    qint64 periods = 0;
    switch (m_kind) {
    case RepeatKind::Monthly: {
        const CalendarDate date = DateOf(day);
        periods = qint64(date.year) * 12 + (date.month - 1) - m_period0;
        break;
    }
    case RepeatKind::Yearly:
        periods = qint64(DateOf(day).year) - m_period0;
        break;
    case RepeatKind::LunarMonthly:
        periods = LunarMonthAt(day) - m_lunarMonth0;
        break;
    case RepeatKind::LunarYearly: {
        int year = kLastLunarYear;
        if (day <= kLastLunarDayNumber)
            if (const std::optional<LunarDate> lunar = ToLunar(DateOf(day)))
                year = lunar->year;
        periods = year - m_lunarYear0;
        break;
    }
    default:
        break;
    }
    return m_interval == 1 ? periods : FloorDiv(periods, m_interval);
}

template <typename Take>
void RepeatSeries::ForEachAfterFirst(qint64 from, Take take) const
{
    if (!m_repeats)
        return;
    from = std::max(from, m_firstDay + 1);
    if (from > m_lastDay)
        return;
    if (m_kind == RepeatKind::Workdays) {
        // Each next one by stepping from the last: cheaper than finding it by its count.
        const WorkdayCalendar &calendar = m_workdays ? *m_workdays : PlainWorkdays();
        // The first at or after from: the workday counted target, found from from's own count.
        const qint64 before = calendar.WorkdaysBefore(from);
        qint64 n = std::max<qint64>(0, FloorDiv(before - m_workdayBase, m_interval)) + 1;
        const qint64 target = m_workdayBase + n * m_interval - 1; // >= before
        for (qint64 day = calendar.WorkdayAfter(from - 1, target - before + 1); n <= m_last; ++n) {
            if (!take(n, day))
                return;
            if (n < m_last)
                day = calendar.WorkdayAfter(day, m_interval);
        }
        return;
    }
    if (m_kind != RepeatKind::General) {
        for (qint64 n = CountBefore(from) + 1; n <= m_last; ++n)
            if (!take(n, DayOf(n)))
                return;
        return;
    }
    m_general->ForEach(from, [&](qint64 day) { return day <= m_lastDay && take(qint64(-1), day); });
}

Occurrence RepeatSeries::Make(qint64 day) const
{
    const CalendarDate date = DateOf(day);
    const CalendarDate endDate = DateOf(day + m_span);
    const qint64 shift = (day - m_firstDay) * kDay;
    const LocalDateTime begin{date.year,          date.month,          date.day,
                              m_beginLocal.hour,  m_beginLocal.minute, m_beginLocal.second};
    const LocalDateTime end{endDate.year,    endDate.month,    endDate.day,
                            m_endLocal.hour, m_endLocal.minute, m_endLocal.second};
    // Formed for every day the series reaches; the shift is there for a first occurrence
    // outside the years of time values.
    Occurrence o{date, LocalToTime(begin).value_or(m_begin + shift),
                 LocalToTime(end).value_or(m_end + shift)};
    // A begin in an hour the clocks skip lands after the gap, which can put it past an end
    // outside the gap (02:30 to 03:15 on a day that jumps from 02:00 to 03:00).
    if (o.end < o.begin && m_end >= m_begin)
        o.end = o.begin + (m_end - m_begin);
    return o;
}

qint64 RepeatSeries::LocalDay(TimeValue time) const
{
    return DayOfLocal(TimeToLocal(std::clamp(time, kEarliestTime, kLatestTime)));
}

Occurrence RepeatSeries::First() const
{
    return Occurrence{DateOf(m_firstDay), m_begin, m_end};
}

Occurrence RepeatSeries::Last() const
{
    if (!m_repeats)
        return First();
    if (m_kind != RepeatKind::General)
        return m_last == 0 ? First() : Make(DayOf(m_last));
    if (const std::optional<qint64> day = m_general->LastDay())
        return Make(*day);
    return First();
}

std::vector<Occurrence> RepeatSeries::Meeting(TimeValue from, TimeValue to) const
{
    std::vector<Occurrence> met;
    const auto meets = [&](const Occurrence &o) { return o.begin <= to && o.end >= from; };
    const Occurrence first = First();
    if (meets(first))
        met.push_back(first);
    if (!m_repeats || to < m_begin)
        return met;
    // Every occurrence meeting the range begins between its first day less the span and its
    // last day; a day more each side for the local times a clock change moves.
    const qint64 lowest = LocalDay(from) - std::max<qint64>(m_span, 0) - 1;
    const qint64 highest = LocalDay(to) + 1;
    ForEachAfterFirst(lowest, [&](qint64, qint64 day) {
        if (day > highest)
            return false;
        const Occurrence o = Make(day);
        if (meets(o))
            met.push_back(o);
        return true;
    });
    return met;
}

std::vector<CalendarDate> RepeatSeries::DaysBetween(CalendarDate first, CalendarDate last) const
{
    std::vector<CalendarDate> days;
    const qint64 from = DayNumber(first);
    const qint64 to = DayNumber(last);
    if (m_firstDay >= from && m_firstDay <= to)
        days.push_back(DateOf(m_firstDay));
    ForEachAfterFirst(from, [&](qint64, qint64 day) {
        if (day > to)
            return false;
        days.push_back(DateOf(day));
        return true;
    });
    return days;
}

quint64 RepeatSeries::DayMask(CalendarDate first, int days) const
{
    days = std::clamp(days, 0, 64);
    // A month grid asks every series for one window: its first day's number is kept.
    thread_local CalendarDate lastFirst{0, 0, 0};
    thread_local qint64 lastFrom = DayNumber(CalendarDate{0, 0, 0});
    if (first != lastFirst) {
        lastFirst = first;
        lastFrom = DayNumber(first);
    }
    const qint64 from = lastFrom;
    const qint64 to = from + days - 1;
    quint64 mask = 0;
    if (m_firstDay >= from && m_firstDay <= to)
        mask |= quint64(1) << (m_firstDay - from);
    // The occurrences after the first in the window lie on lo .. hi.
    const qint64 lo = std::max(from, m_firstDay + 1);
    const qint64 hi = std::min(to, m_lastDay);
    if (!m_repeats || lo > hi || (m_last < 1 && m_kind != RepeatKind::General))
        return mask;
    switch (m_kind) {
    case RepeatKind::Daily:
        return mask | DailyBits(from, lo, hi);
    case RepeatKind::Weekly:
        return mask | WeeklyBits(from, lo, hi);
    case RepeatKind::Workdays:
        return mask | WorkdayBits(from, days, lo, hi);
    case RepeatKind::Monthly:
    case RepeatKind::Yearly:
    case RepeatKind::LunarMonthly:
    case RepeatKind::LunarYearly:
        return mask | PeriodBits(from, days, lo, hi);
    case RepeatKind::General:
        return mask | GeneralBits(from, lo, hi);
    case RepeatKind::Once:
        break;
    }
    return mask;
}

quint64 RepeatSeries::GeneralBits(qint64 from, qint64 lo, qint64 hi) const
{
    quint64 bits = 0;
    ForEachAfterFirst(lo, [&](qint64, qint64 day) {
        if (day > hi)
            return false;
        bits |= quint64(1) << (day - from);
        return true;
    });
    return bits;
}

quint64 RepeatSeries::DailyBits(qint64 from, qint64 lo, qint64 hi) const
{
    const qint64 k = m_interval;
    // Occurrence n falls on m_firstDay + n * k: the first at or after lo, the last of the end.
    const qint64 n = (lo - m_firstDay + k - 1) / k;
    const qint64 day = m_firstDay + n * k;
    const qint64 last = std::min(hi, m_firstDay + m_last * k);
    if (day > last)
        return 0;
    const quint64 every = k < 64 ? kEveryNth[std::size_t(k)] : 1;
    return (every << (day - from)) & WindowBits(0, last - from);
}

quint64 RepeatSeries::PeriodBits(qint64 from, int days, qint64 lo, qint64 hi) const
{
    // Occurrence n falls in the month (calendar or lunar) of the period n * k after the first
    // one's, on the first one's day or the month's last: each month of the window holds at most
    // one, which needs no search for the period holding lo.
    const bool lunar = IsLunar(m_kind);
    const MonthsOfWindow &window = lunar ? LunarMonthsOf(from, days) : CalendarMonthsOf(from, days);
    quint64 bits = 0;
    for (int i = 0; i < window.count; ++i) {
        const MonthOfWindow &month = window.months[std::size_t(i)];
        qint64 periods = 0;
        switch (m_kind) {
        case RepeatKind::Monthly:
            periods = month.period - m_period0;
            break;
        case RepeatKind::LunarMonthly:
            periods = month.period - m_lunarMonth0;
            break;
        case RepeatKind::Yearly:
            if (month.month != m_month)
                continue;
            periods = month.year - m_period0;
            break;
        case RepeatKind::LunarYearly:
            // The leap month in the years that have it for one made in a leap month, the
            // ordinary month otherwise.
            if (month.month != m_month || month.leap != (m_leap && (month.leap || month.leapFollows)))
                continue;
            periods = month.year - m_lunarYear0;
            break;
        default:
            return 0;
        }
        if (periods < m_interval || periods % m_interval != 0 || periods / m_interval > m_last)
            continue;
        const qint64 day = month.start + std::min(m_day, month.days) - 1;
        if (day >= lo && day <= hi)
            bits |= quint64(1) << (day - from);
    }
    return bits;
}

quint64 RepeatSeries::WeeklyBits(qint64 from, qint64 lo, qint64 hi) const
{
    // A week of the rule's days from the week start, in every k-th week from the first one's.
    const quint64 week = m_weekBits;
    const qint64 period = 7 * m_interval;
    const qint64 last = std::min(hi, m_weekLastDay);
    if (lo > last)
        return 0;
    quint64 bits = 0;
    for (qint64 start = m_weekOrigin + (lo - m_weekOrigin) / period * period; start <= last;
         start += period) {
        const qint64 shift = start - from;
        if (shift >= 0)
            bits |= week << shift;
        else if (shift > -7)
            bits |= week >> -shift;
    }
    return bits & WindowBits(lo - from, last - from);
}

quint64 RepeatSeries::WorkdayBits(qint64 from, int days, qint64 lo, qint64 hi) const
{
    const WorkdayWindow &window = WindowOf(m_workdays, from, days);
    const quint64 workdays = window.bits & WindowBits(lo - from, hi - from);
    if (workdays == 0)
        return 0;
    // Occurrence n is the workday counted m_workdayBase + n * k - 1; the first workday here is
    // counted `since` after m_workdayBase (the first workday after the first one's day).
    const qint64 k = m_interval;
    const int first = std::countr_zero(workdays);
    const qint64 since = window.before - m_workdayBase
        + std::popcount(window.bits & ((quint64(1) << first) - 1));
    const qint64 n = (since + k) / k;
    quint64 bits = workdays;
    if (k > 1) {
        // Every k-th of them from the one occurrence n falls on.
        const qint64 skip = n * k - 1 - since;
        bits = 0;
        qint64 i = 0;
        for (quint64 rest = workdays; rest != 0; rest &= rest - 1, ++i)
            if (i >= skip && (i - skip) % k == 0)
                bits |= rest & (~rest + 1);
    }
    return LowestBits(bits, m_last - n + 1);
}

std::optional<Occurrence> RepeatSeries::NextAtOrAfter(TimeValue time) const
{
    if (m_begin >= time)
        return First();
    std::optional<Occurrence> next;
    ForEachAfterFirst(LocalDay(time) - 1, [&](qint64, qint64 day) {
        const Occurrence o = Make(day);
        if (o.begin < time)
            return true;
        next = o;
        return false;
    });
    return next;
}

TimeValue RepeatSeries::NextChangeAfter(TimeValue now) const
{
    if (now == kNever)
        return kNever;
    TimeValue change = kNever;
    if (const std::optional<Occurrence> next = NextAtOrAfter(now + 1))
        change = next->begin;
    for (const Occurrence &o : Meeting(now, now))
        if (o.end < change)
            change = o.end + 1;
    return change;
}

std::optional<Occurrence> RepeatSeries::On(CalendarDate date) const
{
    const qint64 day = DayNumber(date);
    if (day == m_firstDay)
        return First();
    if (!m_repeats || day < m_firstDay || day > m_lastDay)
        return std::nullopt;
    if (m_kind == RepeatKind::Workdays) {
        // Occurrence n is the workday counted m_workdayBase + n * k - 1: a workday is one when
        // its count past that base, from 1, is a multiple n * k of the interval, n <= m_last.
        const WorkdayCalendar &calendar = m_workdays ? *m_workdays : PlainWorkdays();
        if (!calendar.IsWorkdayNumber(day))
            return std::nullopt;
        const qint64 counted = calendar.WorkdaysBefore(day) - m_workdayBase + 1;
        if (counted < m_interval || counted % m_interval != 0 || counted / m_interval > m_last)
            return std::nullopt;
        return Make(day);
    }
    if (m_kind != RepeatKind::General) {
        const qint64 n = CountBefore(day) + 1;
        if (n <= m_last && DayOf(n) == day)
            return Make(day);
        return std::nullopt;
    }
    std::optional<Occurrence> found;
    ForEachAfterFirst(day, [&](qint64, qint64 d) {
        if (d == day)
            found = Make(d);
        return false;
    });
    return found;
}

bool RepeatSeries::IsLast(const Occurrence &occurrence) const
{
    const qint64 day = DayNumber(occurrence.date);
    if (!On(occurrence.date))
        return false;
    if (!m_repeats)
        return true;
    if (m_kind != RepeatKind::General)
        return day == m_firstDay ? m_last == 0 : CountBefore(day) + 1 == m_last;
    bool later = false;
    ForEachAfterFirst(day + 1, [&](qint64, qint64) {
        later = true;
        return false;
    });
    return !later;
}

qint64 RepeatSeries::CountUpTo(TimeValue time) const
{
    if (time < m_begin)
        return 0;
    qint64 count = 1;
    if (m_kind != RepeatKind::General) {
        if (!m_repeats)
            return 1;
        // Every occurrence two local days or more before time's day began before it.
        qint64 n = std::min(CountBefore(LocalDay(time) - 1), m_last);
        while (n < m_last && Make(DayOf(n + 1)).begin <= time)
            ++n;
        return count + n;
    }
    if (!m_repeats)
        return 1;
    // The days before the day before time's by their count; the days from it by their times.
    const qint64 sure = std::max(LocalDay(time) - 1, m_firstDay + 1);
    if (sure > m_lastDay)
        return count + m_general->CountBefore(m_lastDay + 1);
    count += m_general->CountBefore(sure);
    ForEachAfterFirst(sure, [&](qint64, qint64 day) {
        if (Make(day).begin > time)
            return false;
        ++count;
        return true;
    });
    return count;
}

std::optional<int> RepeatSeries::FirstYearWithoutArrangement(CalendarDate from) const
{
    if (!m_repeats || m_kind != RepeatKind::Workdays)
        return std::nullopt;
    const WorkdayCalendar &calendar = m_workdays ? *m_workdays : PlainWorkdays();
    const qint64 start = std::max<qint64>(DayNumber(from), m_firstDay);
    const qint64 lastDay = m_last == 0 ? m_firstDay : DayOf(m_last);
    for (int year = DateOf(start).year; year <= DateOf(lastDay).year; ++year) {
        if (calendar.HasArrangement(year))
            continue;
        const qint64 yearFirst =
            std::max<qint64>(start, DayNumber(CalendarDate{quint16(year), 1, 1}));
        const qint64 yearLast = DayNumber(CalendarDate{quint16(year), 12, 31});
        if (m_firstDay >= yearFirst && m_firstDay <= yearLast)
            return year;
        const qint64 n = CountBefore(yearFirst) + 1;
        if (n <= m_last && DayOf(n) <= yearLast)
            return year;
    }
    return std::nullopt;
}

QString RuleProblem(const RepeatRule &rule, TimeValue begin, TimeValue)
{
    return ProblemOf(rule, TimeToLocal(begin), true);
}

namespace {

// A lower bound of the days between two occurrences of the rule after the first one, which
// RepeatProblem meets with the first one's own distance to the second.
qint64 ShortestGapDays(const RepeatRule &rule, const LocalDateTime &first)
{
    const qint64 k = rule.interval;
    switch (rule.kind) {
    case RepeatKind::Once:
        return kFarDay;
    case RepeatKind::Daily:
    case RepeatKind::Workdays:
        return k;
    case RepeatKind::Weekly: {
        const int weekday = WeekdayOf(DayOfLocal(first));
        const quint8 days = rule.weekdays != 0 ? rule.weekdays : WeekdayBit(weekday);
        int offsets[7];
        int count = 0;
        for (int i = 0; i < 7; ++i)
            if (days & WeekdayBit((rule.weekStart + i) % 7))
                offsets[count++] = i;
        qint64 gap = 7 * k - (offsets[count - 1] - offsets[0]);
        for (int i = 1; i < count; ++i)
            gap = std::min<qint64>(gap, offsets[i] - offsets[i - 1]);
        return gap;
    }
    case RepeatKind::Monthly:
        return 28 * k;
    case RepeatKind::Yearly:
        return 365 * k;
    case RepeatKind::LunarMonthly:
        return 29 * k - 1;
    case RepeatKind::LunarYearly:
        // 353 days and more a lunar year; one made in a leap month moves back to the ordinary
        // month, up to 30 days earlier, and its day may lose one.
        return 353 * k - 31;
    case RepeatKind::General:
        return 1;
    }
    return 1;
}

bool Before(const LocalDateTime &a, const LocalDateTime &b)
{
    const auto key = [](const LocalDateTime &l) {
        return std::tuple(l.year, l.month, l.day, l.hour, l.minute, l.second);
    };
    return key(a) < key(b);
}

} // namespace

QString RepeatProblem(const RepeatRule &rule, TimeValue begin, TimeValue end)
{
    const LocalDateTime first = TimeToLocal(begin);
    QString problem = ProblemOf(rule, first, true);
    if (!problem.isEmpty() || rule.kind == RepeatKind::Once)
        return problem;
    if (rule.end == RepeatEnd::OnDate && Before(rule.until, first))
        return QStringLiteral("重复的结束日期早于第一次提醒。");
    const LocalDateTime last = TimeToLocal(end);
    const qint64 length = (DayOfLocal(last) - DayOfLocal(first)) * kDay + SecondsOfDay(last)
        - SecondsOfDay(first);
    qint64 gap = ShortestGapDays(rule, first);
    const RepeatSeries series(rule, begin, end);
    if (const std::optional<Occurrence> second = series.NextAtOrAfter(begin + 1))
        gap = std::min<qint64>(gap, DayNumber(second->date) - DayOfLocal(first));
    if (length >= gap * kDay)
        return QStringLiteral("提醒的时长应短于两次重复之间的间隔，否则前后两次提醒会重叠。");
    return {};
}
