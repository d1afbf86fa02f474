#include "calendar/dayindex.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kFirstReminderYear = 1970;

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

std::vector<int> PlansOnDay(const PlanIndex &index, CalendarDate date)
{
    const auto bounds = LocalDayBounds(date);
    return bounds ? index.Meeting(bounds->start, bounds->end) : std::vector<int>();
}

DayIndex::GridBounds DayIndex::StartGrid(quint16 year, int month)
{
    m_year = year;
    m_month = month;
    m_count.fill(0);

    // The cells whose bounds exist form one run [first, first + n): the grid is 42 consecutive
    // days and only days before 1970 lack bounds.
    GridBounds grid;
    for (int cell = 0; cell < kGridCells; ++cell) {
        const auto bounds = LocalDayBounds(CellDate(year, month, cell));
        if (!bounds) {
            if (grid.first >= 0)
                break;
            continue;
        }
        if (grid.first < 0)
            grid.first = cell;
        grid.starts[grid.n] = bounds->start;
        grid.ends[grid.n] = bounds->end;
        ++grid.n;
    }
    return grid;
}

void DayIndex::Build(const std::vector<PlanItem> &plans, quint16 year, int month)
{
    const GridBounds grid = StartGrid(year, month);
    Add(plans, grid, plans.size(), [](std::size_t k) { return k; });
}

void DayIndex::Build(const std::vector<PlanItem> &plans, const PlanIndex &index, quint16 year,
                     int month)
{
    const GridBounds grid = StartGrid(year, month);
    if (grid.n == 0)
        return;
    const std::vector<int> meeting = index.Meeting(grid.starts[0], grid.ends[grid.n - 1]);
    Add(plans, grid, meeting.size(), [&meeting](std::size_t k) { return std::size_t(meeting[k]); });
}

void DayIndex::Build(const PlanSnapshot &plans, quint16 year, int month)
{
    const GridBounds grid = StartGrid(year, month);
    if (grid.n == 0)
        return;
    std::vector<int> meeting = plans.Index().Meeting(grid.starts[0], grid.ends[grid.n - 1]);
    if (!plans.Repeating().empty())
        std::erase_if(meeting, [&](int p) { return plans.SeriesAt(std::size_t(p)) != nullptr; });
    Add(plans.Items(), grid, meeting.size(),
        [&meeting](std::size_t k) { return std::size_t(meeting[k]); });
}

template <typename PositionOf>
void DayIndex::Add(const std::vector<PlanItem> &plans, const GridBounds &grid, std::size_t count,
                   PositionOf positionOf)
{
    const int n = grid.n, first = grid.first;
    if (n == 0)
        return;
    const auto &starts = grid.starts;
    const auto &ends = grid.ends;

    // Both bounds grow from day to day, so the days with end >= BeginDate are a suffix and the
    // days with start <= EndDate a prefix of the run: a reminder covers one contiguous range.
    std::array<int, kGridCells + 1> delta{};
    quint64 open = (1ULL << n) - 1; // the run's cells that list fewer than kListed so far
    std::array<int, kGridCells> listedSoFar{};
    const TimeValue firstStart = starts[0];
    const TimeValue lastEnd = ends[n - 1];
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t p = positionOf(k);
        const TimeValue begin = plans[p].BeginDate, end = plans[p].EndDate;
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
            m_listed[first + c][listedSoFar[c]] = int(p);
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
