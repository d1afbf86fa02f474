#include "calendar/occurrenceindex.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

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

// For each of the 64 bits of the masks added, how many had it set: eight bit planes, a binary
// counter for each bit, emptied into whole counts before they can overflow.
class BitCounts
{
public:
    void Add(quint64 bits)
    {
        for (quint64 &plane : m_planes) {
            const quint64 carry = plane & bits;
            plane ^= bits;
            bits = carry;
            if (bits == 0)
                break;
        }
        if (++m_added == 255)
            Flush();
    }
    // The count of bit i.
    int Count(int i)
    {
        Flush();
        return m_counts[std::size_t(i)];
    }

private:
    void Flush()
    {
        for (std::size_t p = 0; p < m_planes.size(); ++p) {
            for (quint64 bits = m_planes[p]; bits != 0; bits &= bits - 1)
                m_counts[std::size_t(std::countr_zero(bits))] += 1 << p;
            m_planes[p] = 0;
        }
        m_added = 0;
    }

    std::array<quint64, 8> m_planes{};
    std::array<int, 64> m_counts{};
    int m_added = 0;
};

// The series are read in the list's order, and lie on the heap in about the order a load made
// them: the one kAhead places on is asked for ahead, lines (of 64 bytes) from its front, so
// that its memory is on its way while one is worked out (a reload's first month finds them all
// out of the caches).
constexpr std::size_t kAhead = 8;

void Prefetch(const PlanSeries *series, int lines)
{
#if defined(__GNUC__) || defined(__clang__)
    const char *at = reinterpret_cast<const char *>(series);
    for (int line = 0; line < lines; ++line)
        __builtin_prefetch(at + 64 * line);
#else
    (void)series;
    (void)lines;
#endif
}

// Latest begin first, then the reminder's place in the list.
bool ShownBefore(const ListedOccurrence &a, const ListedOccurrence &b)
{
    if (a.occurrence.begin != b.occurrence.begin)
        return a.occurrence.begin > b.occurrence.begin;
    return a.position < b.position;
}

} // namespace

std::vector<std::uint32_t> ShowOrder(const PlanSnapshot &plans)
{
    // By 86399 - seconds, [0, 86399] < 2^17: two stable counting passes of 9 and 8 bits over
    // the series in the list's order, which ties keep.
    const std::vector<std::size_t> &repeating = plans.Repeating();
    const std::size_t n = repeating.size();
    std::vector<std::uint32_t> keys(n);
    for (std::size_t j = 0; j < std::min(n, kAhead); ++j)
        Prefetch(plans.SeriesAt(repeating[j]), 2);
    for (std::size_t j = 0; j < n; ++j) {
        if (j + kAhead < n)
            Prefetch(plans.SeriesAt(repeating[j + kAhead]), 2);
        const int seconds = plans.SeriesAt(repeating[j])->BeginSecondsOfDay();
        keys[j] = std::uint32_t(86399 - std::clamp(seconds, 0, 86399));
    }
    constexpr int kLowBits = 9;
    std::vector<std::uint32_t> low(n), order(n);
    const auto pass = [&](auto bucketOf, const auto &source, std::vector<std::uint32_t> &target,
                          std::size_t buckets) {
        std::vector<std::size_t> start(buckets + 1);
        for (std::size_t i = 0; i < n; ++i)
            ++start[bucketOf(source(i)) + 1];
        for (std::size_t b = 1; b <= buckets; ++b)
            start[b] += start[b - 1];
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t j = source(i);
            target[start[bucketOf(j)]++] = j;
        }
    };
    pass([&](std::uint32_t j) { return keys[j] & ((1u << kLowBits) - 1); },
         [](std::size_t i) { return std::uint32_t(i); }, low, std::size_t(1) << kLowBits);
    pass([&](std::uint32_t j) { return keys[j] >> kLowBits; },
         [&](std::size_t i) { return low[i]; }, order, (std::size_t(86399) >> kLowBits) + 1);
    return order;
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
                            std::span<const std::uint32_t> order)
{
    std::vector<ListedOccurrence> none;
    Build(plans, year, month, order, -1, none);
}

