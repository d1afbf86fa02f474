// Reading the reminder store: LoadPlans over 10,000 and 100,000 rows of a real store file, and
// the index of the loaded list that each reload makes (ReminderStore::Reload does both). The
// start-up's load (a new ReminderStore's first Reload, the workday calendar made for it) of
// 20,000 one-offs against 10,000 repeating reminders among 10,000 one-offs: the goal is 1.2x. And how
// long a change waits while another program holds the store's write lock before it fails (the
// time the window stands still before the user is told; the goal: well under a second).
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/bench_store
//
// Each row's two date-times are converted from local time; with TZ unset the conversions go by
// the system's zone file, as the program's do on a desktop.

#include "bench/benchrepeats.h"
#include "bench/benchstore.h"
#include "store/planindex.h"
#include "store/reminderstore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// A store of count reminders in a temporary directory, and its rows loaded.
struct LoadedStore
{
    QTemporaryDir dir;
    Database db;
    std::vector<PlanItem> plans;

    explicit LoadedStore(int count)
    {
        OpenPlanStore(db, dir.filePath(kStoreFileName));
        FillBenchStore(db, count, CurrentTime());
        LoadPlans(db, plans);
    }
};

void Sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5);
    b->ReportAggregatesOnly(true);
}

void LoadPlansBench(benchmark::State &state)
{
    LoadedStore store(int(state.range(0)));
    for (auto _ : state) {
        LoadPlans(store.db, store.plans);
        benchmark::DoNotOptimize(store.plans.data());
    }
}
BENCHMARK(LoadPlansBench)->Name("LoadPlans/reminders")->Apply(Sizes);

void PlanIndexBench(benchmark::State &state)
{
    const LoadedStore store(int(state.range(0)));
    for (auto _ : state) {
        PlanIndex index(store.plans);
        benchmark::DoNotOptimize(index.Size());
    }
}
BENCHMARK(PlanIndexBench)->Name("PlanIndex/reminders")->Apply(Sizes);

// A store of oneOffs one-offs and repeating repeating reminders.
struct MixedStore
{
    QTemporaryDir dir;
    Database db;

    MixedStore(int oneOffs, int repeating)
    {
        OpenPlanStore(db, dir.filePath(kStoreFileName));
        FillBenchStore(db, oneOffs, CurrentTime());
        FillRepeatingBenchStore(db, repeating, CurrentTime());
    }
};

void StartUpLoadBench(benchmark::State &state)
{
    MixedStore store(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        ReminderStore reminders(store.db);
        reminders.SetWorkdays(ShippedWorkdays);
        reminders.Reload();
        benchmark::DoNotOptimize(reminders.Plans().Snapshot().get());
    }
}
// The least of the repetitions: what a load costs when nothing else runs on the machine.
double Least(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

BENCHMARK(StartUpLoadBench)
    ->Name("start-up load/one-offs,repeating")
    ->Args({20000, 0})
    ->Args({10000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", Least)
    ->ReportAggregatesOnly(true);

void LockedChangeBench(benchmark::State &state)
{
    LoadedStore store(0);
    Database other;
    other.Open(store.dir.filePath(kStoreFileName), Database::Mode::ReadWrite);
    other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    for (auto _ : state) {
        try {
            InsertPlan(store.db, QStringLiteral("t"), QString(), QStringLiteral("2024-01-01 08:00:00"),
                       QStringLiteral("2024-01-01 09:00:00"), 1, 0);
            state.SkipWithError("the change went through a held lock");
        } catch (const DatabaseError &error) {
            if (error.Why() != DatabaseError::Cause::Busy)
                state.SkipWithError("the change failed otherwise than busy");
        }
    }
}
BENCHMARK(LockedChangeBench)->Name("change while another program writes")->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
