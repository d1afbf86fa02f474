// The tick's due check over a list of 20,000 one-offs and over one of 10,000 repeating reminders
// (every kind the editor makes, and an imported rule) among 10,000 one-offs: what the desk's
// one-second tick reads of the list (DueSet::At), and that with the comparison of the popups
// the check keeps open (CheckDueAmong), without the popups' windows.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/bench_duecheck
//
//   day/LIST     the 86,400 ticks of Monday 16 March 2026, one a second, on a set that was
//                asked at the second before (time per tick in the counter "tick")
//   popups/LIST  the same, each tick's due list compared with the popups open after the one
//                before (opened and closed as the board would)
//   first/LIST   the first check of a new load of the list (every repeating reminder asked)
//   jump/LIST    a check a day after the one before (the machine slept)
//
// TZ is Asia/Shanghai unless set.

#include "alerts/duerule.h"
#include "alerts/dueset.h"
#include "bench/repeatmix.h"
#include "store/plansnapshot.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

namespace {

TimeValue At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return LocalToTime(LocalDateTime{y, mo, d, h, mi, s}).value_or(0);
}

PlanItem Row(qint32 id, TimeValue begin, TimeValue end)
{
    PlanItem plan;
    plan.ID = id;
    plan.Title = QStringLiteral("提醒%1").arg(id);
    plan.ReminderText = id % 3 ? QStringLiteral("备注内容") : QString();
    plan.BeginDate = begin;
    plan.EndDate = end;
    return plan;
}

// oneOffs one-off reminders over the year around March 2026 (mostly short, some over days or
// weeks), and repeating ones of every kind in turn, begun over the five years before 2026 at
// any hour, half an hour long; as a load publishes them, latest begin first.
std::shared_ptr<const PlanSnapshot> List(int oneOffs, int repeating)
{
    std::vector<std::pair<PlanItem, std::shared_ptr<const PlanSeries>>> entries;
    QRandomGenerator random(42);
    const TimeValue middle = At(2026, 3, 15);
    const qint64 spread = 365LL * 86400;
    qint32 id = 0;
    for (int i = 0; i < oneOffs; ++i) {
        const TimeValue begin =
            middle - spread + qint64(random.bounded(quint32(2 * spread / 60))) * 60;
        const int shape = int(random.bounded(100));
        const TimeValue end = begin
            + (shape < 70   ? random.bounded(3 * 3600)
               : shape < 90 ? random.bounded(3 * 86400)
                            : random.bounded(60 * 86400));
        entries.push_back({Row(++id, begin, end), nullptr});
    }
    for (int i = 0; i < repeating; ++i) {
        RepeatMix::Kind kind = RepeatMix::kKinds[std::size_t(i) % std::size(RepeatMix::kKinds)];
        kind.first.year = 2021 + int(random.bounded(5));
        kind.first.hour = int(random.bounded(24));
        if (kind.first.month == 2 && kind.first.day == 29)
            kind.first.year = 2024 - 4 * int(random.bounded(2));
        const TimeValue begin = LocalToTime(kind.first).value_or(0);
        auto series = RepeatMix::Series(kind, kind.first, begin, begin + 1800);
        entries.push_back({Row(++id, begin, begin + 1800), std::move(series)});
    }
    return RepeatMix::Snapshot(std::move(entries));
}

const std::shared_ptr<const PlanSnapshot> &ListOf(bool mixed)
{
    static const auto oneOffs = List(20000, 0);
    static const auto repeating = List(10000, 10000);
    return mixed ? repeating : oneOffs;
}

void PerTick(benchmark::State &state, TimeValue ticks)
{
    state.counters["tick"] = benchmark::Counter(
        double(ticks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Day(benchmark::State &state, bool mixed)
{
    const auto &list = ListOf(mixed);
    const TimeValue from = At(2026, 3, 16);
    const TimeValue to = At(2026, 3, 17);
    std::size_t due = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DueSet set;
        set.At(list, from - 1);
        state.ResumeTiming();
        for (TimeValue now = from; now < to; ++now)
            due += set.At(list, now).size();
    }
    benchmark::DoNotOptimize(due);
    PerTick(state, to - from);
    state.counters["due"] = double(due) / double(to - from) / double(state.iterations());
}

// The popups as the board keeps them: those kept in place, the newly due appended.
void Popups(benchmark::State &state, bool mixed)
{
    const auto &list = ListOf(mixed);
    const TimeValue from = At(2026, 3, 16);
    const TimeValue to = At(2026, 3, 17);
    for (auto _ : state) {
        state.PauseTiming();
        DueSet set;
        std::vector<OpenPopup> open;
        for (const DueReminder &due : set.At(list, from - 1))
            open.push_back({due.plan, 1, due.occurrence});
        state.ResumeTiming();
        for (TimeValue now = from; now < to; ++now) {
            const DueCheck check = CheckDueAmong(set.At(list, now), open);
            if (!check.placeAgain)
                continue;
            std::vector<OpenPopup> kept;
            for (std::size_t i = 0; i < open.size(); ++i) {
                if (check.popups[i].action != PopupAction::Close)
                    kept.push_back({check.popups[i].due.plan, 1, check.popups[i].due.occurrence});
            }
            for (const DueReminder &due : check.opened)
                kept.push_back({due.plan, 1, due.occurrence});
            open = std::move(kept);
        }
    }
    PerTick(state, to - from);
}

void First(benchmark::State &state, bool mixed)
{
    const auto &list = ListOf(mixed);
    const TimeValue now = At(2026, 3, 16, 10, 0, 0);
    for (auto _ : state) {
        DueSet set;
        benchmark::DoNotOptimize(set.At(list, now).size());
    }
}

void Jump(benchmark::State &state, bool mixed)
{
    const auto &list = ListOf(mixed);
    const TimeValue asleep = At(2026, 3, 16, 10, 0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        DueSet set;
        set.At(list, asleep);
        state.ResumeTiming();
        benchmark::DoNotOptimize(set.At(list, asleep + 86400 + 37).size());
    }
}

int Register()
{
    qputenv("TZ", qgetenv("TZ").isEmpty() ? QByteArray("Asia/Shanghai") : qgetenv("TZ"));
    for (const bool mixed : {false, true}) {
        const std::string name = mixed ? "10000_repeating_10000_oneoffs" : "20000_oneoffs";
        benchmark::RegisterBenchmark(("day/" + name).c_str(), Day, mixed)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("popups/" + name).c_str(), Popups, mixed)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("first/" + name).c_str(), First, mixed)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("jump/" + name).c_str(), Jump, mixed)
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