void OccurrenceIndex::Build(const PlanSnapshot &plans, quint16 year, int month,
                            std::span<const std::uint32_t> order, int dayCell,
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
    const std::vector<std::size_t> &repeating = plans.Repeating();
    if (n == 0 || order.size() != repeating.size())
        return;
    const qint64 firstDay = DayNumber(CellDate(year, month, first));
    const qint64 lastDay = firstDay + n - 1;
    const CalendarDate firstDate = DateOfDayNumber(int(firstDay));
    // dayCell in the run's numbering; -1 when it has no bounds or none is asked for.
    const int collect = dayCell >= first && dayCell < first + n ? dayCell - first : -1;

    // A cell's first occurrences so far, best first: by begin day, then by rank in order (the
    // time of day, then the list's place).
    struct Candidate
    {
        qint64 day = 0;
        std::size_t rank = 0;
        bool Before(const Candidate &o) const
        {
            return day != o.day ? day > o.day : rank < o.rank;
        }
    };
    std::array<std::array<Candidate, kListed>, kGridCells> best{};
    std::array<int, kGridCells> bestCount{};
    // The cells whose places all hold occurrences beginning on the cell's own day: the series
    // are taken in order, so no later one comes before them.
    quint64 settled = 0;
    const auto offer = [&](int c, const Candidate &candidate) {
        auto &cell = best[std::size_t(c)];
        int &count = bestCount[std::size_t(c)];
        if (count == kListed && !candidate.Before(cell[kListed - 1]))
            return;
        int k = count < kListed ? count++ : kListed - 1;
        for (; k > 0 && candidate.Before(cell[k - 1]); --k)
            cell[k] = cell[k - 1];
        cell[k] = candidate;
        if (count == kListed && cell[kListed - 1].day == firstDay + c)
            settled |= quint64(1) << c;
    };
    // Occurrences within their begin day, by their days' bits; longer ones by their spans.
    BitCounts dayLong;
    std::array<int, kGridCells + 1> delta{};

    // The days of the series within their begin day first, in the list's order (see kAhead),
    // with their occurrence on dayCell while the series is at hand.
    struct Days
    {
        quint64 bits = 0; // within their begin day: DayMask over the run
        int span = 0;
    };
    std::vector<Days> days(repeating.size());
    std::vector<std::optional<Occurrence>> collected(collect >= 0 ? repeating.size() : 0);
    for (std::size_t j = 0; j < std::min(repeating.size(), kAhead); ++j)
        Prefetch(plans.SeriesAt(repeating[j]), 4);
    for (std::size_t j = 0; j < repeating.size(); ++j) {
        if (j + kAhead < repeating.size())
            Prefetch(plans.SeriesAt(repeating[j + kAhead]), 4);
        const PlanSeries &series = *plans.SeriesAt(repeating[j]);
        Days &d = days[j];
        d.span = series.SpanDays();
        if (d.span != 0)
            continue;
        d.bits = series.DayMask(firstDate, n);
        if (collect >= 0 && (d.bits >> collect & 1) != 0)
            collected[j] = series.On(DateOfDayNumber(int(firstDay + collect)));
    }

    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const std::uint32_t j = order[rank];
        const int span = days[j].span;
        if (span < 0)
            continue;
        const std::size_t position = repeating[j];
        if (span == 0) {
            const quint64 bits = days[j].bits;
            if (bits == 0)
                continue;
            dayLong.Add(bits);
            if (collect >= 0 && collected[j])
                day.push_back({position, *collected[j]});
            for (quint64 open = bits & ~settled; open != 0; open &= open - 1) {
                const int c = std::countr_zero(open);
                offer(c, Candidate{firstDay + c, rank});
            }
            continue;
        }
        const PlanSeries &series = *plans.SeriesAt(position);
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
            for (int c = lo; c <= hi; ++c)
                if ((settled >> c & 1) == 0)
                    offer(c, Candidate{begin, rank});
        });
    }

    int running = 0;
    for (int c = 0; c < n; ++c) {
        running += delta[c];
        m_count[first + c] = running + dayLong.Count(c);
        std::vector<ListedOccurrence> &listed = m_listed[first + c];
        for (int k = 0; k < bestCount[c]; ++k) {
            const Candidate &candidate = best[c][k];
            const std::size_t position = repeating[order[candidate.rank]];
            const PlanSeries &series = *plans.SeriesAt(position);
            if (const auto o = series.On(DateOfDayNumber(int(candidate.day))))
                listed.push_back({position, *o});
        }
        std::sort(listed.begin(), listed.end(), ShownBefore);
    }
    // Found in the order of the ranks, which is already the order above unless a clock change
    // moved a time of day or an occurrence began on an earlier day.
    if (!std::is_sorted(day.begin(), day.end(), ShownBefore))
        std::sort(day.begin(), day.end(), ShownBefore);
}
