#include "calendar/dayindex.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kFirstReminderYear = 1970;

TimeValue Begin(const PlanItem &p) { return p.BeginDate; }
TimeValue End(const PlanItem &p) { return p.EndDate; }
TimeValue Begin(const PlanSpan &p) { return p.begin; }
TimeValue End(const PlanSpan &p) { return p.end; }

// The open-cell set of Build is a 64-bit mask over the grid.
static_assert(kGridCells < 64);

} // namespace

std::optional<DayBounds> LocalDayBounds(CalendarDate date)
{
    if (date.year < kFirstReminderYear)
        return std::nullopt;
    const auto start = LocalToTime({date.year, date.month, date.day, 0, 0, 0});
    const auto end = LocalToTime({date.year, date.month, date.day, 23, 59, 59});
    if (!start || !end)
        return std::nullopt;
    return DayBounds{*start, *end};
}

std::vector<PlanSpan> PlanSpans(const std::vector<PlanItem> &plans)
{
    std::vector<PlanSpan> spans;
    spans.reserve(plans.size());
    for (const PlanItem &plan : plans)
        spans.push_back({plan.BeginDate, plan.EndDate});
    return spans;
}

std::vector<int> PlansOnDay(const std::vector<PlanItem> &plans, CalendarDate date)
{
    std::vector<int> result;
    const auto bounds = LocalDayBounds(date);
    if (!bounds)
        return result;
    for (int i = 0; i < static_cast<int>(plans.size()); ++i) {
        if (PlanOnDay(plans[i], *bounds))
            result.push_back(i);
    }
    return result;
}

void DayIndex::Build(const std::vector<PlanItem> &plans, quint16 year, int month)
{
    BuildFrom(plans, year, month);
}

void DayIndex::Build(const std::vector<PlanSpan> &spans, quint16 year, int month)
{
    BuildFrom(spans, year, month);
}

template <typename Plans>
void DayIndex::BuildFrom(const Plans &plans, quint16 year, int month)
{
    m_built = true;
    m_year = year;
    m_month = month;
    m_count.fill(0);

    // The cells whose bounds exist form one run [first, first + n): the grid is 42 consecutive
    // days and only days before 1970 lack bounds.
    std::array<TimeValue, kGridCells> starts{};
    std::array<TimeValue, kGridCells> ends{};
    int first = -1;
    int n = 0;
    for (int cell = 0; cell < kGridCells; ++cell) {
        const auto bounds = LocalDayBounds(CellDate(year, month, cell));
        if (!bounds) {
            if (first >= 0)
                break;
            continue;
        }
        if (first < 0)
            first = cell;
        starts[n] = bounds->start;
        ends[n] = bounds->end;
        ++n;
    }
    if (n == 0)
        return;

    // Both bounds grow from day to day, so the days with end >= BeginDate are a suffix and the
    // days with start <= EndDate a prefix of the run: a reminder covers one contiguous range.
    std::array<int, kGridCells + 1> delta{};
    quint64 open = (1ULL << n) - 1; // the run's cells that list fewer than kListed so far
    std::array<int, kGridCells> listedSoFar{};
    const TimeValue firstStart = starts[0];
    const TimeValue lastEnd = ends[n - 1];
    for (int p = 0; p < static_cast<int>(plans.size()); ++p) {
        const TimeValue begin = Begin(plans[p]), end = End(plans[p]);
        if (begin > lastEnd || end < firstStart)
            continue;
        const int lo = static_cast<int>(
            std::lower_bound(ends.begin(), ends.begin() + n, begin) - ends.begin());
        const int hi = static_cast<int>(
            std::upper_bound(starts.begin(), starts.begin() + n, end) - starts.begin());
        if (lo >= hi)
            continue; // [lo, hi) is empty: an end before its begin on different days
        ++delta[lo];
        --delta[hi];
        const quint64 range = ((1ULL << hi) - 1) & ~((1ULL << lo) - 1);
        for (quint64 bits = open & range; bits != 0; bits &= bits - 1) {
            const int c = std::countr_zero(bits);
            m_listed[first + c][listedSoFar[c]] = p;
            if (++listedSoFar[c] == kListed)
                open &= ~(1ULL << c);
        }
    }
    int running = 0;
    for (int c = 0; c < n; ++c) {
        running += delta[c];
        m_count[first + c] = running;
    }
}
