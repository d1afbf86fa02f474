// Costs of telling the reminders missed while away (MissedReminders): what start-up adds before
// the window 错过的提醒 shows.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/bench_missed
//
//   night/N_ONEOFFS           a night away (22:00 to 08:00) over N one-offs, one an hour
//   years/SERIES/YEARS        YEARS away over SERIES daily reminders beside 20,000 one-offs:
//                             every occurrence of the absence counted, the earliest 50 kept
//
// TZ is Asia/Shanghai unless set.

#include "alerts/missedreminders.h"
#include "repeat/planrepeat.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

TimeValue At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return LocalToTime(LocalDateTime{y, mo, d, h, mi, s}).value_or(0);
}

// count one-offs an hour apart ending at last, and series daily reminders from 2015 on; latest
// BeginDate first, as a load gives them.
std::shared_ptr<const PlanSnapshot> Snapshot(int oneOffs, int series, TimeValue last)
{
    std::vector<PlanItem> items;
    PlanRepeats repeats;
    RepeatRule daily;
    daily.kind = RepeatKind::Daily;
    qint32 id = 0;
    for (int i = 0; i < oneOffs; ++i) {
        const TimeValue begin = last - TimeValue(i) * 3600;
        items.push_back(PlanItem{++id, QStringLiteral("一次"), QString(), begin, begin + 1800, 1, 0});
        repeats.series.push_back(nullptr);
    }
    for (int i = 0; i < series; ++i) {
        const TimeValue begin = At(2015, 1, 1, 8, i % 60);
        items.push_back(PlanItem{++id, QStringLiteral("每天"), QString(), begin, begin + 600, 1, 0});
        repeats.series.push_back(MakeRepeatingPlan(daily, begin, begin + 600, nullptr));
    }
    return std::make_shared<const PlanSnapshot>(std::move(items), std::vector<UnreadablePlan>(), 1,
                                                std::move(repeats));
}

void Night(benchmark::State &state)
{
    const TimeValue away = At(2026, 12, 22, 22, 0);
    const TimeValue back = At(2026, 12, 23, 8, 0);
    const auto plans = Snapshot(int(state.range(0)), 0, back);
    for (auto _ : state)
        benchmark::DoNotOptimize(MissedReminders(*plans, away, back));
}
BENCHMARK(Night)->Name("night")->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void Years(benchmark::State &state)
{
    const TimeValue back = At(2026, 12, 23, 8, 0);
    const TimeValue away = At(2026 - int(state.range(1)), 12, 23, 8, 0);
    const auto plans = Snapshot(20000, int(state.range(0)), back);
    std::size_t told = 0;
    for (auto _ : state) {
        const MissedList missed = MissedReminders(*plans, away, back);
        told = missed.listed.size() + missed.more;
        benchmark::DoNotOptimize(told);
    }
    state.counters["missed"] = double(told);
}
BENCHMARK(Years)
    ->Name("years")
    ->Args({10, 1})
    ->Args({100, 10})
    ->Args({1000, 10})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (!std::getenv("TZ"))
        setenv("TZ", "Asia/Shanghai", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
