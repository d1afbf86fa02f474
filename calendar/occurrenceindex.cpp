#include "calendar/occurrenceindex.h"

#include <algorithm>
#include <bit>

namespace {

// DayMask answers up to 64 days a call; beyond two calls' worth a series is asked for the
// occurrences meeting the days' times instead, which costs what it finds.
constexpr qint64 kMaskDays = 64;
constexpr qint64 kMaskCalls = 2;

// Calls found(day) with the day number of the begin day of each occurrence of series (whose
// occurrences last span + 1 days) that covers one of the days first .. last, in order. from and
// to are the first second of first and the last second of last.
template <typename Found>
void ForEachCovering(const PlanSeries &series, int span, qint64 first, qint64 last,
                     TimeValue from, TimeValue to, Found found)
{
    const qint64 begin = first - span;
    const qint64 days = last - begin + 1;
    if (days > kMaskDays * kMaskCalls) {
        for (const Occurrence &o : series.Meeting(from, to))
            found(qint64(DayNumber(o.date)));
        return;
    }
    for (qint64 start = 0; start < days; start += kMaskDays) {
        const int n = int(std::min(kMaskDays, days - start));
        for (quint64 bits = series.DayMask(DateOfDayNumber(int(begin + start)), n); bits != 0;
             bits &= bits - 1)
            found(begin + start + std::countr_zero(bits));
    }
}

// Latest begin first, then the reminder's place in the list.
bool ShownBefore(const ListedOccurrence &a, const ListedOccurrence &b)
{
    if (a.occurrence.begin != b.occurrence.begin)
        return a.occurrence.begin > b.occurrence.begin;
    return a.position < b.position;
}

} // namespace

std::vector<int> BeginTimesOfDay(const PlanSnapshot &plans)
{
    std::vector<int> seconds;
    seconds.reserve(plans.Repeating().size());
    for (const std::size_t position : plans.Repeating()) {
        const LocalDateTime l = TimeToLocal(plans.Items()[position].BeginDate);
        seconds.push_back(l.hour * 3600 + l.minute * 60 + l.second);
    }
    return seconds;
}

std::vector<ListedOccurrence> OccurrencesOnDay(const PlanSnapshot &plans, CalendarDate date)
{
    std::vector<ListedOccurrence> found;
    const auto bounds = LocalDayBounds(date);
    if (!bounds)
        return found;
    const qint64 day = DayNumber(date);
    for (const std::size_t position : plans.Repeating()) {
        const PlanSeries &series = *plans.SeriesAt(position);
        const int span = series.SpanDays();
        if (span < 0)
            continue;
        ForEachCovering(series, span, day, day, bounds->start, bounds->end, [&](qint64 begin) {
            if (const auto o = series.On(DateOfDayNumber(int(begin))))
                found.push_back({position, *o});
        });
    }
    std::sort(found.begin(), found.end(), ShownBefore);
    return found;
}

std::vector<int> OneOffsOnDay(const PlanSnapshot &plans, CalendarDate date)
{
    std::vector<int> found = PlansOnDay(plans.Index(), date);
    if (!plans.Repeating().empty())
        std::erase_if(found, [&](int p) { return plans.SeriesAt(std::size_t(p)) != nullptr; });
    return found;
}

std::vector<ShownReminder> MergeDay(const PlanSnapshot &plans, std::span<const int> oneOffs,
                                    std::span<const ListedOccurrence> occurrences,
                                    std::size_t limit)
{
    const std::vector<PlanItem> &items = plans.Items();
    std::vector<ShownReminder> shown;
    shown.reserve(std::min(limit, oneOffs.size() + occurrences.size()));
    std::size_t a = 0, b = 0;
    while (shown.size() < limit && (a < oneOffs.size() || b < occurrences.size())) {
        bool occurrenceFirst = a == oneOffs.size();
        if (!occurrenceFirst && b < occurrences.size()) {
            const PlanItem &oneOff = items[std::size_t(oneOffs[a])];
            const ListedOccurrence &o = occurrences[b];
            occurrenceFirst = o.occurrence.begin > oneOff.BeginDate
                || (o.occurrence.begin == oneOff.BeginDate
                    && o.position < std::size_t(oneOffs[a]));
        }
        if (occurrenceFirst) {
            shown.push_back({items[occurrences[b].position], occurrences[b].occurrence});
            ++b;
        } else {
            shown.push_back({items[std::size_t(oneOffs[a])], std::nullopt});
            ++a;
        }
    }
    return shown;
}

