// Reading the reminder store: LoadPlans over 10,000 and 100,000 rows of a real store file, and
// the index of the loaded list that each reload makes (PlanList::Reload does both).
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/bench_store
//
// Each row's two date-times are converted from local time; with TZ unset the conversions go by
// the system's zone file, as the program's do on a desktop.

#include "bench/benchstore.h"
#include "store/planindex.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void LoadPlansBench(benchmark::State &state)
{
    QTemporaryDir dir;
    Database db;
    OpenPlanStore(db, dir.filePath(kStoreFileName));
    FillBenchStore(db, int(state.range(0)), CurrentTime());
    std::vector<PlanItem> plans;
    for (auto _ : state) {
        LoadPlans(db, plans);
        benchmark::DoNotOptimize(plans.data());
    }
}
BENCHMARK(LoadPlansBench)
    ->Name("LoadPlans/reminders")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void PlanIndexBench(benchmark::State &state)
{
    QTemporaryDir dir;
    Database db;
    OpenPlanStore(db, dir.filePath(kStoreFileName));
    FillBenchStore(db, int(state.range(0)), CurrentTime());
    std::vector<PlanItem> plans;
    LoadPlans(db, plans);
    for (auto _ : state) {
        PlanIndex index(plans);
        benchmark::DoNotOptimize(index.Size());
    }
}
BENCHMARK(PlanIndexBench)
    ->Name("PlanIndex/reminders")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
