#include "store/planindex.h"

#include <algorithm>
#include <bit>
#include <numeric>

PlanIndex::PlanIndex(const std::vector<PlanItem> &plans)
{
    const std::size_t n = plans.size();
    m_positions.resize(n);
    // The loaded order read backwards is ordered by BeginDate already, which is all the scans
    // need (the order among equal begins plays no part: Meeting sorts what it finds).
    std::iota(m_positions.rbegin(), m_positions.rend(), 0);
    const bool latestFirst = std::is_sorted(
        plans.begin(), plans.end(),
        [](const PlanItem &a, const PlanItem &b) { return a.BeginDate > b.BeginDate; });
    if (!latestFirst) {
        std::iota(m_positions.begin(), m_positions.end(), 0);
        std::stable_sort(m_positions.begin(), m_positions.end(), [&plans](int a, int b) {
            return plans[std::size_t(a)].BeginDate < plans[std::size_t(b)].BeginDate;
        });
    }
    m_begins.resize(n);
    m_ends.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const PlanItem &plan = plans[std::size_t(m_positions[i])];
        m_begins[i] = plan.BeginDate;
        m_ends[i] = plan.EndDate;
    }
    if (n == 0)
        return;
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    m_leaves = std::bit_ceil(blocks);
    m_latestEnd.assign(2 * m_leaves, std::numeric_limits<TimeValue>::min());
    for (std::size_t i = 0; i < n; ++i) {
        TimeValue &leaf = m_latestEnd[m_leaves + i / kBlock];
        leaf = std::max(leaf, m_ends[i]);
    }
    for (std::size_t node = m_leaves - 1; node >= 1; --node)
        m_latestEnd[node] = std::max(m_latestEnd[2 * node], m_latestEnd[2 * node + 1]);
}

template <typename Found>
void PlanIndex::ForEachMeeting(TimeValue from, TimeValue to, Found found) const
{
    // The entries that begin by to are a prefix; of those, a run whose latest end is before
    // from holds none that meets the stretch, and the tree leaves such runs out whole.
    const std::size_t count =
        std::size_t(std::upper_bound(m_begins.begin(), m_begins.end(), to) - m_begins.begin());
    if (count == 0)
        return;
    const std::size_t blocks = (count + kBlock - 1) / kBlock;
    // Nodes still to look at, with the first block each covers and how many.
    struct Pending
    {
        std::size_t node, first, width;
    };
    Pending stack[64];
    std::size_t depth = 0;
    stack[depth++] = {1, 0, m_leaves};
    while (depth > 0) {
        const Pending p = stack[--depth];
        if (p.first >= blocks || m_latestEnd[p.node] < from)
            continue;
        if (p.width == 1) {
            const std::size_t last = std::min(count, (p.first + 1) * kBlock);
            for (std::size_t i = p.first * kBlock; i < last; ++i) {
                if (m_ends[i] >= from)
                    found(i);
            }
            continue;
        }
        const std::size_t half = p.width / 2;
        // The right child first, so that the left one is looked at first.
        stack[depth++] = {2 * p.node + 1, p.first + half, half};
        stack[depth++] = {2 * p.node, p.first, half};
    }
}

std::vector<int> PlanIndex::Meeting(TimeValue from, TimeValue to) const
{
    std::vector<int> positions;
    ForEachMeeting(from, to, [&](std::size_t i) { positions.push_back(m_positions[i]); });
    std::sort(positions.begin(), positions.end());
    return positions;
}

TimeValue PlanIndex::NextChangeAfter(TimeValue now) const
{
    TimeValue next = kNever;
    const auto later = std::upper_bound(m_begins.begin(), m_begins.end(), now);
    if (later != m_begins.end())
        next = *later;
    // A reminder that meets now stops meeting a second after its end (the end is at most the
    // largest time value only in theory; then it never stops).
    ForEachMeeting(now, now, [&](std::size_t i) {
        if (m_ends[i] < kNever)
            next = std::min(next, m_ends[i] + 1);
    });
    return next;
}