void OccurrenceIndex::Build(const PlanSnapshot &plans, quint16 year, int month,
                            std::span<const int> beginTimes)
{
    std::vector<ListedOccurrence> none;
    Build(plans, year, month, beginTimes, -1, none);
}

void OccurrenceIndex::Build(const PlanSnapshot &plans, quint16 year, int month,
                            std::span<const int> beginTimes, int dayCell,
                            std::vector<ListedOccurrence> &day)
{
    day.clear();
    m_count.fill(0);
    for (auto &listed : m_listed)
        listed.clear();

    // The cells with day bounds: one run [first, first + n), as in DayIndex.
    int first = -1, n = 0;
    TimeValue from = 0, to = 0;
    for (int cell = 0; cell < kGridCells; ++cell) {
        const auto bounds = LocalDayBounds(CellDate(year, month, cell));
        if (!bounds) {
            if (first >= 0)
                break;
            continue;
        }
        if (first < 0) {
            first = cell;
            from = bounds->start;
        }
        to = bounds->end;
        ++n;
    }
    if (n == 0 || beginTimes.size() != plans.Repeating().size())
        return;
    const qint64 firstDay = DayNumber(CellDate(year, month, first));
    const qint64 lastDay = firstDay + n - 1;
    // dayCell in the run's numbering; -1 when it has no bounds or none is asked for.
    const int collect = dayCell >= first && dayCell < first + n ? dayCell - first : -1;

    // A cell's first occurrences so far, best first, by begin day, time of day, then position.
    struct Candidate
    {
        qint64 day = 0;
        int seconds = 0;
        std::size_t position = 0;
        bool Before(const Candidate &o) const
        {
            if (day != o.day)
                return day > o.day;
            if (seconds != o.seconds)
                return seconds > o.seconds;
            return position < o.position;
        }
    };
    std::array<std::array<Candidate, kListed>, kGridCells> best{};
    std::array<int, kGridCells> bestCount{};
    std::array<int, kGridCells + 1> delta{};

    const std::vector<std::size_t> &repeating = plans.Repeating();
    for (std::size_t j = 0; j < repeating.size(); ++j) {
        const std::size_t position = repeating[j];
        const PlanSeries &series = *plans.SeriesAt(position);
        const int span = series.SpanDays();
        if (span < 0)
            continue;
        ForEachCovering(series, span, firstDay, lastDay, from, to, [&](qint64 begin) {
            const int lo = int(std::max<qint64>(0, begin - firstDay));
            const int hi = int(std::min<qint64>(n - 1, begin - firstDay + span));
            if (lo > hi)
                return;
            ++delta[lo];
            --delta[hi + 1];
            if (collect >= lo && collect <= hi) {
                if (const auto o = series.On(DateOfDayNumber(int(begin))))
                    day.push_back({position, *o});
            }
            const Candidate candidate{begin, beginTimes[j], position};
            for (int c = lo; c <= hi; ++c) {
                auto &cell = best[c];
                int &count = bestCount[c];
                if (count == kListed && !candidate.Before(cell[kListed - 1]))
                    continue;
                int k = count < kListed ? count++ : kListed - 1;
                for (; k > 0 && candidate.Before(cell[k - 1]); --k)
                    cell[k] = cell[k - 1];
                cell[k] = candidate;
            }
        });
    }

    int running = 0;
    for (int c = 0; c < n; ++c) {
        running += delta[c];
        m_count[first + c] = running;
        std::vector<ListedOccurrence> &listed = m_listed[first + c];
        for (int k = 0; k < bestCount[c]; ++k) {
            const Candidate &candidate = best[c][k];
            const PlanSeries &series = *plans.SeriesAt(candidate.position);
            if (const auto o = series.On(DateOfDayNumber(int(candidate.day))))
                listed.push_back({candidate.position, *o});
        }
        std::sort(listed.begin(), listed.end(), ShownBefore);
    }
    std::sort(day.begin(), day.end(), ShownBefore);
}
